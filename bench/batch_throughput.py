#!/usr/bin/python3
"""Throughput of quintrel-batch on a local Dask cluster against quintrel-read, in one run
on the same files: A4 pages at 300 dpi, a few hundred drawn (lines of text and zint
symbols, 1-bit TIFF in Group 4 as scanners write them) and hard-linked up to the count
asked for.

    PYTHONPATH=build-python/python /usr/bin/python3 bench/batch_throughput.py \\
        --read build-python/cli/quintrel-read --pages 10000 --work /tmp/quintrel-bench

Prints, for quintrel-read -j 2 and -j 1 and for local clusters of 2 and 1 workers, the
pages per second from the first task submitted to the last result written (the cluster's
start-up and shutdown given apart), the best of each over the rounds, the ratios the batch
is held to, and whether every batch wrote the same lines as quintrel-read (elapsed times
aside). quintrel-read's own ratio of 2 threads to 1 says what two cores gave at the time;
the processor seconds of every process of a run (for a batch: the workers, the scheduler
and the client, start-up and shutdown included) say what the reading cost whatever else
ran beside it.
Use a Release build. Not a test.
"""

import argparse
import os
import random
import re
import resource
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

from quintrel import _quintrel
from quintrel.cluster import batch_client
from quintrel.schedule import read_batch

A4_300_DPI = (2480, 3508)
SYMBOLS = [("C25INTER", 8), ("C25INTER", 12), ("CODE39", 6), ("CODE39", 10)]
# 10-point text at 300 dpi, as in a letter.
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
TEXT_PIXELS = 42
WORDS = "invoice order date total amount customer number payment delivery item quantity price".split()
ELAPSED = re.compile(rb'"elapsed_ms":\d+')


def draw_pages(directory, count, seed=18):
    """count distinct A4 pages, each with one to three symbols at random places."""
    rng = random.Random(seed)
    symbols = directory / "symbols"
    symbols.mkdir(parents=True, exist_ok=True)
    font = ImageFont.truetype(FONT, TEXT_PIXELS)
    pages = []
    for number in range(count):
        page = Image.new("1", A4_300_DPI, 1)
        write_text(ImageDraw.Draw(page), font, rng)
        for index in range(rng.randint(1, 3)):
            zint_type, digits = rng.choice(SYMBOLS)
            data = "".join(rng.choice("0123456789") for _ in range(digits))
            drawn = symbols / f"{number}-{index}.png"
            subprocess.run(["zint", "-b", zint_type, "-d", data, "--height=30", "--scale=3", "--quietzones",
                            "--notext", "-o", str(drawn)], check=True, capture_output=True)
            symbol = Image.open(drawn).convert("1")
            top = rng.randint(0, A4_300_DPI[1] - symbol.height)
            left = rng.randint(0, A4_300_DPI[0] - symbol.width)
            page.paste(symbol, (left, top))
        path = directory / "distinct" / f"page-{number:04}.tif"
        path.parent.mkdir(exist_ok=True)
        page.save(path, compression="group4", dpi=(300, 300))
        pages.append(path)
    return pages


def write_text(drawing, font, rng):
    """Paragraphs of words down the page between margins of an inch."""
    for top in range(300, A4_300_DPI[1] - 300, TEXT_PIXELS * 3 // 2):
        if rng.random() < 0.3:
            continue
        line = " ".join(rng.choice(WORDS) for _ in range(rng.randint(3, 14)))
        drawing.text((300, top), line, font=font, fill=0)


def link_pages(pages, directory, total):
    """total files, hard links to the pages in turn, in folders of a thousand."""
    for index in range(total):
        target = directory / "batch" / f"{index // 1000:03}" / f"{index:06}.tif"
        target.parent.mkdir(parents=True, exist_ok=True)
        if not target.exists():
            os.link(pages[index % len(pages)], target)
    return directory / "batch"


def processor_seconds():
    """User and system time of this process and of its children that ended."""
    own, children = resource.getrusage(resource.RUSAGE_SELF), resource.getrusage(resource.RUSAGE_CHILDREN)
    return own.ru_utime + own.ru_stime + children.ru_utime + children.ru_stime


def time_quintrel_read(program, jobs, folder, output):
    """(seconds, processor seconds) of quintrel-read."""
    with open(output, "wb") as sink:
        start, processor = time.monotonic(), processor_seconds()
        subprocess.run([program, "-j", str(jobs), "--json", "--quiet", str(folder)], stdout=sink, check=False)
        return time.monotonic() - start, processor_seconds() - processor


def time_batch(workers, folder, output):
    """(start-up, reading, shutdown) seconds of a batch on a local cluster, and the
    processor seconds of all its processes, from start-up to shutdown."""
    plan = _quintrel._batch_plan([b"--json", b"--quiet", os.fsencode(folder)])
    with open(output, "wb") as sink:
        start, processor = time.monotonic(), processor_seconds()
        with batch_client(None, workers) as client:
            client.wait_for_workers(workers)
            ready = time.monotonic()
            report = _quintrel._OrderedReport("bench", True, len(plan.inputs), sink.fileno())
            read_batch(client, plan, report)
            report.finish()
            read = time.monotonic()
        ended = time.monotonic()
        return ready - start, read - ready, ended - read, processor_seconds() - processor


def same_lines(output, reference):
    return ELAPSED.sub(b"", Path(output).read_bytes()) == ELAPSED.sub(b"", Path(reference).read_bytes())


def main():
    arguments = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    arguments.add_argument("--read", required=True, help="quintrel-read of a Release build")
    arguments.add_argument("--pages", type=int, default=10000)
    arguments.add_argument("--distinct", type=int, default=200)
    arguments.add_argument("--work", type=Path, default=Path(tempfile.gettempdir()) / "quintrel-bench")
    arguments.add_argument("--rounds", type=int, default=2)
    options = arguments.parse_args()

    distinct = sorted((options.work / "distinct").glob("*.tif"))
    if len(distinct) != options.distinct:
        distinct = draw_pages(options.work, options.distinct)
    folder = link_pages(distinct, options.work, options.pages)
    print(f"{options.pages} A4 pages at 300 dpi ({options.distinct} distinct, 1-bit TIFF G4) in {folder}")

    # The machines are shared: each run is made in every round, and its best round counts.
    reference = options.work / "quintrel-read.jsonl"
    runs = {}
    for _ in range(options.rounds):
        for jobs in (2, 1):
            seconds, processor = time_quintrel_read(options.read, jobs, folder, reference)
            runs.setdefault(f"quintrel-read -j {jobs}", []).append((seconds, f"  processor {processor:.1f} s"))
        for workers in (2, 1):
            output = options.work / f"batch-{workers}.jsonl"
            start_up, reading, shutdown, processor = time_batch(workers, folder, output)
            note = (f"  processor {processor:.1f} s (start-up {start_up:.1f} s, shutdown {shutdown:.1f} s, "
                    f"same lines as quintrel-read: {same_lines(output, reference)})")
            runs.setdefault(f"quintrel-batch, {workers} worker{'s' if workers > 1 else ''}", []).append((reading, note))
    best = {name: min(results) for name, results in runs.items()}
    rates = {name: options.pages / seconds for name, (seconds, _) in best.items()}
    for name, (seconds, note) in best.items():
        print(f"{name + ':':26} {seconds:7.1f} s  {rates[name]:7.1f} pages/s{note}")
    two, one = rates["quintrel-batch, 2 workers"], rates["quintrel-batch, 1 worker"]
    print(f"2 workers / quintrel-read -j 2:      {two / rates['quintrel-read -j 2']:.2f} (at least 0.70)")
    print(f"2 workers / 1 worker:                {two / one:.2f} (at least 1.70)")
    print(f"quintrel-read -j 2 / -j 1 (machine): "
          f"{rates['quintrel-read -j 2'] / rates['quintrel-read -j 1']:.2f}")


if __name__ == "__main__":
    sys.exit(main())
