#!/usr/bin/env bash
# Printing benchmark (offscreen): ./bench/print/run.sh
#  (a) a 1 MB SQL script printed to PDF by our page loop beside the editor library's own
#      printRange on the same text and printer settings, in the same run (target <= 1.2x);
#  (b) the preview of a 1,000,000-row grid moved to its last page beside a 100-row grid
#      (target: within 1.2x of the small grid and under 50 ms).
set -euo pipefail
source "$(dirname "$0")/../common.sh"
bench_build bench_print
QT_QPA_PLATFORM=offscreen "$build/bench/print/bench_print" "$@"
