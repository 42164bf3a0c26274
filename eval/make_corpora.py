#!/usr/bin/python3
"""Writes the evaluation corpora, deterministically from fixed seeds.

    eval/make_corpora.py [--quick] [--jobs N] [--force] OUT_DIR [NAME...]

NAME is orientation, degraded, formats, photos, code128, code93-codabar or ean (default:
all seven). A corpus whose manifest already matches (same generator version, same sizes) is left
as it is.
"""

import argparse
import multiprocessing
import shutil
import sys
import time
from pathlib import Path

import code128_corpus
import code93_codabar_corpus
import ean_corpus
import corpus_files
import degraded_corpus
import formats_corpus
import orientation_corpus
import page
import photo_corpus

# A corpus's number goes up whenever a change of the generators changes its pictures.
GENERATOR_VERSIONS = {"orientation": 1, "degraded": 2, "formats": 1, "photos": 1, "code128": 1,
                      "code93-codabar": 1, "ean": 1}
SEEDS = {"orientation": 1601, "degraded": 1702, "formats": 1502, "photos": 2525, "code128": 1801, "code93-codabar": 1901, "ean": 2001}
CORPORA = {
    "orientation": (orientation_corpus, orientation_corpus.FULL, orientation_corpus.QUICK),
    "degraded": (degraded_corpus, degraded_corpus.FULL, degraded_corpus.QUICK),
    "formats": (formats_corpus, formats_corpus.FULL, formats_corpus.QUICK),
    "photos": (photo_corpus, photo_corpus.FULL, photo_corpus.QUICK),
    "code128": (code128_corpus, code128_corpus.FULL, code128_corpus.QUICK),
    "code93-codabar": (code93_codabar_corpus, code93_codabar_corpus.FULL, code93_codabar_corpus.QUICK),
    "ean": (ean_corpus, ean_corpus.FULL, ean_corpus.QUICK),
}


def wanted_manifest(name: str, quick: bool) -> dict:
    module, full, quick_sizes = CORPORA[name]
    sizes = quick_sizes if quick else full
    return {"corpus": name, "generator_version": GENERATOR_VERSIONS[name], "seed": SEEDS[name], "quick": quick,
            "sizes": sizes.describe()}


def is_current(directory: Path, name: str, quick: bool) -> bool:
    manifest = corpus_files.read_manifest(directory)
    return manifest is not None and {k: manifest.get(k) for k in wanted_manifest(name, quick)} == \
        wanted_manifest(name, quick)


def run_job(job: tuple) -> list[dict]:
    function, arguments = job
    return function(*arguments)


def generate(directory: Path, name: str, quick: bool, jobs: int) -> dict:
    """Writes one corpus afresh; the manifest comes last, so a corpus cut short is redone."""
    module, full, quick_sizes = CORPORA[name]
    if directory.exists():
        shutil.rmtree(directory)
    directory.mkdir(parents=True)
    work = module.page_jobs(directory, SEEDS[name], quick_sizes if quick else full)
    started = time.monotonic()
    with multiprocessing.get_context("fork").Pool(jobs) as pool:
        records = [r for page_records in pool.imap(run_job, work) for r in page_records]
    manifest = wanted_manifest(name, quick)
    manifest["pictures"] = len(records)
    manifest["symbols"] = sum(len(r["symbols"]) for r in records)
    manifest["seconds"] = round(time.monotonic() - started, 1)
    corpus_files.write_manifest(directory, manifest)
    return manifest


def ensure(root: Path, names: list[str], quick: bool, jobs: int, force: bool = False) -> None:
    missing = page.missing_fonts()
    if missing:
        sys.exit("make_corpora: missing fonts (scripts/install-deps.sh installs them): " + ", ".join(missing))
    for name in names:
        directory = root / name
        if not force and is_current(directory, name, quick):
            print(f"corpus {name}: up to date in {directory}", flush=True)
            continue
        print(f"corpus {name}: writing {directory} ...", flush=True)
        manifest = generate(directory, name, quick, jobs)
        print(f"corpus {name}: {manifest['pictures']} pictures, {manifest['symbols']} symbols, "
              f"{manifest['seconds']} s", flush=True)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out_dir", type=Path)
    parser.add_argument("names", nargs="*", default=[], help="orientation, degraded, formats, photos, code128, code93-codabar or ean")
    parser.add_argument("--quick", action="store_true", help="small corpora, for trying things")
    parser.add_argument("--jobs", "-j", type=int, default=2)
    parser.add_argument("--force", action="store_true", help="write the corpora even when up to date")
    args = parser.parse_args()
    unknown = [name for name in args.names if name not in CORPORA]
    if unknown:
        parser.error("unknown corpus: " + ", ".join(unknown))
    ensure(args.out_dir, args.names or list(CORPORA), args.quick, args.jobs, args.force)


if __name__ == "__main__":
    main()
