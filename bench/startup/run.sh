#!/usr/bin/env bash
# Builds and runs the start-up benchmark: process start to the main window shown and painted,
# offscreen, 20 runs each (median), beside a minimal Qt program showing an empty QMainWindow.
# The program runs with a private settings folder and runtime folder, so it neither reads the
# user's settings nor hands over to a running copy.
set -euo pipefail
source "$(dirname "$0")/../common.sh"
bench_build bench_startup bench_startup_floor tavrimoor
mkdir -p "$scratch/registry" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export QT_QPA_PLATFORM=offscreen
export TAVRIMOOR_STARTUP_PROBE=1
export TAVRIMOOR_REGISTRY="$scratch/registry"
export XDG_RUNTIME_DIR="$scratch/runtime"
"$build/bench/startup/bench_startup" "${1:-20}" "$build/app/tavrimoor" \
    "$build/bench/startup/bench_startup_floor"
