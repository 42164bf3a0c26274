"""The texts the corpora promise against what zxing-cpp reads from zint's own drawing,
and the redrawing of zint's elements against zint's modules."""

import subprocess

import numpy as np
import pytest
import zxingcpp
from PIL import Image

import drawing
import symbols

CASES = [
    symbols.make_i2of5("12345670", False),
    symbols.make_i2of5("1234567", True),
    symbols.make_i2of5("90210", True),
    symbols.make_code39("QUINTREL-39", False),
    symbols.make_code39("AB.12-Z", True),
    symbols.make_pharma("12345678"),
    symbols.make_pharma("00000017"),  # leading zeros: the number drops them, Code 32 keeps them
]


def zint_picture(symbol: symbols.Symbol, tmp_path) -> np.ndarray:
    path = tmp_path / "symbol.png"
    command = ["zint", "-b", symbols.ZINT_SYMBOLOGY[symbol.type], "-d", symbol.encoded, "--notext",
               "--quietzones", "--scale=2", "-o", str(path)]
    if symbol.with_check and symbol.type != "pharma":
        command.append("--vers=1")
    subprocess.run(command, check=True, capture_output=True)
    return np.asarray(Image.open(path).convert("L"))


@pytest.mark.parametrize("symbol", CASES, ids=lambda s: f"{s.type}-{s.encoded}-{s.with_check}")
def test_truth_texts_are_what_zint_draws(symbol, tmp_path):
    read = zxingcpp.read_barcodes(zint_picture(symbol, tmp_path),
                                  formats=zxingcpp.BarcodeFormat.ITF | zxingcpp.BarcodeFormat.Code39)
    assert [r.text for r in read] == [symbol.code39_text]
    if symbol.type == "pharma":
        nine = symbol.code32[1:]
        assert symbol.data == str(int(nine)) and symbols.code32_check_digit(nine[:8]) == nine[8]


def test_check_flags_follow_the_check_rules():
    assert symbols.make_i2of5("1234567", True).check_valid
    assert not symbols.make_i2of5("12345671", False).check_valid
    assert symbols.make_code39("ABC", True).data == "ABCX"
    assert symbols.make_pharma("12345678").check_valid


@pytest.mark.parametrize("text, expected", [
    ("3PRM8N", "123456788"),  # a Code 32 symbol's six base-32 digits
    ("X3PRM8N", "123456788"),  # anything else carries one leading character
    ("AB", "10"),  # the leading A is passed over, B is the digit 10
    ("ZA", "-1"),
    ("Z0", "0"),
])
def test_window_pharma_reading(text, expected):
    assert symbols.window_pharma_reading(text) == expected


def test_generated_code39_texts_stay_plain_code39():
    import random
    rng = random.Random(7)
    for _ in range(300):
        symbol = symbols.random_symbol(rng, "code39+check")
        assert not symbols.fits_pharma(symbol.data)
        assert not set(symbol.data) & set("$/+% ")
        assert 3 <= len(symbol.data) <= 15


@pytest.mark.parametrize("symbol, ratio", [(CASES[0], 3.0), (CASES[3], 2.0)])
def test_redrawn_elements_at_zints_ratio_are_zints_modules(symbol, ratio):
    widths = drawing.element_widths(symbols.element_is_wide(symbol), 1, ratio)
    row = drawing.draw_symbol(widths, 1, 0).ink[0]
    assert "".join("1" if ink else "0" for ink in row) == symbols.zint_modules(symbol)


def test_code128_truths_are_what_zxing_reads_from_the_redrawn_modules():
    """Every kind of the Code 128 corpus, drawn from zint's modules as the corpus draws it:
    zxing-cpp's text is the truth's data, GS1-128 symbols carry zxing's GS1 identifier."""
    import random
    rng = random.Random(11)
    for kind in symbols.CODE128_KINDS:
        for _ in range(3):
            symbol = symbols.random_code128(rng, kind)
            widths = drawing.module_widths(symbols.element_modules(symbol), 3)
            ink = drawing.draw_widths(widths, 3, 30, 10).ink
            read = zxingcpp.read_barcodes(np.where(ink, 0, 255).astype(np.uint8),
                                          formats=zxingcpp.BarcodeFormat.Code128)
            assert [(r.text, r.symbology_identifier == "]C1") for r in read] == \
                [(symbol.data, symbol.type == "gs1-128")], symbol
            assert symbol.type != "gs1-128" or symbol.hri.startswith("(01)")


def test_code93_and_codabar_truths_are_what_both_peers_read_from_the_redrawn_modules():
    """Every kind of the Code 93 and Codabar corpus, drawn from zint's modules as the corpus
    draws it: each peer's text, as the peer worker gives it (ZBar's Codabar start and stop
    taken off), is the truth's data."""
    import random

    import peer_worker
    rng = random.Random(12)
    readers = {name: peer_worker.READERS[name]("code93-codabar") for name in ("zxing", "zbar")}
    kinds = [(kind, symbols.random_code93) for kind in symbols.CODE93_KINDS] + \
        [(kind, symbols.random_codabar) for kind in symbols.CODABAR_KINDS]
    for kind, random_symbol in kinds:
        for _ in range(3):
            symbol = random_symbol(rng, kind)
            widths = drawing.module_widths(symbols.element_modules(symbol), 3)
            grey = np.where(drawing.draw_widths(widths, 3, 40, 10).ink, 0, 255).astype(np.uint8)
            for name, read in readers.items():
                assert [(c["type"], c["data"]) for c in read(grey)] == [(symbol.type, symbol.data)], (name, symbol)


def test_ean_truths_are_what_both_peers_read_from_the_redrawn_modules():
    """Every kind of the EAN and UPC corpus, drawn from zint's modules as the corpus draws it:
    each peer's reading, as the peer worker normalises it (add-ons joined, a UPC-A's leading 0
    of an EAN-13 taken off), is the truth's type and data."""
    import random

    import peer_worker
    rng = random.Random(13)
    readers = {name: peer_worker.READERS[name]("ean") for name in ("zxing", "zbar")}
    for kind in symbols.EAN_KINDS:
        for _ in range(3):
            symbol = symbols.random_ean(rng, kind)
            widths = drawing.module_widths(symbols.element_modules(symbol), 3)
            grey = np.where(drawing.draw_widths(widths, 3, 60, 12).ink, 0, 255).astype(np.uint8)
            for name, read in readers.items():
                assert [(c["type"], c["data"]) for c in read(grey)] == [(symbol.type, symbol.data)], (name, symbol)
