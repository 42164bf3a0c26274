"""Print and scan faults put on pages and symbols: speckle, blur with noise on grey,
skew. Ink spread, erosion and edge jitter belong to the drawing of the elements
(drawing.py), where they can be kept from erasing an element.
"""

import numpy as np
from PIL import Image, ImageFilter

import drawing

def speckle(page: np.ndarray, rng: np.random.Generator, dark_density: float, light_density: float,
            size: int = 1) -> np.ndarray:
    """Dust on the paper and holes in the ink, `size` pixels square each."""
    height, width = page.shape
    out = page.copy()
    for density, value in ((dark_density, 0), (light_density, 255)):
        count = int(density * height * width / (size * size))
        ys = rng.integers(0, height - size + 1, count)
        xs = rng.integers(0, width - size + 1, count)
        for dy in range(size):
            for dx in range(size):
                if value == 255:
                    hit = page[ys + dy, xs + dx] < 128
                    out[ys[hit] + dy, xs[hit] + dx] = 255
                else:
                    out[ys + dy, xs + dx] = 0
    return out



def blurred_grey(page: np.ndarray, rng: np.random.Generator, sigma: float, noise: float,
                 ink: int = 40, paper: int = 225) -> np.ndarray:
    """A 0/255 page as an 8-bit scan: Gaussian blur of `sigma` pixels, ink and paper
    levels short of black and white, and Gaussian noise of `noise` grey levels."""
    blurred = np.asarray(Image.fromarray(page).filter(ImageFilter.GaussianBlur(sigma)), dtype=np.float32)
    levels = ink + (paper - ink) * blurred / 255 + rng.normal(0, noise, page.shape)
    return np.clip(np.round(levels), 0, 255).astype(np.uint8)


def skewed(sketch: drawing.SymbolDrawing, degrees: float) -> tuple[np.ndarray, tuple[int, int, int, int]]:
    """A drawing turned counter-clockwise by `degrees` as a scanner would see it: grey,
    resampled, then thresholded; returns the 0/255 picture and the box of its bars."""
    grey = Image.fromarray(np.where(sketch.ink, 0, 255).astype(np.uint8))
    turned = np.asarray(grey.rotate(degrees, resample=Image.BICUBIC, expand=True, fillcolor=255))
    picture = np.where(turned < 128, 0, 255).astype(np.uint8)
    rows = np.flatnonzero((picture == 0).any(axis=1))
    columns = np.flatnonzero((picture == 0).any(axis=0))
    return picture, (int(columns[0]), int(rows[0]), int(columns[-1]) + 1, int(rows[-1]) + 1)
