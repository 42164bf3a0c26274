#!/bin/sh
# Installs every Debian package the build, the tests, the benchmarks and the
# fuzzers need. Does nothing when all of them are present.
set -eu

PACKAGES="
build-essential
cmake
ninja-build
pkg-config
libgtest-dev
libgmock-dev
libbenchmark-dev
qt6-base-dev
qt6-base-dev-tools
libgl-dev
libtiff-dev
libpng-dev
libjpeg62-turbo-dev
libpoppler-cpp-dev
libpoppler-private-dev
imagemagick
libtiff-tools
img2pdf
qpdf
zlib1g-dev
zint
xvfb
xauth
x11-apps
clang
libclang-rt-14-dev
libfuzzer-14-dev
libzxing-dev
libzbar-dev
zbar-tools
jq
groff-base
fonts-dejavu-core
fonts-liberation2
fonts-freefont-ttf
python3-pil
python3-numpy
python3-zxing-cpp
python3-pyzbar
python3-pytest
pybind11-dev
python3-dev
python3-dask
python3-distributed
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages:$missing" >&2
    echo "Run as root, or install them with: apt-get install$missing" >&2
    exit 1
fi

echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# shellcheck disable=SC2086
apt-get install -y -qq --no-install-recommends $missing
