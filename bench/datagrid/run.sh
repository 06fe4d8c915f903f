#!/usr/bin/env bash
# Builds and runs the result-grid benchmark (offscreen): ./bench/datagrid/run.sh
# With TAVRIMOOR_TEST_PG set, the real-data series fetches 1,000,000 rows from PostgreSQL.
set -euo pipefail
source "$(dirname "$0")/../common.sh"
bench_build bench_datagrid
QT_QPA_PLATFORM=offscreen "$build/bench/datagrid/bench_datagrid" "$@"
