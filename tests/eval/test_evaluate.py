"""The orientation check and the targets over a small corpus, read by a stand-in reader
that reports the truth, less what it is told to miss."""

import argparse
import stat

import pytest

import corpus_files
import evaluate
import orientation_corpus
import photo_corpus

# Reports every symbol of the page's truth it is asked for: per type at 0 degrees, or
# every type and orientation with --rotate all, except label MISSED turned 270.
TRUTH_READER = r'''#!/usr/bin/python3
import json, sys
args = sys.argv[1:]
kind = args[args.index("--type") + 1] if "--type" in args else "i2of5"
every = "--rotate" in args
if "--robust" in args:
    sys.exit(2)
for path in args[args.index("--") + 1:]:
    if "--strict" in args:
        print(json.dumps({"file": path, "elapsed_ms": None, "codes": [], "error": "not ready: " + path}))
        continue
    truth = json.load(open(path.rsplit(".", 1)[0] + ".json"))
    codes = [{"data": s["data"], "area": s["box"], "check_valid": True, "band": [0, 0], "type": s["type"],
              "orientation": s["orientation"], "code32": s["code32"]}
             for s in truth["symbols"]
             if (every and not (s["label"] == "MISSED" and s["orientation"] == 270))
             or (not every and s["orientation"] == 0 and s["type"] == kind)]
    print(json.dumps({"file": path, "width": 1, "height": 1, "type": kind, "elapsed_ms": 1, "codes": codes,
                      "error": None}))
'''


@pytest.fixture(scope="module")
def corpus(tmp_path_factory):
    directory = tmp_path_factory.mktemp("orientation")
    labels = orientation_corpus.plan_labels(5, 1)
    first, second = labels[0], labels[20]
    missed = orientation_corpus.Label("MISSED", *[getattr(second, f) for f in ("symbol", "kind", "is_wide", "module",
                                                                              "ratio", "height", "quiet_modules")])
    orientation_corpus.coded_page(directory, 5, 0, 200, [(first, 0), (first, 90), (missed, 180), (missed, 270)], None)
    orientation_corpus.coded_page(directory, 5, 1, 200, [(missed, 0), (missed, 90), (first, 180), (first, 270)], None)
    orientation_corpus.free_page(directory, 5, 0, 200)
    reader = tmp_path_factory.mktemp("reader") / "reader"
    reader.write_text(TRUTH_READER)
    reader.chmod(reader.stat().st_mode | stat.S_IXUSR)
    evaluation = evaluate.Evaluation(argparse.Namespace(reader=str(reader), jobs=1))
    return evaluation, corpus_files.load_truth(directory)


def test_orientation_check_finds_the_label_missed_in_one_orientation(corpus):
    evaluation, pages = corpus
    check = evaluate.orientation_check(
        evaluation, evaluate.QuintrelRead("upright", ("--step", "4"), per_type=True),
        evaluate.QuintrelRead("every", ("--type", "all", "--rotate", "all", "--step", "4")), pages)
    assert (check["labels_upright"], check["labels_all_four"]) == (2, 1)
    assert any("MISSED missed turned 270" in line for line in evaluation.lines)


def test_targets_hold_or_miss_or_say_why_not_measured(corpus):
    evaluation, pages = corpus
    every = evaluate.QuintrelRead("every", ("--type", "all", "--rotate", "all"))
    refused = evaluate.QuintrelRead("refused", ("--robust", "--type", "all"))
    orientation = {"every": evaluation.quintrel(every, pages), "refused": evaluation.quintrel(refused, pages)}
    assert "not measured" in orientation["refused"]
    # Options taken but every picture refused: not measured either, with the message.
    strict = evaluation.quintrel(evaluate.QuintrelRead("strict", ("--strict",)), pages)
    assert strict == "not measured: the reader read none of the pictures (not ready: PICTURE)"
    rows = evaluate.targets({}, orientation, {}, {}, "refused", "every")
    verdicts = {what: verdict for what, _, verdict in rows}
    assert verdicts["every: no false positive on the 1 code-free pages"] == "holds"
    assert verdicts["every: no prefix read, no repeat"] == "holds"
    assert verdicts["every: no misread, all corpora"] == "holds"
    assert verdicts["refused targets"] == "not measured"
    assert orientation["every"].slices["overall"].found == 7


# Reports the truth of every photo but photo-0000.
PHOTO_READER = r'''#!/usr/bin/python3
import json, sys
args = sys.argv[1:]
for path in args[args.index("--") + 1:]:
    truth = json.load(open(path.rsplit(".", 1)[0] + ".json"))
    codes = [] if "photo-0000" in path else [
        {"data": s["data"], "area": s["box"], "type": s["type"], "orientation": s["orientation"], "code32": s["code32"]}
        for s in truth["symbols"]]
    print(json.dumps({"file": path, "elapsed_ms": 1, "codes": codes, "error": None}))
'''


def test_photo_harness_lists_what_a_peer_reads_and_we_miss(tmp_path):
    shots = {s.name: s for s in photo_corpus.SHOTS}
    photo_corpus.coded_picture(tmp_path, 3, 0, shots["tight crop"])
    photo_corpus.coded_picture(tmp_path, 3, 1, shots["curved label"])
    photo_corpus.free_picture(tmp_path, 3, 0)
    reader = tmp_path / "reader"
    reader.write_text(PHOTO_READER)
    reader.chmod(reader.stat().st_mode | stat.S_IXUSR)
    evaluation = evaluate.Evaluation(argparse.Namespace(reader=str(reader), jobs=1))
    pages = corpus_files.load_truth(tmp_path)
    ours = evaluate.QuintrelRead("default read", ())
    found = evaluate.evaluate_readers(evaluation, [ours], ["zxing", "zbar"], pages, list(shots))
    evaluate.peer_wins(evaluation, found, ours.title, pages)
    tight = pages[1]["symbols"][0]
    listed = evaluation.lines[evaluation.lines.index("-- read by a peer and missed by the default read: 1 symbols"):]
    assert listed[1] == "   tight crop: 1"
    assert listed[2].startswith(f"     photo-0000.png: {tight['type']} {tight['data']!r}")
    assert f"zxing-cpp [{tight['code39_text']!r}]" in listed[2] and listed[2].endswith("default read []")
    verdicts = {what: verdict for what, _, verdict in evaluate.photo_targets(found, ours.title)}
    assert verdicts["default read, photos, tight crop: >= best peer + 5 points or 100%"] == "MISSED"
    assert verdicts["default read, photos, curved label: >= best peer + 5 points or 100%"] == "holds"
    assert verdicts["default read: no false positive on the 1 code-free photos"] == "holds"
    assert verdicts["default read: no misread, photo corpus"] == "holds"
