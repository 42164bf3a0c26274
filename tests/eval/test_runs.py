"""The reader runs and the peers' child pool, with stand-in programs: refused options,
JSON lines, merged runs, and children that abort or hang."""

import stat

import peers
import reader_runs

FAKE_READER = r'''#!/usr/bin/python3
import json, sys
args = sys.argv[1:]
if "--robust" in args:
    print("quintrel-read: unknown option '--robust'", file=sys.stderr)
    sys.exit(2)
kind = args[args.index("--type") + 1] if "--type" in args else "i2of5"
for path in args[args.index("--") + 1:]:
    if "crash" in path:
        print("{broken")
        sys.exit(-6 % 256)
    codes = [{"data": "1234", "area": [1, 2, 3, 4], "check_valid": True, "band": [0, 6]}] if "code" in path else []
    print(json.dumps({"file": path, "width": 9, "height": 9, "type": kind, "elapsed_ms": 3, "codes": codes,
                      "error": None}))
sys.exit(0 if any("code" in p for p in args) else 4)
'''

FAKE_PEER = r'''import json, os, sys, time
for line in sys.stdin:
    path = line.strip()
    if "abort" in path:
        os.abort()
    if "hang" in path:
        time.sleep(60)
    print(json.dumps({"codes": [{"type": "i2of5", "data": path, "area": [0, 0, 1, 1]}], "ms": 1.5, "error": None}),
          flush=True)
'''


def executable(path, text):
    path.write_text(text)
    path.chmod(path.stat().st_mode | stat.S_IXUSR)
    return path


def test_probe_tells_refused_options(tmp_path):
    reader = [str(executable(tmp_path / "reader", FAKE_READER))]
    assert reader_runs.probe(reader, ["--robust", "--type", "all"], "x.bmp") == "quintrel-read: unknown option '--robust'"
    assert reader_runs.probe(reader, ["--type", "code39"], "x.bmp") is None


def test_runs_in_chunks_and_merges_by_type(tmp_path, monkeypatch):
    monkeypatch.setattr(reader_runs, "CHUNK", 2)
    reader = [str(executable(tmp_path / "reader", FAKE_READER))]
    paths = ["a-code.bmp", "b.bmp", "c-code.bmp"]
    runs = [reader_runs.run(reader, ["--type", t], paths)[0] for t in ("i2of5", "code39")]
    merged = reader_runs.merge(runs)
    assert [c["type"] for c in merged["a-code.bmp"].codes] == ["i2of5", "code39"]
    assert merged["b.bmp"].codes == [] and merged["b.bmp"].ms == 6


def test_a_reader_that_crashes_loses_only_the_pictures_it_left(tmp_path):
    reader = [str(executable(tmp_path / "reader", FAKE_READER))]
    pages, _ = reader_runs.run(reader, [], ["a-code.bmp", "crash.bmp", "c-code.bmp"])
    assert len(pages["a-code.bmp"].codes) == 1
    assert pages["crash.bmp"].error == pages["c-code.bmp"].error == \
        "no output line for this picture (the reader ended with status 250)"


def test_peer_pool_counts_aborts_and_hangs_and_goes_on(tmp_path, monkeypatch):
    monkeypatch.setattr(peers, "WORKER", executable(tmp_path / "worker.py", FAKE_PEER))
    paths = ["one", "abort-two", "three", "hang-four", "five", "six"]
    results, _ = peers.read_all("fake", paths, jobs=2, timeout=2.0)
    assert sorted(p for p, r in results.items() if r.aborted) == ["abort-two", "hang-four"]
    assert all(r.codes[0]["data"] == p and r.ms == 1.5 for p, r in results.items() if not r.aborted)
    assert len(results) == len(paths)
