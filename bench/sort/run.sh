#!/usr/bin/env bash
# Builds and runs the sort benchmark against PostgreSQL (TAVRIMOOR_TEST_PG, or a throw-away
# server as the tests start one). Optional arguments: runs (best of; default 3), rows
# (default 1000000).
set -euo pipefail
source "$(dirname "$0")/../common.sh"
bench_build bench_sort
bench_server pg
"$build/bench/sort/bench_sort" "${1:-3}" "${2:-1000000}"
