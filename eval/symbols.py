"""The symbols of the corpora: zint encodes them, this module knows their texts.

zint chooses the bars (`--dump` gives the modules of its one row); the corpora redraw
those elements at the widths they need, since zint 2.11 has no wide-to-narrow ratio of
its own. The texts a reader should report are worked out here from the data, by the
published check rules, and the tests hold them against zxing-cpp's reading of zint's
drawing.
"""

import random
import subprocess
from dataclasses import dataclass

ZINT_SYMBOLOGY = {"i2of5": "C25INTER", "code39": "CODE39", "pharma": "CODE32", "code128": "CODE128",
                  "gs1-128": "GS1_128", "code93": "CODE93", "codabar": "CODABAR", "ean13": "EANX", "ean8": "EANX",
                  "upca": "UPCA", "upce": "UPCE"}
CODE39_CHARACTERS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%"
PHARMA_ALPHABET = "0123456789BCDFGHJKLMNPQRSTUVWXYZ"
# Data characters of the generated Code 39 texts: no space (readers trim it) and none of
# $ / + % (they would make Full ASCII pairs).
CODE39_DATA_CHARACTERS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-."


@dataclass(frozen=True)
class Symbol:
    """One symbol to draw: what zint encodes and what a reader should report."""

    type: str  # i2of5, code39, pharma, code128, gs1-128, code93, codabar, ean13, ean8, upca or upce: the reading a reader asked for all should give
    encoded: str  # the data handed to zint
    with_check: bool  # zint adds the check digit or character (pharma: always)
    data: str  # the text the reader reports; for pharma the number without leading zeros
    code39_text: str  # the Code 39 text of the bars (pharma); equal to data otherwise
    code32: str  # pharma: "A" and the nine digits; empty otherwise
    check_valid: bool
    hri: str = ""  # gs1-128: the element string with each AI in parentheses; empty otherwise


def i2of5_check_digit(digits: str) -> str:
    """Mod-10 check digit, weights 3 and 1 from the rightmost data digit."""
    total = sum(int(d) * (3 if i % 2 == 0 else 1) for i, d in enumerate(reversed(digits)))
    return str((10 - total % 10) % 10)


def code39_check_character(text: str) -> str:
    return CODE39_CHARACTERS[sum(CODE39_CHARACTERS.index(c) for c in text) % 43]


def code32_check_digit(eight_digits: str) -> str:
    total = 0
    for i, d in enumerate(eight_digits):
        value = int(d) * (2 if i % 2 == 1 else 1)
        total += value // 10 + value % 10
    return str(total % 10)


def code32_base32(number: int) -> str:
    """The six base-32 digits that the Code 39 bars of a Code 32 symbol carry."""
    digits = ""
    for _ in range(6):
        digits = PHARMA_ALPHABET[number % 32] + digits
        number //= 32
    return digits


def window_pharma_reading(code39_text: str) -> str:
    """What a PharmaCode read of one symbol type alone makes of any Code 39 text.

    Six base-32 digits are a Code 32 symbol; any other text carries one leading
    character before its digits. Sums wrap in 32 bits; "-1" for a character outside
    the alphabet.
    """
    is_code32 = len(code39_text) == 6 and all(c in PHARMA_ALPHABET for c in code39_text)
    digits = code39_text if is_code32 else code39_text[1:]
    result, weight = 0, 1
    for character in reversed(digits.upper()):
        if character not in PHARMA_ALPHABET:
            return "-1"
        result = (result + PHARMA_ALPHABET.index(character) * weight) & 0xFFFFFFFF
        weight = (weight * 32) & 0xFFFFFFFF
    return str(result - (1 << 32) if result >= 1 << 31 else result)


def fits_pharma(code39_text: str) -> bool:
    """Whether a Code 39 text would be taken as Code 32 by a read of several types."""
    if len(code39_text) != 6 or any(c not in PHARMA_ALPHABET for c in code39_text):
        return False
    number = sum(PHARMA_ALPHABET.index(c) * 32 ** (5 - i) for i, c in enumerate(code39_text))
    nine = f"{number:09d}"
    return number < 10**9 and code32_check_digit(nine[:8]) == nine[8]


def make_i2of5(digits: str, with_check: bool) -> Symbol:
    """digits: odd length with a check digit, even without, so zint adds no leading zero."""
    if len(digits) % 2 != (1 if with_check else 0):
        raise ValueError(f"Interleaved 2 of 5 needs an even count of digits in all: {digits!r}")
    text = digits + i2of5_check_digit(digits) if with_check else digits
    valid = i2of5_check_digit(text[:-1]) == text[-1]
    return Symbol("i2of5", digits, with_check, text, text, "", valid)


def make_code39(text: str, with_check: bool) -> Symbol:
    full = text + code39_check_character(text) if with_check else text
    if fits_pharma(full):
        raise ValueError(f"{full!r} would read as Code 32")
    valid = code39_check_character(full[:-1]) == full[-1] if len(full) > 1 else full == "0"
    return Symbol("code39", text, with_check, full, full, "", valid)


def make_pharma(eight_digits: str) -> Symbol:
    nine = eight_digits + code32_check_digit(eight_digits)
    return Symbol("pharma", eight_digits, True, str(int(nine)), code32_base32(int(nine)), "A" + nine, True)


def random_symbol(rng: random.Random, kind: str) -> Symbol:
    """kind: i2of5, i2of5+check, code39, code39+check or pharma. Lengths stay within the
    reader's default 3 to 15 characters and at 6 digits or more for Interleaved 2 of 5,
    the shortest the peers read by default."""
    if kind == "pharma":
        return make_pharma("".join(rng.choice("0123456789") for _ in range(8)))
    if kind.startswith("i2of5"):
        with_check = kind.endswith("+check")
        count = rng.choice([6, 8, 10, 12, 14]) - (1 if with_check else 0)
        return make_i2of5("".join(rng.choice("0123456789") for _ in range(count)), with_check)
    with_check = kind.endswith("+check")
    while True:
        # A leading letter keeps the text clear of the PZN form ("-" and digits).
        text = rng.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ") + "".join(
            rng.choice(CODE39_DATA_CHARACTERS) for _ in range(rng.randint(3, 11)))
        try:
            symbol = make_code39(text, with_check)
        except ValueError:
            continue
        # A check character of $ / + % or space would end the text in punctuation
        # that readers trim or pair.
        if symbol.data[-1] not in "$/+% ":
            return symbol


SYMBOL_KINDS = ("i2of5", "i2of5+check", "code39", "code39+check", "pharma")

# Code 128 texts: printable ASCII without space at either end (some readers trim it), and
# nothing of the high half (ZBar does not read FNC4).
CODE128_TEXT_CHARACTERS = "".join(chr(c) for c in range(33, 127))
CODE128_KINDS = ("code128 text", "code128 digits", "code128 mixed", "gs1-128")
GROUP_SEPARATOR = "\x1d"


def make_code128(text: str) -> Symbol:
    return Symbol("code128", text, True, text, "", "", True)


def make_gs1_128(fields: list[tuple[str, str]]) -> Symbol:
    """fields: (AI, value) pairs. The element string puts a GS after every field of
    variable length that another follows, as zint's FNC1 there reads."""
    fixed = {"01": 14, "17": 6, "11": 6, "00": 18}
    encoded = "".join(f"[{ai}]{value}" for ai, value in fields)
    data = ""
    for index, (ai, value) in enumerate(fields):
        data += ai + value
        if ai not in fixed and index + 1 < len(fields):
            data += GROUP_SEPARATOR
    hri = "".join(f"({ai}){value}" for ai, value in fields)
    return Symbol("gs1-128", encoded, True, data, "", "", True, hri)


def random_code128(rng: random.Random, kind: str) -> Symbol:
    """kind: one of CODE128_KINDS. Texts of 4 to 24 characters, digits runs to 30."""
    if kind == "code128 digits":
        return make_code128("".join(rng.choice("0123456789") for _ in range(rng.choice([6, 10, 14, 20, 30]))))
    if kind == "code128 mixed":
        letters = "".join(rng.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ") for _ in range(rng.randint(2, 4)))
        digits = "".join(rng.choice("0123456789") for _ in range(rng.choice([6, 8, 12])))
        return make_code128(letters + digits + rng.choice(["", "-A", "/x"]))
    if kind == "gs1-128":
        gtin = "".join(rng.choice("0123456789") for _ in range(13))
        fields = [("01", gtin + i2of5_check_digit(gtin))]
        if rng.random() < 0.7:
            fields.append(("17", f"{rng.randint(24, 35):02d}{rng.randint(1, 12):02d}{rng.randint(1, 28):02d}"))
        if rng.random() < 0.7:
            fields.append(("10", "".join(rng.choice("ABCDEFGHJKLMNPRSTUVWXYZ0123456789") for _ in range(rng.randint(3, 10)))))
        if rng.random() < 0.4:
            fields.append(("21", "".join(rng.choice("0123456789") for _ in range(rng.randint(4, 12)))))
        return make_gs1_128(fields)
    first, last = rng.choice(CODE128_TEXT_CHARACTERS), rng.choice(CODE128_TEXT_CHARACTERS)
    middle = "".join(rng.choice(CODE128_TEXT_CHARACTERS + " ") for _ in range(rng.randint(2, 22)))
    return make_code128(first + middle + last)


# Code 93 texts keep to its 43 characters, no space at either end: every reader gives them
# alike, while the quintrel reading of Full ASCII pairs is a reading of its own.
CODE93_KINDS = ("code93 text", "code93 digits")
CODE93_TEXT_CHARACTERS = CODE39_CHARACTERS
# Codabar as libraries, blood banks and waybills print it: digits, or digits with its signs;
# any start and stop character.
CODABAR_KINDS = ("codabar digits", "codabar signs")
CODABAR_START_STOP = "ABCD"


def make_code93(text: str) -> Symbol:
    """zint adds the check characters C and K, which readers leave out of the data."""
    return Symbol("code93", text, True, text, "", "", True)


def make_codabar(start: str, data: str, stop: str) -> Symbol:
    """The data between start and stop characters, which zxing-cpp and quintrel leave out."""
    return Symbol("codabar", start + data + stop, False, data, "", "", True)


def random_code93(rng: random.Random, kind: str) -> Symbol:
    """kind: one of CODE93_KINDS. Texts of 4 to 20 characters."""
    if kind == "code93 digits":
        return make_code93("".join(rng.choice("0123456789") for _ in range(rng.randint(6, 20))))
    ends = CODE93_TEXT_CHARACTERS.replace(" ", "")
    middle = "".join(rng.choice(CODE93_TEXT_CHARACTERS) for _ in range(rng.randint(2, 18)))
    return make_code93(rng.choice(ends) + middle + rng.choice(ends))


def random_codabar(rng: random.Random, kind: str) -> Symbol:
    """kind: one of CODABAR_KINDS. 6 to 16 data characters."""
    alphabet = "0123456789" if kind == "codabar digits" else "0123456789-$:/.+"
    data = "".join(rng.choice(alphabet) for _ in range(rng.randint(6, 16)))
    return make_codabar(rng.choice(CODABAR_START_STOP), data, rng.choice(CODABAR_START_STOP))


# EAN and UPC as products, books and magazines carry them: each main type alone, and with a
# 2- or 5-digit add-on.
EAN_KINDS = ("ean13", "ean8", "upca", "upce", "add-on 2", "add-on 5")
# The data digits zint takes for each type; it adds the check digit.
EAN_DATA_DIGITS = {"ean13": 12, "ean8": 7, "upca": 11, "upce": 7}


def upce_expansion(seven: str) -> str:
    """The 11 data digits of the UPC-A that a UPC-E's number system and six digits stand for."""
    system, d = seven[0], seven[1:]
    if d[5] in "012":
        return system + d[0:2] + d[5] + "0000" + d[2:5]
    if d[5] == "3":
        return system + d[0:3] + "00000" + d[3:5]
    if d[5] == "4":
        return system + d[0:4] + "00000" + d[4]
    return system + d[0:5] + "0000" + d[5]


def upce_digits_valid(seven: str) -> bool:
    """Whether the six digits are a UPC-E's: each suppression leaves a digit that tells it
    from the next (a 3 ends a manufacturer of 3 to 9 hundred, a 4 one not ending in 0, 5 to
    9 an item not starting with 0)."""
    d = seven[1:]
    return (d[5] in "012" or (d[5] == "3" and d[2] >= "3") or (d[5] == "4" and d[3] != "0") or
            (d[5] >= "5" and d[4] != "0"))


def add_on_of(digits: int, rng: random.Random) -> str:
    return "".join(rng.choice("0123456789") for _ in range(digits))


def make_ean(kind: str, data: str, add_on: str = "") -> Symbol:
    """kind: ean13, ean8, upca or upce, data its digits without the check digit. What a reader
    gives: the digits with the check digit (a UPC-A's 12, a UPC-E's 8), an add-on after a space."""
    checked = upce_expansion(data) if kind == "upce" else data
    digits = data + i2of5_check_digit(checked)
    text = digits + (" " + add_on if add_on else "")
    return Symbol(kind, data + ("+" + add_on if add_on else ""), True, text, "", "", True)


def random_ean(rng: random.Random, kind: str) -> Symbol:
    """kind: one of EAN_KINDS. A UPC-A's data starts with 0 to 9 but an EAN-13's never with 0,
    which would make it a UPC-A; a UPC-E's number system is 0 (ZBar reads no other), its digits
    ones zint takes."""
    main = rng.choice(("ean13", "ean8", "upca", "upce")) if kind.startswith("add-on") else kind
    add_on = add_on_of(int(kind[-1]), rng) if kind.startswith("add-on") else ""
    digits = "".join(rng.choice("0123456789") for _ in range(EAN_DATA_DIGITS[main]))
    if main == "ean13":
        digits = rng.choice("123456789") + digits[1:]
    if main == "upce":
        digits = "0" + digits[1:]
        while not upce_digits_valid(digits):
            digits = digits[0] + "".join(rng.choice("0123456789") for _ in range(6))
    return make_ean(main, digits, add_on)


def zint_modules(symbol: Symbol) -> str:
    """The row of modules zint draws for the symbol, "1" for a dark module."""
    options = ["--vers=1"] if symbol.with_check and symbol.type in ("i2of5", "code39") else []
    return zint_row(ZINT_SYMBOLOGY[symbol.type], symbol.encoded, options)


def zint_row(symbology: str, data: str, options: list[str] = ()) -> str:
    """The row of modules zint draws for data in a symbology of its naming, "1" for a dark
    module; of a symbol of several rows (EAN's guard bars), the first."""
    command = ["zint", "-b", symbology, "-d", data, "--dump", *options]
    dump = subprocess.run(command, check=True, capture_output=True, text=True).stdout.splitlines()[0].split()
    bits = "".join(f"{int(group, 16):0{4 * len(group)}b}" for group in dump)
    return bits.rstrip("0")


def module_runs(modules: str) -> list[int]:
    """Lengths of the runs of equal modules, bar first."""
    runs = []
    previous = None
    for bit in modules:
        if bit == previous:
            runs[-1] += 1
        else:
            runs.append(1)
            previous = bit
    return runs


def element_modules(symbol: Symbol) -> list[int]:
    """The symbol's elements, bar first, in modules (Code 128's are 1 to 4 wide)."""
    return module_runs(zint_modules(symbol))


def element_is_wide(symbol: Symbol) -> list[bool]:
    """The symbol's elements, bar first, as wide (True) or narrow."""
    runs = module_runs(zint_modules(symbol))
    narrow = min(runs)
    return [run > narrow for run in runs]
