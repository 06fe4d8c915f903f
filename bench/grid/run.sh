#!/usr/bin/env bash
# Builds and runs the grid benchmark (offscreen): ./bench/grid/run.sh
set -euo pipefail
source "$(dirname "$0")/../common.sh"
bench_build bench_grid
QT_QPA_PLATFORM=offscreen "$build/bench/grid/bench_grid" "$@"
