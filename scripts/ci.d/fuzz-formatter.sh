#!/usr/bin/env bash
# Fuzzes the SQL formatter and its validation (libFuzzer with ASan and UBSan): the stored
# corpus, then a fixed-seed search of fixed length (scripts/fuzz/fuzz-lib.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/fuzz/fuzz-lib.sh"
fuzz_target formatter
fuzz_run
