"""Adds up one reader's page scores by slice: the symbols' slices for recall and
misreads, the pages' slices for false positives, errors and time."""

from dataclasses import dataclass, field

import matching

OVERALL = "overall"


@dataclass
class Tally:
    symbols: int = 0
    found: int = 0
    misreads: int = 0
    prefixes: int = 0
    repeats: int = 0
    other_type: int = 0
    wrong_orientation: int = 0
    pages: int = 0
    false_positives: int = 0
    free_pages: int = 0
    free_page_results: int = 0  # every result on a code-free page is a false positive
    errors: int = 0  # pages the reader could not read
    aborts: int = 0  # pages on which a peer's child died
    ms_total: float = 0.0
    ms_pages: int = 0

    @property
    def recall(self) -> float | None:
        return 100.0 * self.found / self.symbols if self.symbols else None

    @property
    def ms_per_page(self) -> float | None:
        return self.ms_total / self.ms_pages if self.ms_pages else None


@dataclass
class ReaderScore:
    slices: dict = field(default_factory=dict)  # slice name -> Tally, OVERALL included
    found: set = field(default_factory=set)  # (file, symbol index) of every symbol matched
    notes: list = field(default_factory=list)
    error_messages: dict = field(default_factory=dict)  # message -> pages
    texts: dict = field(default_factory=dict)  # file -> the texts the reader gave on it
    wall_seconds: float | None = None

    def tally(self, name: str) -> Tally:
        return self.slices.setdefault(name, Tally())


def score_reader(truth_pages: list[dict], results: dict, asked: set[str] | None, peer: bool) -> ReaderScore:
    """results: path -> a page of results with .codes, .ms, .error and, for peers, .aborted."""
    score = ReaderScore()
    score.tally(OVERALL)
    for truth in truth_pages:
        page = results[truth["path"]]
        page_score = matching.score_page(truth["symbols"], page.codes, asked, peer)
        for index, symbol in enumerate(truth["symbols"]):
            for tally in (score.tally(symbol["slice"]), score.slices[OVERALL]):
                tally.symbols += 1
                tally.found += index in page_score.found
        score.found |= {(truth["file"], index) for index in page_score.found}
        score.texts[truth["file"]] = [code.get("data", "") for code in page.codes]
        for tally in (score.tally(truth["slice"]), score.slices[OVERALL]):
            _add_page(tally, truth, page, page_score)
        score.notes += [f"{truth['file']}: {note}" for note in page_score.notes]
        if page.error:
            message = page.error.replace(truth["path"], "PICTURE")
            score.error_messages[message] = score.error_messages.get(message, 0) + 1
    return score


def _add_page(tally: Tally, truth: dict, page, page_score: matching.PageScore) -> None:
    tally.pages += 1
    tally.misreads += page_score.misreads
    tally.prefixes += page_score.prefixes
    tally.repeats += page_score.repeats
    tally.other_type += page_score.other_type
    tally.wrong_orientation += page_score.wrong_orientation
    tally.false_positives += page_score.false_positives
    if not truth["symbols"]:
        tally.free_pages += 1
        tally.free_page_results += len(page.codes)
    tally.errors += page.error is not None and not getattr(page, "aborted", False)
    tally.aborts += getattr(page, "aborted", False)
    if page.ms is not None:
        tally.ms_total += page.ms
        tally.ms_pages += 1
