"""Matches a reader's results on one page against the page's truth.

A result matches a truth symbol when its text is what a right reading of that symbol
gives under the result's type and its area overlaps the symbol's box. Otherwise, over a
symbol's place it is a misread (a proper prefix of the right text also counts as a
prefix read), or a harmless reading of the bars under another type the run asked for
instead of the symbol's own; anywhere else it is a false positive. A second match of
one symbol is a repeat.
"""

from dataclasses import dataclass, field

import symbols

# Peers have no Code 32 reading: they give the Code 39 text of its bars. They report
# GS1-128 as Code 128 (ZBar cannot tell it): their data is what counts there.
PEER_READING = {"i2of5": "i2of5", "code39": "code39", "pharma": "code39", "code128": "code128",
                "gs1-128": "code128", "code93": "code93", "codabar": "codabar", "ean13": "ean13", "ean8": "ean8",
                "upca": "upca", "upce": "upce"}
CODE128_FAMILY = ("code128", "gs1-128")
# Symbologies whose bars no other type reads.
OWN_READING_ONLY = ("i2of5", "code93", "codabar", "ean13", "ean8", "upca", "upce")
# Areas touch when they come this close: a reader may measure a code a pixel or two
# short, and a one-dimensional reader's area can be a line across the bars.
MARGIN = 4


def expected_text(truth: dict, reading: str) -> str | None:
    """What a right reading of the symbol's bars as `reading` gives; None when that type
    cannot read these bars."""
    if reading == truth["type"]:
        return truth["data"]
    if reading in CODE128_FAMILY or truth["type"] in CODE128_FAMILY:
        # A peer's Code 128 reading of GS1-128 bars.
        return truth["data"] if reading == "code128" and truth["type"] == "gs1-128" else None
    if reading in OWN_READING_ONLY or truth["type"] in OWN_READING_ONLY:
        return None
    if reading == "code39":
        return truth["code39_text"]
    if reading == "pharma":
        return symbols.window_pharma_reading(truth["code39_text"])
    return None


def overlap(area: list[int] | None, box: list[int]) -> int:
    """Pixels shared by the result's area and the box, both grown by MARGIN; 0 when they
    do not touch. An area without height or width still counts as a line."""
    if not area or len(area) != 4:
        return 0
    width = min(area[2], box[2]) - max(area[0], box[0]) + 2 * MARGIN
    height = min(area[3], box[3]) - max(area[1], box[1]) + 2 * MARGIN
    return width * height if width > 0 and height > 0 else 0


@dataclass
class PageScore:
    found: set = field(default_factory=set)  # indexes of the truth symbols matched
    misreads: int = 0
    prefixes: int = 0
    repeats: int = 0
    false_positives: int = 0
    other_type: int = 0  # right readings of bars under another asked type
    wrong_orientation: int = 0
    notes: list = field(default_factory=list)  # what went wrong, for the report's details


def score_page(truths: list[dict], codes: list[dict], asked: set[str] | None, peer: bool) -> PageScore:
    """asked: the types the run asked for (None: a peer, or not known)."""
    score = PageScore()
    for code in codes:
        places = sorted(((overlap(code.get("area"), t["box"]), i) for i, t in enumerate(truths)), reverse=True)
        places = [i for amount, i in places if amount > 0]
        if not places:
            score.false_positives += 1
            score.notes.append(f"false positive {code.get('type')} {code.get('data')!r} at {code.get('area')}")
            continue
        text = code.get("data", "")
        matched = None
        for i in places:
            own = PEER_READING[truths[i]["type"]] if peer else truths[i]["type"]
            reading = code.get("type") or own
            if reading == own and text == expected_text(truths[i], reading) and \
                    (peer or not code.get("code32") or code["code32"] == truths[i]["code32"]):
                matched = i
                break
            if not peer and _code39_with_its_code32(truths[i], code):
                matched = i
                break
        if matched is not None:
            if matched in score.found:
                score.repeats += 1
                score.notes.append(f"repeat of {truths[matched]['data']!r}")
            else:
                score.found.add(matched)
            orientation = code.get("orientation")
            if orientation is not None and orientation != truths[matched]["orientation"]:
                score.wrong_orientation += 1
            continue
        if any(_other_type_reading(truths[i], code, asked) for i in places):
            score.other_type += 1
            continue
        truth = truths[places[0]]
        right = expected_text(truth, code.get("type") or truth["type"]) or truth["data"]
        score.misreads += 1
        if right.startswith(text) and text != right:
            score.prefixes += 1
        score.notes.append(f"misread {code.get('type')} {text!r} over {truth['type']} {truth['data']!r}")
    return score


def _code39_with_its_code32(truth: dict, code: dict) -> bool:
    """Code 32 bars read as the Code 39 they are, with their Code 32 reading beside: what a
    read that asks for every type (pharma not by name) owes a Code 32."""
    return (truth["type"] == "pharma" and code.get("type") == "code39" and code.get("data") == truth["code39_text"]
            and (code.get("readings") or {}).get("code32") == truth["code32"])


def _other_type_reading(truth: dict, code: dict, asked: set[str] | None) -> bool:
    """A right reading of the bars under a type the run asked for, when the symbol's own
    type was not asked: Code 32 bars read by a Code 39 read, say."""
    reading = code.get("type")
    return (asked is not None and reading is not None and reading != truth["type"] and truth["type"] not in asked
            and code.get("data") == expected_text(truth, reading))
