#!/usr/bin/env bash
# Builds and runs the settings store benchmark: a user settings file with one key of 20,000
# and one of 100,000 string values in a scratch folder; the time to read the file, the time
# to read one value by name, and the process's peak memory. Optional argument: the value
# counts (default "20000 100000"). Then the real program over settings files of growing size
# (program_runs.py): a trivial "-x" run with 10 KB, 1 MB and 16 MB files, and the login
# window's first paint with 10 and 5,000 saved logins; TAVRIMOOR_BENCH_RUNS sets the runs of
# each (default 5).
set -euo pipefail
source "$(dirname "$0")/../common.sh"
bench_build bench_registry tavrimoor
for n in ${1:-20000 100000}; do
    mkdir -p "$scratch/$n"
    TAVRIMOOR_REGISTRY="$scratch/$n" "$build/bench/registry/bench_registry" "$n"
done
python3 "$(dirname "$0")/program_runs.py" "$build/app/tavrimoor" "$scratch" "${TAVRIMOOR_BENCH_RUNS:-5}"
