"""The formats corpus: the same pages of clean upright symbols written three ways, as
1-bit BMP, as 8-bit grey PNG with blur and noise, and as colour JPEG at quality 75, so
that a reader's recall can be compared across picture forms symbol for symbol.
"""

import random
from dataclasses import dataclass
from pathlib import Path

import numpy as np

import corpus_files
import degrade
import drawing
import page
import symbols

DPI = 300
SYMBOLS_PER_PAGE = 3
RATIOS = (2.0, 2.5, 3.0)
RENDERINGS = ("1-bit BMP", "grey PNG, blur and noise", "colour JPEG q75")


@dataclass(frozen=True)
class Sizes:
    pages: int

    def describe(self) -> dict:
        return {"pages": self.pages, "renderings": list(RENDERINGS)}


FULL = Sizes(24)
QUICK = Sizes(8)


def colour_page(sheet: np.ndarray, rng: random.Random, pixels: np.random.Generator) -> np.ndarray:
    """Tinted paper, coloured ink, a little blur and noise: an office colour scan."""
    paper = np.array([rng.randint(225, 250), rng.randint(220, 245), rng.randint(200, 235)], dtype=np.float32)
    ink = np.array([rng.randint(0, 60), rng.randint(0, 50), rng.randint(20, 110)], dtype=np.float32)
    grey = degrade.blurred_grey(sheet, pixels, 0.6, 3, 0, 255).astype(np.float32) / 255
    rgb = ink + (paper - ink) * grey[..., np.newaxis]
    return np.clip(np.round(rgb), 0, 255).astype(np.uint8)


def renderings(directory: Path, seed: int, index: int) -> list[dict]:
    rng = random.Random(f"{seed}-page-{index}")
    pixels = np.random.default_rng(rng.getrandbits(64))
    width, height = page.page_size("A5", DPI)
    sheet = page.draw_background(rng, width, height, DPI, ("text", "table", "form"))
    labels = []
    for _ in range(SYMBOLS_PER_PAGE):
        kind = rng.choice(symbols.SYMBOL_KINDS)
        symbol = symbols.random_symbol(rng, kind)
        module, ratio = rng.randint(2, 5), rng.choice(RATIOS)
        sketch = drawing.draw_label(symbols.element_is_wide(symbol), module, ratio, rng.randint(40, 120),
                                    rng.randint(10, 16))
        labels.append((symbol, sketch, {"kind": kind, "module": module, "ratio": ratio}))
    corners = page.place_boxes(rng, [s.ink.shape[::-1] for _, s, _ in labels], width, height, DPI // 5)
    truths = []
    for (symbol, sketch, attributes), (x, y) in zip(labels, corners):
        page.paste_ink(sheet, sketch.ink, x, y)
        left, top, right, bottom = sketch.bars_box
        truths.append(corpus_files.symbol_truth(symbol, (x + left, y + top, x + right, y + bottom), 0,
                                                label=f"F{index:03d}-{len(truths)}", **attributes))
    smallest = min(t["module"] for t in truths)
    grey = degrade.blurred_grey(sheet, pixels, smallest * rng.uniform(0.2, 0.35), rng.uniform(3, 8),
                                rng.randint(20, 60), rng.randint(205, 240))
    forms = ((RENDERINGS[0], "bitonal", sheet, "bmp"), (RENDERINGS[1], "grey", grey, "grey-png"),
             (RENDERINGS[2], "colour", colour_page(sheet, rng, pixels), "colour-jpeg"))
    return [corpus_files.write_page(directory, f"page-{index:03d}-{suffix}", picture, form,
                                    {"dpi": DPI, "slice": name, "symbols": [dict(t, slice=name) for t in truths]})
            for name, suffix, picture, form in forms]


def page_jobs(directory: Path, seed: int, sizes: Sizes) -> list[tuple]:
    return [(renderings, (directory, seed, index)) for index in range(sizes.pages)]
