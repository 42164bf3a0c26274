#!/usr/bin/python3
"""Writes the seeds of read_barcodes_fuzz (fuzz/ReadBarcodesFuzz.cpp describes the input):
zint symbols of the three symbologies as 1-bit views stored top row or bottom row first,
with either bar bit, as grey and colour views, turned a quarter, and read with the window's
options, clean, robust, in every orientation; and the views and options a read refuses.
Run by hand when the seeds should change; the output is kept. The other targets' seeds
come from make-seeds.py, whose zint drawing this shares."""
import importlib.util
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus", "read_barcodes_fuzz")

seeds_module = importlib.util.spec_from_file_location("make_seeds", os.path.join(HERE, "make-seeds.py"))
make_seeds = importlib.util.module_from_spec(seeds_module)
seeds_module.loader.exec_module(make_seeds)

# Pixel formats, in the order of quintrel::PixelFormat, with their bytes per pixel (0: packed bits).
MONO1, GREY8, RGB24, BGR24, RGBA32, BGRA32 = range(6)
PIXEL_BYTES = {GREY8: 1, RGB24: 3, BGR24: 3, RGBA32: 4, BGRA32: 4}
I2OF5, CODE39, PHARMA, CODE39_ASCII, PZN = (1 << t for t in range(5))
NULL_DATA, BAR_BIT_ONE, BOTTOM_UP, WHOLE_SIZES, BAR_BIT_TWO = 8, 16, 32, 64, 128
UNSET, NOT_STRICT, STRICT, ROBUST, ADAPTIVE = 0, 1, 2, 4, 8


def symbol_pixels(kind, data):
    """A zint symbol as rows of 0 (white) and 1 (black), top row first."""
    width, height, palette, rows = make_seeds.parse_mono(make_seeds.zint(kind, data, ".bmp"))
    black_is_one = palette[4:7] == b"\0\0\0"
    pixels = [[(row[x // 8] >> (7 - x % 8) & 1) == black_is_one for x in range(width)] for row in rows]
    return [[int(p) for p in row] for row in reversed(pixels)]


def turned(pixels):
    """The picture turned a quarter counter-clockwise: a read turns it back by 90 degrees."""
    return [list(row) for row in zip(*pixels)][::-1]


def packed_rows(pixels, fmt, bar_bit):
    if fmt == MONO1:
        rows = []
        for row in pixels:
            bits = [p if bar_bit else 1 - p for p in row] + [0] * (-len(row) % 8)
            rows.append(bytes(int("".join(map(str, bits[i:i + 8])), 2) for i in range(0, len(bits), 8)))
        return rows
    grey = [[0 if p else 255 for p in row] for row in pixels]
    if fmt == GREY8:
        return [bytes(row) for row in grey]
    alpha = [255] if PIXEL_BYTES[fmt] == 4 else []
    return [bytes(v for g in row for v in [g, g, g] + alpha) for row in grey]


def header(flags, width, height, stride_field, types, rotate=1, modes=UNSET, head=4, step=32, codes=4, min_len=3, max_len=15):
    """Settings are given as they map: a byte b stands for Minimum - 1 + b."""
    return (struct.pack("<BiiqBBBHBBBB", flags, width, height, stride_field, types, head, step, codes, min_len, max_len,
                        rotate, modes))


def view_seed(pixels, fmt, types, flags=0, padding=0, **options):
    """A whole view: the small sizes map onto themselves (a field v stands for v - 1)."""
    height, width = len(pixels), len(pixels[0])
    rows = packed_rows(pixels, fmt, flags & BAR_BIT_ONE)
    stride = len(rows[0]) + padding
    memory_rows = list(reversed(rows)) if flags & BOTTOM_UP else rows
    data = b"".join(row + b"\0" * padding for row in memory_rows)[:stride * (height - 1) + len(rows[0])]
    return header(flags | fmt, width + 1, height + 1, padding + 8, types, **options) + data


def refusal_seeds():
    """Views and options that cannot be right, each with a few pixels."""
    pixels = b"\x0f\xf0" * 8
    yield "null-data", header(NULL_DATA, 17, 5, 8, I2OF5) + pixels
    yield "stride-too-short", header(0, 17, 5, 5, I2OF5) + pixels
    yield "no-format", header(7, 17, 5, 8, I2OF5) + pixels
    yield "bar-bit-two", header(BAR_BIT_TWO, 17, 5, 8, I2OF5) + pixels
    yield "zero-width", header(0, 1, 5, 8, I2OF5) + pixels
    yield "overflowing-size", header(WHOLE_SIZES, 8, 1 << 30, 1 << 40, I2OF5) + pixels
    yield "most-negative-stride", header(WHOLE_SIZES, 8, 4, -(1 << 63), I2OF5) + pixels
    yield "past-read-rows", header(WHOLE_SIZES, 8, (1 << 20) + 1, 1, I2OF5) + pixels
    yield "no-types", header(0, 17, 5, 8, 0) + pixels
    yield "no-orientation", header(0, 17, 5, 8, I2OF5, rotate=0) + pixels
    yield "head-size-past", header(0, 17, 5, 8, I2OF5, head=130) + pixels
    yield "most-codes-below", header(0, 17, 5, 8, I2OF5, codes=0) + pixels
    yield "max-len-extreme", header(0, 17, 5, 8, I2OF5, max_len=0xFF) + pixels


def seeds():
    i2of5 = symbol_pixels("C25INTER", "12345670")
    code39 = symbol_pixels("CODE39", "AB12")
    pharma = symbol_pixels("CODE32", "12345678")
    yield "i2of5-mono", view_seed(i2of5, MONO1, I2OF5)
    yield "code39-mono-bottom-up", view_seed(code39, MONO1, CODE39, flags=BOTTOM_UP | BAR_BIT_ONE, padding=3)
    yield "pharma-mono-bar-bit-zero", view_seed(pharma, MONO1, PHARMA, padding=1)
    yield "i2of5-grey", view_seed(i2of5, GREY8, I2OF5)
    yield "code39-rgb-adaptive", view_seed(code39, RGB24, CODE39, modes=ADAPTIVE)
    yield "pharma-bgra-strict", view_seed(pharma, BGRA32, PHARMA, flags=BOTTOM_UP, modes=STRICT)
    yield "code39-turned-all", view_seed(turned(code39), MONO1, CODE39 | PHARMA | CODE39_ASCII | PZN, rotate=15)
    yield "i2of5-robust", view_seed(i2of5, MONO1, I2OF5 | CODE39, modes=ROBUST)
    yield from refusal_seeds()


def main():
    os.makedirs(CORPUS, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(CORPUS, name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
