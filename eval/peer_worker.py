#!/usr/bin/python3
"""A child process that reads pictures with one peer reader, for peers.py.

    peer_worker.py zxing|zbar [narrow-wide|code128|code93-codabar|ean]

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

EAN and UPC are read with their add-ons and given as quintrel gives them: the digits, a
UPC-A's 12, the add-on after a space. zxing-cpp gives a symbol with an add-on twice, with
and without it: the one without is dropped. ZBar gives an add-on as an EAN-5 or EAN-2 of
its own, which is joined to the symbol nearest it; a UPC-A either peer gives as a 13-digit
EAN-13 becomes a UPC-A.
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


EAN_TYPES = {"EAN13": "ean13", "EAN8": "ean8", "UPCA": "upca", "UPCE": "upce"}


def as_upca(code: dict) -> dict:
    """A 13-digit EAN-13 whose first digit is 0 is a UPC-A."""
    if code["type"] == "ean13" and code["data"][:1] == "0" and len(code["data"].split(" ")[0]) == 13:
        return {**code, "type": "upca", "data": code["data"][1:]}
    return code


def without_add_on_repeats(codes: list[dict]) -> list[dict]:
    """The codes less those that another gives again with an add-on."""
    return [c for c in codes
            if not any(o is not c and o["type"] == c["type"] and o["data"].startswith(c["data"] + " ") for o in codes)]


def box_distance(area: list[int], box: list[int]) -> float:
    """How far the area lies outside the box; 0 when they touch."""
    dx = max(box[0] - area[2], area[0] - box[2], 0)
    dy = max(box[1] - area[3], area[1] - box[3], 0)
    return (dx * dx + dy * dy) ** 0.5


def joined_add_ons(codes: list[dict]) -> list[dict]:
    """ZBar's EAN-5 and EAN-2 results joined to the nearest main symbol within one and a half
    of its length of them: ZBar places an add-on at its far end, which lies up to 56 modules
    past a UPC-E of 51."""
    mains = [dict(c) for c in codes if c["type"] in EAN_TYPES.values()]
    for add_on in (c for c in codes if c["type"] in ("EAN5", "EAN2")):
        best, best_distance = None, None
        for main in mains:
            length = max(main["area"][2] - main["area"][0], main["area"][3] - main["area"][1])
            distance = box_distance(add_on["area"], main["area"])
            if distance <= 1.5 * length and (best is None or distance < best_distance):
                best, best_distance = main, distance
        if best is not None and " " not in best["data"]:
            best["data"] += " " + add_on["data"]
            best["area"] = [min(best["area"][0], add_on["area"][0]), min(best["area"][1], add_on["area"][1]),
                            max(best["area"][2], add_on["area"][2]), max(best["area"][3], add_on["area"][3])]
    return mains + [c for c in codes if c["type"] not in EAN_TYPES.values() and c["type"] not in ("EAN5", "EAN2")]


def zxing_reader(family: str):
    import zxingcpp

    add_ons = zxingcpp.EanAddOnSymbol.Read if family == "ean" else zxingcpp.EanAddOnSymbol.Ignore
    if family == "ean":
        formats = (zxingcpp.BarcodeFormat.EAN13 | zxingcpp.BarcodeFormat.EAN8 | zxingcpp.BarcodeFormat.UPCA |
                   zxingcpp.BarcodeFormat.UPCE)
    elif family == "code128":
        formats = zxingcpp.BarcodeFormat.Code128
    elif family == "code93-codabar":
        formats = zxingcpp.BarcodeFormat.Code93 | zxingcpp.BarcodeFormat.Codabar
    else:
        formats = zxingcpp.BarcodeFormat.ITF | zxingcpp.BarcodeFormat.Code39
    types = {zxingcpp.BarcodeFormat.ITF: "i2of5", zxingcpp.BarcodeFormat.Code39: "code39",
             zxingcpp.BarcodeFormat.Code128: "code128", zxingcpp.BarcodeFormat.Code93: "code93",
             zxingcpp.BarcodeFormat.Codabar: "codabar", zxingcpp.BarcodeFormat.EAN13: "ean13",
             zxingcpp.BarcodeFormat.EAN8: "ean8", zxingcpp.BarcodeFormat.UPCA: "upca",
             zxingcpp.BarcodeFormat.UPCE: "upce"}

    def read(grey: np.ndarray) -> list[dict]:
        results = zxingcpp.read_barcodes(grey, formats=formats, try_rotate=True, try_downscale=False,
                                         ean_add_on_symbol=add_ons)
        codes = []
        for result in results:
            p = result.position
            corners = [(q.x, q.y) for q in (p.top_left, p.top_right, p.bottom_right, p.bottom_left)]
            codes.append({"type": types.get(result.format, str(result.format)), "data": result.text,
                          "area": box_of(corners)})
        return without_add_on_repeats([as_upca(c) for c in codes]) if family == "ean" else codes

    return read


def zbar_reader(family: str):
    from pyzbar import pyzbar

    wanted = {"code128": [pyzbar.ZBarSymbol.CODE128],
              "code93-codabar": [pyzbar.ZBarSymbol.CODE93, pyzbar.ZBarSymbol.CODABAR],
              "ean": [pyzbar.ZBarSymbol.EAN13, pyzbar.ZBarSymbol.EAN8, pyzbar.ZBarSymbol.UPCA, pyzbar.ZBarSymbol.UPCE,
                      pyzbar.ZBarSymbol.EAN5, pyzbar.ZBarSymbol.EAN2]}.get(
                  family, [pyzbar.ZBarSymbol.I25, pyzbar.ZBarSymbol.CODE39])
    types = {"I25": "i2of5", "CODE39": "code39", "CODE128": "code128", "CODE93": "code93", "CODABAR": "codabar",
             **EAN_TYPES}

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
        return [as_upca(c) for c in joined_add_ons(codes)] if family == "ean" else codes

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
