#!/usr/bin/env bash
# Builds and runs the result-grid benchmark (offscreen): ./bench/datagrid/run.sh
# With TAVRIMOOR_TEST_PG set, the real-data series fetches 1,000,000 rows from PostgreSQL.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${TAVRIMOOR_BUILD_DIR:-$root/build}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
cmake --build "$build" --target bench_datagrid -j "${TAVRIMOOR_JOBS:-3}"
QT_QPA_PLATFORM=offscreen "$build/bench/datagrid/bench_datagrid" "$@"
