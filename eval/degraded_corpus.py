"""The degraded corpus: upright symbols with one print or scan fault per slice, four to
a page with text and tables, module widths 2 to 6 pixels, ratios 2.0 to 3.0; and
code-free pages with the faults that touch a whole page.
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

RATIOS = (2.0, 2.25, 2.5, 2.75, 3.0)
SYMBOLS_PER_PAGE = 4
DPI = 300


@dataclass(frozen=True)
class Degradation:
    name: str
    spread: int = 0  # pixels: > 0 ink spread, < 0 erosion
    jitter: bool = False
    speckle: bool = False
    blur: bool = False  # the page is written as an 8-bit grey PNG
    skew: tuple[float, float] = (0.0, 0.0)  # degrees, either way
    heights: tuple[int, int] = (40, 150)


SLICES = (
    Degradation("clean"),
    Degradation("ink spread 1 px", spread=1),
    Degradation("ink spread 2 px", spread=2),
    Degradation("erosion 1 px", spread=-1),
    Degradation("erosion 2 px", spread=-2),
    Degradation("edge jitter", jitter=True),
    Degradation("speckle", speckle=True),
    Degradation("blur, grey", blur=True),
    Degradation("skew 1-5 deg", skew=(1.0, 5.0)),
    Degradation("skew 5-10 deg", skew=(5.0, 10.0)),
    Degradation("skew 10-15 deg", skew=(10.0, 15.0)),
    Degradation("height 15-24 px", heights=(15, 24)),
)
FREE_DEGRADATIONS = (SLICES[0], SLICES[6], SLICES[7])


@dataclass(frozen=True)
class Sizes:
    symbols_per_slice: int
    free_pages: int

    def describe(self) -> dict:
        return {"symbols_per_slice": self.symbols_per_slice, "free_pages": self.free_pages,
                "slices": [d.name for d in SLICES]}


FULL = Sizes(40, 40)
QUICK = Sizes(12, 12)


def degraded_label(rng: random.Random, pixels: np.random.Generator, fault: Degradation):
    """A random symbol drawn with the fault: (symbol, picture 0/255, bars box, attributes)."""
    kind = rng.choice(symbols.SYMBOL_KINDS)
    symbol = symbols.random_symbol(rng, kind)
    module = rng.randint(max(2, abs(fault.spread) + 1), 6)
    ratio = rng.choice(RATIOS)
    height = rng.randint(*fault.heights)
    jitter = 1 if fault.jitter else 0
    sketch = drawing.draw_label(symbols.element_is_wide(symbol), module, ratio, height, rng.randint(10, 16),
                                spread=fault.spread, jitter=jitter, rng=pixels)
    attributes = {"kind": kind, "module": module, "ratio": ratio, "height": height}
    if fault.skew[1] > 0:
        degrees = rng.uniform(*fault.skew) * rng.choice((-1, 1))
        picture, box = degrade.skewed(sketch, degrees)
        attributes["skew"] = round(degrees, 2)
    else:
        picture, box = np.where(sketch.ink, 0, 255).astype(np.uint8), sketch.bars_box
    return symbol, picture, box, attributes


def page_faults(sheet: np.ndarray, rng: random.Random, pixels: np.random.Generator, fault: Degradation, module: int):
    """The faults of a whole page; returns the page and its picture form."""
    if fault.speckle:
        sheet = degrade.speckle(sheet, pixels, rng.uniform(0.001, 0.003), rng.uniform(0.01, 0.03),
                                rng.choice((1, 2)) if module >= 4 else 1)
    if fault.blur:
        sigma = module * rng.uniform(0.25, 0.45)
        sheet = degrade.blurred_grey(sheet, pixels, sigma, rng.uniform(4, 12), rng.randint(20, 70), rng.randint(200, 240))
        return sheet, "grey-png"
    return sheet, "bmp"


def coded_page(directory: Path, seed: int, index: int, fault: Degradation) -> list[dict]:
    rng = random.Random(f"{seed}-coded-{index}")
    pixels = np.random.default_rng(rng.getrandbits(64))
    width, height = page.page_size("A4", DPI)
    sheet = page.draw_background(rng, width, height, DPI, ("text", "table", "form", "text"))
    labels = [degraded_label(rng, pixels, fault) for _ in range(SYMBOLS_PER_PAGE)]
    corners = page.place_boxes(rng, [picture.shape[::-1] for _, picture, _, _ in labels], width, height, DPI // 4)
    truths = []
    for (symbol, picture, box, attributes), (x, y) in zip(labels, corners):
        page.paste_grey(sheet, picture, x, y)
        left, top, right, bottom = box
        truths.append(corpus_files.symbol_truth(symbol, (x + left, y + top, x + right, y + bottom), 0,
                                                slice=fault.name, **attributes))
    sheet, form = page_faults(sheet, rng, pixels, fault, min(t["module"] for t in truths))
    return [corpus_files.write_page(directory, f"coded-{index:04d}", sheet, form,
                                    {"dpi": DPI, "slice": fault.name, "symbols": truths})]


def free_page(directory: Path, seed: int, index: int) -> list[dict]:
    rng = random.Random(f"{seed}-free-{index}")
    pixels = np.random.default_rng(rng.getrandbits(64))
    fault = FREE_DEGRADATIONS[index % len(FREE_DEGRADATIONS)]
    width, height = page.page_size("A4", DPI)
    sheet = page.draw_background(rng, width, height, DPI)
    sheet, form = page_faults(sheet, rng, pixels, fault, rng.randint(2, 6))
    name = f"code-free, {fault.name}"
    return [corpus_files.write_page(directory, f"free-{index:04d}", sheet, form,
                                    {"dpi": DPI, "slice": name, "symbols": []})]


def page_jobs(directory: Path, seed: int, sizes: Sizes) -> list[tuple]:
    pages_per_slice = -(-sizes.symbols_per_slice // SYMBOLS_PER_PAGE)
    jobs = []
    for fault in SLICES:
        for _ in range(pages_per_slice):
            jobs.append((coded_page, (directory, seed, len(jobs), fault)))
    jobs += [(free_page, (directory, seed, index)) for index in range(sizes.free_pages)]
    return jobs
