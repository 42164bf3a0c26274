# The extension behind the quintrel package. Only Error and __version__ are public;
# the rest serves quintrel.read and quintrel.batch.
import os
from typing_extensions import Buffer
from typing import Final

__version__: Final[str]

class Error(Exception):
    """A read refused or failed: the message is the reader's and names what is wrong."""

# (minimum, maximum, default) of read()'s numeric settings.
_SETTINGS: Final[dict[str, tuple[int, int, int]]]

class _ReadRequest:
    def __init__(self, *, types: list[str] | None, rotate: list[int] | None, fast: bool, window: bool, strict: bool,
                 robust: bool, binarize: str | None, head_size: int | None, step: int | None, max_codes: int | None,
                 min_len: int | None, max_len: int | None, dpi: int) -> None: ...

# Each code as the fields of quintrel.Barcode.
_BarcodeFields = tuple[str, tuple[int, int, int, int], bool, tuple[int, int], str, int, str | None, str,
                       dict[str, str], str | None, int]

def _read_pixels(request: _ReadRequest, pixels: Buffer, bits_width: int | None = None) -> list[_BarcodeFields]: ...
# (number, pages, width, height, codes, error) of each page; number 0 for a file that
# could not be read at all.
_PageFields = tuple[int, int, int, int, list[_BarcodeFields], str | None]

class _PageLoop:
    def __iter__(self) -> _PageLoop: ...
    def __next__(self) -> _PageFields: ...

def _pages_of_file(request: _ReadRequest, path: str | bytes | os.PathLike[str]) -> _PageLoop: ...
def _pages_of_bytes(request: _ReadRequest, data: Buffer) -> _PageLoop: ...

# One file's output, its error lines and its number of codes, as quintrel-read writes them.
_FileOutcome = tuple[bytes, bytes, int]

class _Reading:
    def read(self, name: bytes, path: bytes, error: bytes | None = None, annotation_stem: bytes = b"",
             data: Buffer | None = None) -> _FileOutcome: ...

class _PlannedFile:
    name: bytes
    error: bytes | None
    annotation_stem: bytes

class _BatchPlan:
    action: str  # read, help, version, refuse or fail
    message: bytes
    reading: _Reading
    jobs: int
    quiet: bool
    inputs: list[_PlannedFile]

def _batch_plan(words: list[bytes]) -> _BatchPlan: ...

class _OrderedReport:
    def __init__(self, program: str, quiet: bool, file_count: int, descriptor: int = 1,
                 was_closed: bool = False) -> None: ...
    def finished(self, code_count: int) -> None: ...
    def deliver(self, output: bytes, error_lines: bytes) -> bool: ...
    def finish(self) -> int: ...
    @property
    def broken_pipe(self) -> bool: ...

def _help_text() -> str: ...
def _largest_whole_file() -> int: ...
