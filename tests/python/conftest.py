"""The quintrel package from the build tree, quintrel-read beside it, and pictures drawn by
zint and converted by ImageMagick, tiffcp and img2pdf.

Run by ctest with PYTHONPATH naming the package's build directory and QUINTREL_READ the
program. A sanitized build's package needs the sanitizers' runtime preloaded:
QUINTREL_PYTHON_PRELOAD names it, and it is given to the Python processes the tests start
(which are then all sanitized), never to quintrel-read or the drawing tools.
"""

import json
import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

SOURCE_DIR = Path(__file__).resolve().parents[2]
SAMPLES = SOURCE_DIR / "samples"
READ_PROGRAM = os.environ.get("QUINTREL_READ", "quintrel-read")
PYTHON_PRELOAD = os.environ.pop("QUINTREL_PYTHON_PRELOAD", "")
os.environ.pop("LD_PRELOAD", None)


def python_environment(**extra):
    """The environment of a Python process started by a test: the package's path and
    this folder's (for what a test sends to Dask workers), the preloaded runtime of a
    sanitized build, and what the test adds."""
    paths = [os.environ.get("PYTHONPATH", ""), str(Path(__file__).parent)]
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join(filter(None, paths)), **extra)
    if PYTHON_PRELOAD:
        environment["LD_PRELOAD"] = PYTHON_PRELOAD
    return environment


def run_tool(*words, **options):
    return subprocess.run([str(word) for word in words], check=True, capture_output=True, **options)


def run_quintrel_read(*words, input=None, cwd=None):
    return subprocess.run([READ_PROGRAM, *map(str, words)], capture_output=True, input=input, cwd=cwd)


def json_pages(*words):
    """quintrel-read --json's lines for these words, as objects."""
    done = run_quintrel_read("--json", *words)
    return [json.loads(line) for line in done.stdout.splitlines()]


_ELAPSED = re.compile(rb'"elapsed_ms":\d+|Total Time Elapsed: [0-9.]+ s\.')


def without_elapsed_times(output):
    """Output with its elapsed times blanked: the one thing two runs may differ in."""
    return _ELAPSED.sub(b"<elapsed>", output)


def draw_symbol(directory, name, zint_type, data, *zint_options):
    """A 1-bit PNG of one symbol drawn by zint, with its quiet zones and white above and below."""
    path = directory / f"{name}.png"
    run_tool("zint", "-b", zint_type, "-d", data, "--height=20", "--scale=2", "--quietzones", "--vwhitesp=10",
             "--notext",
             *zint_options, "-o", path)
    return path


@pytest.fixture(scope="session")
def pictures(tmp_path_factory):
    """Pictures of every kind the reader takes, by name: 1-bit, grey, RGB and RGBA PNG,
    a TIFF of two pages, a PDF, and a Code 39 symbol turned by 90 degrees."""
    directory = tmp_path_factory.mktemp("pictures")
    code39 = draw_symbol(directory, "code39", "CODE39", "AB12")
    i2of5 = draw_symbol(directory, "i2of5", "C25INTER", "12345678")
    made = {"code39.png": code39, "i2of5.png": i2of5}
    for name, options in [("grey.png", ["-colorspace", "Gray", "-type", "Grayscale", "-depth", "8"]),
                          ("rgb.png", ["-type", "TrueColor", "-depth", "8"]),
                          ("rgba.png", ["-type", "TrueColorAlpha", "-depth", "8"])]:
        made[name] = directory / name
        run_tool("convert", code39, *options, made[name])
    made["turned.png"] = directory / "turned.png"
    run_tool("convert", code39, "-rotate", "90", made["turned.png"])
    for source in (code39, i2of5):
        run_tool("convert", source, source.with_suffix(".tif"))
    made["pages.tif"] = directory / "pages.tif"
    run_tool("tiffcp", code39.with_suffix(".tif"), i2of5.with_suffix(".tif"), made["pages.tif"])
    made["code39.pdf"] = directory / "code39.pdf"
    run_tool("img2pdf", "--imgsize", "150dpi", "-o", made["code39.pdf"], code39)
    return made
