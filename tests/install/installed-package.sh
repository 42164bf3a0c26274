#!/bin/sh
# Installs a build into a scratch prefix and builds programs against it from outside the
# tree, as a user would: examples/ through the CMake package, its read_file once more
# through pkg-config, and the README's C++ program as the README shows it. Each reads
# samples/ and must give the installed quintrel-read's results; the reader alone must
# bring none of the picture-file libraries. quintrel-read and the Python module link the
# prefix's shared libraries. Each manual must name every option. The
# installed quintrel-batch finds its package with no PYTHONPATH, and other Python programs
# with the PYTHONPATH line the install prints. The installed programs open the picture
# decoders' modules of the prefix. QUINTREL_PYTHON_PRELOAD, when set, is the
# sanitizers' runtime that a sanitized Python module needs.
# Usage: installed-package.sh CMAKE NINJA CXX BUILD SOURCE VERSION
set -eu
cmake=$1 ninja=$2 cxx=$3 build=$4 source=$5 version=$6
scratch=$(mktemp -d /tmp/quintrel-installed.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

"$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log"
libdir=$(dirname "$(find "$prefix" -name libquintrel.so)")

# One version for the header, the libraries' files and the program; the sonames carry
# the ABI's number apart from it.
grep -qx "#define QUINTREL_VERSION \"$version\"" "$prefix/include/quintrel/Version.h" || fail "Version.h is not $version"
for library in libquintrel libquintrel-pictures; do
    [ "$(readlink "$libdir/$library.so")" = "$library.so.0" ] || fail "$library.so is no link to $library.so.0"
    [ "$(readlink "$libdir/$library.so.0")" = "$library.so.$version" ] || fail "$library.so.0 is not $version"
    readelf -d "$libdir/$library.so.$version" | grep -q "soname: \[$library.so.0\]" || fail "$library's soname is not .so.0"
done
[ "$("$prefix/bin/quintrel-read" --version)" = "quintrel-read $version" ] || fail "quintrel-read --version"
# quintrel-read and the Python module link the shared libraries, and find this prefix's.
python_module=$(find "$prefix" -name '_quintrel*.so')
for object in "$prefix/bin/quintrel-read" "$python_module"; do
    for library in libquintrel libquintrel-pictures; do
        readelf -d "$object" | grep -q "NEEDED.*\[$library.so.0\]" || fail "$object does not link $library.so.0"
        found=$(ldd "$object" | sed -n "s|^[[:space:]]*$library.so.0 => \([^ ]*\) .*|\1|p")
        [ -n "$found" ] && [ "$(realpath "$found")" = "$(realpath "$libdir/$library.so.0")" ] ||
            fail "$object finds $library.so.0 at '$found', not in $libdir"
    done
done

# Each manual renders without a warning and names every option its program's help names.
# Python runs the installed package: no PYTHONPATH, and the sanitizers' runtime that a
# sanitized module needs.
run_python() {
    env -u PYTHONPATH LD_PRELOAD="${QUINTREL_PYTHON_PRELOAD:-}" ASAN_OPTIONS=detect_leaks=0 "$@"
}
check_manual() {
    name=$1
    shift
    manual=$(find "$prefix" -name "$name.1.gz")
    [ -n "$manual" ] || fail "no manual $name.1.gz"
    zcat "$manual" | groff -man -Tascii -P-cbou -ww -rHY=0 -rLL=300n 2>"$scratch/groff.log" >"$scratch/manual.txt"
    [ ! -s "$scratch/groff.log" ] || fail "the manual $name.1: $(cat "$scratch/groff.log")"
    for option in $("$@" --help | grep -E '^  -' | grep -oE -- '-(-[a-z0-9-]+|[a-z])\b' | sort -u); do
        grep -qF -- "$option" "$scratch/manual.txt" || fail "the manual $name.1 does not name $option"
    done
}
check_manual quintrel-read "$prefix/bin/quintrel-read"
check_manual quintrel-batch run_python "$prefix/bin/quintrel-batch"

# A CMake project outside the tree, finding the package in the prefix and nowhere else.
configure() {
    "$cmake" -S "$1" -B "$2" -G Ninja -DCMAKE_MAKE_PROGRAM="$ninja" -DCMAKE_CXX_COMPILER="$cxx" \
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$2.log" 2>&1 || {
        cat "$2.log"
        fail "configuring $1"
    }
    grep -q "^Quintrel_DIR:PATH=$prefix/" "$2/CMakeCache.txt" || fail "$1 found a Quintrel outside the prefix"
    "$cmake" --build "$2" >"$2.log" 2>&1 || {
        cat "$2.log"
        fail "building $1"
    }
}
configure "$source/examples" "$scratch/examples"

# The same example with only pkg-config's flags.
export PKG_CONFIG_LIBDIR="$libdir/pkgconfig"
[ "$(pkg-config --modversion quintrel-pictures)" = "$version" ] || fail "quintrel-pictures.pc"
# shellcheck disable=SC2046
"$cxx" -std=c++20 -o "$scratch/read_file_pkgconfig" "$source/examples/read_file.cpp" \
    $(pkg-config --cflags --libs quintrel) -Wl,-rpath,"$(pkg-config --variable=libdir quintrel)" ||
    fail "compiling examples/read_file.cpp with pkg-config --cflags --libs quintrel"

# The README's C++ program, taken from the README as it stands and built as it says.
awk '/^```cpp$/ { keep = 1; next } /^```$/ { keep = 0 } keep' "$source/README.md" >"$scratch/scan.cpp"
[ -s "$scratch/scan.cpp" ] || fail "the README holds no C++ program"
# shellcheck disable=SC2046
"$cxx" -std=c++20 "$scratch/scan.cpp" $(pkg-config --cflags --libs quintrel-pictures) \
    -Wl,-rpath,"$(pkg-config --variable=libdir quintrel)" -o "$scratch/scan" ||
    fail "compiling the README's C++ program with pkg-config --cflags --libs quintrel-pictures"

# The reader alone links none of the picture-file libraries, not even through another.
readelf -d "$scratch/examples/read_file" | grep -q "NEEDED.*\[libquintrel.so.0\]" ||
    fail "read_file does not link libquintrel.so.0"
if ldd "$scratch/examples/read_file" | grep -E "libtiff|libpng|libjpeg|poppler|Qt6"; then
    fail "read_file pulls in the libraries above"
fi

# Each program's lines must be the installed quintrel-read's for the same picture.
same_as_expected() {
    "$@" >"$scratch/got" || fail "$*"
    cmp -s "$scratch/expected" "$scratch/got" || {
        diff "$scratch/expected" "$scratch/got" >&2
        fail "$*"
    }
}

# A sample, the type to read it with and the text it holds.
read_sample() {
    picture=$source/samples/$1
    "$prefix/bin/quintrel-read" --json --type "$2" "$picture" | jq -r --arg type "$2" \
        '.codes[] | [$type, .data, (if .check_valid then "valid" else "invalid" end), (.area | map(tostring) | join(" "))]
         | join("\t")' >"$scratch/expected"
    grep -q "	$3	" "$scratch/expected" || fail "quintrel-read does not find $3 in $1"
    same_as_expected "$scratch/examples/read_file" "$picture" "$2"
    same_as_expected "$scratch/read_file_pkgconfig" "$picture" "$2"
    convert "$picture" "$scratch/picture.png"
    same_as_expected "$scratch/examples/read_pages" "$scratch/picture.png" "$2"
}
read_sample i2of5.bmp i2of5 12345670
read_sample code39.bmp code39 QUINTREL-39L
read_sample pharmacode.bmp pharma 123456788
# The README's program reads every type, so a Code 32 symbol is its Code 39 characters.
for line in "i2of5.bmp	1	i2of5	12345670" "code39.bmp	1	code39	QUINTREL-39L" "pharmacode.bmp	1	code39	3PRM8N"; do
    sample=${line%%	*}
    "$scratch/scan" "$source/samples/$sample" >"$scratch/got" || fail "the README's program on $sample"
    grep -qxF "${line#*	}" "$scratch/got" || fail "the README's program on $sample: $(cat "$scratch/got")"
done
# PDF pages, read from their images and rendered, by the renderer installed beside the
# installed PDF module.
pdf_module=$(find "$prefix" -name quintrel-pdf.so)
[ -x "$(dirname "$pdf_module")/quintrel-pdf-render" ] || fail "no quintrel-pdf-render beside $pdf_module"
convert "$source/samples/code39.bmp" "$scratch/code39.png"
img2pdf -o "$scratch/code39.pdf" "$scratch/code39.png"
for drawing in --pdf-dpi=300 --pdf-render; do
    QUINTREL_PDF_MODULE=$pdf_module "$prefix/bin/quintrel-read" --type code39 "$drawing" "$scratch/code39.pdf" |
        grep -q "QUINTREL-39L" || fail "the installed quintrel-read does not read code39.pdf ($drawing)"
done
# The picture decoders are modules in the prefix's lib/quintrel, each linked against the
# system's library for its format; quintrel-read and the pictures library link none of
# those libraries, so that a program reading a BMP starts without them.
for object in "$prefix/bin/quintrel-read" "$libdir/libquintrel-pictures.so.0"; do
    if readelf -d "$object" | grep -E "NEEDED.*(libtiff|libpng|libjpeg|poppler)"; then
        fail "$object links a picture format's library"
    fi
done
for module in tiff:libtiff png:libpng jpeg:libjpeg pdf:libpoppler; do
    readelf -d "$libdir/quintrel/quintrel-${module%%:*}.so" | grep -q "NEEDED.*\[${module#*:}" ||
        fail "quintrel-${module%%:*}.so does not link ${module#*:}"
done
# Each installed program opens the modules of this prefix (not the one the build was
# configured for, nor the build tree's), from wherever it lies in the prefix.
opens_prefix_modules() {
    kind=$1
    shift
    (export LD_DEBUG=files && "$@") >/dev/null 2>"$scratch/loaded.log" || fail "$* with LD_DEBUG=files"
    grep -q "file=$libdir/quintrel/quintrel-$kind.so " "$scratch/loaded.log" ||
        fail "$* opens no quintrel-$kind.so from $libdir/quintrel: $(grep -o 'file=[^ ]*quintrel-[a-z]*\.so' "$scratch/loaded.log")"
}
for kind in tiff:tif png:png jpeg:jpg; do
    convert "$source/samples/code39.bmp" "$scratch/code39.${kind#*:}"
    opens_prefix_modules "${kind%%:*}" "$prefix/bin/quintrel-read" --type code39 "$scratch/code39.${kind#*:}"
done
opens_prefix_modules png "$scratch/examples/read_pages" "$scratch/code39.png" code39
(cd / && opens_prefix_modules png run_python "$prefix/bin/quintrel-batch" -j 1 --type code39 "$scratch/code39.png")

# Python: quintrel-batch from another folder with no PYTHONPATH reads as quintrel-read
# does; other programs import the package from the folder the install names.
python_path=$(sed -n 's/^-- Python programs import quintrel with: export PYTHONPATH=//p' "$scratch/install.log")
[ -n "$python_path" ] || fail "the install does not print the PYTHONPATH line"
[ "$(run_python env PYTHONPATH="$python_path" /usr/bin/python3 -c 'import quintrel; print(quintrel.__version__)')" = "$version" ] ||
    fail "PYTHONPATH=$python_path does not import the installed quintrel $version"
"$prefix/bin/quintrel-read" --json --type code39 "$source/samples/code39.bmp" >"$scratch/read.json"
(cd / && run_python "$prefix/bin/quintrel-batch" -j 1 --json --type code39 "$source/samples/code39.bmp") \
    >"$scratch/batch.json" || fail "the installed quintrel-batch"
[ "$(jq -c 'del(.elapsed_ms)' "$scratch/batch.json")" = "$(jq -c 'del(.elapsed_ms)' "$scratch/read.json")" ] ||
    fail "quintrel-batch: $(cat "$scratch/batch.json")"

echo "installed package: the examples, read_file's pkg-config build, the README's program and quintrel-batch read samples/ as quintrel-read does"
