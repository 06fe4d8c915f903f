#!/usr/bin/env bash
# Builds the script-parser benchmark in the main build tree and runs it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${TAVRIMOOR_BUILD_DIR:-$root/build}
if [[ ! -f "$build/build.ninja" ]]; then
    "$root/scripts/build.sh"
fi
cmake --build "$build" --target bench_parser -j 4
"$build/bench/parser/bench_parser"
