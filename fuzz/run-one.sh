#!/bin/sh
# Runs one fuzz target for SECONDS over a copy of its committed corpus, so that what it
# adds never lands in the tree. Usage: run-one.sh FUZZER CORPUS_DIR SECONDS [WORK_DIR]
# With WORK_DIR the corpus grows there from one run to the next instead.
set -eu
fuzzer=$1
corpus=$2
seconds=$3
work=${4:-}

if [ -z "$work" ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
cp -n "$corpus"/* "$work"/ 2>/dev/null || true

# One process at a time; a unit slower than 25 s is reported as a hang, and more than
# 2.5 GB in use as a leak (pictures are held to 1 GiB).
exec "$fuzzer" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 -print_final_stats=1 "$work"
