#!/usr/bin/env bash
# Builds and runs the editor benchmark: a 10 MB script loaded into an offscreen editor, its
# last screen painted, then 100 characters typed (and deleted) at its first, middle and last line.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${TAVRIMOOR_BUILD_DIR:-$root/build}
if [ ! -f "$build/build.ninja" ]; then
    "$root/scripts/build.sh"
fi
cmake --build "$build" --target bench_editor -j "$(nproc)"
QT_QPA_PLATFORM=offscreen "$build/bench/editor/bench_editor" "$@"
