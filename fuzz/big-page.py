#!/usr/bin/env python3
"""A 1-bit A0 page at 600 dpi (19,900 x 28,100 pixels) with zint-drawn Code 39 symbols
placed on it, read by the command-line reader; prints what it found and its peak memory
beside the picture's size and the peak of reading a small picture.

Usage: big-page.py QUINTREL_READ [WORK_DIR]"""
import json
import os
import re
import struct
import subprocess
import sys
import tempfile

WIDTH, HEIGHT = 19900, 28100
STRIDE = (WIDTH + 31) // 32 * 4
# data, left column (a multiple of 8), top row
SYMBOLS = [("A0PAGE1", 800, 1000), ("TOPRIGHT", 14000, 3000), ("MIDDLE42", 8000, 14000),
           ("LOWLEFT", 400, 25000), ("EDGE99", 16800, 27000)]


def zint_rows(data, work):
    """The rows of a zint Code 39 picture, top row first, and its size."""
    path = os.path.join(work, "z.bmp")
    subprocess.run(["zint", "-b", "CODE39", "-d", data, "--height=60", "--scale=3", "--quietzones", "--notext",
                    "-o", path], check=True)
    with open(path, "rb") as f:
        bmp = f.read()
    off, = struct.unpack_from("<I", bmp, 10)
    width, height = struct.unpack_from("<ii", bmp, 18)
    stride = (width + 31) // 32 * 4
    rows = [bmp[off + r * stride: off + r * stride + (width + 7) // 8] for r in range(height)]
    return list(reversed(rows)), width, height


def write_page(path, work):
    page = bytearray(STRIDE * HEIGHT)  # all white: index 0
    for data, left, top in SYMBOLS:
        rows, _, _ = zint_rows(data, work)
        for y, row in enumerate(rows):
            stored = HEIGHT - 1 - (top + y)
            start = stored * STRIDE + left // 8
            page[start:start + len(row)] = row
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 1, 0, len(page), 23622, 23622, 2, 2)
    palette = struct.pack("<II", 0xFFFFFF, 0)
    header = struct.pack("<2sIHHI", b"BM", 62 + len(page), 0, 0, 62)
    with open(path, "wb") as f:
        f.write(header + info + palette + page)
    return 62 + len(page)


def measure(reader, path):
    result = subprocess.run(["/usr/bin/time", "-v", reader, "--type", "code39", "--json", "--max-codes", "20", path],
                            capture_output=True, text=True)
    peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", result.stderr).group(1))
    wall = re.search(r"Elapsed \(wall clock\) time.*: (\S+)", result.stderr).group(1)
    return result.returncode, result.stdout, peak, wall


def main():
    reader = os.path.abspath(sys.argv[1])
    work = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="quintrel-a0-")
    page = os.path.join(work, "a0-600dpi.bmp")
    size = write_page(page, work)
    small = os.path.join(work, "small.bmp")
    subprocess.run(["zint", "-b", "CODE39", "-d", "SMALL", "--quietzones", "--notext", "-o", small], check=True)

    _, _, baseline, _ = measure(reader, small)
    status, out, peak, wall = measure(reader, page)
    found = sorted(c["data"] for c in json.loads(out)["codes"]) if out else []
    expected = sorted(d for d, _, _ in SYMBOLS)
    limit = 3 * size // 1024 + baseline
    print("picture %d x %d, %d kB; small-picture baseline %d kB; peak RSS %d kB (limit %d kB); wall %s"
          % (WIDTH, HEIGHT, size // 1024, baseline, peak, limit, wall))
    print("exit %d, found %s, expected %s" % (status, found, expected))
    return 0 if found == expected and peak < limit and status == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
