"""Text tables of the evaluation: one per reader and corpus with every count, one of
recall side by side, and the targets with "holds" or "MISSED"."""

import scores


def percent(value: float | None) -> str:
    return "-" if value is None else f"{value:.1f}%"


def milliseconds(value: float | None) -> str:
    return "-" if value is None else f"{value:.1f}"


def table(header: list[str], rows: list[list[str]]) -> str:
    """Columns right-aligned but the first; widths from the longest cell."""
    widths = [max(len(str(row[c])) for row in [header, *rows]) for c in range(len(header))]
    lines = []
    for row in [header, *rows]:
        cells = [str(row[0]).ljust(widths[0])] + [str(cell).rjust(widths[c + 1]) for c, cell in enumerate(row[1:])]
        lines.append("  ".join(cells).rstrip())
    return "\n".join(lines)


def slice_order(score: scores.ReaderScore, preferred: list[str]) -> list[str]:
    """The corpus's slices in its own order, then any other, then the overall row."""
    names = [n for n in preferred if n in score.slices]
    names += sorted(n for n in score.slices if n not in names and n != scores.OVERALL)
    return names + [scores.OVERALL]


def reader_table(score: scores.ReaderScore, order: list[str], peer: bool) -> str:
    header = ["slice", "symbols", "found", "recall", "misread", "prefix", "repeat", "pages", "FP",
              "aborts" if peer else "errors", "ms/page"]
    rows = []
    for name in slice_order(score, order):
        t = score.slices[name]
        symbol_cells = [t.symbols, t.found, percent(t.recall), t.misreads, t.prefixes, t.repeats] if t.symbols \
            else ["", "", "", t.misreads or "", t.prefixes or "", t.repeats or ""]
        page_cells = [t.pages, t.false_positives, t.aborts if peer else t.errors, milliseconds(t.ms_per_page)] \
            if t.pages else ["", "", "", ""]
        rows.append([name, *symbol_cells, *page_cells])
    return table(header, rows)


def recall_table(columns: dict, order: list[str]) -> str:
    """columns: reader title -> ReaderScore or a text saying why it was not run."""
    names = []
    for score in columns.values():
        if isinstance(score, scores.ReaderScore):
            names += [n for n in slice_order(score, order) if n not in names and score.slices[n].symbols]
    names = [n for n in names if n != scores.OVERALL] + [scores.OVERALL]
    rows = []
    for name in names:
        row = [name]
        for score in columns.values():
            if isinstance(score, scores.ReaderScore):
                row.append(percent(score.slices[name].recall) if name in score.slices else "-")
            else:
                row.append("n/a")
        rows.append(row)
    rows.append(["ms/page"] + [milliseconds(score.slices[scores.OVERALL].ms_per_page)
                               if isinstance(score, scores.ReaderScore) else "n/a" for score in columns.values()])
    return table(["recall", *columns], rows)


def targets_table(targets: list[tuple[str, str, str]]) -> str:
    """targets: (what, measured, verdict) with verdict holds, MISSED or why not measured."""
    return table(["target", "measured", ""], [list(t) for t in targets])
