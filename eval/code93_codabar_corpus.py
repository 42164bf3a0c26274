"""The Code 93 and Codabar corpus: the Code 128 corpus's pages and slices with Code 93 and
Codabar symbols on them, and code-free pages of other symbologies' bars (Code 128, Code 39,
Interleaved 2 of 5, EAN-13) that tempt a false read.
"""

import random
from pathlib import Path

import code128_corpus
import symbols

SLICES = code128_corpus.SLICES
FULL = code128_corpus.FULL
QUICK = code128_corpus.QUICK
OTHER_SYMBOLOGIES = (("CODE128", "CODE93/A40156B"), ("CODE39", "A40156B"), ("C25INTER", "40156789"),
                     ("EANX", "501234567890"), ("CODE39", "CODE-93"))


def random_symbol(rng: random.Random) -> tuple[str, symbols.Symbol]:
    """A Code 93 or a Codabar symbol, each kind as often."""
    kind = rng.choice(symbols.CODE93_KINDS + symbols.CODABAR_KINDS)
    if kind in symbols.CODE93_KINDS:
        return kind, symbols.random_code93(rng, kind)
    return kind, symbols.random_codabar(rng, kind)


def page_jobs(directory: Path, seed: int, sizes: code128_corpus.Sizes) -> list[tuple]:
    return code128_corpus.page_jobs(directory, seed, sizes, random_symbol, OTHER_SYMBOLOGIES)
