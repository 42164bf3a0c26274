"""Runs quintrel-read over a corpus with given options and collects its JSON lines.

The reader's command and options are parameters, so that the same evaluation measures
each new read (other picture formats, several types, rotations, the robust read) as
soon as the reader accepts it; options it does not accept yet are found by a probe and
reported, not failed on.
"""

import json
import subprocess
import time
from dataclasses import dataclass, field

# Paths per reader process: well below any command-line limit.
CHUNK = 500
TYPES = ("i2of5", "code39", "pharma")


@dataclass
class ReaderPage:
    codes: list[dict] = field(default_factory=list)
    ms: float | None = None  # the reader's own elapsed_ms
    error: str | None = None


def command_line(reader: list[str], options: list[str], paths: list[str]) -> list[str]:
    return [*reader, "--json", "--quiet", *options, "--", *paths]


def probe(reader: list[str], options: list[str], sample: str) -> str | None:
    """None when the reader takes the options, else its refusal (exit status 2)."""
    done = subprocess.run(command_line(reader, options, [sample]), capture_output=True, text=True,
                          encoding="utf-8", errors="replace")
    if done.returncode == 2:
        return done.stderr.strip().splitlines()[0] if done.stderr.strip() else "refused (exit status 2)"
    return None


def page_of(line: dict, run_type: str | None) -> ReaderPage:
    """One JSON line as a ReaderPage; codes without a type of their own take the run's."""
    codes = []
    for code in line.get("codes") or []:
        codes.append({"type": code.get("type") or run_type, "data": code.get("data", ""),
                      "area": code.get("area"), "orientation": code.get("orientation"),
                      "code32": code.get("code32"), "readings": code.get("readings")})
    return ReaderPage(codes, line.get("elapsed_ms"), line.get("error"))


def run(reader: list[str], options: list[str], paths: list[str]) -> tuple[dict, float]:
    """Every picture's ReaderPage by path, and the wall time of all the reader's runs."""
    pages: dict[str, ReaderPage] = {}
    wall = 0.0
    for start in range(0, len(paths), CHUNK):
        chunk = paths[start:start + CHUNK]
        started = time.monotonic()
        done = subprocess.run(command_line(reader, options, chunk), capture_output=True, text=True,
                              encoding="utf-8")
        wall += time.monotonic() - started
        for text in done.stdout.splitlines():
            try:
                line = json.loads(text)
            except ValueError:
                continue  # the picture it belonged to is reported below as without a line
            run_type = line.get("type") if line.get("type") in TYPES else None
            page = page_of(line, run_type)
            # The pages of a file of several pages are one picture to the corpora.
            pages[line.get("file")] = merge([{0: pages[line.get("file")]}, {0: page}])[0] \
                if line.get("file") in pages else page
        # A reader that crashed or wrote a broken line loses only the pictures it left unreported.
        ending = f" (the reader ended with status {done.returncode})" if done.returncode not in (0, 1, 4) else ""
        for path in chunk:
            pages.setdefault(path, ReaderPage(error="no output line for this picture" + ending))
    return pages, wall


def merge(runs: list[dict]) -> dict:
    """The pages of several runs over the same pictures as one: codes put together,
    elapsed times added, the first error kept."""
    merged: dict[str, ReaderPage] = {}
    for pages in runs:
        for path, page in pages.items():
            into = merged.setdefault(path, ReaderPage(ms=0.0))
            into.codes += page.codes
            into.ms = None if into.ms is None or page.ms is None else into.ms + page.ms
            into.error = into.error or page.error
    return merged
