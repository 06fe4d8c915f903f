#!/usr/bin/env bash
# Builds and runs the settings store benchmark: a user settings file with one key of 20,000
# and one of 100,000 string values in a scratch folder; the time to read the file, the time
# to read one value by name, and the process's peak memory. Optional argument: the value
# counts (default "20000 100000").
set -euo pipefail
source "$(dirname "$0")/../common.sh"
bench_build bench_registry
for n in ${1:-20000 100000}; do
    mkdir -p "$scratch/$n"
    TAVRIMOOR_REGISTRY="$scratch/$n" "$build/bench/registry/bench_registry" "$n"
done
