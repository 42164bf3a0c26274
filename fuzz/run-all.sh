#!/bin/sh
# Runs every fuzz target of a build, one after the other, SECONDS each. The corpora grow
# in BUILD/fuzz-corpus from one campaign to the next; findings land in BUILD/fuzz-findings.
# Usage: run-all.sh BUILD SECONDS
set -eu
build=$(cd "$1" && pwd)
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
status=0
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$here/../tests/lsan.supp:print_suppressions=0"

for corpus in "$here"/corpus/*/; do
    name=$(basename "$corpus")
    findings="$build/fuzz-findings/$name"
    mkdir -p "$findings"
    echo "== $name: $seconds s"
    (cd "$findings" && sh "$here/run-one.sh" "$build/fuzz/$name" "$corpus" "$seconds" "$build/fuzz-corpus/$name") ||
        status=1
done
exit $status
