#!/usr/bin/env bash
# Configures and builds the whole tree into ./build (ccache keeps repeated builds fast).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVRIMOOR_BUILD_DIR:-$root/build}
jobs=$(nproc)
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-RelWithDebInfo} \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cmake --build "$build" -j "$jobs"
