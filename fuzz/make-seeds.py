#!/usr/bin/env python3
"""Writes the small seed corpora of the fuzz targets: zint-drawn symbols of the three
symbologies as zint writes them, the same pictures in the shapes other writers give
(palette swapped, top-down, bfOffBits 0, other depths) and a few other formats a
renamed file can hold. Run by hand when the seeds should change; the output is kept."""
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# zint type, data, the symbology index a read needs
SYMBOLS = [("C25INTER", "12345678", 0), ("CODE39", "AB12", 1), ("CODE32", "12345678", 2)]


def zint(kind, data, suffix):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "s" + suffix)
        subprocess.run(["zint", "-b", kind, "-d", data, "--height=12", "--quietzones", "--notext", "-o", path],
                       check=True)
        with open(path, "rb") as f:
            return f.read()


def parse_mono(bmp):
    off, = struct.unpack_from("<I", bmp, 10)
    width, height = struct.unpack_from("<ii", bmp, 18)
    stride = (width + 31) // 32 * 4
    rows = [bmp[off + i * stride: off + (i + 1) * stride] for i in range(height)]  # bottom row first
    palette = bmp[54:62]
    return width, height, palette, rows


def bmp_bytes(width, height, bits, palette, rows, off_bits=None, compression=0):
    """rows: stored order, each already padded."""
    pixels = b"".join(rows)
    head = 14 + 40 + len(palette)
    off = head if off_bits is None else off_bits
    size = head + len(pixels)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(pixels), 3780, 3780, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", size, 0, 0, off)
    return file_header + info + palette + pixels


def variants(bmp):
    width, height, palette, rows = parse_mono(bmp)
    swapped = palette[4:8] + palette[0:4]
    inverted = [bytes(b ^ 0xFF for b in r) for r in rows]
    yield "zint", bmp
    yield "swapped", bmp_bytes(width, height, 1, swapped, inverted)
    yield "topdown", bmp_bytes(width, -height, 1, palette, list(reversed(rows)))
    yield "offbits0", bmp_bytes(width, height, 1, palette, rows, off_bits=0)


def core_header(bmp):
    """The older 12-byte info header: 16-bit sizes, colours of three bytes."""
    width, height, palette, rows = parse_mono(bmp)
    colours = palette[0:3] + palette[4:7]
    pixels = b"".join(rows)
    info = struct.pack("<IHHHH", 12, width, height, 1, 1)
    head = 14 + len(info) + len(colours)
    return struct.pack("<2sIHHI", b"BM", head + len(pixels), 0, 0, head) + info + colours + pixels


def small_depths():
    """A 5 x 3 picture at each depth Qt and the image unit meet."""
    out = {}
    for bits in (4, 8, 16, 24, 32):
        stride = (5 * bits + 31) // 32 * 4
        palette = b"".join(struct.pack("<I", (i * 0x111111) & 0xFFFFFF) for i in range(1 << bits)) if bits <= 8 else b""
        rows = [bytes((i * 37 + r) & 0xFF for i in range(stride)) for r in range(3)]
        out["depth%d" % bits] = bmp_bytes(5, 3, bits, palette, rows)
    out["rle8"] = bmp_bytes(4, 2, 8, bytes(1024), [b"\x04\x01\x00\x01", b"\x00\x00\x00\x00"], compression=1)
    return out


def write(corpus, name, data):
    os.makedirs(os.path.join(HERE, "corpus", corpus), exist_ok=True)
    with open(os.path.join(HERE, "corpus", corpus, name), "wb") as f:
        f.write(data)


def settings(symbology):
    # head size 3, step 8, at most 4 codes, length 3 to 15
    return bytes([3, 7, 3, 0, 2, 14, symbology])


def main():
    others = {}
    for kind, data, symbology in SYMBOLS:
        bmp = zint(kind, data, ".bmp")
        for shape, picture in variants(bmp):
            name = "%s-%s" % (kind.lower(), shape)
            write("dib_bands_fuzz", name + ".bmp", picture)
            write("bmp_read_fuzz", name, settings(symbology) + picture)
            write("picture_load_fuzz", name, b"\x00" + settings(symbology) + picture)
        others[kind] = (symbology, zint(kind, data, ".png"), zint(kind, data, ".gif"))
        if kind == "CODE39":
            bmp39 = bmp
    for name, picture in small_depths().items():
        write("dib_bands_fuzz", name + ".bmp", picture)
        write("bmp_read_fuzz", name, settings(0) + picture)
        write("picture_load_fuzz", name, b"\x00" + settings(0) + picture)
    # Selectors of PictureLoadFuzz.cpp: 128 + index of the name among its other names.
    symbology, png, gif = others["CODE39"]
    write("picture_load_fuzz", "code39.png", b"\x80" + settings(symbology) + png)
    write("picture_load_fuzz", "code39.gif", b"\x81" + settings(symbology) + gif)
    write("picture_load_fuzz", "code39-png-named-bmp", b"\x00" + settings(symbology) + png)
    write("picture_load_fuzz", "code39-core-header", b"\x00" + settings(symbology) + core_header(bmp39))
    write("picture_load_fuzz", "small.pbm", b"\x85" + settings(0) + b"P1\n4 2\n1 0 1 0\n0 1 0 1\n")
    write("picture_load_fuzz", "small.xbm", b"\x88" + settings(0) +
          b"#define s_width 8\n#define s_height 2\nstatic char s_bits[] = { 0x55, 0xaa };\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
