#!/usr/bin/env bash
# Scratch window benchmark: a 1,000,000-row, 5-column PostgreSQL result in a query tab's grid,
# copied by the scratch window's refresh with Shift held (no time limit), timed with the
# memory it adds, beside psql -At -c fetching the same rows to /dev/null (time and peak
# memory). Target: the copy takes no longer than psql's fetch. Optional argument: rows.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../common.sh"
bench_build bench_scratch
bench_server pg
rows=${1:-1000000}
declare -A pg
for pair in $TAVRIMOOR_TEST_PG; do pg[${pair%%=*}]=${pair#*=}; done
export PGHOST=${pg[host]} PGPORT=${pg[port]} PGDATABASE=${pg[dbname]} PGUSER=${pg[user]} PGPASSWORD=${pg[password]:-}

query="select g as id, 'row number ' || g as txt, g * 1.5 as val, date '2026-01-01' + (g % 365) as day, g % 7 = 0 as flag from generate_series(1, $rows) g"
ours=$(QT_QPA_PLATFORM=offscreen TAVRIMOOR_REGISTRY="$scratch" "$build/bench/scratch/bench_scratch" "$rows")
psql_out=$( { /usr/bin/time -f "%e %M" psql -qXAt -c "$query" >/dev/null; } 2>&1 | tail -1)
psql_s=${psql_out% *}
psql_kb=${psql_out#* }
copy_ms=$(sed -n 's/.*copy_ms=\([0-9]*\).*/\1/p' <<<"$ours")
added_kb=$(sed -n 's/.*copy_added_kb=\([0-9-]*\).*/\1/p' <<<"$ours")
fetch_ms=$(sed -n 's/.*fetch_ms=\([0-9]*\).*/\1/p' <<<"$ours")
psql_ms=$(awk -v s="$psql_s" 'BEGIN { printf "%.0f", s * 1000 }')
echo "scratch copy of $rows rows x 5 columns (Shift): ${copy_ms} ms, +${added_kb} kB resident"
echo "psql -At -c fetching the same rows:            ${psql_ms} ms, peak ${psql_kb} kB"
echo "(our own fetch into the tab's query beforehand: ${fetch_ms} ms)"
if ((copy_ms <= psql_ms)); then echo "target met: copy <= psql fetch"; else echo "target missed: copy > psql fetch"; fi
bench_result "Shift copy of $rows rows x 5 vs psql -At fetching them" "$copy_ms" "$psql_ms" ms "x<=1.0"
bench_result "Shift copy, resident memory added (psql's peak beside it)" "$added_kb" "$psql_kb" KB none
