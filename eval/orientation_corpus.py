"""The orientation corpus: every symbol drawn four times, turned by 0, 90, 180 and 270
degrees, mixed four to a page with text, tables and rules; and code-free pages.

Each label (a symbol at one module width and ratio) is one identity; its four
instances sit on different pages, so a reader that finds a label upright can be asked
to find it in every orientation.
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

MODULES = (2, 3, 4, 5)
RATIOS = (2.0, 2.5, 3.0)
ORIENTATIONS = (0, 90, 180, 270)
SYMBOLS_PER_PAGE = 4
FREE_PAGE_KINDS = {
    "text": ("text",),
    "tables and forms": ("table", "form"),
    "halftone": ("halftone", "text"),
    "noise": ("noise", "text", "table"),
    "mixed": page.BLOCK_KINDS,
}


@dataclass(frozen=True)
class Sizes:
    labels_per_combination: int
    free_pages: dict  # dpi -> count
    copies_per_form: int  # coded pages also written as 1-bit PNG and as TIFF

    def describe(self) -> dict:
        return {"labels_per_combination": self.labels_per_combination,
                "free_pages": {str(k): v for k, v in self.free_pages.items()},
                "copies_per_form": self.copies_per_form}


FULL = Sizes(2, {200: 60, 300: 124, 600: 16}, 4)
QUICK = Sizes(1, {200: 20, 300: 30, 600: 4}, 2)


@dataclass(frozen=True)
class Label:
    name: str
    symbol: symbols.Symbol
    kind: str
    is_wide: tuple
    module: int
    ratio: float
    height: int
    quiet_modules: int


def plan_labels(seed: int, per_combination: int) -> list[Label]:
    rng = random.Random(f"{seed}-labels")
    labels = []
    for kind in symbols.SYMBOL_KINDS:
        for module in MODULES:
            for ratio in RATIOS:
                for _ in range(per_combination):
                    symbol = symbols.random_symbol(rng, kind)
                    labels.append(Label(
                        f"L{len(labels):03d}", symbol, kind, tuple(symbols.element_is_wide(symbol)), module, ratio,
                        max(40, module * rng.randint(10, 30)), rng.randint(10, 20)))
    return labels


def plan_pages(seed: int, labels: list[Label]) -> list[tuple[int, list[tuple[Label, int]]]]:
    """Pages of four instances each, no label twice on a page; most at 300 dpi."""
    rng = random.Random(f"{seed}-pages")
    instances = [(label, orientation) for label in labels for orientation in ORIENTATIONS]
    rng.shuffle(instances)
    pages: list[list[tuple[Label, int]]] = []
    for instance in instances:
        home = next((p for p in pages if len(p) < SYMBOLS_PER_PAGE and all(i[0] is not instance[0] for i in p)), None)
        if home is None:
            home = []
            pages.append(home)
        home.append(instance)
    return [(rng.choices((200, 300, 600), weights=(15, 75, 10))[0], contents) for contents in pages]


def coded_page(directory: Path, seed: int, index: int, dpi: int, contents: list, copy_form: str | None) -> list[dict]:
    rng = random.Random(f"{seed}-coded-{index}")
    width, height = page.page_size("A4", dpi)
    sheet = page.draw_background(rng, width, height, dpi)
    drawings = [drawing.rotate_quarter(drawing.draw_label(
        list(label.is_wide), label.module, label.ratio, label.height, label.quiet_modules), orientation)
        for label, orientation in contents]
    corners = page.place_boxes(rng, [d.ink.shape[::-1] for d in drawings], width, height, dpi // 4)
    truths = []
    for (label, orientation), sketch, (x, y) in zip(contents, drawings, corners):
        page.paste_ink(sheet, sketch.ink, x, y)
        left, top, right, bottom = sketch.bars_box
        truths.append(corpus_files.symbol_truth(
            label.symbol, (x + left, y + top, x + right, y + bottom), orientation, label=label.name,
            kind=label.kind, module=label.module, ratio=label.ratio, slice=f"turned {orientation}"))
    name = f"coded-{index:04d}"
    records = [corpus_files.write_page(directory, name, sheet, "bmp",
                                       {"dpi": dpi, "slice": f"coded {dpi} dpi", "symbols": truths})]
    if copy_form:
        copies = [dict(t, slice=f"{copy_form} copy") for t in truths]
        records.append(corpus_files.write_page(directory, f"copy-{copy_form}-{index:04d}", sheet, copy_form,
                                               {"dpi": dpi, "slice": f"{copy_form} copy", "symbols": copies}))
    return records


def free_page(directory: Path, seed: int, index: int, dpi: int) -> list[dict]:
    rng = random.Random(f"{seed}-free-{index}")
    kind = list(FREE_PAGE_KINDS)[index % len(FREE_PAGE_KINDS)]
    width, height = page.page_size("A4", dpi)
    sheet = page.draw_background(rng, width, height, dpi, FREE_PAGE_KINDS[kind])
    if kind == "noise":
        pixels = np.random.default_rng(rng.getrandbits(64))
        sheet = degrade.speckle(sheet, pixels, rng.uniform(0.0005, 0.005), rng.uniform(0.005, 0.03), rng.choice((1, 2)))
    return [corpus_files.write_page(directory, f"free-{index:04d}", sheet, "bmp",
                                    {"dpi": dpi, "slice": f"code-free {dpi} dpi", "kind": kind, "symbols": []})]


def page_jobs(directory: Path, seed: int, sizes: Sizes) -> list[tuple]:
    """Every page to write, as (function, arguments), each independent of the others."""
    labels = plan_labels(seed, sizes.labels_per_combination)
    jobs = []
    for index, (dpi, contents) in enumerate(plan_pages(seed, labels)):
        copy_form = "png" if index < sizes.copies_per_form else "tiff" if index < 2 * sizes.copies_per_form else None
        jobs.append((coded_page, (directory, seed, index, dpi, contents, copy_form)))
    index = 0
    for dpi, count in sizes.free_pages.items():
        for _ in range(count):
            jobs.append((free_page, (directory, seed, index, dpi)))
            index += 1
    return jobs
