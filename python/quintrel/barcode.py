"""One code found, with the names of quintrel-read's JSON."""

import dataclasses


@dataclasses.dataclass(frozen=True, slots=True)
class Barcode:
    """One code found by quintrel.read().

    data         what the type reads; 8-bit characters, each byte the character of the same number
                 (Latin-1); for pharma the number without leading zeros; for code128 and
                 gs1-128 a GS for every FNC1 but a leading one; for EAN and UPC the
                 digits, an add-on after a space; for code93 without its check
                 characters C and K; for codabar without its start and stop
    area         (left, top, right, bottom) in pixels of the picture as given, right and
                 bottom exclusive
    check_valid  whether the check character is right
    band         (first, last): the rows of the scan band that read the code; columns of
                 the picture as given for a code turned by 90 or 270 degrees
    type         'i2of5', 'code39', 'pharma', 'code39-ascii', 'pzn', 'code128',
                 'gs1-128', 'ean13', 'ean8', 'upca', 'upce', 'code93' or 'codabar'
    orientation  the clockwise turn, 0, 90, 180 or 270, that made the code upright
    code32       for pharma 'A' and nine digits, leading zeros kept; None otherwise
    raw          the characters as the bars encode them, a printed check character
                 included (Code 93's C and K, Codabar's start and stop), before any
                 reading; a UPC-A's 13 digits
    readings     the other readings of a Code 39 symbol that fit it, by name: 'code32'
                 ('A' and nine digits), 'pzn' (its digits), 'ascii' (the Full ASCII
                 text); for a Code 93 symbol 'ascii'; of an EAN or UPC symbol: 'addon'
                 (its add-on's digits) and a UPC-E's 'upca'; empty otherwise and in the
                 window's read
    hri          the text printed under the bars where a symbology gives one beside
                 its data: a gs1-128 code's element string with each Application
                 Identifier in parentheses; None when a field breaks its rules, and
                 for other types
    page         the page of the file, from 1; 1 for an array or an image
    """

    data: str
    area: tuple[int, int, int, int]
    check_valid: bool
    band: tuple[int, int]
    type: str
    orientation: int
    code32: str | None
    raw: str
    readings: dict[str, str]
    hri: str | None
    page: int
