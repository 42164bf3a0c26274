#!/usr/bin/env python3
"""Writes the small seed corpora of the fuzz targets: zint-drawn symbols of the three
symbologies as zint writes them, the same pictures in the shapes other writers give
(palette swapped, top-down, bfOffBits 0, other depths) and a few other formats a
renamed file can hold; for the picture-file targets the same symbols as ImageMagick,
tiffcp, img2pdf and qpdf write them in every format and layout the decoders take. Run
by hand when the seeds should change; the output is kept."""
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


CONVERT = "/usr/bin/convert"

# ImageMagick arguments of each TIFF seed: every compression, depth and polarity.
TIFF_SHAPES = {
    "g4": ["-monochrome", "-compress", "Group4"],
    "g3": ["-monochrome", "-compress", "Fax"],
    "bilevel-none": ["-monochrome", "-depth", "1", "-define", "quantum:polarity=min-is-white", "-compress", "None"],
    "minisblack": ["-monochrome", "-depth", "1", "-define", "quantum:polarity=min-is-black", "-compress", "None"],
    "grey-lzw": ["-colorspace", "Gray", "-depth", "8", "-compress", "LZW"],
    "grey-packbits": ["-colorspace", "Gray", "-depth", "8", "-compress", "RLE"],
    "rgb-deflate": ["-type", "TrueColor", "-compress", "Zip"],
    "rgb-jpeg": ["-type", "TrueColor", "-compress", "JPEG", "-quality", "75"],
    "palette": ["-type", "Palette", "-compress", "None"],
    "grey16": ["-colorspace", "Gray", "-depth", "16", "-compress", "None"],
}
# tiffcp arguments that turn the first seed into the second.
TIFF_COPIES = {
    "fill-lsb2msb": ("g4", ["-f", "lsb2msb"]),
    "tiled-lzw": ("grey-lzw", ["-t", "-w", "16", "-l", "16", "-c", "lzw"]),
    "tiled-g4": ("bilevel-none", ["-t", "-w", "32", "-l", "16", "-c", "g4"]),
    "strips-of-4": ("grey-lzw", ["-r", "4", "-c", "lzw"]),
}
PNG_SHAPES = {
    "grey": ["-colorspace", "Gray", "-depth", "8", "PNG8:"],
    "bilevel": ["-monochrome", "PNG:"],
    "rgb": ["-type", "TrueColor", "PNG24:"],
    "palette": ["-type", "Palette", "PNG8:"],
    "alpha": ["-alpha", "set", "-fill", "none", "-draw", "color 0,0 floodfill", "PNG32:"],
    "interlaced": ["-interlace", "PNG", "-colorspace", "Gray", "PNG:"],
    "deep": ["-depth", "16", "-type", "TrueColor", "PNG48:"],
}
JPEG_SHAPES = {
    "grey": ["-colorspace", "Gray", "-quality", "75"],
    "colour": ["-type", "TrueColor", "-quality", "75", "-density", "300", "-units", "PixelsPerInch"],
    "progressive": ["-interlace", "JPEG", "-quality", "60"],
    "cmyk": ["-colorspace", "CMYK", "-quality", "75"],
}
BMP_SHAPES = {
    "grey8": ["-colorspace", "Gray", "-type", "Grayscale", "BMP3:"],
    "palette4": ["-colors", "16", "-type", "Palette", "BMP3:"],
    "rle8": ["-type", "Palette", "-compress", "RLE", "BMP3:"],
    "rgb24": ["-type", "TrueColor", "BMP3:"],
    "rgb565": ["-define", "bmp:subtype=RGB565", "-type", "TrueColor", "BMP:"],
    "rgba32": ["-alpha", "set", "-type", "TrueColorAlpha", "BMP:"],
    "os2": ["-monochrome", "BMP2:"],
}
PNM_SHAPES = {
    "plain.pbm": ["-monochrome", "-compress", "None", "PBM:"],
    "raw.pbm": ["-monochrome", "PBM:"],
    "plain.pgm": ["-colorspace", "Gray", "-compress", "None", "PGM:"],
    "raw.pgm": ["-colorspace", "Gray", "PGM:"],
    "raw16.pgm": ["-colorspace", "Gray", "-depth", "16", "PGM:"],
    "raw.ppm": ["-type", "TrueColor", "PPM:"],
}


def run(args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def convert(source, args, target):
    """ImageMagick's output; a last argument ending in a colon names the coder."""
    coder = args[-1] if args and args[-1].endswith(":") else ""
    options = args[:-1] if coder else args
    run([CONVERT, source] + options + [coder + target])
    return read(target)


def picture_seeds(tmp):
    """The same zint symbols in every format and layout of the picture decoders."""
    symbol = os.path.join(tmp, "code39.png")
    other = os.path.join(tmp, "i2of5.png")
    run(["zint", "-b", "CODE39", "-d", "AB12", "--height=12", "--quietzones", "--notext", "-o", symbol])
    run(["zint", "-b", "C25INTER", "-d", "1234", "--height=12", "--quietzones", "--notext", "-o", other])
    path = lambda name: os.path.join(tmp, name)

    tiffs = {name: convert(symbol, args, path(name + ".tif")) for name, args in TIFF_SHAPES.items()}
    for name, (source, args) in TIFF_COPIES.items():
        run(["tiffcp"] + args + [path(source + ".tif"), path(name + ".tif")])
        tiffs[name] = read(path(name + ".tif"))
    convert(other, TIFF_SHAPES["g4"], path("other.tif"))
    run(["tiffcp", path("g4.tif"), path("bilevel-none.tif"), path("other.tif"), path("pages.tif")])
    tiffs["pages"] = read(path("pages.tif"))
    for name, data in tiffs.items():
        write("tiff_decode_fuzz", name + ".tif", data)

    for name, args in PNG_SHAPES.items():
        write("png_jpeg_decode_fuzz", name + ".png", convert(symbol, args, path(name + ".png")))
    for name, args in JPEG_SHAPES.items():
        write("png_jpeg_decode_fuzz", name + ".jpg", convert(symbol, args, path(name + ".jpg")))

    run(["img2pdf", "-o", path("one.pdf"), path("grey.png")])
    run(["img2pdf", "-o", path("pages.pdf"), path("grey.png"), path("colour.jpg"), path("bilevel.png")])
    # AES-128: AES-256's slow key derivation would spend the campaign on one seed.
    run(["qpdf", "--encrypt", "", "owner", "128", "--use-aes=y", "--", path("one.pdf"), path("owner-only.pdf")])
    run(["qpdf", "--encrypt", "user", "owner", "128", "--use-aes=y", "--", path("one.pdf"), path("locked.pdf")])
    for name in ("one", "pages", "owner-only", "locked"):
        write("pdf_decode_fuzz", name + ".pdf", read(path(name + ".pdf")))
    write("pdf_decode_fuzz", "drawn.pdf", drawn_pdf())

    dispatch = {name + ".bmp": convert(symbol, args, path(name + ".bmp")) for name, args in BMP_SHAPES.items()}
    dispatch.update({name: convert(symbol, args, path(name)) for name, args in PNM_SHAPES.items()})
    dispatch["code39.bmp"] = zint("CODE39", "AB12", ".bmp")
    dispatch["g4.tif"] = tiffs["g4"]
    dispatch["grey.png"] = read(path("grey.png"))
    dispatch["grey.jpg"] = read(path("grey.jpg"))
    dispatch["one.pdf"] = read(path("one.pdf"))
    for name, data in dispatch.items():
        write("picture_file_fuzz", name, data)


def drawn_pdf():
    """A page of vector bars, the way office programs write a symbol into a PDF."""
    content = b"0 g " + b"".join(b"%d 20 %d 60 re f " % (20 + 7 * i, 2 + i % 3) for i in range(12))
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 140 100] /Contents 4 0 R >>",
               b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream"]
    out = b"%PDF-1.4\n"
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return out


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
    with tempfile.TemporaryDirectory() as tmp:
        picture_seeds(tmp)
    return 0


if __name__ == "__main__":
    sys.exit(main())
