"""quintrel.read() on paths, bytes, PIL images and numpy arrays, against quintrel-read's
results for the same pictures."""

import builtins
import concurrent.futures
import errno
import os
import re
import struct
import warnings

import numpy
import pytest
from PIL import Image

import quintrel
from conftest import SAMPLES, json_pages, run_tool

# The samples with their window read, and pictures of every kind read for every type.
SAMPLE_READS = [("code39.bmp", "code39"), ("i2of5.bmp", "i2of5"), ("pharmacode.bmp", "pharma")]
PICTURE_READS = ["code39.png", "i2of5.png", "grey.png", "rgb.png", "rgba.png", "pages.tif", "code39.pdf"]


def expected_codes(path, *options):
    """quintrel-read --json's codes of every page, each with its page."""
    codes = []
    for page in json_pages(*options, path):
        assert page["error"] is None
        codes += [dict(code, page=page.get("page", 1)) for code in page["codes"]]
    return codes


def as_json(codes):
    """The codes with JSON's names and values."""
    return [{"data": code.data, "area": list(code.area), "check_valid": code.check_valid, "band": list(code.band),
             "type": code.type, "orientation": code.orientation, "code32": code.code32, "raw": code.raw,
             "readings": code.readings, "hri": code.hri, "page": code.page} for code in codes]


def reads_of_file(path):
    """Every input form of one picture file: its path, its bytes, and for a file of one
    page, the PIL image and the numpy array of it."""
    forms = {"path": str(path), "bytes": path.read_bytes()}
    if path.suffix in (".pdf", ".tif"):
        return forms
    image = Image.open(path)
    image.load()
    forms["PIL image"] = image
    forms["numpy array"] = numpy.asarray(image.convert("RGB") if image.mode == "P" else image)
    return forms


@pytest.mark.parametrize("name, types", SAMPLE_READS)
def test_samples_read_as_quintrel_read_reads_them(name, types):
    expected = expected_codes(SAMPLES / name, "--window", "--type", types)
    assert expected
    for form, image in reads_of_file(SAMPLES / name).items():
        assert as_json(quintrel.read(image, types=types, window=True)) == expected, form


@pytest.mark.parametrize("name", PICTURE_READS)
def test_pictures_of_every_kind_read_as_quintrel_read_reads_them(pictures, name):
    expected = expected_codes(pictures[name])
    assert expected
    for form, image in reads_of_file(pictures[name]).items():
        read = as_json(quintrel.read(image))
        if form in ("PIL image", "numpy array"):
            # Handed over in memory, the pixels keep PIL's format, not the one the file
            # decodes to, and the robust read's band may end a row apart with it; what
            # was read, and where, must not change.
            read, want = without_band(read), without_band(expected)
            assert read == want, form
        else:
            assert read == expected, form


def without_band(codes):
    return [{key: value for key, value in code.items() if key != "band"} for code in codes]


def test_every_page_of_a_file_is_read_with_its_number(pictures):
    codes = quintrel.read(pictures["pages.tif"], types=["code39", "i2of5"])
    assert [(code.page, code.type, code.data) for code in codes] == [(1, "code39", "AB12"), (2, "i2of5", "12345678")]


@pytest.mark.parametrize("name, settings, options", [
    ("turned.png", {}, []),
    ("turned.png", {"window": True}, ["--window"]),
    ("turned.png", {"rotate": [90, 270]}, ["--rotate", "90,270"]),
    ("turned.png", {"fast": True, "rotate": 90}, ["--fast", "--rotate", "90"]),
    ("code39.bmp", {"window": True, "strict": True}, ["--window", "--strict"]),
    ("code39.bmp", {"min_len": 13}, ["--min-len", "13"]),
    ("code39.bmp", {"window": True, "head_size": 0, "step": 5, "max_codes": 1, "max_len": 12},
     ["--window", "--head-size", "0", "--step", "5", "--max-codes", "1", "--max-len", "12"]),
    ("grey.png", {"fast": True, "binarize": "adaptive"}, ["--fast", "--binarize", "adaptive"]),
])
def test_settings_read_as_the_command_lines_options(pictures, name, settings, options):
    path = pictures.get(name, SAMPLES / name)
    expected = expected_codes(path, "--type", "code39", *options)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)
        assert as_json(quintrel.read(path, types="code39", **settings)) == expected


@pytest.mark.parametrize("setting", ["strict", "robust"])
def test_strict_and_robust_are_deprecated(setting):
    with pytest.warns(DeprecationWarning, match=f"{setting} is deprecated"):
        quintrel.read(SAMPLES / "code39.bmp", **{setting: False})


def grey_code39():
    return numpy.asarray(Image.open(SAMPLES / "code39.bmp").convert("L"))


def pixel_layouts(grey):
    """The same grey picture laid out in memory in different ways, and as PIL images."""
    height, width = grey.shape
    padded = numpy.full((height, width + 13), 255, numpy.uint8)
    padded[:, 5:5 + width] = grey
    bottom_up = numpy.ascontiguousarray(grey[::-1])
    doubled = numpy.repeat(grey, 2, axis=1)
    planes = numpy.stack([grey, grey, grey, numpy.full_like(grey, 255)])
    return {
        "rows apart": padded[:, 5:5 + width],
        "rows stored bottom first": bottom_up[::-1],
        "every other column": doubled[:, ::2],
        "RGB channels-last view of planes": planes[:3].transpose(1, 2, 0),
        "RGBA": numpy.ascontiguousarray(planes.transpose(1, 2, 0)),
        "bool": grey > 127,
        "bool rows apart": (padded > 127)[:, 5:5 + width],
        "PIL 1-bit image": Image.fromarray(grey > 127),
        "PIL grey image": Image.fromarray(grey),
    }


@pytest.mark.parametrize("layout", list(pixel_layouts(grey_code39())))
def test_arrays_read_the_same_however_their_pixels_lie(layout):
    grey = grey_code39()
    assert quintrel.read(pixel_layouts(grey)[layout], types="code39") == quintrel.read(grey, types="code39")


@pytest.mark.parametrize("cut", [1, 3, 7, 8])
def test_a_bool_array_of_any_width_is_packed_whole(cut):
    # Packing pads a row's last byte with black: only the picture's own columns may be read.
    grey = grey_code39()[:, :-20 + cut]
    assert quintrel.read(grey > 127, types="code39") == quintrel.read(grey, types="code39")


@pytest.mark.parametrize("array", [
    numpy.zeros((40, 40), numpy.float64),
    numpy.zeros((40, 40), numpy.int16),
    numpy.zeros((40, 40, 2), numpy.uint8),
    numpy.zeros((40, 40, 3), numpy.bool_),
    numpy.zeros(40, numpy.uint8),
    numpy.zeros((2, 40, 40, 3), numpy.uint8),
], ids=lambda array: f"{array.dtype}{array.shape}")
def test_arrays_of_other_shapes_and_types_are_refused_by_name(array):
    with pytest.raises(quintrel.Error, match=rf"shape {re.escape(str(array.shape))} and dtype {array.dtype}"):
        quintrel.read(array)


@pytest.mark.parametrize("mode", ["I;16", "CMYK", "LA", "F", "I"])
def test_images_of_other_modes_are_refused_by_name(mode):
    with pytest.raises(quintrel.Error, match=f"mode '{re.escape(mode)}'"):
        quintrel.read(Image.new(mode, (40, 40)))


@pytest.mark.parametrize("image, settings, message", [
    (SAMPLES / "code39.bmp", {"types": "qrcode"}, "no barcode type 'qrcode'"),
    (SAMPLES / "code39.bmp", {"types": []}, "no barcode type is asked for"),
    (SAMPLES / "code39.bmp", {"rotate": 45}, "a turn of 45 degrees"),
    (SAMPLES / "code39.bmp", {"window": True, "head_size": 129}, "the head size is 129; it must be from 0 to 128"),
    (SAMPLES / "code39.bmp", {"step": 8}, "step applies with window=True or fast=True"),
    (SAMPLES / "code39.bmp", {"window": True, "rotate": 0}, "rotate does not apply with window=True"),
    (SAMPLES / "code39.bmp", {"window": True, "types": "all"}, "types with window=True takes one of i2of5, code39"),
    (SAMPLES / "code39.bmp", {"fast": True, "binarize": "otsu"}, "binarize takes 'global' or 'adaptive'"),
    (SAMPLES / "code39.bmp", {"max_codes": 0}, "the most codes per picture is 0"),
    (b"not a picture", {}, "not a picture in a format that can be read"),
    (numpy.zeros((0, 10), numpy.uint8), {}, "the image view is 10 x 0"),
], ids=["type", "no type", "turn", "head size", "step", "window turn", "window types", "binarize", "max codes",
        "bytes", "empty array"])
def test_what_cannot_be_read_raises_the_readers_message(image, settings, message):
    with pytest.raises(quintrel.Error, match=re.escape(message)):
        quintrel.read(image, **settings)


def test_a_pdf_page_of_images_is_read_from_them_unless_rendering_is_asked(pictures):
    from_images = next(quintrel.read_pages(pictures["code39.pdf"]))
    rendered = next(quintrel.read_pages(pictures["code39.pdf"], pdf_render=True, dpi=300))
    # The image was placed at 150 dpi: rendered at 300 the page is twice its pixels.
    assert abs(rendered.width - 2 * from_images.width) <= 1
    assert [c.data for c in rendered.codes] == [c.data for c in from_images.codes] != []


def test_a_pdf_resolution_out_of_range_is_refused(pictures):
    with pytest.raises(quintrel.Error, match="the PDF resolution of 5 dpi"):
        quintrel.read(pictures["code39.pdf"], dpi=5)


@pytest.mark.parametrize("image, settings", [
    (42, {}), (SAMPLES / "code39.bmp", {"types": 3}), (SAMPLES / "code39.bmp", {"rotate": "90"}),
], ids=["image", "types", "rotate"])
def test_objects_of_other_kinds_raise_type_error(image, settings):
    with pytest.raises(TypeError):
        quintrel.read(image, **settings)


def test_reads_on_several_threads_give_each_picture_its_codes(pictures):
    names = ["code39.png", "i2of5.png", "grey.png", "rgb.png", "pages.tif"] * 4
    alone = {name: quintrel.read(pictures[name], types="all") for name in set(names)}
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        together = list(pool.map(lambda name: quintrel.read(pictures[name], types="all"), names))
    assert together == [alone[name] for name in names]


def with_second_strip_past_the_end(tiff):
    """A little-endian TIFF whose second page's first strip lies past the end of the file."""
    tiff = bytearray(tiff)
    directory = struct.unpack_from("<I", tiff, 4)[0]
    directory = struct.unpack_from("<I", tiff, directory + 2 + 12 * struct.unpack_from("<H", tiff, directory)[0])[0]
    for entry in range(struct.unpack_from("<H", tiff, directory)[0]):
        at = directory + 2 + 12 * entry
        tag, kind, count = struct.unpack_from("<HHI", tiff, at)
        if tag == 273:  # StripOffsets
            where = at + 8 if count * (2 if kind == 3 else 4) <= 4 else struct.unpack_from("<I", tiff, at + 8)[0]
            struct.pack_into("<H" if kind == 3 else "<I", tiff, where, len(tiff) + 1000 if kind != 3 else 65535)
            return bytes(tiff)
    raise ValueError("no StripOffsets")


@pytest.fixture(scope="session")
def damaged_pages(pictures, tmp_path_factory):
    """Three pages, Code 39, I 2/5 and Code 39 again, the second one damaged."""
    path = tmp_path_factory.mktemp("damaged") / "three.tif"
    code39, i2of5 = pictures["code39.png"].with_suffix(".tif"), pictures["i2of5.png"].with_suffix(".tif")
    whole = path.with_name("whole.tif")
    run_tool("tiffcp", code39, i2of5, code39, whole)
    path.write_bytes(with_second_strip_past_the_end(whole.read_bytes()))
    return path


def test_a_damaged_page_loses_none_of_the_other_pages(damaged_pages):
    for source in (damaged_pages, damaged_pages.read_bytes()):
        pages = list(quintrel.read_pages(source, types="all"))
        assert [page.number for page in pages] == [1, 2, 3]
        assert [[code.data for code in page.codes] for page in pages] == [["AB12"], [], ["AB12"]]
        assert [page.error is None for page in pages] == [True, False, True]
        assert "the TIFF page cannot be decoded" in pages[1].error
        assert pages[0].width > 0 and pages[1].width == 0
        with pytest.raises(quintrel.Error, match="^page 2 of 3: the TIFF page cannot be decoded") as raised:
            quintrel.read(source, types="all")
        assert raised.value.pages == pages


def test_a_file_that_cannot_be_read_at_all_raises_from_read_pages(tmp_path):
    with pytest.raises(quintrel.Error, match="not a picture in a format that can be read"):
        list(quintrel.read_pages(b"not a picture"))
    with pytest.raises(TypeError):
        quintrel.read_pages(numpy.zeros((10, 10), numpy.uint8))
    with pytest.raises(TypeError):
        quintrel.read_pages(SAMPLES / "code39.bmp", kind="code39")


EMPTY_PDF = (b"%PDF-1.0\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
             b"2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n")


def test_a_file_of_no_page_gets_the_command_lines_message(tmp_path):
    path = tmp_path / "empty.pdf"
    path.write_bytes(EMPTY_PDF)
    [line] = json_pages(path)
    assert line["error"] == "the file holds no page"
    for source in (path, EMPTY_PDF):
        with pytest.raises(quintrel.Error, match="^the file holds no page$"):
            quintrel.read(source)


@pytest.mark.parametrize("kind", ["missing", "directory", "forbidden"])
def test_a_path_that_cannot_be_opened_raises_pythons_own_error(tmp_path, monkeypatch, kind):
    expected = {"missing": builtins.FileNotFoundError, "directory": builtins.IsADirectoryError,
                "forbidden": builtins.PermissionError}[kind]
    path = tmp_path / "missing.bmp"
    if kind == "directory":
        path.mkdir()
    if kind == "forbidden":
        # Run as root, a file's mode forbids nothing: the system's refusal is made up.
        path.write_bytes((SAMPLES / "code39.bmp").read_bytes())

        def refuse(*_):
            raise builtins.PermissionError(errno.EACCES, os.strerror(errno.EACCES))
        monkeypatch.setattr(os, "open", refuse)
    for call in (quintrel.read, quintrel.read_pages):
        with pytest.raises(expected) as raised:
            call(path)
        assert isinstance(raised.value, quintrel.Error)
        assert raised.value.filename == str(path)
        assert raised.value.errno == {"missing": errno.ENOENT, "directory": errno.EISDIR,
                                      "forbidden": errno.EACCES}[kind]
