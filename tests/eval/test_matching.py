"""What counts as found, misread, prefix read, repeat, false positive or a reading
under another asked type."""

import pytest

import matching
import scores

I2OF5 = {"type": "i2of5", "data": "12345670", "code39_text": "12345670", "code32": None,
         "box": [100, 100, 300, 160], "orientation": 0, "slice": "s"}
PHARMA = {"type": "pharma", "data": "123456788", "code39_text": "3PRM8N", "code32": "A123456788",
          "box": [100, 400, 300, 460], "orientation": 90, "slice": "s"}
CODE39 = {"type": "code39", "data": "ABCX", "code39_text": "ABCX", "code32": None,
          "box": [500, 100, 700, 160], "orientation": 0, "slice": "s"}
GS1 = {"type": "gs1-128", "data": "10AB\x1d17261231", "code39_text": "", "code32": None,
       "hri": "(10)AB(17)261231", "box": [500, 400, 700, 460], "orientation": 0, "slice": "s"}
CODABAR = {"type": "codabar", "data": "40156", "code39_text": "", "code32": None,
           "box": [900, 100, 1100, 160], "orientation": 0, "slice": "s"}
TRUTHS = [I2OF5, PHARMA, CODE39, GS1, CODABAR]
ON_I2OF5, ON_PHARMA, ON_CODE39 = [98, 110, 302, 150], [100, 420, 300, 420], [500, 130, 700, 130]
ON_GS1 = [500, 430, 700, 430]
ON_CODABAR = [900, 130, 1100, 130]
ALL = {"i2of5", "code39", "pharma"}


def code(reading, data, area, **more):
    return {"type": reading, "data": data, "area": area, **more}


@pytest.mark.parametrize("codes, asked, peer, found, counts", [
    # right text over the right place; an area of no height is a line across the bars
    ([code("i2of5", "12345670", ON_I2OF5), code("pharma", "123456788", ON_PHARMA, code32="A123456788")],
     ALL, False, {0, 1}, {}),
    # the text of a longer code's beginning: a misread and a prefix read
    ([code("i2of5", "123456", ON_I2OF5)], ALL, False, set(), {"misreads": 1, "prefixes": 1}),
    # the same code twice
    ([code("i2of5", "12345670", ON_I2OF5), code("i2of5", "12345670", [110, 140, 290, 141])], ALL, False, {0},
     {"repeats": 1}),
    # nothing there
    ([code("i2of5", "12345670", [1000, 1000, 1100, 1040])], ALL, False, set(), {"false_positives": 1}),
    # Code 32 bars read as Code 39 by a read that asked for Code 39 only: a right reading
    ([code("code39", "3PRM8N", ON_PHARMA)], set(), False, set(), {"other_type": 1}),
    # ... but a read that asked for pharma too owed it the pharma reading
    ([code("code39", "3PRM8N", ON_PHARMA)], ALL, False, set(), {"misreads": 1}),
    # which a Code 39 with its Code 32 reading beside gives, as a read of every type does
    ([code("code39", "3PRM8N", ON_PHARMA, readings={"code32": "A123456788"})], ALL, False, {1}, {}),
    ([code("code39", "3PRM8N", ON_PHARMA, readings={"code32": "A023456788"})], ALL, False, set(), {"misreads": 1}),
    # the window's pharma conversion of plain Code 39 bars, asked for alone
    ([code("pharma", "10621", ON_CODE39)], set(), False, set(), {"other_type": 1}),  # B, C, X after the A
    # Interleaved 2 of 5 out of Code 39 bars is never right
    ([code("i2of5", "0000", ON_CODE39)], set(), False, set(), {"misreads": 1}),
    # a wrong printed form of a Code 32
    ([code("pharma", "123456788", ON_PHARMA, code32="A023456788")], ALL, False, set(), {"misreads": 1}),
    # peers read Code 32 bars as Code 39: that is their finding it
    ([code("code39", "3PRM8N", ON_PHARMA)], None, True, {1}, {}),
    ([code("code39", "ABCX", ON_CODE39, orientation=90)], ALL, False, {2}, {"wrong_orientation": 1}),
    # GS1-128 is its own type to quintrel; the peers report it as Code 128, their data counts
    ([code("gs1-128", "10AB\x1d17261231", ON_GS1)], ALL | {"gs1-128"}, False, {3}, {}),
    ([code("code128", "10AB\x1d17261231", ON_GS1)], ALL | {"gs1-128"}, False, set(), {"misreads": 1}),
    ([code("code128", "10AB\x1d17261231", ON_GS1)], None, True, {3}, {}),
    ([code("code128", "10AB17261231", ON_GS1)], None, True, set(), {"misreads": 1}),
    # Codabar's bars are read by its own type only, and its data is without start and stop
    ([code("codabar", "40156", ON_CODABAR)], None, True, {4}, {}),
    ([code("codabar", "A40156B", ON_CODABAR)], ALL | {"codabar"}, False, set(), {"misreads": 1}),
    ([code("code39", "40156", ON_CODABAR)], ALL, False, set(), {"misreads": 1}),
])
def test_score_page(codes, asked, peer, found, counts):
    score = matching.score_page(TRUTHS, codes, asked, peer)
    assert score.found == found
    for name in ("misreads", "prefixes", "repeats", "false_positives", "other_type", "wrong_orientation"):
        assert getattr(score, name) == counts.get(name, 0), name


class Page:
    def __init__(self, codes, ms=2.0, error=None):
        self.codes, self.ms, self.error = codes, ms, error


def test_tally_by_slice_counts_symbols_pages_and_errors():
    truth = [
        {"file": "a.bmp", "path": "a.bmp", "slice": "coded", "symbols": [dict(I2OF5, slice="x"), dict(CODE39, slice="y")]},
        {"file": "b.bmp", "path": "b.bmp", "slice": "code-free", "symbols": []},
        {"file": "c.png", "path": "c.png", "slice": "coded", "symbols": [dict(I2OF5, slice="x")]},
    ]
    results = {"a.bmp": Page([code("i2of5", "12345670", ON_I2OF5)]),
               "b.bmp": Page([code("code39", "ZZ", [1, 1, 9, 9])]),
               "c.png": Page([], None, "not a 1-bit picture")}
    score = scores.score_reader(truth, results, ALL, peer=False)
    assert (score.slices["x"].symbols, score.slices["x"].found) == (2, 1)
    assert (score.slices["y"].symbols, score.slices["y"].found) == (1, 0)
    assert score.slices["code-free"].free_page_results == score.slices["code-free"].false_positives == 1
    overall = score.slices[scores.OVERALL]
    assert (overall.pages, overall.errors, overall.ms_pages, overall.ms_per_page) == (3, 1, 2, 2.0)
    assert score.found == {("a.bmp", 0)}
