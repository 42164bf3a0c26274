#!/usr/bin/python3
"""Reads the evaluation corpora with quintrel-read, zxing-cpp and ZBar, the same
pictures in the same run, and prints per slice recall, false positives, misreads and
time per page, the orientation check and the targets.

    eval/evaluate.py [--quick] [--out DIR] [--reader CMD] [--window OPTS] [--default OPTS]
                     [--fast OPTS] [--upright-step OPTS] [--all-step OPTS] [--jobs N]

The corpora are written under OUT/corpora (OUT/corpora-quick with --quick) when
missing. Each OPTS is the reader's options for that read, one string; a read whose
options the reader refuses is reported as not measured.
"""

import argparse
import shlex
import sys
import time
from dataclasses import dataclass
from pathlib import Path

import code128_corpus
import code93_codabar_corpus
import ean_corpus
import corpus_files
import degraded_corpus
import formats_corpus
import make_corpora
import peers
import photo_corpus
import reader_runs
import report
import scores

ROOT = Path(__file__).resolve().parent.parent
ALL_TYPES = set(reader_runs.TYPES)
PEER_TITLES = {"zxing": "zxing-cpp", "zbar": "ZBar"}
# The corpora of one symbology family each, read with --NAME and --NAME-fast: the name,
# the symbologies as the report names them, and the corpus's generator.
LINEAR_CORPORA = [("code128", "Code 128", code128_corpus),
                  ("code93-codabar", "Code 93 and Codabar", code93_codabar_corpus),
                  ("ean", "EAN and UPC", ean_corpus)]


@dataclass(frozen=True)
class QuintrelRead:
    title: str
    options: tuple[str, ...]
    per_type: bool = False  # once per type (--type i2of5, code39, pharma), results merged

    def describe(self, reader: list[str]) -> str:
        command = shlex.join([*reader, "--json", *self.options])
        return command + " --type T, for T in i2of5 code39 pharma, merged" if self.per_type else command


def asked_types(read: QuintrelRead) -> set[str]:
    """The types the read asks for. A read once per type asks each run for its own type
    only, which the empty set stands for in matching."""
    if read.per_type:
        return set()
    options = list(read.options)
    if "--type" not in options or options.index("--type") + 1 >= len(options):
        return {"i2of5"}
    value = options[options.index("--type") + 1]
    return set(ALL_TYPES) if value == "all" else {"pharma" if t == "code32" else t for t in value.split(",")}


class Evaluation:
    def __init__(self, args: argparse.Namespace):
        self.reader = shlex.split(args.reader)
        self.jobs = args.jobs
        self.lines: list[str] = []

    def say(self, text: str = "") -> None:
        print(text, flush=True)
        self.lines.append(text)

    @staticmethod
    def progress(text: str) -> None:
        print(f"  [{time.strftime('%H:%M:%S')}] {text}", file=sys.stderr, flush=True)

    def quintrel(self, read: QuintrelRead, pages: list[dict]) -> scores.ReaderScore | str:
        """The read's score, or why it was not measured."""
        paths = [p["path"] for p in pages]
        runs = [[*read.options, "--type", t] for t in reader_runs.TYPES] if read.per_type else [list(read.options)]
        refusal = reader_runs.probe(self.reader, runs[0], paths[0])
        if refusal:
            return f"not measured: the reader refuses {shlex.join(read.options)} ({refusal})"
        self.progress(f"{read.title}: {len(paths)} pictures")
        results, wall = [], 0.0
        for options in runs:
            pages_read, seconds = reader_runs.run(self.reader, options, paths)
            results.append(pages_read)
            wall += seconds
        score = scores.score_reader(pages, reader_runs.merge(results), asked_types(read), peer=False)
        score.wall_seconds = wall
        overall = score.slices[scores.OVERALL]
        if overall.errors == overall.pages:
            message = max(score.error_messages.items(), key=lambda item: item[1])[0]
            return f"not measured: the reader read none of the pictures ({message})"
        return score

    def peer(self, name: str, pages: list[dict], family: str) -> scores.ReaderScore:
        self.progress(f"{PEER_TITLES[name]}: {len(pages)} pictures")
        results, wall = peers.read_all(name, [p["path"] for p in pages], self.jobs, family=family)
        score = scores.score_reader(pages, results, None, peer=True)
        score.wall_seconds = wall
        return score

    def reader_section(self, title: str, command: str, score: scores.ReaderScore | str, order: list[str],
                       peer: bool) -> None:
        self.say(f"-- {title}: {command}")
        if isinstance(score, str):
            self.say(f"   {score}")
            self.say()
            return
        self.say(report.reader_table(score, order, peer))
        overall = score.slices[scores.OVERALL]
        self.say(f"   wall time {score.wall_seconds:.1f} s for {overall.pages} pictures "
                 f"({1000 * score.wall_seconds / max(1, overall.pages):.1f} ms per picture, {self.jobs} at a time"
                 f"{' in child processes' if peer else ''}); ms/page: "
                 + ("CPU time of the read call" if peer else "the reader's own elapsed_ms"))
        for message, count in sorted(score.error_messages.items(), key=lambda item: -item[1])[:5]:
            self.say(f"   {count} pictures not read: {message}")
        for note in score.notes[:8]:
            self.say(f"   {note}")
        if len(score.notes) > 8:
            self.say(f"   ... {len(score.notes) - 8} more")
        self.say()


def corpus_header(evaluation: Evaluation, name: str, directory: Path, pages: list[dict]) -> None:
    symbols = sum(len(p["symbols"]) for p in pages)
    free = sum(1 for p in pages if not p["symbols"])
    evaluation.say(f"== {name} corpus: {len(pages)} pictures, {symbols} symbols, {free} code-free pictures "
                   f"({directory}) ==")
    evaluation.say()


PEER_COMMANDS = {
    ("zxing", "narrow-wide"): "zxingcpp.read_barcodes(formats=ITF|Code39, try_rotate=True, try_downscale=False)",
    ("zbar", "narrow-wide"): "pyzbar.decode(symbols=[I25, CODE39])",
    ("zxing", "code128"): "zxingcpp.read_barcodes(formats=Code128, try_rotate=True, try_downscale=False)",
    ("zbar", "code128"): "pyzbar.decode(symbols=[CODE128])",
    ("zxing", "code93-codabar"): "zxingcpp.read_barcodes(formats=Code93|Codabar, try_rotate=True, try_downscale=False)",
    ("zbar", "code93-codabar"): "pyzbar.decode(symbols=[CODE93, CODABAR]), Codabar's start and stop taken off",
    ("zxing", "ean"): "zxingcpp.read_barcodes(formats=EAN13|EAN8|UPCA|UPCE, try_rotate=True, try_downscale=False, "
                      "ean_add_on_symbol=Read), the repeat without the add-on dropped",
    ("zbar", "ean"): "pyzbar.decode(symbols=[EAN13, EAN8, UPCA, UPCE, EAN5, EAN2]), each add-on joined to its symbol",
}


def evaluate_readers(evaluation: Evaluation, reads: list[QuintrelRead], peer_names: list[str], pages: list[dict],
                     order: list[str], family: str = "narrow-wide") -> dict:
    """Every reader over the same pictures; their sections and the recall side by side.
    family: the formats the peers read, narrow-wide, code128, code93-codabar or ean."""
    results: dict[str, scores.ReaderScore | str] = {}
    for read in reads:
        results[read.title] = evaluation.quintrel(read, pages)
        evaluation.reader_section(read.title, read.describe(evaluation.reader), results[read.title], order, False)
    for name in peer_names:
        results[PEER_TITLES[name]] = evaluation.peer(name, pages, family)
        evaluation.reader_section(PEER_TITLES[name], PEER_COMMANDS[name, family], results[PEER_TITLES[name]], order,
                                  True)
    evaluation.say(report.recall_table(results, order))
    evaluation.say()
    return results


def orientation_check(evaluation: Evaluation, upright_read: QuintrelRead, all_read: QuintrelRead,
                      pages: list[dict]) -> dict:
    """Labels the upright read finds turned 0 against the four instances the read of
    every orientation finds."""
    coded = [p for p in pages if p["symbols"] and p["form"] == "bmp"]
    evaluation.say(f"-- orientation check on the {len(coded)} coded 1-bit BMP pages")
    evaluation.say(f"   upright read:           {upright_read.describe(evaluation.reader)}")
    evaluation.say(f"   every orientation read: {all_read.describe(evaluation.reader)}")
    upright = evaluation.quintrel(upright_read, coded)
    turned = evaluation.quintrel(all_read, coded)
    outcome = {"upright": upright, "turned": turned}
    for score in (upright, turned):
        if isinstance(score, str):
            evaluation.say(f"   {score}")
    if isinstance(upright, str) or isinstance(turned, str):
        evaluation.say()
        return outcome
    instances: dict[str, dict[int, tuple[str, int]]] = {}
    for p in coded:
        for index, symbol in enumerate(p["symbols"]):
            instances.setdefault(symbol["label"], {})[symbol["orientation"]] = (p["file"], index)
    found_upright = [label for label, where in instances.items() if where[0] in upright.found]
    missing = {label: [o for o, key in sorted(where.items()) if key not in turned.found]
               for label, where in instances.items() if label in found_upright}
    rows = []
    for orientation in (0, 90, 180, 270):
        found = sum(1 for label in found_upright if instances[label][orientation] in turned.found)
        rows.append([f"turned {orientation}", len(found_upright), found,
                     report.percent(100.0 * found / len(found_upright) if found_upright else None)])
    all_four = sum(1 for label in found_upright if not missing[label])
    rows.append(["all four", len(found_upright), all_four,
                 report.percent(100.0 * all_four / len(found_upright) if found_upright else None)])
    evaluation.say(f"   labels: {len(instances)}; found upright by the upright read: {len(found_upright)}")
    evaluation.say(report.table(["found by the every-orientation read", "of labels found upright", "found",
                                 "share"], rows))
    total = turned.slices[scores.OVERALL]
    evaluation.say(f"   every orientation read: {total.prefixes} prefix reads, {total.repeats} repeats, "
                   f"{total.misreads} misreads, {total.false_positives} false positives, "
                   f"{total.wrong_orientation} with a wrong orientation; "
                   f"{report.milliseconds(upright.slices[scores.OVERALL].ms_per_page)} ms/page upright, "
                   f"{report.milliseconds(total.ms_per_page)} ms/page every orientation")
    for label, orientations in list((k, v) for k, v in missing.items() if v)[:10]:
        evaluation.say(f"   {label} missed turned {', '.join(map(str, orientations))}")
    evaluation.say()
    outcome["labels_upright"] = len(found_upright)
    outcome["labels_all_four"] = all_four
    return outcome


def peer_wins(evaluation: Evaluation, results: dict, ours: str, pages: list[dict]) -> None:
    """Every symbol a peer reads and our read misses, by class, with what each reader said."""
    mine = results[ours]
    peer_titles = [t for t in PEER_TITLES.values() if isinstance(results.get(t), scores.ReaderScore)]
    if not isinstance(mine, scores.ReaderScore):
        return
    by_class: dict[str, list[str]] = {}
    for p in pages:
        for index, symbol in enumerate(p["symbols"]):
            key = (p["file"], index)
            winners = [t for t in peer_titles if key in results[t].found]
            if key in mine.found or not winners:
                continue
            said = "; ".join(f"{t} {results[t].texts.get(p['file'], [])!r}" for t in peer_titles)
            by_class.setdefault(symbol["slice"], []).append(
                f"     {p['file']}: {symbol['type']} {symbol['data']!r}, module {symbol['module']} px: {said}; "
                f"{ours} {mine.texts.get(p['file'], [])!r}")
    total = sum(len(lines) for lines in by_class.values())
    evaluation.say(f"-- read by a peer and missed by the {ours}: {total} symbols")
    for name in [s.name for s in photo_corpus.SHOTS]:
        if name in by_class:
            evaluation.say(f"   {name}: {len(by_class[name])}")
            for line in by_class[name]:
                evaluation.say(line)
    evaluation.say()


def verdict(holds: bool, unread: int = 0) -> str:
    """A count target holds only over what was read: pictures the reader could not read
    are said."""
    if not holds:
        return "MISSED"
    return f"holds on the pictures read ({unread} not read)" if unread else "holds"


def free_page_false_positives(scores_of_corpora: list[scores.ReaderScore]) -> tuple[int, int, int]:
    """False positives on the code-free pages, the pages and those not read."""
    free = [t for score in scores_of_corpora for name, t in score.slices.items() if name.startswith("code-free")]
    return (sum(t.free_page_results for t in free), sum(t.free_pages for t in free),
            sum(t.errors + t.aborts for t in free))


def photo_targets(photos: dict, ours: str) -> list:
    """Each class at least 5 points above the better peer (or 100 %), no false positive,
    no misread."""
    score = photos.get(ours)
    if not isinstance(score, scores.ReaderScore):
        return [[f"{ours}, photo corpus", "-", score or "not measured"]]
    rows = []
    for shot in photo_corpus.SHOTS:
        if shot.name not in score.slices:
            continue
        mine = score.slices[shot.name].recall or 0.0
        best = max((photos[p].slices[shot.name].recall or 0.0) for p in PEER_TITLES.values()
                   if isinstance(photos.get(p), scores.ReaderScore) and shot.name in photos[p].slices)
        rows.append([f"{ours}, photos, {shot.name}: >= best peer + 5 points or 100%",
                     f"{mine:.1f}% vs {best:.1f}%", verdict(mine >= 100.0 or mine >= best + 5.0)])
    fp, free, unread = free_page_false_positives([score])
    rows.append([f"{ours}: no false positive on the {free} code-free photos", str(fp), verdict(fp == 0, unread)])
    overall = score.slices[scores.OVERALL]
    rows.append([f"{ours}: no misread, photo corpus", str(overall.misreads), verdict(overall.misreads == 0,
                                                                                     overall.errors)])
    return rows


def targets(degraded: dict, orientation: dict, check: dict, formats: dict, default: str, fast: str) -> list:
    rows = []
    default_degraded = degraded.get(default) if degraded else None
    if isinstance(default_degraded, scores.ReaderScore):
        overall = default_degraded.slices[scores.OVERALL]
        rows.append([f"{default}, degraded corpus: overall recall >= 95%", report.percent(overall.recall),
                     verdict(overall.recall is not None and overall.recall >= 95.0)])
        for fault in degraded_corpus.SLICES:
            if fault.name not in default_degraded.slices:
                continue
            ours = default_degraded.slices[fault.name].recall or 0.0
            best = max((degraded[p].slices[fault.name].recall or 0.0) for p in PEER_TITLES.values() if p in degraded)
            rows.append([f"{default}, {fault.name}: >= best peer + 10 points or 100%",
                         f"{ours:.1f}% vs {best:.1f}%", verdict(ours >= 100.0 or ours >= best + 10.0)])
    else:
        rows.append([f"{default} targets", "-", default_degraded or "not measured"])
    for mode in (default, fast):
        measured = [d[mode] for d in (degraded, orientation, formats)
                    if d and isinstance(d.get(mode), scores.ReaderScore)]
        if not measured:
            continue
        fp, free, unread = free_page_false_positives(measured)
        rows.append([f"{mode}: no false positive on the {free} code-free pages", str(fp), verdict(fp == 0, unread)])
        misreads = sum(s.slices[scores.OVERALL].misreads for s in measured)
        unread = sum(s.slices[scores.OVERALL].errors for s in measured)
        rows.append([f"{mode}: no misread, all corpora", str(misreads), verdict(misreads == 0, unread)])
    turned = orientation.get(fast) if orientation else None
    if isinstance(turned, scores.ReaderScore):
        total = turned.slices[scores.OVERALL]
        rows.append([f"{fast}: no prefix read, no repeat", f"{total.prefixes}, {total.repeats}",
                     verdict(total.prefixes == 0 and total.repeats == 0, total.errors)])
    elif orientation:
        rows.append([f"{fast} targets", "-", turned or "not measured"])
    if check and "labels_upright" in check:
        turned_step = check["turned"].slices[scores.OVERALL]
        rows.append(["every label found upright is found in all four orientations (step 4)",
                     f"{check['labels_all_four']} of {check['labels_upright']}",
                     verdict(check["labels_all_four"] == check["labels_upright"])])
        rows.append(["every orientation read (step 4): no prefix read, no repeat",
                     f"{turned_step.prefixes}, {turned_step.repeats}",
                     verdict(turned_step.prefixes == 0 and turned_step.repeats == 0, turned_step.errors)])
    elif check:
        reason = next(s for s in (check.get("upright"), check.get("turned")) if isinstance(s, str))
        rows.append(["orientation check (step 4)", "-", reason])
    return rows


def linear_targets(found: dict, reads: list[str], symbologies: str) -> list:
    """Each read of one symbology family's corpus, on the Code 128 corpus's slices: every
    slice at least 5 points above the better peer or 100 %, no false positive on the
    code-free pages, no misread."""
    rows = []
    for title in reads:
        score = found.get(title)
        if not isinstance(score, scores.ReaderScore):
            rows.append([f"{symbologies}, {title} targets", "-", score or "not measured"])
            continue
        for fault in code128_corpus.SLICES:
            if fault.name not in score.slices:
                continue
            ours = score.slices[fault.name].recall or 0.0
            best = max((found[p].slices[fault.name].recall or 0.0) for p in PEER_TITLES.values() if p in found)
            rows.append([f"{symbologies}, {title}, {fault.name}: >= better peer + 5 points or 100%",
                         f"{ours:.1f}% vs {best:.1f}%", verdict(ours >= 100.0 or ours >= best + 5.0)])
        fp, free, unread = free_page_false_positives([score])
        rows.append([f"{symbologies}, {title}: no false positive on the {free} code-free pages", str(fp),
                     verdict(fp == 0, unread)])
        overall = score.slices[scores.OVERALL]
        rows.append([f"{symbologies}, {title}: no misread", str(overall.misreads),
                     verdict(overall.misreads == 0, overall.errors)])
    return rows


def parse_arguments() -> argparse.Namespace:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--quick", action="store_true", help="small corpora, for trying things")
    parser.add_argument("--out", type=Path, default=ROOT / "build-eval", help="scratch directory (build-eval)")
    parser.add_argument("--reader", default=str(ROOT / "build" / "cli" / "quintrel-read"),
                        help="the reader's command, with any options every read gets")
    parser.add_argument("--window", default="--window", help="options of the window's read (default: --window)")
    parser.add_argument("--default", default="", help="options of the default read (default: none)")
    parser.add_argument("--fast", default="--fast", help="options of the fast read (default: --fast)")
    parser.add_argument("--upright-step", default="--window --step 4",
                        help="the upright read of the orientation check, run once per type")
    parser.add_argument("--all-step", default="--fast --step 4")
    parser.add_argument("--code128", default="--type code128,gs1-128",
                        help="the read of the Code 128 corpus")
    parser.add_argument("--code128-fast", default="--fast --type code128,gs1-128",
                        help="the fast read of the Code 128 corpus")
    parser.add_argument("--code93-codabar", default="--type code93,codabar",
                        help="the read of the Code 93 and Codabar corpus")
    parser.add_argument("--code93-codabar-fast", default="--fast --type code93,codabar",
                        help="the fast read of the Code 93 and Codabar corpus")
    parser.add_argument("--ean", default="--type ean13,ean8,upca,upce", help="the read of the EAN and UPC corpus")
    parser.add_argument("--ean-fast", default="--fast --type ean13,ean8,upca,upce",
                        help="the fast read of the EAN and UPC corpus")
    parser.add_argument("--corpus", action="append", choices=list(make_corpora.CORPORA),
                        help="only this corpus (again for more)")
    parser.add_argument("--jobs", "-j", type=int, default=2, help="pictures at a time for generation and peers")
    return parser.parse_args()


def main() -> None:
    args = parse_arguments()
    started = time.monotonic()
    evaluation = Evaluation(args)
    if not Path(evaluation.reader[0]).exists():
        sys.exit(f"evaluate: no reader at {evaluation.reader[0]} (build it first, or give --reader)")
    root = args.out / ("corpora-quick" if args.quick else "corpora")
    names = args.corpus or list(make_corpora.CORPORA)
    make_corpora.ensure(root, names, args.quick, args.jobs)
    window = QuintrelRead("window read", tuple(shlex.split(args.window)), per_type=True)
    default = QuintrelRead("default read", tuple(shlex.split(args.default)))
    fast = QuintrelRead("fast read", tuple(shlex.split(args.fast)))
    # The three modes side by side on every corpus whose symbologies the window reads.
    modes = [window, default, fast]
    evaluation.say(f"reader: {shlex.join(evaluation.reader)}")
    evaluation.say()
    found = {"orientation": {}, "degraded": {}, "formats": {}, "photos": {}, "code128": {}, "code93-codabar": {}, "ean": {}}
    check = {}
    if "orientation" in names:
        pages = corpus_files.load_truth(root / "orientation")
        corpus_header(evaluation, "orientation", root / "orientation", pages)
        found["orientation"] = evaluate_readers(evaluation, modes, ["zxing", "zbar"],
                                                pages, [f"turned {o}" for o in (0, 90, 180, 270)])
        check = orientation_check(
            evaluation, QuintrelRead("upright read, step 4", tuple(shlex.split(args.upright_step)), per_type=True),
            QuintrelRead("every orientation, step 4", tuple(shlex.split(args.all_step))), pages)
    if "degraded" in names:
        pages = corpus_files.load_truth(root / "degraded")
        corpus_header(evaluation, "degraded", root / "degraded", pages)
        found["degraded"] = evaluate_readers(evaluation, modes, ["zxing", "zbar"], pages,
                                             [d.name for d in degraded_corpus.SLICES])
    if "formats" in names:
        pages = corpus_files.load_truth(root / "formats")
        corpus_header(evaluation, "formats", root / "formats", pages)
        found["formats"] = evaluate_readers(evaluation, modes, ["zxing"], pages,
                                            list(formats_corpus.RENDERINGS))
    if "photos" in names:
        pages = corpus_files.load_truth(root / "photos")
        corpus_header(evaluation, "photos", root / "photos", pages)
        found["photos"] = evaluate_readers(evaluation, modes, ["zxing", "zbar"], pages,
                                           [s.name for s in photo_corpus.SHOTS])
        peer_wins(evaluation, found["photos"], default.title, pages)
    linear_reads = {}
    for name, symbologies, corpus in LINEAR_CORPORA:
        option = name.replace("-", "_")
        linear_reads[name] = [QuintrelRead(f"{symbologies} read", tuple(shlex.split(getattr(args, option)))),
                              QuintrelRead(f"{symbologies} fast read",
                                           tuple(shlex.split(getattr(args, option + "_fast"))))]
        if name in names:
            pages = corpus_files.load_truth(root / name)
            corpus_header(evaluation, name, root / name, pages)
            found[name] = evaluate_readers(evaluation, linear_reads[name], ["zxing", "zbar"], pages,
                                           [f.name for f in corpus.SLICES], name)
    evaluation.say("== targets ==")
    rows = []
    if any(n in names for n in ("orientation", "degraded", "formats")):
        rows += targets(found["degraded"], found["orientation"], check, found["formats"], default.title,
                        fast.title)
    if "photos" in names:
        rows += photo_targets(found["photos"], default.title)
    for name, symbologies, _ in LINEAR_CORPORA:
        if name in names:
            rows += linear_targets(found[name], [read.title for read in linear_reads[name]], symbologies)
    evaluation.say(report.targets_table(rows))
    evaluation.say()
    evaluation.say(f"evaluation: {time.monotonic() - started:.0f} s; corpora in {root}")
    report_path = args.out / ("report-quick.txt" if args.quick else "report.txt")
    report_path.write_text("\n".join(evaluation.lines) + "\n")
    print(f"(this report is also in {report_path})")


if __name__ == "__main__":
    main()
