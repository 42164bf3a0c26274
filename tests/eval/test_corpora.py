"""Generated pages against their own truth: every symbol is where its box says, reads
as its truth says (zxing-cpp on a crop of the box), and a seed gives the same bytes."""

import numpy as np
import pytest
import zxingcpp
from PIL import Image

import corpus_files
import degraded_corpus
import formats_corpus
import matching
import orientation_corpus
import photo_corpus

FORMATS = zxingcpp.BarcodeFormat.ITF | zxingcpp.BarcodeFormat.Code39


def texts_in_boxes(directory, record) -> list[list[str]]:
    """What zxing-cpp reads in each truth box, grown by a quiet zone's worth."""
    picture = np.asarray(Image.open(directory / record["file"]).convert("L"))
    found = []
    for symbol in record["symbols"]:
        left, top, right, bottom = symbol["box"]
        margin = 12 * symbol["module"]
        crop = np.full((bottom - top + 2 * margin, right - left + 2 * margin), 255, dtype=np.uint8)
        crop[margin:-margin, margin:-margin] = picture[top:bottom, left:right]
        found.append([r.text for r in zxingcpp.read_barcodes(crop, formats=FORMATS, try_downscale=False)])
    return found


@pytest.fixture(scope="module")
def orientation_pages(tmp_path_factory):
    directory = tmp_path_factory.mktemp("orientation")
    labels = orientation_corpus.plan_labels(5, 1)
    contents = [(labels[i], orientation) for i, orientation in zip((3, 17, 31, 58), (0, 90, 180, 270))]
    return directory, orientation_corpus.coded_page(directory, 5, 0, 200, contents, "tiff")


def test_orientation_page_symbols_are_where_and_what_the_truth_says(orientation_pages):
    directory, (page, copy) = orientation_pages
    assert [s["orientation"] for s in page["symbols"]] == [0, 90, 180, 270]
    assert texts_in_boxes(directory, page) == [[s["code39_text"]] for s in page["symbols"]]
    assert copy["form"] == "tiff" and [s["box"] for s in copy["symbols"]] == [s["box"] for s in page["symbols"]]
    assert (np.asarray(Image.open(directory / copy["file"])) == np.asarray(Image.open(directory / page["file"]))).all()


def test_a_seed_gives_the_same_page(orientation_pages, tmp_path):
    directory, (page, _) = orientation_pages
    labels = orientation_corpus.plan_labels(5, 1)
    contents = [(labels[i], orientation) for i, orientation in zip((3, 17, 31, 58), (0, 90, 180, 270))]
    again = orientation_corpus.coded_page(tmp_path, 5, 0, 200, contents, None)
    assert again[0]["symbols"] == page["symbols"]
    assert (tmp_path / page["file"]).read_bytes() == (directory / page["file"]).read_bytes()


def test_every_label_is_turned_four_ways_on_four_pages():
    labels = orientation_corpus.plan_labels(5, 1)
    pages = orientation_corpus.plan_pages(5, labels)
    seen = {}
    for _, contents in pages:
        assert len({label.name for label, _ in contents}) == len(contents) <= orientation_corpus.SYMBOLS_PER_PAGE
        for label, orientation in contents:
            seen.setdefault(label.name, []).append(orientation)
    assert len(seen) == len(labels) == 60
    assert all(sorted(o) == [0, 90, 180, 270] for o in seen.values())


@pytest.mark.parametrize("fault", [degraded_corpus.SLICES[0], degraded_corpus.SLICES[8]], ids=lambda f: f.name)
def test_degraded_page_boxes_hold_their_symbols(fault, tmp_path):
    (page,) = degraded_corpus.coded_page(tmp_path, 9, 0, fault)
    assert all(s["slice"] == fault.name for s in page["symbols"])
    assert texts_in_boxes(tmp_path, page) == [[s["code39_text"]] for s in page["symbols"]]


def test_blurred_pages_are_grey_and_spread_keeps_its_bound(tmp_path):
    blur = next(f for f in degraded_corpus.SLICES if f.blur)
    (page,) = degraded_corpus.coded_page(tmp_path, 9, 1, blur)
    picture = Image.open(tmp_path / page["file"])
    assert page["form"] == "grey-png" and picture.mode == "L" and len(np.unique(np.asarray(picture))) > 2
    spread = next(f for f in degraded_corpus.SLICES if f.spread == 2)
    (page,) = degraded_corpus.coded_page(tmp_path, 9, 2, spread)
    assert all(s["module"] >= 3 for s in page["symbols"])


def test_formats_renderings_share_one_truth(tmp_path):
    records = formats_corpus.renderings(tmp_path, 4, 0)
    assert [r["form"] for r in records] == ["bmp", "grey-png", "colour-jpeg"]
    boxes = [[s["box"] for s in r["symbols"]] for r in records]
    assert boxes[0] == boxes[1] == boxes[2]
    assert Image.open(tmp_path / records[2]["file"]).mode == "RGB"
    assert corpus_files.load_truth(tmp_path)[0]["path"] == str(tmp_path / records[0]["file"])


SHOTS = {shot.name: shot for shot in photo_corpus.SHOTS}


@pytest.mark.parametrize("name", ["tight crop", "thin strip, turned", "perspective 5-20 deg", "curved label",
                                  "bars cut at one end"])
def test_photos_read_as_and_where_the_truth_says(name, tmp_path):
    (record,) = photo_corpus.coded_picture(tmp_path, 3, 0, SHOTS[name])
    (symbol,) = record["symbols"]
    picture = np.asarray(Image.open(tmp_path / record["file"]).convert("L"))
    assert picture.shape == (record["height"], record["width"])
    results = zxingcpp.read_barcodes(picture, formats=FORMATS, try_rotate=True, try_downscale=False)
    assert [r.text for r in results] == [symbol["code39_text"]]
    p = results[0].position
    area = [min(p.top_left.x, p.bottom_left.x), min(p.top_left.y, p.top_right.y),
            max(p.top_right.x, p.bottom_right.x) + 1, max(p.bottom_left.y, p.bottom_right.y) + 1]
    assert matching.overlap(area, symbol["box"]) > 0
    left, top, right, bottom = symbol["box"]
    if name == "tight crop":
        assert left <= 3 and right >= record["width"] - 3
    if name == "thin strip, turned":
        assert symbol["orientation"] in (90, 270) and 4 <= record["width"] <= 20 < record["height"]
    if name == "bars cut at one end":
        assert top == 0 or bottom == record["height"]


def test_photos_come_from_their_seed_and_code_free_ones_hold_no_symbol(tmp_path):
    (tmp_path / "a").mkdir()
    first = photo_corpus.coded_picture(tmp_path / "a", 3, 7, SHOTS["JPEG q30-70"])
    again = photo_corpus.coded_picture(tmp_path, 3, 7, SHOTS["JPEG q30-70"])
    assert first[0]["form"] == "grey-jpeg" and first[0]["symbols"] == again[0]["symbols"]
    assert (tmp_path / "a" / first[0]["file"]).read_bytes() == (tmp_path / again[0]["file"]).read_bytes()
    kinds = len(photo_corpus.FREE_KINDS)
    free = [photo_corpus.free_picture(tmp_path, 3, index)[0] for index in range(2 * kinds, 3 * kinds)]
    assert [r["slice"] for r in free] == [f"code-free, {kind}" for kind in photo_corpus.FREE_KINDS]
    assert all(not r["symbols"] and 4 <= r["height"] <= 20 for r in free)
