"""Writing and reading a corpus: pictures in the formats the readers meet, a ground
truth JSON beside each picture, and a manifest written last that marks the corpus whole.
"""

import json
from pathlib import Path

import numpy as np
from PIL import Image

MANIFEST = "corpus.json"


def bitonal(page: np.ndarray) -> Image.Image:
    return Image.fromarray(page >= 128)


def save_picture(page: np.ndarray, path: Path, form: str, quality: int | None = None) -> None:
    """form: bmp, png or tiff (1-bit), grey-png (8-bit), colour-jpeg (quality 75) from
    an RGB page, grey-jpeg (at `quality`)."""
    if form == "bmp":
        bitonal(page).save(path, format="BMP")
    elif form == "png":
        bitonal(page).save(path, format="PNG")
    elif form == "tiff":
        bitonal(page).save(path, format="TIFF", compression="group4")
    elif form == "grey-png":
        Image.fromarray(page, mode="L").save(path, format="PNG")
    elif form == "grey-jpeg":
        Image.fromarray(page, mode="L").save(path, format="JPEG", quality=quality)
    elif form == "colour-jpeg":
        Image.fromarray(page, mode="RGB").save(path, format="JPEG", quality=75)
    else:
        raise ValueError(f"unknown picture form {form!r}")


EXTENSIONS = {"bmp": ".bmp", "png": ".png", "tiff": ".tif", "grey-png": ".png", "colour-jpeg": ".jpg",
              "grey-jpeg": ".jpg"}


def write_page(directory: Path, name: str, page: np.ndarray, form: str, truth: dict,
               quality: int | None = None) -> dict:
    """Writes NAME.EXT and NAME.json; returns the truth record with its file name."""
    file_name = name + EXTENSIONS[form]
    save_picture(page, directory / file_name, form, quality)
    height, width = page.shape[:2]
    record = {"file": file_name, "width": width, "height": height, "form": form, **truth}
    (directory / (name + ".json")).write_text(json.dumps(record, indent=1) + "\n")
    return record


def write_manifest(directory: Path, description: dict) -> None:
    (directory / MANIFEST).write_text(json.dumps(description, indent=1) + "\n")


def read_manifest(directory: Path) -> dict | None:
    try:
        return json.loads((directory / MANIFEST).read_text())
    except (OSError, ValueError):
        return None


def load_truth(directory: Path) -> list[dict]:
    """Every page's truth record, in name order, with its picture's full path."""
    pages = []
    for path in sorted(directory.glob("*.json")):
        if path.name == MANIFEST:
            continue
        record = json.loads(path.read_text())
        record["path"] = str(directory / record["file"])
        pages.append(record)
    return pages


def symbol_truth(symbol, box: tuple[int, int, int, int], orientation: int, **attributes) -> dict:
    """One symbol of a page's truth: its readings and its bars' box in page pixels."""
    return {
        "type": symbol.type,
        "data": symbol.data,
        "code39_text": symbol.code39_text,
        "code32": symbol.code32 or None,
        "check_valid": symbol.check_valid,
        "hri": symbol.hri or None,
        "box": [int(v) for v in box],
        "orientation": orientation,
        **attributes,
    }
