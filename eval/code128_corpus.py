"""The Code 128 corpus: Code 128 and GS1-128 symbols four to a page with text and tables,
one fault a slice (clean, ink spread, erosion, blur on grey, skew, photo-like), and
code-free pages, among them pages of other symbologies' bars that tempt a false read.

Every symbol is turned by 0, 90, 180 or 270 degrees; module widths 2 to 5 pixels.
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

SYMBOLS_PER_PAGE = 4
DPI = 300


@dataclass(frozen=True)
class Fault:
    name: str
    spread: tuple[int, int] = (0, 0)  # pixels, the least and most: > 0 ink spread, < 0 erosion
    blur: bool = False  # the page as an 8-bit grey PNG, blurred, with noise
    skew: tuple[float, float] = (0.0, 0.0)  # degrees, either way
    photo: bool = False  # uneven light, blur, noise and JPEG, as a phone's picture of a page


SLICES = (
    Fault("clean"),
    Fault("ink spread 1-2 px", spread=(1, 2)),
    Fault("erosion 1-2 px", spread=(-2, -1)),
    Fault("blur, grey", blur=True),
    Fault("skew 1-10 deg", skew=(1.0, 10.0)),
    Fault("photo-like", photo=True),
)
FREE_KINDS = ("text and forms", "other symbologies", "photo-like")
# Bars of other symbologies on the code-free pages: zint's name, data.
OTHER_SYMBOLOGIES = (("EANX", "501234567890"), ("UPCA", "01234567890"), ("CODE93", "CODE-93"),
                     ("CODABAR", "A123456B"), ("EANX", "9780201379624"))


@dataclass(frozen=True)
class Sizes:
    symbols_per_slice: int
    free_pages: int

    def describe(self) -> dict:
        return {"symbols_per_slice": self.symbols_per_slice, "free_pages": self.free_pages,
                "slices": [f.name for f in SLICES]}


FULL = Sizes(40, 24)
QUICK = Sizes(8, 6)


def photo_like(sheet: np.ndarray, rng: random.Random, pixels: np.random.Generator, module: int) -> np.ndarray:
    """Light falling off across the page, blur, noise, and a colour JPEG's losses."""
    height, width = sheet.shape
    grey = degrade.blurred_grey(sheet, pixels, module * rng.uniform(0.25, 0.4), rng.uniform(4, 8),
                                rng.randint(20, 50), 255).astype(np.float32)
    ys, xs = np.mgrid[0:height, 0:width].astype(np.float32)
    angle = rng.uniform(0, 2 * np.pi)
    ramp = (np.cos(angle) * xs / width + np.sin(angle) * ys / height + 1) / 2
    light = rng.uniform(0.6, 0.75) + rng.uniform(0.15, 0.3) * ramp
    rgb = np.clip(np.round(grey * light), 0, 255).astype(np.uint8)
    return np.repeat(rgb[..., np.newaxis], 3, axis=2)


def faulted_page(sheet: np.ndarray, rng: random.Random, pixels: np.random.Generator, fault: Fault, module: int):
    """The page as the slice writes it, and its picture form."""
    if fault.photo:
        return photo_like(sheet, rng, pixels, module), "colour-jpeg"
    if fault.blur:
        return degrade.blurred_grey(sheet, pixels, module * rng.uniform(0.25, 0.45), rng.uniform(4, 10),
                                    rng.randint(20, 70), rng.randint(200, 240)), "grey-png"
    return sheet, "bmp"


def turned(picture: np.ndarray, box: tuple[int, int, int, int], orientation: int):
    """A 0/255 picture and its bars' box turned counter-clockwise by orientation degrees:
    a clockwise turn by as much makes it upright, which is how readers report it."""
    sketch = drawing.rotate_quarter(drawing.SymbolDrawing(picture < 128, box), orientation)
    return np.where(sketch.ink, 0, 255).astype(np.uint8), sketch.bars_box


def random_code128(rng: random.Random) -> tuple[str, symbols.Symbol]:
    """A kind of this corpus's symbols, and a random symbol of it."""
    kind = rng.choice(symbols.CODE128_KINDS)
    return kind, symbols.random_code128(rng, kind)


def label(rng: random.Random, fault: Fault, pick=random_code128):
    """A symbol of pick's drawn with the slice's fault: (symbol, picture 0/255, bars box, attributes)."""
    kind, symbol = pick(rng)
    spread = rng.randint(*fault.spread)
    module = rng.randint(max(2, abs(spread) + 1), 5)
    height = rng.randint(40, 150)
    sketch = drawing.draw_widths(drawing.module_widths(symbols.element_modules(symbol), module, spread), module,
                                 height, rng.randint(10, 16))
    attributes = {"kind": kind, "module": module, "height": height, "spread": spread}
    if fault.skew[1] > 0:
        degrees = rng.uniform(*fault.skew) * rng.choice((-1, 1))
        picture, box = degrade.skewed(sketch, degrees)
        attributes["skew"] = round(degrees, 2)
    else:
        picture, box = np.where(sketch.ink, 0, 255).astype(np.uint8), sketch.bars_box
    orientation = rng.choice((0, 90, 180, 270))
    picture, box = turned(picture, box, orientation)
    return symbol, picture, box, orientation, attributes


def coded_page(directory: Path, seed: int, index: int, fault: Fault, pick=random_code128) -> list[dict]:
    rng = random.Random(f"{seed}-coded-{index}")
    pixels = np.random.default_rng(rng.getrandbits(64))
    width, height = page.page_size("A4", DPI)
    sheet = page.draw_background(rng, width, height, DPI, ("text", "table", "form", "text"))
    labels = [label(rng, fault, pick) for _ in range(SYMBOLS_PER_PAGE)]
    corners = page.place_boxes(rng, [picture.shape[::-1] for _, picture, _, _, _ in labels], width, height, DPI // 4)
    truths = []
    for (symbol, picture, box, orientation, attributes), (x, y) in zip(labels, corners):
        page.paste_grey(sheet, picture, x, y)
        left, top, right, bottom = box
        truths.append(corpus_files.symbol_truth(symbol, (x + left, y + top, x + right, y + bottom), orientation,
                                                slice=fault.name, **attributes))
    sheet, form = faulted_page(sheet, rng, pixels, fault, min(t["module"] for t in truths))
    return [corpus_files.write_page(directory, f"coded-{index:04d}", sheet, form,
                                    {"dpi": DPI, "slice": fault.name, "symbols": truths})]


def other_symbology(rng: random.Random, others: tuple) -> np.ndarray:
    """Bars of one of others (zint's name, data), drawn from zint's modules, as ink."""
    name, data = rng.choice(others)
    runs = symbols.module_runs(symbols.zint_row(name, data))
    module = rng.randint(2, 5)
    sketch = drawing.draw_widths(drawing.module_widths(runs, module), module, rng.randint(60, 150), rng.randint(10, 16))
    return np.rot90(sketch.ink, rng.randint(0, 3))


def free_page(directory: Path, seed: int, index: int, others: tuple = OTHER_SYMBOLOGIES) -> list[dict]:
    rng = random.Random(f"{seed}-free-{index}")
    pixels = np.random.default_rng(rng.getrandbits(64))
    kind = FREE_KINDS[index % len(FREE_KINDS)]
    width, height = page.page_size("A4", DPI)
    sheet = page.draw_background(rng, width, height, DPI)
    if kind == "other symbologies":
        inks = [other_symbology(rng, others) for _ in range(SYMBOLS_PER_PAGE)]
        for ink, (x, y) in zip(inks, page.place_boxes(rng, [i.shape[::-1] for i in inks], width, height, DPI // 4)):
            page.paste_ink(sheet, ink, x, y)
    form = "bmp"
    if kind == "photo-like":
        sheet, form = photo_like(sheet, rng, pixels, rng.randint(2, 5)), "colour-jpeg"
    return [corpus_files.write_page(directory, f"free-{index:04d}", sheet, form,
                                    {"dpi": DPI, "slice": f"code-free, {kind}", "symbols": []})]


def page_jobs(directory: Path, seed: int, sizes: Sizes, pick=random_code128,
              others: tuple = OTHER_SYMBOLOGIES) -> list[tuple]:
    """The corpus's pages as jobs; pick and others make another symbology's corpus of the same
    slices (pick: a module-level function, which a pool's workers can be handed)."""
    pages_per_slice = -(-sizes.symbols_per_slice // SYMBOLS_PER_PAGE)
    jobs = []
    for fault in SLICES:
        for _ in range(pages_per_slice):
            jobs.append((coded_page, (directory, seed, len(jobs), fault, pick)))
    jobs += [(free_page, (directory, seed, index, others)) for index in range(sizes.free_pages)]
    return jobs
