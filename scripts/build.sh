#!/usr/bin/env bash
# Configures and builds into ./build (ccache keeps repeated builds fast): the whole tree, or
# the targets named as arguments (scripts/build.sh tavrimoor_program).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVRIMOOR_BUILD_DIR:-$root/build}
jobs=${TAVRIMOOR_JOBS:-$(nproc)}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
# Paths relative to the checkout, so every clone and worktree shares one cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
export CCACHE_NOHASHDIR=1
# The plain and the sanitizer trees together outgrow ccache's 5 GB default, which would evict
# one tree while the other builds.
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-12G}
# TAVRIMOOR_BUILD_FLAGS: compile flags in place of the build type's (./test.sh's check build).
type_args=(-DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}")
if [[ -n "${TAVRIMOOR_BUILD_FLAGS:-}" ]]; then
    type_args=(-DCMAKE_BUILD_TYPE=None -DCMAKE_C_FLAGS="$TAVRIMOOR_BUILD_FLAGS"
               -DCMAKE_CXX_FLAGS="$TAVRIMOOR_BUILD_FLAGS")
fi
cmake -S "$root" -B "$build" -G Ninja "${type_args[@]}" \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
# Sources are collected by globbing; when a new header with Q_OBJECT arrives, the moc step's
# stamp can hide it. Dropping the stamps makes every build rescan (moc itself reruns only for
# changed headers).
find "$build" -path '*_autogen/timestamp' -delete 2>/dev/null || true
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" -j "$jobs" "${targets[@]}"
