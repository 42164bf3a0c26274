"""quintrel.read(): the codes of a picture held in memory or in a file, and
quintrel.read_pages(): those of a file page by page."""

from __future__ import annotations

import inspect
import os
import sys
import warnings
from collections.abc import Iterator
from typing import TYPE_CHECKING

import numpy

from . import _quintrel
from ._quintrel import Error
from .barcode import Barcode
from .errors import require_openable
from .page import Page

if TYPE_CHECKING:
    import PIL.Image

    Image = numpy.ndarray | PIL.Image.Image | bytes | bytearray | memoryview | str | os.PathLike[str]

_SETTINGS = _quintrel._SETTINGS
_EVERY_TURN = [0, 90, 180, 270]


def read(image: Image, *, types: str | list[str] | None = None, rotate: int | list[int] | str | None = None,
         fast: bool = False, window: bool = False, binarize: str | None = None,
         head_size: int | None = None, step: int | None = None, max_codes: int | None = None,
         min_len: int | None = None, max_len: int | None = None, dpi: int = _SETTINGS["dpi"][2],
         pdf_render: bool = False, strict: bool | None = None, robust: bool | None = None) -> list[Barcode]:
    """Reads the one-dimensional barcodes of a picture; returns a Barcode for each code
    found, in the order found, with data, area, check_valid, band, type, orientation,
    code32, raw, readings, hri and page (help(quintrel.Barcode)).

        codes = quintrel.read("invoice.tif")
        codes = quintrel.read(numpy_array, types=["i2of5", "code39"], rotate=0, fast=True)

    image is one of:
      - a numpy array: 2-D uint8 (grey, 0 black to 255 white), 2-D bool (True white,
        as in the arrays of PIL's 1-bit images), or 3-D uint8 of RGB or RGBA pixels
        (alpha is not looked at). A uint8 array is read where it lies, without a copy,
        when the pixels of each row follow one another; a bool array is packed to
        1 bit once;
      - a PIL image of mode '1', 'L', 'P', 'RGB' or 'RGBA';
      - bytes (or bytearray, memoryview) holding a picture file;
      - a path (str or os.PathLike) of a picture file.
    A file may be BMP, TIFF, PNG, JPEG, PBM/PGM/PPM or PDF, told by its content; every
    page is read, and each Barcode carries its page, from 1. An array of another shape
    or dtype, or an image of another mode, raises quintrel.Error naming what it got.

    Three reads, as quintrel-read's (quintrel-read --help):
      (default)  the best read, for scans as they come, degraded ones included: every
                 type, every orientation, 1 to 63 characters (Interleaved 2 of 5 from
                 4 digits), up to 1023 codes, clean results; grey pictures are read in
                 their grey levels. head_size, step and binarize raise quintrel.Error.
      fast=True  the same types, turns, lengths and clean results in the window's
                 bands over a black and white picture: several times faster, for clean
                 prints.
      window=True  exactly the window's read: one of 'i2of5' (default), 'code39' and
                 'pharma', upright only (rotate raises quintrel.Error), 3 to 15
                 characters, at most 4 codes.

    Settings; None leaves the read's own:
      types      'i2of5', 'code39', 'pharma' (or 'code32'), 'code39-ascii', 'pzn',
                 'code128', 'gs1-128', 'ean13', 'ean8', 'upca', 'upce', 'code93',
                 'codabar', a comma list such as 'i2of5,code39', a list of names, or
                 'all' (every type). A Code 39 symbol is 'code39' with its other
                 readings beside; a reading (pharma, pzn, code39-ascii) is a code's
                 type only when named, and only for the symbols it fits. A Code 128
                 symbol whose first character is FNC1 is 'gs1-128' when that is asked
                 for, 'code128' otherwise. 'ean13', 'ean8', 'upca', 'upce': EAN and UPC
                 with their add-ons; a UPC-A is 'upca' when that is asked for and a
                 13-digit 'ean13' otherwise
      rotate     the clockwise turns to read codes at: 0, 90, 180, 270, a list of
                 them, or 'all'
      binarize   with fast or window, how grey and colour become black and white:
                 'global' (one threshold, the default) or 'adaptive'
      head_size  with fast or window, half the scan band's height, in rows: {head_size}
      step       with fast or window, rows from one band to the next: {step}
      max_codes  the read stops at this many codes: {max_codes}
      min_len    fewest characters of a code: {min_len}
      max_len    most characters of a code: {max_len}
      dpi        the resolution PDF pages are rendered at: {dpi}
      pdf_render True renders every PDF page; by default a page made of nothing but
                 images is read from its images at their own resolution
      strict, robust  deprecated: strict=True with window=True gives the window's
                 settings with clean results, and has no effect otherwise; robust has
                 none (the default read is the robust one)

    The interpreter's lock is released during the read, so that reads in several
    threads run at once. Errors (a setting out of its range or not for this read, a
    file that cannot be read, a damaged page) raise quintrel.Error with the reader's
    message; an object that is none of the above raises TypeError. A path that names no file raises
    quintrel.FileNotFoundError (PermissionError, IsADirectoryError for a file that may
    not be read, a directory), which is both Python's OSError of that name, with the
    path as its filename, and a quintrel.Error.

    When a page of a file fails, read() raises quintrel.Error naming that page (and
    "page P of N" for a file of several pages) once every page has been read; the
    error's pages attribute holds every page (quintrel.Page), so that the codes of the
    others are not lost. quintrel.read_pages() gives them page by page.
    """
    request = _request({name: value for name, value in locals().items() if name != "image"})
    return _read_image(request, image)


def read_pages(source: str | os.PathLike[str] | bytes | bytearray | memoryview, **settings) -> Iterator[Page]:
    """Reads a picture file page by page: yields a quintrel.Page for each page, in page
    order, with its number, width, height, codes and error. A damaged page has its error
    and the pages after it are still read; only a file that cannot be read at all (not
    found, not a picture, no page) raises, as read() does.

        for page in quintrel.read_pages("scans.pdf", types="code39"):
            print(page.number, page.error or [code.data for code in page.codes])

    source is the path of a picture file or the bytes of one; settings are read()'s.
    Each page is decoded and read as the next one is asked for.
    """
    bound = inspect.signature(read).bind(source, **settings)
    bound.apply_defaults()
    return _pages(_page_loop(_request({name: value for name, value in bound.arguments.items() if name != "image"}),
                             source))


def _request(settings):
    """The reader's request of read()'s settings, given by name."""
    for name in ("strict", "robust"):
        if settings[name] is not None:
            warnings.warn(f"quintrel.read's {name} is deprecated: the default read is the robust one, with clean "
                          "results; window=True is the window's read", DeprecationWarning, stacklevel=3)
    types, rotate = settings["types"], settings["rotate"]
    return _quintrel._ReadRequest(**dict(settings, types=None if types is None else _type_names(types),
                                         rotate=None if rotate is None else _turns(rotate),
                                         strict=bool(settings["strict"]), robust=bool(settings["robust"])))


def _page_loop(request, source):
    if isinstance(source, (str, os.PathLike)):
        require_openable(source)
        return _quintrel._pages_of_file(request, source)
    if isinstance(source, (bytes, bytearray, memoryview)):
        return _quintrel._pages_of_bytes(request, source)
    raise TypeError(f"quintrel.read_pages takes the bytes of a picture file or a path, not {type(source).__name__}")


def _pages(loop):
    for number, _, width, height, codes, error in loop:
        if number == 0:
            raise Error(error)
        yield Page(number, width, height, [Barcode(*fields) for fields in codes], error)


def _codes_of_every_page(loop):
    pages = list(_pages(loop))
    for page in pages:
        if page.error is not None:
            failure = Error(page.error if len(pages) == 1 else f"page {page.number} of {len(pages)}: {page.error}")
            failure.pages = pages
            raise failure
    return [code for page in pages for code in page.codes]


read.__doc__ = read.__doc__.format(**{
    name: f"{low} to {high}" + (f", default {default}" if name == "dpi" else "")
    for name, (low, high, default) in _SETTINGS.items()})


def _type_names(types):
    if isinstance(types, str):
        return types.split(",")
    if isinstance(types, (list, tuple)) and all(isinstance(name, str) for name in types):
        return list(types)
    raise TypeError(f"types takes a name, a comma list or a list of names, not {types!r}")


def _turns(rotate):
    if rotate == "all":
        return _EVERY_TURN
    if isinstance(rotate, int):
        return [rotate]
    if isinstance(rotate, (list, tuple)) and all(isinstance(turn, int) for turn in rotate):
        return list(rotate)
    raise TypeError(f"rotate takes 0, 90, 180, 270, a list of them or 'all', not {rotate!r}")


def _read_image(request, image):
    if isinstance(image, (str, os.PathLike, bytes, bytearray, memoryview)):
        return _codes_of_every_page(_page_loop(request, image))
    # An image of PIL's can only be there when PIL has been imported.
    pil = sys.modules.get("PIL.Image")
    if pil is not None and isinstance(image, pil.Image):
        return [Barcode(*fields) for fields in _read_pil_image(request, image)]
    if isinstance(image, numpy.ndarray):
        return [Barcode(*fields) for fields in _read_array(request, image)]
    raise TypeError("quintrel.read takes a numpy array, a PIL image, the bytes of a picture file "
                    f"or a path, not {type(image).__name__}")


def _read_array(request, array):
    if array.ndim == 2 and array.dtype == numpy.bool_:
        # Most significant bit first, True (white) as 1.
        return _quintrel._read_pixels(request, numpy.packbits(array, axis=1), array.shape[1])
    if array.dtype != numpy.uint8 or not (array.ndim == 2 or (array.ndim == 3 and array.shape[2] in (3, 4))):
        raise Error(f"an array of shape {array.shape} and dtype {array.dtype} cannot be read: give a 2-D "
                    "bool or uint8 array, or a 3-D uint8 array of RGB or RGBA pixels")
    if not _pixels_follow_one_another(array):
        array = numpy.ascontiguousarray(array)
    return _quintrel._read_pixels(request, array)


def _pixels_follow_one_another(array):
    """Whether each row's pixels lie side by side in memory, whatever lies between rows."""
    return array.strides[-1] == 1 and (array.ndim == 2 or array.strides[1] == array.shape[2])


def _read_pil_image(request, image):
    if image.mode == "1":
        # PIL's own packing: 8 pixels a byte, most significant bit first, 1 white.
        width, height = image.size
        rows = numpy.frombuffer(image.tobytes(), numpy.uint8).reshape(height, (width + 7) // 8)
        return _quintrel._read_pixels(request, rows, width)
    if image.mode == "P":
        image = image.convert("RGB")
    if image.mode in ("L", "RGB", "RGBA"):
        return _quintrel._read_pixels(request, numpy.asarray(image))
    raise Error(f"a PIL image of mode {image.mode!r} cannot be read: give one of mode '1', 'L', 'P', "
                "'RGB' or 'RGBA'")
