"""Document pages around the symbols: text in several fonts and sizes, tables, ruled
forms, halftone pictures, speckle and noise. Pages are grey arrays (0 ink, 255 paper)
drawn from one random generator, so a seed gives the same page every time.
"""

import math
import random
from pathlib import Path

import numpy as np
from PIL import Image, ImageDraw, ImageFont

MM_PER_INCH = 25.4
PAPER_MM = {"A4": (210, 297), "A5": (148, 210)}

# Debian's fonts-dejavu-core, fonts-liberation2 and fonts-freefont-ttf.
FONT_FILES = [
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSerif.ttf",
    "/usr/share/fonts/truetype/freefont/FreeMono.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSerifBold.ttf",
]

BLOCK_KINDS = ("text", "table", "form", "halftone", "noise")


def page_size(paper: str, dpi: int) -> tuple[int, int]:
    width_mm, height_mm = PAPER_MM[paper]
    return round(width_mm / MM_PER_INCH * dpi), round(height_mm / MM_PER_INCH * dpi)


def missing_fonts() -> list[str]:
    return [path for path in FONT_FILES if not Path(path).exists()]


def font(path: str, points: float, dpi: int) -> ImageFont.FreeTypeFont:
    return ImageFont.truetype(path, max(6, round(points * dpi / 72)))


def random_word(rng: random.Random) -> str:
    """Words, numbers, amounts, dates and references; thin strokes such as "Ill1|" are
    kept in on purpose, they look like bars to a careless reader."""
    kind = rng.random()
    if kind < 0.55:
        return "".join(rng.choice("etaoinshrdlucmfwypvbgk") for _ in range(rng.randint(2, 10)))
    if kind < 0.65:
        return rng.choice("ABCDEFGHIKLMNOPRSTUW") + "".join(rng.choice("etaoinshrdlu") for _ in range(rng.randint(2, 8)))
    if kind < 0.75:
        return str(rng.randint(0, 10 ** rng.randint(1, 9)))
    if kind < 0.82:
        return f"{rng.randint(1, 99999)}.{rng.randint(0, 99):02d}"
    if kind < 0.88:
        return f"{rng.randint(1, 28):02d}/{rng.randint(1, 12):02d}/{rng.randint(1990, 2030)}"
    if kind < 0.95:
        return rng.choice(["INV", "REF", "No", "ID", "LOT"]) + "-" + str(rng.randint(100, 99999999))
    return "".join(rng.choice("Il1|!i") for _ in range(rng.randint(3, 12)))


def draw_text_block(draw: ImageDraw.ImageDraw, rng: random.Random, box: tuple[int, int, int, int], dpi: int) -> None:
    left, top, right, bottom = box
    face = font(rng.choice(FONT_FILES), rng.choice([7, 8, 9, 10, 11, 12, 14, 18]), dpi)
    line_height = round(face.size * rng.uniform(1.15, 1.6))
    y = top
    while y + line_height <= bottom:
        words = []
        while True:
            candidate = " ".join(words + [random_word(rng)])
            if face.getlength(candidate) > right - left:
                break
            words = candidate.split(" ")
        if words and rng.random() > 0.05:
            draw.text((left, y), " ".join(words), font=face, fill=0)
        y += line_height


def draw_table(draw: ImageDraw.ImageDraw, rng: random.Random, box: tuple[int, int, int, int], dpi: int) -> None:
    left, top, right, bottom = box
    columns = rng.randint(2, 8)
    face = font(rng.choice(FONT_FILES), rng.choice([7, 8, 9, 10, 11]), dpi)
    row_height = round(face.size * rng.uniform(1.5, 2.4))
    rule = max(1, round(dpi / rng.choice([300, 150, 100])))
    cuts = sorted(rng.sample(range(left + 1, right - 1), columns - 1)) if right - left > columns * 4 else []
    xs = [left] + cuts + [right]
    rows = max(1, (bottom - top) // row_height)
    for r in range(rows + 1):
        draw.line([(left, top + r * row_height), (right, top + r * row_height)], fill=0, width=rule)
    table_bottom = top + rows * row_height
    if rng.random() < 0.7:
        for x in xs:
            draw.line([(x, top), (x, table_bottom)], fill=0, width=rule)
    for r in range(rows):
        for c in range(len(xs) - 1):
            text = random_word(rng)
            if face.getlength(text) < xs[c + 1] - xs[c] - 4:
                draw.text((xs[c] + 3, top + r * row_height + 2), text, font=face, fill=0)


def draw_form(draw: ImageDraw.ImageDraw, rng: random.Random, box: tuple[int, int, int, int], dpi: int) -> None:
    """Labels on ruled lines, comb fields of regular ticks, check boxes and a ruler: the
    regular strokes of forms are what phantom codes are made of."""
    left, top, right, bottom = box
    face = font(rng.choice(FONT_FILES), rng.choice([8, 9, 10, 12]), dpi)
    line_gap = round(face.size * rng.uniform(2.0, 3.0))
    y = top + line_gap
    while y < bottom:
        label = random_word(rng).capitalize() + ":"
        draw.text((left, y - face.size - 2), label, font=face, fill=0)
        start = left + round(face.getlength(label)) + 10
        kind = rng.random()
        if kind < 0.5:
            if rng.random() < 0.5:
                draw.line([(start, y), (right, y)], fill=0, width=max(1, dpi // 300))
            else:
                for x in range(start, right, max(3, dpi // 50)):
                    draw.point((x, y), fill=0)
        elif kind < 0.8:
            cell = round(face.size * rng.uniform(0.8, 1.4))
            for x in range(start, min(right - cell, start + cell * rng.randint(5, 20)), cell):
                draw.line([(x, y - cell // 2), (x, y)], fill=0, width=max(1, dpi // 300))
            draw.line([(start, y), (min(right, start + cell * 20), y)], fill=0, width=max(1, dpi // 300))
        elif kind < 0.9:
            side = face.size
            for x in range(start, right - side, side * 4):
                draw.rectangle([x, y - side, x + side, y], outline=0, width=max(1, dpi // 300))
        else:
            tick = max(2, round(dpi / 25.4))  # one millimetre
            for i, x in enumerate(range(start, right, tick)):
                length = face.size if i % 10 == 0 else face.size // 2 if i % 5 == 0 else face.size // 4
                draw.line([(x, y - length), (x, y)], fill=0, width=max(1, dpi // 300))
        y += line_gap


def halftone(rng: np.random.Generator, height: int, width: int, dpi: int) -> np.ndarray:
    """A smooth random picture screened as print is: clustered dots on a 45-degree
    screen or an ordered dither. True for ink."""
    ys, xs = np.mgrid[0:height, 0:width].astype(np.float32)
    tone = np.full((height, width), 0.5, dtype=np.float32)
    for _ in range(6):
        cx, cy = rng.uniform(0, width), rng.uniform(0, height)
        radius = rng.uniform(0.15, 0.6) * max(width, height)
        tone += rng.uniform(-0.5, 0.5) * np.exp(-((xs - cx) ** 2 + (ys - cy) ** 2) / (2 * radius**2))
    if rng.random() < 0.6:
        period = dpi / rng.uniform(50, 110)  # lines per inch of the screen
        u = (xs + ys) * (math.pi / period / math.sqrt(2))
        v = (xs - ys) * (math.pi / period / math.sqrt(2))
        screen = (np.cos(u) * np.cos(v) + 1) / 2
        return tone > screen
    bayer = np.array([[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]], dtype=np.float32) / 16 + 1 / 32
    scale = max(1, dpi // 150)
    cell = np.kron(bayer, np.ones((scale, scale), dtype=np.float32))
    screen = np.tile(cell, (height // cell.shape[0] + 1, width // cell.shape[1] + 1))[:height, :width]
    return tone > screen


def noise_patch(rng: np.random.Generator, height: int, width: int) -> np.ndarray:
    """Random ink at a random density: a grainy photocopy of a stamp or a smudge."""
    return rng.random((height, width)) < rng.uniform(0.05, 0.5)


def draw_background(rng: random.Random, width: int, height: int, dpi: int,
                    kinds: tuple[str, ...] = BLOCK_KINDS) -> np.ndarray:
    """A page of blocks, one above the other, each of one kind, within margins."""
    image = Image.new("L", (width, height), 255)
    draw = ImageDraw.Draw(image)
    pixels_rng = np.random.default_rng(rng.getrandbits(64))
    margin = round(dpi * rng.uniform(0.4, 0.9))
    y = margin
    while y < height - margin - dpi // 4:
        block_height = min(round(dpi * rng.uniform(0.6, 3.0)), height - margin - y)
        left = margin + round(rng.uniform(0, 0.3) * dpi)
        right = width - margin - round(rng.uniform(0, 1.5) * dpi)
        box = (left, y, right, y + block_height)
        kind = rng.choice(kinds)
        if kind == "text":
            draw_text_block(draw, rng, box, dpi)
        elif kind == "table":
            draw_table(draw, rng, box, dpi)
        elif kind == "form":
            draw_form(draw, rng, box, dpi)
        else:
            patch_width = min(right - left, round(dpi * rng.uniform(1.0, 4.0)))
            x = left + rng.randint(0, right - left - patch_width)
            ink = halftone(pixels_rng, block_height, patch_width, dpi) if kind == "halftone" \
                else noise_patch(pixels_rng, block_height, patch_width)
            image.paste(0, (x, y), Image.fromarray(ink))
        y += block_height + round(dpi * rng.uniform(0.1, 0.5))
    return np.asarray(image).copy()


def place_boxes(rng: random.Random, sizes: list[tuple[int, int]], width: int, height: int,
                margin: int, tries: int = 2000) -> list[tuple[int, int]]:
    """Top-left corners for boxes of the given sizes that overlap neither each other nor
    the page's margins; ValueError when they do not fit."""
    placed: list[tuple[int, int, int, int]] = []
    for box_width, box_height in sizes:
        rect = None
        if box_width <= width - 2 * margin and box_height <= height - 2 * margin:
            for _ in range(tries):
                x = rng.randint(margin, width - margin - box_width)
                y = rng.randint(margin, height - margin - box_height)
                trial = (x, y, x + box_width, y + box_height)
                if all(trial[2] <= p[0] or trial[0] >= p[2] or trial[3] <= p[1] or trial[1] >= p[3] for p in placed):
                    rect = trial
                    break
        if rect is None:
            raise ValueError(f"no room for a {box_width} x {box_height} box on a {width} x {height} page")
        placed.append(rect)
    corners = [(rect[0], rect[1]) for rect in placed]
    return corners


def paste_ink(page: np.ndarray, ink: np.ndarray, x: int, y: int, clear: bool = True) -> None:
    """Puts a symbol's ink on the page; `clear` first blanks its rectangle (the symbol's
    label with its quiet zones), so nothing of the page crosses it."""
    region = page[y:y + ink.shape[0], x:x + ink.shape[1]]
    if clear:
        region[:] = 255
    region[ink] = 0


def paste_grey(page: np.ndarray, grey: np.ndarray, x: int, y: int) -> None:
    """Puts a grey drawing (a skewed symbol) on the page over a blanked rectangle."""
    page[y:y + grey.shape[0], x:x + grey.shape[1]] = grey
