#!/usr/bin/env python3
"""Batch soak of the command-line reader: N pictures, a tenth of them bad, read in one
batch under -j 2. Checks that every good picture gives the result it gives alone and
every bad one is named once, and prints the batch's peak memory.

Usage: soak.py QUINTREL_READ COUNT [WORK_DIR]"""
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile


def zint_bmp(data, height, scale):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "z.bmp")
        subprocess.run(["zint", "-b", "CODE39", "-d", data, "--height=%d" % height, "--scale=%d" % scale,
                        "--quietzones", "--notext", "-o", path], check=True)
        with open(path, "rb") as f:
            return f.read()


def depth24(width, height):
    stride = (width * 3 + 3) // 4 * 4
    pixels = bytes(stride * height)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 0, 0, 0, 0)
    return struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54) + info + pixels


def huge_header(good):
    bad = bytearray(good)
    struct.pack_into("<ii", bad, 18, 400000, 400000)
    return bytes(bad)


# Each bad kind: how it is made from a good picture, and what its message must say.
BAD_KINDS = [
    ("empty", lambda good: b"", "not a BMP picture"),
    ("cut", lambda good: good[: len(good) // 2], "ends before"),
    ("depth24", lambda good: depth24(64, 32), "not a 1-bit picture"),
    ("huge", huge_header, "too large"),
    ("notbmp", lambda good: b"GIF89a" + good[6:], "not a BMP picture"),
]


def make_batch(directory, count):
    """Returns [(path, bad kind or None)] in batch order."""
    files = []
    for i in range(count):
        good = zint_bmp("SOAK%04d" % i, 10 + i % 40, 1 + i % 3)
        if i % 10 == 9:
            kind, make, _ = BAD_KINDS[(i // 10) % len(BAD_KINDS)]
            path = os.path.join(directory, "p%04d-%s.bmp" % (i, kind))
            data = make(good)
        else:
            kind, path, data = None, os.path.join(directory, "p%04d.bmp" % i), good
        with open(path, "wb") as f:
            f.write(data)
        files.append((path, kind))
    return files


def without_timing(line):
    record = json.loads(line)
    record.pop("elapsed_ms", None)
    return record


def run_reader(reader, paths, jobs):
    command = ["/usr/bin/time", "-v", reader, "--type", "code39", "--json", "--quiet", "-j", str(jobs), "--"] + paths
    result = subprocess.run(command, capture_output=True, text=True)
    peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", result.stderr).group(1))
    errors = [l for l in result.stderr.splitlines() if not l.startswith("\t") and "Command" not in l]
    return result.returncode, [without_timing(l) for l in result.stdout.splitlines()], errors, peak


def main():
    reader, count = os.path.abspath(sys.argv[1]), int(sys.argv[2])
    work = sys.argv[3] if len(sys.argv) > 3 else tempfile.mkdtemp(prefix="quintrel-soak-")
    os.makedirs(work, exist_ok=True)
    files = make_batch(work, count)
    paths = [p for p, _ in files]

    status, lines, errors, peak = run_reader(reader, paths, 2)
    problems = []
    if len(lines) != count:
        problems.append("%d JSON lines for %d files" % (len(lines), count))
    alone_peak = 0
    for (path, kind), line in zip(files, lines):
        if kind is None:
            _, alone, _, p = run_reader(reader, [path], 1)
            alone_peak = max(alone_peak, p)
            if alone != [line]:
                problems.append("%s: batch %s, alone %s" % (path, line, alone))
            if not line["codes"]:
                problems.append("%s: no code found" % path)
        else:
            message = next(m for k, _, m in BAD_KINDS if k == kind)
            named = [e for e in errors if e.startswith(path + ": ")]
            if len(named) != 1 or message not in named[0]:
                problems.append("%s: named %r" % (path, named))
    bad = sum(1 for _, k in files if k)
    if len(errors) != bad:
        problems.append("%d error lines for %d bad files" % (len(errors), bad))
    if status != 1:
        problems.append("exit status %d, not 1" % status)

    print("files %d (bad %d), exit %d, batch peak RSS %d kB, largest single-file peak RSS %d kB"
          % (count, bad, status, peak, alone_peak))
    for problem in problems[:20]:
        print("PROBLEM:", problem)
    if len(sys.argv) <= 3:
        shutil.rmtree(work)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
