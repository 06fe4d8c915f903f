#!/usr/bin/env bash
# Builds and runs the sort benchmark against PostgreSQL (TAVRIMOOR_TEST_PG, or a throw-away
# server as the tests start one). Optional argument: runs (best of; default 3).
set -euo pipefail
source "$(dirname "$0")/../common.sh"
bench_build bench_sort
bench_server pg
"$build/bench/sort/bench_sort" "${1:-3}"
