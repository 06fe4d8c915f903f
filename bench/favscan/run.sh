#!/usr/bin/env bash
# Builds and runs the favourites scan benchmark: a tree of 5,000 folders and 100,000 files (a
# quarter of them scripts or workspaces) in a scratch folder; warm runs of the scan against
# `find -type f -iname '*.sql' -o -iname '*.hwf' | wc -l`, and the menu build on the main
# thread. Optional argument: runs (best of; default 3).
set -euo pipefail
source "$(dirname "$0")/../common.sh"
bench_build bench_favscan
QT_QPA_PLATFORM=offscreen "$build/bench/favscan/bench_favscan" "$scratch/tree" "${1:-3}"
