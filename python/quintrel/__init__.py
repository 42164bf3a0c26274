"""Quintrel reads one-dimensional barcodes in scanned documents.

    import quintrel
    for code in quintrel.read("scan.tif", types="code39"):
        print(code.page, code.data, code.area)

read() takes a numpy array, a PIL image, the bytes of a picture file or its path, and
returns a Barcode for each code found; errors raise quintrel.Error. read_pages() reads
a file page by page, each page with its codes or its error. quintrel.batch runs
the batches of the command-line reader on a Dask cluster: python3 -m quintrel.batch --help.
"""

from ._quintrel import Error, __version__
from .barcode import Barcode
from .errors import FileNotFoundError, IsADirectoryError, PermissionError
from .page import Page
from .reading import read, read_pages

__all__ = ["Barcode", "Error", "FileNotFoundError", "IsADirectoryError", "Page", "PermissionError", "read",
           "read_pages", "__version__"]
