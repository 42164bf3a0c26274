#!/usr/bin/python3
"""A batch of A4 pages read by quintrel-read -j 2, against the floor of the same files.

    bench/page-batch.py READER [PAGES]      (1000 pages unless given)

The pages are the evaluation's A4 pages at 300 dpi (written by eval/make_corpora.py when
missing), hard-linked until there are PAGES of them, as 1-bit BMP and as CCITT G4 TIFF
(ImageMagick). Every file is read once first, so that all of them come from the page
cache. The floor of the BMP batch is cat of the files to /dev/null; the floor of the
TIFF batch is cat plus libtiff's decoding of every page on two threads
(tiff-decode-floor, beside quintrel-bench). Each time is the best of three runs.
"""
import json
import os
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
CORPUS = ROOT / "build-eval" / "corpora" / "orientation"
SCRATCH = ROOT / "build-eval" / "page-batch"


def a4_pages():
    if not (CORPUS / "corpus.json").exists():
        subprocess.run(["/usr/bin/python3", str(ROOT / "eval" / "make_corpora.py"), str(CORPUS.parent), "orientation"],
                       check=True)
    pages = []
    for truth in sorted(CORPUS.glob("coded-*.json")):
        if json.loads(truth.read_text()).get("dpi") == 300:
            pages.append(truth.with_suffix(".bmp"))
    return pages


def linked(sources, count, folder, suffix):
    folder.mkdir(parents=True, exist_ok=True)
    files = []
    for i in range(count):
        target = folder / f"page-{i:05d}{suffix}"
        if not target.exists():
            os.link(sources[i % len(sources)], target)
        files.append(str(target))
    return files


def g4_copies(pages):
    folder = SCRATCH / "g4-distinct"
    folder.mkdir(parents=True, exist_ok=True)
    copies = []
    for page in pages:
        tiff = folder / (page.stem + ".tif")
        if not tiff.exists():
            subprocess.run(["convert", str(page), "-compress", "Group4", str(tiff)], check=True)
        copies.append(tiff)
    return copies


def best_of_three(command):
    best = None
    for _ in range(3):
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, check=False)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def main():
    reader = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    floor_tool = str(Path(reader).resolve().parent.parent / "bench" / "tiff-decode-floor")
    pages = a4_pages()
    bmps = linked(pages, count, SCRATCH / "bmp", ".bmp")
    tiffs = linked(g4_copies(pages), count, SCRATCH / "g4", ".tif")
    for files in (bmps, tiffs):
        subprocess.run(["cat", *files], stdout=subprocess.DEVNULL, check=True)

    print(f"{count} A4 pages at 300 dpi ({len(pages)} distinct), -j 2, best of three runs")
    cat_bmp = best_of_three(["cat", *bmps])
    ours_bmp = best_of_three([reader, "--json", "-j", "2", *bmps])
    cat_tiff = best_of_three(["cat", *tiffs])
    decode_tiff = best_of_three([floor_tool, "2", *tiffs])
    ours_tiff = best_of_three([reader, "--json", "-j", "2", *tiffs])
    rows = [("1-bit BMP", ours_bmp, cat_bmp, "cat"), ("G4 TIFF", ours_tiff, cat_tiff + decode_tiff, "cat + libtiff decode")]
    print(f"{'files':<10} {'quintrel-read s':>16} {'pages/s':>9} {'floor s':>9} {'floor':<22} {'ratio':>6}")
    for name, ours, floor, what in rows:
        print(f"{name:<10} {ours:>16.2f} {count / ours:>9.0f} {floor:>9.2f} {what:<22} {ours / floor:>6.2f}")


if __name__ == "__main__":
    main()
