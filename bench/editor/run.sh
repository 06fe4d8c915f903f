#!/usr/bin/env bash
# Builds and runs the editor benchmark: a 10 MB script loaded into an offscreen editor, its
# last screen painted, then 100 characters typed (and deleted) at its first, middle and last line.
# --mixed: the script's lines end in CR LF, LF and CR in turn.
set -euo pipefail
source "$(dirname "$0")/../common.sh"
bench_build bench_editor
QT_QPA_PLATFORM=offscreen "$build/bench/editor/bench_editor" "$@"
