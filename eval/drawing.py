"""Draws a symbol's elements as an ink mask, upright: bars are columns of True.

Widths are whole pixels: the narrow width is the module, the wide one the module times
the ratio, rounded half to even. Ink spread widens every bar and narrows every space
by the same pixels (erosion the other way), the way over- and under-inked print does.
"""

from dataclasses import dataclass

import numpy as np


@dataclass(frozen=True)
class SymbolDrawing:
    ink: np.ndarray  # bool, rows x columns, True for ink; quiet zones included
    bars_box: tuple[int, int, int, int]  # left, top, right, bottom (exclusive) of the bars in `ink`


def element_widths(is_wide: list[bool], module: int, ratio: float, spread: int = 0) -> list[int]:
    """Pixel widths of the elements, bar first. spread > 0 widens bars, < 0 thins them."""
    wide = int(np.round(module * ratio))  # numpy rounds half to even
    if abs(spread) > module - 1:
        raise ValueError(f"a spread of {spread} pixels would erase {module}-pixel elements")
    widths = []
    for index, wide_element in enumerate(is_wide):
        width = wide if wide_element else module
        widths.append(width + spread if index % 2 == 0 else width - spread)
    return widths


def module_widths(modules: list[int], module: int, spread: int = 0) -> list[int]:
    """Pixel widths of elements given in modules (Code 128's 1 to 4), bar first, with ink
    spread or erosion as element_widths has it."""
    if abs(spread) > module - 1:
        raise ValueError(f"a spread of {spread} pixels would erase {module}-pixel elements")
    return [count * module + (spread if index % 2 == 0 else -spread) for index, count in enumerate(modules)]


def edge_positions(widths: list[int], quiet: int) -> np.ndarray:
    """Columns at which the elements start, and the column after the last one."""
    return quiet + np.concatenate(([0], np.cumsum(widths)))


def jittered_edges(edges: np.ndarray, height: int, amplitude: int, rng: np.random.Generator) -> np.ndarray:
    """Per row edge columns of a rough print edge: each edge keeps its place in most
    rows and moves by up to `amplitude` pixels for short runs of rows (a new offset
    every six rows on average, none in 60 % of them); every element keeps a pixel."""
    offsets = np.arange(-amplitude, amplitude + 1)
    weights = np.where(offsets == 0, 0.6, 0.4 / (2 * amplitude))
    drawn = rng.choice(offsets, size=(height, len(edges)), p=weights)
    changes = rng.random((height, len(edges))) < 1 / 6
    changes[0] = True
    last_change = np.maximum.accumulate(np.where(changes, np.arange(height)[:, np.newaxis], 0), axis=0)
    rows = edges[np.newaxis, :] + np.take_along_axis(drawn, last_change, axis=0)
    for column in range(1, rows.shape[1]):
        rows[:, column] = np.maximum(rows[:, column], rows[:, column - 1] + 1)
    return rows


def draw_symbol(widths: list[int], height: int, quiet: int, vertical_margin: int = 0, jitter: int = 0,
                rng: np.random.Generator | None = None) -> SymbolDrawing:
    """The elements as ink, with `quiet` blank columns on each side and `vertical_margin`
    blank rows above and below."""
    edges = edge_positions(widths, quiet)
    total_width = int(edges[-1]) + quiet
    ink = np.zeros((height + 2 * vertical_margin, total_width), dtype=bool)
    per_row = jittered_edges(edges, height, jitter, rng) if jitter else np.broadcast_to(edges, (height, len(edges)))
    columns = np.arange(total_width)
    for bar in range(0, len(widths), 2):
        starts = per_row[:, bar][:, np.newaxis]
        ends = per_row[:, bar + 1][:, np.newaxis]
        ink[vertical_margin:vertical_margin + height] |= (columns >= starts) & (columns < ends)
    box = (int(edges[0]), vertical_margin, int(edges[-1]), vertical_margin + height)
    return SymbolDrawing(ink, box)


def rotate_quarter(drawing: SymbolDrawing, orientation: int) -> SymbolDrawing:
    """The drawing turned counter-clockwise by `orientation` degrees: a clockwise turn by
    as much makes it upright again, which is how readers report orientation."""
    turns = orientation // 90 % 4
    rows, columns = drawing.ink.shape
    left, top, right, bottom = drawing.bars_box
    # Where the box's corners go under each counter-clockwise quarter turn of np.rot90.
    boxes = {
        0: (left, top, right, bottom),
        1: (top, columns - right, bottom, columns - left),
        2: (columns - right, rows - bottom, columns - left, rows - top),
        3: (rows - bottom, left, rows - top, right),
    }
    return SymbolDrawing(np.rot90(drawing.ink, turns), boxes[turns])


def draw_label(is_wide: list[bool], module: int, ratio: float, height: int, quiet_modules: int,
               vertical_modules: int = 2, spread: int = 0, jitter: int = 0,
               rng: np.random.Generator | None = None) -> SymbolDrawing:
    """A symbol as printed on a label: its elements, quiet zones of `quiet_modules`
    narrow widths on each side and a blank strip above and below."""
    return draw_widths(element_widths(is_wide, module, ratio, spread), module, height, quiet_modules,
                       vertical_modules, jitter, rng)


def draw_widths(widths: list[int], module: int, height: int, quiet_modules: int, vertical_modules: int = 2,
                jitter: int = 0, rng: np.random.Generator | None = None) -> SymbolDrawing:
    """Elements of the given pixel widths as a label: quiet zones of `quiet_modules` modules
    on each side and a blank strip above and below."""
    return draw_symbol(widths, height, quiet_modules * module, vertical_modules * module, jitter, rng)
