#!/usr/bin/env bash
# Builds and runs the grid benchmark (offscreen): ./bench/grid/run.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${TAVRIMOOR_BUILD_DIR:-$root/build}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
if true; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-RelWithDebInfo} \
        -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache >/dev/null
fi
cmake --build "$build" --target bench_grid -j "$(nproc)"
QT_QPA_PLATFORM=offscreen "$build/bench/grid/bench_grid" "$@"
