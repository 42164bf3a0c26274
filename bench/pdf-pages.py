#!/usr/bin/python3
"""Scanned pages as pictures against the same pages wrapped in PDF, whole quintrel-read runs.

    bench/pdf-pages.py READER [FOLDER]      (FOLDER: build-bench/pdf-pages unless given)
    bench/pdf-pages.py --libraries [FOLDER]

Twenty A4 pages at 300 dpi, each with Code 39 and Interleaved 2 of 5 symbols drawn by zint and
placed by ImageMagick, one of them skewed. They are written as one multi-page CCITT G4
TIFF and as twenty grey JPEG files, and each set is wrapped by img2pdf without
re-encoding. One quintrel-read process reads each input, one after the other in one run,
and the table gives the CPU time (user and system, the PDF renderers' included) of the
whole run and per page, and whether the PDF gave the same codes as the pictures it holds.
CPU time, not wall time: on a machine shared with builds, waiting for a core says nothing
of the read.

With --libraries it times instead the candidate PDF libraries handing over every image
of the two PDFs decoded (bench/PdfLibraryProbe.cpp, built here with pkg-config).
"""
import json
import resource
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
PAGES = 20
A4 = (2480, 3508)


def symbol(folder, name, kind, data):
    path = folder / f"{name}.png"
    subprocess.run(["zint", f"--barcode={kind}", f"--data={data}", "--scale=2", "--height=60", "--quietzones",
                    f"--output={path}"], check=True, capture_output=True)
    return path


def draw_page(folder, index):
    first = symbol(folder, f"c39-{index}", "CODE39", f"PAGE{index:02d}-{index * 7919 % 100000:05d}")
    second = symbol(folder, f"i25-{index}", "C25INTER", f"{index * 31:04d}{index * 7:04d}")
    page = folder / f"page-{index:02d}.png"
    skew = ["-rotate", "4"] if index == 5 else []
    subprocess.run(["convert", "-size", f"{A4[0]}x{A4[1]}", "xc:white",
                    "(", str(first), *skew, ")", "-geometry", f"+{300 + 40 * index}+{400 + 100 * index}", "-composite",
                    str(second), "-geometry", f"+{1200}+{2600 - 60 * index}", "-composite",
                    "-colorspace", "Gray", "-units", "PixelsPerInch", "-density", "300", str(page)], check=True)
    return page


def build(folder):
    folder.mkdir(parents=True, exist_ok=True)
    tiff, g4pdf, jpegpdf = folder / "pages-g4.tif", folder / "pages-g4.pdf", folder / "pages-jpeg.pdf"
    jpegs = [folder / f"page-{i:02d}.jpg" for i in range(PAGES)]
    if all(p.exists() for p in [tiff, g4pdf, jpegpdf, *jpegs]):
        return tiff, g4pdf, jpegs, jpegpdf
    pages = [draw_page(folder, i) for i in range(PAGES)]
    g4 = [page.with_suffix(".tif") for page in pages]
    for page, single in zip(pages, g4):
        subprocess.run(["convert", str(page), "-monochrome", "-compress", "Group4", str(single)], check=True)
    subprocess.run(["tiffcp", *map(str, g4), str(tiff)], check=True)
    for page, jpeg in zip(pages, jpegs):
        subprocess.run(["convert", str(page), "-quality", "85", str(jpeg)], check=True)
    subprocess.run(["img2pdf", "-o", str(g4pdf), str(tiff)], check=True)
    subprocess.run(["img2pdf", "-o", str(jpegpdf), *map(str, jpegs)], check=True)
    return tiff, g4pdf, jpegs, jpegpdf


def codes(reader, files):
    """The texts read, in order of page; the pages of a file and the files of a list line up."""
    out = subprocess.run([reader, "--json", *map(str, files)], capture_output=True, text=True).stdout
    return [sorted(code["data"] for code in json.loads(line)["codes"]) for line in out.splitlines()]


def cpu_ms(command):
    """The CPU time of one run of command, with every process it waited for."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(command, stdout=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return 1000 * (after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)


def hyperfine(folder, commands):
    report = folder / "hyperfine.json"
    subprocess.run(["hyperfine", "--shell=sh", "--warmup", "1", "--min-runs", "3", "--export-json", str(report),
                    *commands], check=True, capture_output=True)
    return [r["mean"] * 1000 for r in json.loads(report.read_text())["results"]]


def compare_libraries(folder):
    _, g4pdf, _, jpegpdf = build(folder)
    probe = folder / "pdf-library-probe"
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "poppler", "libqpdf"], check=True,
                           capture_output=True, text=True).stdout.split()
    # qpdf 11.3's headers do not build as C++20 with clang.
    subprocess.run(["clang++", "-std=c++17", "-O2", "-DPOINTERHOLDER_TRANSITION=4", "-w",
                    str(ROOT / "bench" / "PdfLibraryProbe.cpp"), "-o", str(probe), *flags], check=True)
    rows = [(library, name, pdf) for name, pdf in [("G4", g4pdf), ("JPEG", jpegpdf)] for library in ["poppler", "qpdf"]]
    times = hyperfine(folder, [f"{probe} {library} {pdf}" for library, _, pdf in rows])
    print("| library | PDF | whole run | per page |\n|---|---|---:|---:|")
    for (library, name, _), ms in zip(rows, times):
        print(f"| {library} | {name} | {ms:,.0f} ms | {ms / PAGES:,.1f} ms |")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    if sys.argv[1] == "--libraries":
        compare_libraries(Path(sys.argv[2]) if len(sys.argv) > 2 else ROOT / "build-bench" / "pdf-pages")
        return
    reader = str(Path(sys.argv[1]).resolve())
    folder = Path(sys.argv[2]) if len(sys.argv) > 2 else ROOT / "build-bench" / "pdf-pages"
    tiff, g4pdf, jpegs, jpegpdf = build(folder)
    # Rendering every page (--pdf-render) is how every PDF page was read before pages of
    # nothing but images were read from their images.
    rows = [("the 20 pages as one G4 TIFF", [tiff]), ("the same G4 images in a PDF (img2pdf)", [g4pdf]),
            ("the same G4 PDF, rendered", ["--pdf-render", g4pdf]), ("the pages as 20 grey JPEG files", jpegs),
            ("the same JPEGs in a PDF (img2pdf)", [jpegpdf]), ("the same JPEG PDF, rendered", ["--pdf-render", jpegpdf])]
    times = [cpu_ms([reader, "--timeout", "600", *map(str, files)]) for _, files in rows]
    print("| input | CPU, whole run | per page |\n|---|---:|---:|")
    for (name, _), ms in zip(rows, times):
        print(f"| {name} | {ms / 1000:,.2f} s | {ms / PAGES:,.1f} ms |")
    for (name, pictures), (_, pdf) in [(rows[0], rows[1]), (rows[3], rows[4])]:
        same = codes(reader, pictures) == codes(reader, pdf)
        print(f"{name}: the PDF gives {'the same' if same else 'DIFFERENT'} codes")


if __name__ == "__main__":
    main()
