#!/usr/bin/env bash
# Builds and runs the SQL formatter benchmark: (a) a 1 MB script of the statements of the SQL
# scripts the PostgreSQL and MariaDB server packages install and (b) one generated 1 MB
# statement, each formatted and validated statement by statement; then times pg_format (Debian's
# pgformatter package, installed when missing) on script (a) and prints both rates and their
# ratio. Optional arguments: runs of ours (best of; default 5), runs of pg_format (best of;
# default 1, as one run takes about a minute).
set -euo pipefail
source "$(dirname "$0")/../common.sh"
runs=${1:-5}
pg_runs=${2:-1}
bench_build bench_formatter

if ! command -v pg_format >/dev/null; then
    if [[ $(id -u) -ne 0 ]]; then
        echo "pg_format is missing (Debian package pgformatter) and this script is not root" >&2
        exit 1
    fi
    echo "Installing pgformatter"
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y -q --no-install-recommends pgformatter >/dev/null ||
        { apt-get update -q >/dev/null && apt-get install -y -q --no-install-recommends pgformatter >/dev/null; }
fi

"$build/bench/formatter/bench_formatter" "$runs" --write-script "$scratch/a.sql" | tee "$scratch/ours.txt"
ours=$(awk '/^ours MB\/s:/ { print $3 }' "$scratch/ours.txt")

# pg_format on the same script (as a file: its rate counts bytes, ours characters; the script
# is nearly all ASCII).
best=
for ((i = 0; i < pg_runs; i++)); do
    start=$(date +%s.%N)
    pg_format "$scratch/a.sql" >"$scratch/pg.sql"
    end=$(date +%s.%N)
    best=$(awk -v b="$best" -v s="$start" -v e="$end" 'BEGIN { t = e - s; print (b == "" || t < b) ? t : b }')
done
bytes=$(stat -c %s "$scratch/a.sql")
awk -v bytes="$bytes" -v t="$best" -v ours="$ours" 'BEGIN {
    pg = bytes / 1048576 / t
    printf "pg_format on (a): %.2f MB, %.1f s, %.3f MB/s\n", bytes / 1048576, t, pg
    printf "(a) ours / pg_format: %.0f times (target at least 20)\n", ours / pg
}'
bench_result "(a) 1 MB corpus script vs pg_format" "$ours" \
    "$(awk -v bytes="$bytes" -v t="$best" 'BEGIN { printf "%.5g", bytes / 1048576 / t }')" MB/s "x>=20"
