"""The EAN and UPC corpus: the Code 128 corpus's pages and slices with EAN-13, EAN-8, UPC-A
and UPC-E symbols on them, some with 2- or 5-digit add-ons, and code-free pages of other
symbologies' bars (Code 128, Code 39, Interleaved 2 of 5, Code 93, Codabar) that tempt a
false read.
"""

import random
from pathlib import Path

import code128_corpus
import symbols

SLICES = code128_corpus.SLICES
FULL = code128_corpus.FULL
QUICK = code128_corpus.QUICK
OTHER_SYMBOLOGIES = (("CODE128", "4006381333931"), ("CODE39", "40063813"), ("C25INTER", "40063813339314"),
                     ("CODE93", "978030640615"), ("CODABAR", "A96385074B"))


def random_symbol(rng: random.Random) -> tuple[str, symbols.Symbol]:
    """An EAN or UPC symbol, each kind as often."""
    kind = rng.choice(symbols.EAN_KINDS)
    return kind, symbols.random_ean(rng, kind)


def page_jobs(directory: Path, seed: int, sizes: code128_corpus.Sizes) -> list[tuple]:
    return code128_corpus.page_jobs(directory, seed, sizes, random_symbol, OTHER_SYMBOLOGIES)
