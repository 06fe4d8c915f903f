#!/usr/bin/env bash
# Fuzzes the SQL lexical routines and the script parser (libFuzzer with ASan and UBSan): the
# stored corpus, then a fixed-seed search of fixed length (scripts/fuzz/fuzz-lib.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/fuzz/fuzz-lib.sh"
fuzz_target sqllex
fuzz_run
