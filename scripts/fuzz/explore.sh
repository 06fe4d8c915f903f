#!/usr/bin/env bash
# Random exploration of the fuzz targets, for a developer before a stop (CI runs only the
# fixed-seed search). Each target runs TAVRIMOOR_FUZZ_SECONDS (default 600) from a random
# seed. A find stays in build/fuzz/<target>/ (crash-*, leak-*, timeout-*): fix it, keep it as
# a regression test case and copy its shrunk form (the target's -minimize_crash=1) into
# tests/fuzz/corpus/<target>/.
#   scripts/fuzz/explore.sh [sqllex|formatter]...
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/fuzz/fuzz-lib.sh"
targets=("$@")
((${#targets[@]})) || targets=(sqllex formatter)
status=0
for t in "${targets[@]}"; do
    fuzz_target "$t" || { status=1; continue; }
    fuzz_explore || status=1
done
exit $status
