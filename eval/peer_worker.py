#!/usr/bin/python3
"""A child process that reads pictures with one peer reader, for peers.py.

    peer_worker.py zxing|zbar [narrow-wide|code128|code93-codabar]

Reads one picture path per line on standard input and answers each with one JSON
line: {"codes": [{"type", "data", "area": [l, t, r, b]}], "ms": CPU time of the read
call}. Runs in a child because Debian's zxing-cpp 1.4 aborts on some pages: the
parent sees the pipe close and counts the picture as an abort.

The second argument names the formats read: Interleaved 2 of 5 and Code 39 (the
default), or Code 128. Both peers report Code 128 and GS1-128 as one format (ZBar cannot
tell a leading FNC1), so their Code 128 results are all of type code128; both give the
element string of a GS1-128 symbol without its leading FNC1 and with a GS for every
other, as the truth's data has it. Code 93 and Codabar are read together: both peers give
Code 93's Full ASCII text without its check characters; zxing-cpp gives Codabar's data
without its start and stop characters, ZBar with them, which are taken off here.
"""

import json
import sys
import time

import numpy as np
from PIL import Image


def box_of(points: list[tuple[float, float]]) -> list[int]:
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return [int(min(xs)), int(min(ys)), int(max(xs)) + 1, int(max(ys)) + 1]


def zxing_reader(family: str):
    import zxingcpp

    if family == "code128":
        formats = zxingcpp.BarcodeFormat.Code128
    elif family == "code93-codabar":
        formats = zxingcpp.BarcodeFormat.Code93 | zxingcpp.BarcodeFormat.Codabar
    else:
        formats = zxingcpp.BarcodeFormat.ITF | zxingcpp.BarcodeFormat.Code39
    types = {zxingcpp.BarcodeFormat.ITF: "i2of5", zxingcpp.BarcodeFormat.Code39: "code39",
             zxingcpp.BarcodeFormat.Code128: "code128", zxingcpp.BarcodeFormat.Code93: "code93",
             zxingcpp.BarcodeFormat.Codabar: "codabar"}

    def read(grey: np.ndarray) -> list[dict]:
        results = zxingcpp.read_barcodes(grey, formats=formats, try_rotate=True, try_downscale=False)
        codes = []
        for result in results:
            p = result.position
            corners = [(q.x, q.y) for q in (p.top_left, p.top_right, p.bottom_right, p.bottom_left)]
            codes.append({"type": types.get(result.format, str(result.format)), "data": result.text,
                          "area": box_of(corners)})
        return codes

    return read


def zbar_reader(family: str):
    from pyzbar import pyzbar

    wanted = {"code128": [pyzbar.ZBarSymbol.CODE128],
              "code93-codabar": [pyzbar.ZBarSymbol.CODE93, pyzbar.ZBarSymbol.CODABAR]}.get(
                  family, [pyzbar.ZBarSymbol.I25, pyzbar.ZBarSymbol.CODE39])
    types = {"I25": "i2of5", "CODE39": "code39", "CODE128": "code128", "CODE93": "code93", "CODABAR": "codabar"}

    def read(grey: np.ndarray) -> list[dict]:
        height, width = grey.shape
        results = pyzbar.decode((grey.tobytes(), width, height), symbols=wanted)
        codes = []
        for result in results:
            corners = [(p.x, p.y) for p in result.polygon] or [
                (result.rect.left, result.rect.top),
                (result.rect.left + result.rect.width, result.rect.top + result.rect.height)]
            data = result.data.decode("latin-1")
            if result.type == "CODABAR":
                data = data[1:-1]
            codes.append({"type": types.get(result.type, result.type), "data": data, "area": box_of(corners)})
        return codes

    return read


READERS = {"zxing": zxing_reader, "zbar": zbar_reader}


def main() -> None:
    read = READERS[sys.argv[1]](sys.argv[2] if len(sys.argv) > 2 else "narrow-wide")
    for line in sys.stdin:
        path = line.rstrip("\n")
        try:
            grey = np.ascontiguousarray(np.asarray(Image.open(path).convert("L")))
        except OSError as error:
            print(json.dumps({"codes": [], "ms": None, "error": str(error)}), flush=True)
            continue
        started = time.process_time()
        codes = read(grey)
        elapsed = (time.process_time() - started) * 1000
        print(json.dumps({"codes": codes, "ms": round(elapsed, 3), "error": None}), flush=True)


if __name__ == "__main__":
    main()
