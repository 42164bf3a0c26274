#!/usr/bin/python3
"""Compares two quintrel-read builds picture by picture on the corpora, in every mode.

A change that should not move any result (a reorganisation, a speed-up) is checked by
running the reader before and after it over the same pictures: the window's read for
each of its types, as text and as JSON, the default read and the fast read. Timings are
the only part of the output left out of the comparison. Exit status 1 when any picture's
output differs, with the pictures and modes listed.

    eval/compare_reads.py --before OLD/quintrel-read --after NEW/quintrel-read [CORPORA]
"""

import argparse
import json
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
PICTURE_SUFFIXES = {".bmp", ".png", ".jpg", ".jpeg", ".tif", ".tiff", ".pbm", ".pgm", ".pdf"}
CHUNK = 400

MODES = {
    **{f"window {name} text": ["--window", "--type", name] for name in ("i2of5", "code39", "pharma")},
    **{f"window {name} json": ["--window", "--json", "--type", name] for name in ("i2of5", "code39", "pharma")},
    "default json": ["--json"],
    "fast json": ["--fast", "--json"],
}


def pictures_under(folder: Path) -> list[str]:
    return sorted(str(path) for path in folder.rglob("*") if path.suffix.lower() in PICTURE_SUFFIXES)


def without_timing(mode: str, output: str) -> list[str]:
    """The output's lines with the elapsed times taken out."""
    if mode.endswith("json"):
        lines = []
        for text in output.splitlines():
            line = json.loads(text)
            line.pop("elapsed_ms", None)
            lines.append(json.dumps(line, sort_keys=True))
        return lines
    return [text for text in output.splitlines() if not text.startswith("Total Time Elapsed")]


def outputs(reader: str, options: list[str], mode: str, paths: list[str]) -> dict[str, list[str]]:
    """Each picture's output lines; the text report is run a picture at a time, as it has no file names."""
    if mode.endswith("json"):
        found: dict[str, list[str]] = {}
        for start in range(0, len(paths), CHUNK):
            done = subprocess.run([reader, "--quiet", *options, "--", *paths[start:start + CHUNK]],
                                  capture_output=True, text=True, encoding="utf-8", errors="replace")
            for line in without_timing(mode, done.stdout):
                found.setdefault(json.loads(line)["file"], []).append(line)
        return found
    return {path: without_timing(mode, subprocess.run([reader, *options, "--", path], capture_output=True, text=True,
                                                      encoding="utf-8", errors="replace").stdout)
            for path in paths}


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--before", required=True, help="the reader before the change")
    parser.add_argument("--after", required=True, help="the reader after the change")
    parser.add_argument("--mode", action="append", choices=list(MODES), help="only these modes (default: all)")
    parser.add_argument("corpora", nargs="?", type=Path, default=ROOT / "build-eval" / "corpora-quick",
                        help="folder of pictures, searched recursively (default: build-eval/corpora-quick)")
    arguments = parser.parse_args()
    paths = pictures_under(arguments.corpora)
    if not paths:
        print(f"{arguments.corpora}: no pictures; make them with eval/evaluate.py", file=sys.stderr)
        return 2
    differing = 0
    for mode in arguments.mode or MODES:
        before = outputs(arguments.before, MODES[mode], mode, paths)
        after = outputs(arguments.after, MODES[mode], mode, paths)
        changed = [path for path in paths if before.get(path) != after.get(path)]
        print(f"{mode}: {len(paths) - len(changed)} of {len(paths)} pictures the same")
        for path in changed:
            print(f"  {path}\n    before: {before.get(path)}\n    after:  {after.get(path)}")
        differing += len(changed)
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
