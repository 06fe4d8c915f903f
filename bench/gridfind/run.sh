#!/usr/bin/env bash
# Find and filter in the result grid against gawk on the same rows, from the same run:
# 1,000,000 rows x 10 columns from PostgreSQL in an offscreen grid; a find, case ignored, of a
# text no cell holds (all 10,000,000 cells) beside gawk lowering and searching every field of
# psql -At's output, and the filter like a cell of column 7 holding "500" (1,000 rows) beside
# gawk -F'|' '$7 == "500"'. Targets: each at most 0.5x its gawk run; the filter adds at most
# 8 bytes a row. Uses TAVRIMOOR_TEST_PG or starts a throw-away server.
set -euo pipefail
source "$(dirname "$0")/../common.sh"
bench_build bench_gridfind
bench_server pg
declare -A pg
for pair in $TAVRIMOOR_TEST_PG; do pg[${pair%%=*}]=${pair#*=}; done
export PGHOST=${pg[host]} PGPORT=${pg[port]} PGDATABASE=${pg[dbname]} PGUSER=${pg[user]} PGPASSWORD=${pg[password]:-}
export QT_QPA_PLATFORM=offscreen

query="select g as c1, 'text ' || g as c2, g * 2 as c3, md5(g::text) as c4, g % 97 as c5,
       'Mixed Case ' || (g % 1000) as c6, (g % 1000)::text as c7, g * 1.25 as c8,
       date '2024-01-01' + (g % 365) as c9, 'tail' as c10
       from generate_series(1, 1000000) g"

ms() { date +%s%3N; }
psql -qX -At -o "$scratch/rows.txt" -c "$query"
t0=$(ms)
gawk -F'|' '{ for (i = 1; i <= NF; i++) if (index(tolower($i), "no such text")) { print NR; exit } }' \
    "$scratch/rows.txt" >/dev/null
t1=$(ms)
awk_find=$((t1 - t0))
t0=$(ms)
awk_rows=$(gawk -F'|' '$7 == "500"' "$scratch/rows.txt" | wc -l)
t1=$(ms)
awk_filter=$((t1 - t0))

out=$("$build/bench/gridfind/bench_gridfind" "$query")
find_ms=$(sed -n 's/^find_ms=\([0-9]*\).*/\1/p' <<<"$out")
cells=$(sed -n 's/.*cells=\([0-9]*\).*/\1/p' <<<"$out")
filter_ms=$(sed -n 's/^filter_ms=\([0-9]*\).*/\1/p' <<<"$out")
shown=$(sed -n 's/.*shown=\([0-9]*\).*/\1/p' <<<"$out")
per_row=$(sed -n 's/^filter_bytes_per_row=//p' <<<"$out")

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf '%-44s %10s %10s %8s\n' "" "ours" "gawk" "ratio"
printf '%-44s %7s ms %7s ms %8s\n' "find, no match, case ignored ($cells cells)" "$find_ms" "$awk_find" "$(ratio "$find_ms" "$awk_find")"
printf '%-44s %7s ms %7s ms %8s\n' "filter column 7 = \"500\" ($shown / $awk_rows rows)" "$filter_ms" "$awk_filter" "$(ratio "$filter_ms" "$awk_filter")"
printf '  filter memory: %s bytes a row (target <= 8); ratio targets <= 0.5\n' "$per_row"
bench_result "find, no match, all $cells cells, vs gawk" "$find_ms" "$awk_find" ms "x<=0.5"
bench_result "filter column 7 = \"500\" vs gawk" "$filter_ms" "$awk_filter" ms "x<=0.5"
bench_result "filter memory" "$per_row" - bytes/row "<=8"
