"""The orientation check and the targets over a small corpus, read by a stand-in reader
that reports the truth, less what it is told to miss."""

import argparse
import stat

import pytest

import corpus_files
import evaluate
import orientation_corpus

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
    robust = evaluate.QuintrelRead("robust", ("--robust", "--type", "all"))
    orientation = {"every": evaluation.quintrel(every, pages), "robust": evaluation.quintrel(robust, pages)}
    assert "not measured" in orientation["robust"]
    # Options taken but every picture refused: not measured either, with the message.
    strict = evaluation.quintrel(evaluate.QuintrelRead("strict", ("--strict",)), pages)
    assert strict == "not measured: the reader read none of the pictures (not ready: PICTURE)"
    rows = evaluate.targets({}, orientation, {}, {}, "robust", "every")
    verdicts = {what: verdict for what, _, verdict in rows}
    assert verdicts["every: no false positive on the 1 code-free pages"] == "holds"
    assert verdicts["every: no prefix read, no repeat"] == "holds"
    assert verdicts["robust read targets"] == "not measured"
    assert orientation["every"].slices["overall"].found == 7
