#!/bin/sh
# Starts the window on a virtual screen, loads a picture, reads it and saves a
# picture of the window as docs/screenshot.png.
# Usage: scripts/screenshot.sh [PICTURE [TYPE]]   TYPE: 0 Interleaved 2 of 5, 1 Code 39, 2 PharmaCode
# BUILD names the build directory (default: build, the one `make run` uses).
set -eu
cd "$(dirname "$0")/.."

BUILD=${BUILD:-build}
PICTURE=${1:-samples/code39.bmp}
TYPE=${2:-1}

[ -f "$BUILD/CMakeCache.txt" ] || cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD" --target quintrel-screenshot
mkdir -p docs
# A sanitized build reports the system libraries' own leaks; they are not ours.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
xvfb-run -a -s "-screen 0 1024x768x24" "./$BUILD/app/quintrel-screenshot" "$PICTURE" docs/screenshot.png "$TYPE"
echo "wrote docs/screenshot.png"
