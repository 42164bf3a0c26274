"""The before-and-after comparison: timings never count, any other change in any mode does."""

import stat
import subprocess
import sys
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "eval" / "compare_reads.py"

# A reader whose output takes its timing from the clock and its data from READ_AS.
FAKE_READER = r'''#!/usr/bin/python3
import json, sys, time
args = sys.argv[1:]
paths = args[args.index("--") + 1:]
data = "READ_AS"
if "--json" in args:
    for path in paths:
        print(json.dumps({"file": path, "elapsed_ms": time.monotonic_ns() % 997, "codes": [{"data": data}]}))
else:
    print(f"Total Codes Found: 1\nTotal Time Elapsed: {time.monotonic_ns() % 997} s.\nData: {data}")
'''


def reader(folder: Path, name: str, data: str) -> str:
    path = folder / name
    path.write_text(FAKE_READER.replace("READ_AS", data))
    path.chmod(path.stat().st_mode | stat.S_IEXEC)
    return str(path)


def compare(before: str, after: str, corpora: Path) -> subprocess.CompletedProcess:
    return subprocess.run([sys.executable, str(SCRIPT), "--before", before, "--after", after, str(corpora)],
                          capture_output=True, text=True)


def test_only_a_change_beyond_the_timings_is_reported_in_every_mode(tmp_path):
    corpora = tmp_path / "corpora"
    (corpora / "sub").mkdir(parents=True)
    for name in ("a.bmp", "sub/b.PNG", "c.json"):
        (corpora / name).write_bytes(b"")
    old = reader(tmp_path, "old", "1234")
    same = compare(old, reader(tmp_path, "again", "1234"), corpora)
    assert same.returncode == 0, same.stdout + same.stderr
    changed = compare(old, reader(tmp_path, "new", "1235"), corpora)
    assert changed.returncode == 1
    summaries = [line for line in changed.stdout.splitlines() if "pictures the same" in line]
    assert len(summaries) == 8 and all(": 0 of 2 pictures" in line for line in summaries)
    assert "c.json" not in changed.stdout


def test_a_folder_without_pictures_is_refused(tmp_path):
    done = compare("true", "true", tmp_path)
    assert done.returncode == 2 and "no pictures" in done.stderr
