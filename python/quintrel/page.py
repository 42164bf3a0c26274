"""One page of a picture file, as quintrel.read_pages gives it."""

import dataclasses

from .barcode import Barcode


@dataclasses.dataclass(frozen=True, slots=True)
class Page:
    """One page of a picture file read by quintrel.read_pages().

    number  the page, from 1
    width   its width in pixels; 0 when it could not be decoded
    height  its height in pixels; 0 when it could not be decoded
    codes   the Barcodes found on it, in the order found
    error   why the page could not be read (its codes are then none), or None
    """

    number: int
    width: int
    height: int
    codes: list[Barcode]
    error: str | None
