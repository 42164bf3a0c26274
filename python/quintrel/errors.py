"""The errors quintrel raises: Error, and for a path that names no file it can open, the
OSError that Python raises for it, which is also a quintrel.Error."""

import builtins
import errno
import os

from ._quintrel import Error


class FileNotFoundError(builtins.FileNotFoundError, Error):
    """The path names no file; filename is the path."""


class PermissionError(builtins.PermissionError, Error):
    """The file may not be read; filename is the path."""


class IsADirectoryError(builtins.IsADirectoryError, Error):
    """The path names a directory; filename is the path."""


_OPENING_ERRORS = {errno.ENOENT: FileNotFoundError, errno.EACCES: PermissionError, errno.EPERM: PermissionError,
                   errno.EISDIR: IsADirectoryError}


def require_openable(path):
    """Raises one of the errors above, or quintrel.Error for another reason, when path
    names no file that can be opened for reading."""
    try:
        if os.path.isdir(path):
            raise builtins.IsADirectoryError(errno.EISDIR, os.strerror(errno.EISDIR))
        # Not blocking: a FIFO with no writer is refused by the reader, not waited for.
        os.close(os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC))
    except OSError as failure:
        kind = _OPENING_ERRORS.get(failure.errno)
        if kind is None:
            raise Error(f"it cannot be opened: {failure.strerror}") from None
        raise kind(failure.errno, failure.strerror, os.fspath(path)) from None
