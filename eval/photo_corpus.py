"""The photo corpus: single symbols as a phone camera or a desk scanner sees them, one
fault of real pictures a class, and code-free pictures of the things a camera also
points at (wood, fabric, print, tables, rulers, fences, stripes).

A label is drawn flat, eight raster pixels to the module, with its human-readable text,
then photographed: every output pixel is traced back through an in-plane turn, a tilt
of the label's plane (a pinhole camera) and, for curved labels, a cylinder, and the
label is sampled there on a 4 x 4 grid, so modules of 1.2 to 3 pixels come out with the
grey edges of a real sensor. Light, blur, noise and the picture's crop and file form
follow. Every picture comes from a fixed seed.
"""

import math
import random
from dataclasses import dataclass
from pathlib import Path

import numpy as np
from PIL import Image, ImageDraw

import corpus_files
import drawing
import page
import symbols

RASTER = 8  # label raster pixels per module
SUBSAMPLES = 4  # per output pixel and axis
RATIOS = (2.0, 2.25, 2.5, 2.75, 3.0)


@dataclass(frozen=True)
class Shot:
    """One class of picture: the fault it shows on top of a mild camera's."""

    name: str
    module: tuple[float, float] = (1.5, 3.0)  # output pixels per module
    crop: str = "margin"  # margin, tight (the bars reach the left and right edges), strip, cut
    strip_height: tuple[int, int] = (4, 20)
    turned: bool = False  # a quarter turn, either way
    tilt: tuple[float, float] = (0.0, 4.0)  # degrees the label's plane leans from the camera's
    curve: bool = False
    defocus: tuple[float, float] = (0.3, 0.7)  # Gaussian sigma, pixels
    disc: tuple[float, float] = (0.0, 0.0)  # defocus disc diameter, pixels
    motion: tuple[float, float] = (0.0, 0.0)  # streak length, pixels
    light: bool = False  # a light gradient and a glare spot
    ink: tuple[int, int] = (15, 60)  # grey level of the ink before light
    jpeg: tuple[int, int] | None = None
    clutter: bool = False  # text right above the bars, graphics right below


SHOTS = (
    Shot("tight crop", crop="tight"),
    Shot("thin strip 4-20 px", crop="strip"),
    Shot("thin strip, turned", crop="strip", turned=True),
    Shot("perspective 5-20 deg", tilt=(5.0, 20.0)),
    Shot("curved label", curve=True),
    Shot("defocus 1-4 px", defocus=(0.0, 0.0), disc=(1.0, 4.0), module=(2.0, 3.0)),
    Shot("motion blur 1-4 px", motion=(1.0, 4.0), module=(2.0, 3.0)),
    Shot("uneven light, glare", light=True),
    Shot("low contrast", ink=(102, 153)),
    Shot("JPEG q30-70", jpeg=(30, 70)),
    Shot("modules 1.2-1.6 px", module=(1.2, 1.6), defocus=(0.2, 0.5)),
    Shot("text and graphics at the bars", clutter=True),
    Shot("bars cut at one end", crop="cut"),
)
FREE_KINDS = ("wood grain", "fabric", "printed text", "table", "ruler", "fence", "stripes", "texture")


@dataclass(frozen=True)
class Sizes:
    pictures_per_class: int
    free_per_kind: int

    def describe(self) -> dict:
        return {"pictures_per_class": self.pictures_per_class, "free_per_kind": self.free_per_kind,
                "classes": [s.name for s in SHOTS], "free": list(FREE_KINDS)}


FULL = Sizes(24, 8)
QUICK = Sizes(8, 3)


@dataclass
class Label:
    """The flat label in raster pixels: grey paper (1) and ink (0), and the bars alone."""

    grey: np.ndarray  # float32, 1 paper, 0 ink
    bars: np.ndarray  # bool, the bars only


def element_edges(is_wide: list[bool], ratio: float) -> np.ndarray:
    """Module positions of the elements' edges, from 0."""
    return np.concatenate(([0.0], np.cumsum([ratio if wide else 1.0 for wide in is_wide])))


def draw_label(rng: random.Random, symbol: symbols.Symbol, ratio: float, clutter: bool) -> Label:
    """The label: quiet zones of 10 to 14 modules, bars 12 to 30 % as tall as the code
    is long, the text below; with clutter, a line of text a module above the bars and
    a rule or boxes a module below them."""
    edges = element_edges(symbols.element_is_wide(symbol), ratio)
    quiet = rng.uniform(10, 14)
    code_modules = edges[-1]
    bar_modules = max(10.0, code_modules * rng.uniform(0.12, 0.3))
    above = 2.5 if clutter else rng.uniform(3, 6)
    below = 9.0
    width = round((code_modules + 2 * quiet) * RASTER)
    height = round((above + bar_modules + below) * RASTER)
    image = Image.new("L", (width, height), 255)
    draw = ImageDraw.Draw(image)
    top, bottom = round(above * RASTER), round((above + bar_modules) * RASTER)
    bars = np.zeros((height, width), dtype=bool)
    for start, end in zip(edges[0:-1:2], edges[1::2]):
        left, right = round((quiet + start) * RASTER), round((quiet + end) * RASTER)
        bars[top:bottom, left:right] = True
    face = page.font(rng.choice(page.FONT_FILES), 5.5 * RASTER * 72 / 300, 300)
    text = symbol.code39_text if symbol.type == "pharma" else symbol.data
    draw.text((width / 2, bottom + RASTER), text, font=face, fill=0, anchor="ma")
    if clutter:
        caption = " ".join(page.random_word(rng) for _ in range(4))
        small = page.font(rng.choice(page.FONT_FILES), 2.2 * RASTER * 72 / 300, 300)
        draw.text((quiet * RASTER, top - round(rng.uniform(0.3, 1.0) * RASTER)), caption, font=small, fill=0,
                  anchor="ld")
        rule_top = bottom + round(rng.uniform(0.4, 1.0) * RASTER)
        if rng.random() < 0.5:
            draw.rectangle([0, rule_top, width, rule_top + RASTER], fill=0)
        else:
            for x in range(0, width, 6 * RASTER):
                draw.rectangle([x, rule_top, x + 4 * RASTER, rule_top + 3 * RASTER], outline=0, width=RASTER // 2)
    grey = np.asarray(image, dtype=np.float32) / 255
    grey = np.where(bars, 0.0, grey).astype(np.float32)
    return Label(grey, bars)


def surface(rng: random.Random, pixels: np.random.Generator, height: int, width: int) -> np.ndarray:
    """What the label lies on, 0 to 1: a darker table, wood or cloth, smooth."""
    base = rng.uniform(0.25, 0.7)
    shade = smooth_noise(pixels, height, width, rng.uniform(20, 80))
    return np.clip(base + 0.15 * shade, 0, 1).astype(np.float32)


def smooth_noise(pixels: np.random.Generator, height: int, width: int, scale: float) -> np.ndarray:
    """Noise smooth over `scale` pixels, about -1 to 1."""
    coarse = pixels.normal(0, 1, (max(2, int(height / scale) + 2), max(2, int(width / scale) + 2)))
    grown = Image.fromarray(coarse.astype(np.float32), mode="F").resize((width, height), Image.BICUBIC)
    values = np.asarray(grown, dtype=np.float32)
    return values / max(1e-6, float(np.abs(values).max()))


@dataclass(frozen=True)
class Camera:
    """Where output pixels come from on the label, in label modules."""

    turn: float  # degrees, in the picture's plane
    yaw: float  # degrees, the label's plane about its vertical axis
    pitch: float  # degrees, about its horizontal axis
    module: float  # output pixels per module at the picture's centre
    curve_radius: float | None  # modules; a label wrapped round a cylinder

    def label_points(self, xs: np.ndarray, ys: np.ndarray) -> tuple[np.ndarray, np.ndarray, np.ndarray]:
        """Label coordinates (modules, from the label's centre) of picture points given
        relative to the picture's centre, and whether the label faces the camera there."""
        angle = math.radians(self.turn)
        x = math.cos(angle) * xs + math.sin(angle) * ys
        y = -math.sin(angle) * xs + math.cos(angle) * ys
        focal = 1500.0
        a, b = math.radians(self.yaw), math.radians(self.pitch)
        yaw = np.array([[math.cos(a), 0, math.sin(a)], [0, 1, 0], [-math.sin(a), 0, math.cos(a)]])
        pitch = np.array([[1, 0, 0], [0, math.cos(b), -math.sin(b)], [0, math.sin(b), math.cos(b)]])
        rotation = pitch @ yaw
        plane = np.column_stack([rotation[:, 0], rotation[:, 1], [0, 0, focal]])
        homography = np.diag([focal, focal, 1.0]) @ plane
        inverse = np.linalg.inv(homography)
        u = inverse[0, 0] * x + inverse[0, 1] * y + inverse[0, 2]
        v = inverse[1, 0] * x + inverse[1, 1] * y + inverse[1, 2]
        w = inverse[2, 0] * x + inverse[2, 1] * y + inverse[2, 2]
        u, v = u / w / self.module, v / w / self.module
        faces = w > 0
        if self.curve_radius:
            faces &= np.abs(u) < self.curve_radius * 0.98
            u = self.curve_radius * np.arcsin(np.clip(u / self.curve_radius, -0.98, 0.98))
        return u, v, faces


def photograph(label: Label, camera: Camera, background: np.ndarray) -> tuple[np.ndarray, np.ndarray]:
    """The label seen by the camera over the background, 0 to 1, with the share of each
    pixel the bars cover."""
    height, width = background.shape
    offsets = (np.arange(SUBSAMPLES) + 0.5) / SUBSAMPLES - 0.5
    label_height, label_width = label.grey.shape
    grey = np.zeros((height, width), dtype=np.float32)
    cover = np.zeros((height, width), dtype=np.float32)
    ys, xs = np.mgrid[0:height, 0:width].astype(np.float64)
    ys -= height / 2
    xs -= width / 2
    for dy in offsets:
        for dx in offsets:
            u, v, faces = camera.label_points(xs + dx, ys + dy)
            columns = np.floor(u * RASTER + label_width / 2).astype(np.int64)
            rows = np.floor(v * RASTER + label_height / 2).astype(np.int64)
            inside = faces & (columns >= 0) & (columns < label_width) & (rows >= 0) & (rows < label_height)
            columns, rows = np.clip(columns, 0, label_width - 1), np.clip(rows, 0, label_height - 1)
            grey += np.where(inside, label.grey[rows, columns], background)
            cover += inside & label.bars[rows, columns]
    samples = SUBSAMPLES * SUBSAMPLES
    return grey / samples, cover / samples


def convolve(picture: np.ndarray, kernel: np.ndarray) -> np.ndarray:
    """A small kernel over the picture, edges repeated."""
    kernel = kernel / kernel.sum()
    ky, kx = kernel.shape
    padded = np.pad(picture, ((ky // 2, ky - 1 - ky // 2), (kx // 2, kx - 1 - kx // 2)), mode="edge")
    out = np.zeros_like(picture)
    for i in range(ky):
        for j in range(kx):
            if kernel[i, j]:
                out += kernel[i, j] * padded[i:i + picture.shape[0], j:j + picture.shape[1]]
    return out


def kernel_of(shape: str, size: float, angle: float = 0.0) -> np.ndarray:
    """A defocus disc of `size` pixels across, a motion streak of `size` pixels along
    `angle` degrees, or a Gaussian of sigma `size`; each sampled 8 x 8 per pixel."""
    reach = int(math.ceil(size / 2 + 1)) if shape != "gauss" else int(math.ceil(3 * size)) or 1
    fine = (np.arange(-reach * 8, reach * 8 + 8) + 0.5) / 8
    ys, xs = np.meshgrid(fine, fine, indexing="ij")
    if shape == "disc":
        inside = np.hypot(xs, ys) <= size / 2
    elif shape == "motion":
        along = xs * math.cos(math.radians(angle)) + ys * math.sin(math.radians(angle))
        across = -xs * math.sin(math.radians(angle)) + ys * math.cos(math.radians(angle))
        inside = (np.abs(along) <= size / 2) & (np.abs(across) <= 0.5)
    else:
        inside = np.exp(-(xs**2 + ys**2) / (2 * size**2))
    n = 2 * reach + 1
    return inside.astype(np.float64).reshape(n, 8, n, 8).sum(axis=(1, 3)) + 1e-12


def lighting(rng: random.Random, pixels: np.random.Generator, shape: tuple[int, int], uneven: bool) -> tuple:
    """A multiplicative light and an additive glare, both over the whole picture."""
    height, width = shape
    ys, xs = np.mgrid[0:height, 0:width].astype(np.float32)
    angle = rng.uniform(0, 2 * math.pi)
    ramp = (xs * math.cos(angle) + ys * math.sin(angle)) / max(height, width)
    ramp -= ramp.min()
    strength = rng.uniform(0.35, 0.6) if uneven else rng.uniform(0.0, 0.12)
    light = 1 - strength * ramp / max(1e-6, float(ramp.max()))
    glare = np.zeros(shape, dtype=np.float32)
    if uneven:
        cx, cy = rng.uniform(0.2, 0.8) * width, rng.uniform(0.2, 0.8) * height
        radius = rng.uniform(0.08, 0.25) * max(width, height)
        glare = rng.uniform(0.3, 0.7) * np.exp(-((xs - cx) ** 2 + (ys - cy) ** 2) / (2 * radius**2))
    return light.astype(np.float32), glare.astype(np.float32)


def develop(rng: random.Random, pixels: np.random.Generator, scene: np.ndarray, shot: Shot) -> np.ndarray:
    """Scene (0 ink to 1 paper) to 8-bit grey: ink and paper levels, light, blur, noise."""
    ink, paper = rng.randint(*shot.ink), rng.randint(195, 245)
    light, glare = lighting(rng, pixels, scene.shape, shot.light)
    levels = (ink + (paper - ink) * scene) * light + 255 * glare
    sigma = rng.uniform(*shot.defocus)
    if sigma > 0:
        levels = convolve(levels, kernel_of("gauss", sigma))
    if shot.disc[1] > 0:
        levels = convolve(levels, kernel_of("disc", rng.uniform(*shot.disc)))
    if shot.motion[1] > 0:
        levels = convolve(levels, kernel_of("motion", rng.uniform(*shot.motion), rng.uniform(0, 180)))
    levels = levels + pixels.normal(0, rng.uniform(1.5, 5.0), scene.shape)
    return np.clip(np.round(levels), 0, 255).astype(np.uint8)


def crop_window(rng: random.Random, bars: tuple[int, int, int, int], shot: Shot, module: float,
                size: tuple[int, int]) -> tuple[int, int, int, int]:
    """The part of the photograph kept, by the class's crop."""
    left, top, right, bottom = bars
    height, width = size
    if shot.crop == "tight":
        x0, x1 = left - rng.randint(0, 3), right + rng.randint(0, 3)
        y0 = top - rng.randint(0, round(6 * module))
        y1 = bottom + rng.randint(0, round(12 * module))
    elif shot.crop == "strip":
        strip = min(rng.randint(*shot.strip_height), bottom - top)
        y0 = rng.randint(top, bottom - strip)
        y1 = y0 + strip
        x0 = left - rng.choice((rng.randint(0, 3), rng.randint(round(2 * module), round(14 * module))))
        x1 = right + rng.choice((rng.randint(0, 3), rng.randint(round(2 * module), round(14 * module))))
    else:
        x0 = left - rng.randint(round(11 * module), round(30 * module))
        x1 = right + rng.randint(round(11 * module), round(30 * module))
        y0, y1 = top - rng.randint(round(4 * module), 120), bottom + rng.randint(round(10 * module), 120)
        if shot.crop == "cut":
            kept = rng.uniform(0.25, 0.6)
            if rng.random() < 0.5:
                y1 = round(top + kept * (bottom - top))
            else:
                y0 = round(bottom - kept * (bottom - top))
    return max(0, x0), max(0, y0), min(width, x1), min(height, y1)


def bars_box(cover: np.ndarray) -> tuple[int, int, int, int]:
    rows = np.flatnonzero((cover >= 0.5).any(axis=1))
    columns = np.flatnonzero((cover >= 0.5).any(axis=0))
    return int(columns[0]), int(rows[0]), int(columns[-1]) + 1, int(rows[-1]) + 1


def coded_picture(directory: Path, seed: int, index: int, shot: Shot) -> list[dict]:
    rng = random.Random(f"{seed}-photo-{index}")
    pixels = np.random.default_rng(rng.getrandbits(64))
    kind = rng.choice(symbols.SYMBOL_KINDS)
    symbol = symbols.random_symbol(rng, kind)
    ratio = rng.choice(RATIOS)
    label = draw_label(rng, symbol, ratio, shot.clutter)
    module = rng.uniform(*shot.module)
    label_height, label_width = label.grey.shape
    curve_radius = label_width / RASTER / (2 * rng.uniform(0.75, 0.95)) if shot.curve else None
    yaw = rng.uniform(*shot.tilt) * rng.choice((-1, 1))
    pitch = rng.uniform(0, shot.tilt[1] / 2) * rng.choice((-1, 1))
    camera = Camera(rng.uniform(-4, 4), yaw, pitch, module, curve_radius)
    # A canvas with room for the label and the crops around it.
    width = round(label_width / RASTER * module * 1.35) + 80
    height = round(label_height / RASTER * module * 1.5) + 240
    background = surface(rng, pixels, height, width)
    scene, cover = photograph(label, camera, background)
    picture = develop(rng, pixels, scene, shot)
    x0, y0, x1, y1 = crop_window(rng, bars_box(cover), shot, module, picture.shape)
    picture, cover = picture[y0:y1, x0:x1], cover[y0:y1, x0:x1]
    box = bars_box(cover)
    orientation = 0
    if shot.turned:
        orientation = rng.choice((90, 270))
        turned = drawing.rotate_quarter(drawing.SymbolDrawing(picture, box), orientation)
        picture, box = np.ascontiguousarray(turned.ink), turned.bars_box
    attributes = {"kind": kind, "module": round(module, 2), "ratio": ratio, "tilt": round(yaw, 1),
                  "slice": shot.name}
    form, quality = ("grey-jpeg", rng.randint(*shot.jpeg)) if shot.jpeg else ("grey-png", None)
    truth = corpus_files.symbol_truth(symbol, box, orientation, **attributes)
    return [corpus_files.write_page(directory, f"photo-{index:04d}", picture, form,
                                    {"slice": shot.name, "symbols": [truth]}, quality)]


def free_scene(rng: random.Random, pixels: np.random.Generator, kind: str, height: int, width: int) -> np.ndarray:
    """A code-free scene, 0 dark to 1 light."""
    ys, xs = np.mgrid[0:height, 0:width].astype(np.float32)
    if kind == "wood grain":
        period = rng.uniform(4, 14)
        warp = smooth_noise(pixels, height, width, rng.uniform(60, 200)) * rng.uniform(5, 25)
        grain = np.sin(2 * math.pi * (xs + warp) / period)
        return (0.55 + 0.25 * grain + 0.05 * pixels.normal(0, 1, (height, width))).astype(np.float32)
    if kind == "fabric":
        period = rng.uniform(2.5, 6)
        weave = np.sin(2 * math.pi * xs / period) * np.sin(2 * math.pi * ys / period)
        return (0.5 + 0.3 * weave + 0.1 * smooth_noise(pixels, height, width, 8)).astype(np.float32)
    if kind in ("printed text", "table"):
        dpi = rng.choice((100, 120, 150))
        image = Image.new("L", (width, height), 255)
        draw = ImageDraw.Draw(image)
        draw_block = page.draw_text_block if kind == "printed text" else page.draw_table
        draw_block(draw, rng, (4, 4, width - 4, height - 4), dpi)
        return np.asarray(image, dtype=np.float32) / 255
    if kind == "ruler":
        image = Image.new("L", (width, height), 255)
        draw = ImageDraw.Draw(image)
        tick = rng.uniform(3, 8)
        face = page.font(rng.choice(page.FONT_FILES), 8, 110)
        for i in range(int(width / tick) + 1):
            x = round(5 + i * tick)
            length = height * (0.5 if i % 10 == 0 else 0.3 if i % 5 == 0 else 0.18)
            draw.line([(x, 0), (x, length)], fill=0, width=1)
            if i % 10 == 0:
                draw.text((x + 2, round(height * 0.55)), str(i // 10), font=face, fill=0)
        return np.asarray(image, dtype=np.float32) / 255
    if kind == "fence":
        picket, gap = rng.uniform(12, 40), rng.uniform(4, 20)
        phase = (xs % (picket + gap)) < picket
        return np.where(phase, 0.8, 0.15).astype(np.float32) + 0.05 * smooth_noise(pixels, height, width, 10)
    if kind == "stripes":
        group = [rng.choice((1, 2, 3)) * rng.uniform(1.5, 3.0) for _ in range(2 * rng.randint(1, 2))]
        edges = np.cumsum(group)
        position = xs % edges[-1]
        band = np.searchsorted(edges, position, side="right")
        return np.where(band % 2 == 0, 0.1, 0.9).astype(np.float32)
    # texture: gravel, plaster, cork
    return (0.5 + 0.2 * smooth_noise(pixels, height, width, rng.uniform(2, 6))
            + 0.15 * smooth_noise(pixels, height, width, rng.uniform(20, 60))).astype(np.float32)


def free_picture(directory: Path, seed: int, index: int) -> list[dict]:
    rng = random.Random(f"{seed}-free-{index}")
    pixels = np.random.default_rng(rng.getrandbits(64))
    kind = FREE_KINDS[index % len(FREE_KINDS)]
    height, width = rng.randint(160, 480), rng.randint(320, 640)
    scene = np.clip(free_scene(rng, pixels, kind, height, width), 0, 1)
    turn = rng.uniform(-8, 8)
    scene = np.asarray(Image.fromarray(scene, mode="F").rotate(turn, Image.BILINEAR, fillcolor=0.5))
    shot = Shot(kind, light=rng.random() < 0.3, defocus=(0.3, 1.2))
    picture = develop(rng, pixels, scene, shot)
    if index // len(FREE_KINDS) % 3 == 2:
        strip = rng.randint(4, 20)
        top = rng.randint(0, height - strip)
        picture = picture[top:top + strip]
    form, quality = ("grey-jpeg", rng.randint(30, 90)) if rng.random() < 0.4 else ("grey-png", None)
    return [corpus_files.write_page(directory, f"free-{index:04d}", picture, form,
                                    {"slice": f"code-free, {kind}", "symbols": []}, quality)]


def page_jobs(directory: Path, seed: int, sizes: Sizes) -> list[tuple]:
    jobs = [(coded_picture, (directory, seed, len(SHOTS) * n + i, shot))
            for n in range(sizes.pictures_per_class) for i, shot in enumerate(SHOTS)]
    jobs += [(free_picture, (directory, seed, index)) for index in range(sizes.free_per_kind * len(FREE_KINDS))]
    return jobs
