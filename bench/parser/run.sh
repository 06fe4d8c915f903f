#!/usr/bin/env bash
# Builds the script-parser benchmark in the main build tree and runs it.
set -euo pipefail
source "$(dirname "$0")/../common.sh"
bench_build bench_parser
"$build/bench/parser/bench_parser"
