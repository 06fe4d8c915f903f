#!/usr/bin/env bash
# Memory given back when a large result is freed, against PostgreSQL: the export benchmarks'
# five-column query run in query tabs as the program runs it. Prints, beside the idle
# program's resident size from the same run, the resident size while a tab holds the result,
# after closing that tab (several open-run-close cycles), and while one tab runs the query
# again and again. Optional arguments: rows (default 1000000), cycles (default 3).
set -euo pipefail
source "$(dirname "$0")/../common.sh"
bench_build bench_resultmemory
bench_server pg
export QT_QPA_PLATFORM=offscreen TAVRIMOOR_REGISTRY=$scratch
rows=${1:-1000000}
cycles=${2:-3}

out=$("$build/bench/resultmemory/bench_resultmemory" "$rows" "$cycles")
get() { sed -n "s/^$1=//p" <<<"$out"; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
idle=$(mb "$(get idle_kb)")
echo "$rows rows; one result's row store: $(get store_mb) MB; idle program: $idle MB"
printf '%-28s %12s %12s\n' "" "held MB" "after MB"
worst_close=0
for ((i = 1; i <= cycles; i++)); do
    after=$(mb "$(get "close${i}_after_kb")")
    printf '%-28s %12s %12s\n' "open, run, close tab ($i)" "$(mb "$(get "close${i}_held_kb")")" "$after"
    worst_close=$(awk -v a="$after" -v b="$worst_close" 'BEGIN { print (a > b) ? a : b }')
done
worst_rerun=0
for ((i = 1; i <= cycles; i++)); do
    held=$(mb "$(get "rerun${i}_held_kb")")
    printf '%-28s %12s %12s\n' "run again in one tab ($i)" "$held" ""
    worst_rerun=$(awk -v a="$held" -v b="$worst_rerun" 'BEGIN { print (a > b) ? a : b }')
done
after=$(mb "$(get rerun_after_kb)")
printf '%-28s %12s %12s\n' "close that tab" "" "$after"
echo "held: resident while the tab shows the result; after: once the tab is closed and its"
echo "rows freed (on the query worker, as the program frees them)."
bench_result "resident after closing a tab of $rows rows (worst of $cycles cycles) vs the idle program" \
    "$worst_close" "$idle" MB "x<=1.25"
bench_result "resident after closing the tab that ran $rows rows $cycles times vs the idle program" \
    "$after" "$idle" MB "x<=1.25"
bench_result "resident while one tab runs $rows rows again (worst) vs the idle program plus one result" \
    "$worst_rerun" "$(awk -v i="$idle" -v s="$(get store_mb)" 'BEGIN { printf "%.1f", i + s }')" MB "x<=1.5"
