#!/usr/bin/env bash
# Long grid jobs with the window answering: at 1,000,000 and 10,000,000 rows (an id and a
# text from PostgreSQL in an offscreen grid), Find in Results, case ignored, by rows, of the
# text of the last row and of a text no cell holds (the worst places), and Copy All with
# titles, and a sort by the text column's header, each run as the tab runs it. Beside each job's time, the longest gap of a 10 ms timer on the main thread while
# it ran. Target: every gap under 100 ms. Uses TAVRIMOOR_TEST_PG or starts a throw-away server.
set -euo pipefail
source "$(dirname "$0")/../common.sh"
bench_build bench_gridstall
bench_server pg
export QT_QPA_PLATFORM=offscreen

# job <label> <bench arguments...>: runs the bench and reports its time and longest stall.
job() {
    local label=$1 out ms stall found
    shift
    out=$("$build/bench/gridstall/bench_gridstall" "$@")
    ms=$(sed -n 's/^job_ms=\([0-9]*\).*/\1/p' <<<"$out")
    stall=$(sed -n 's/.*stall_ms=\([0-9.]*\).*/\1/p' <<<"$out")
    found=$(sed -n 's/.*found_row=\([0-9]*\).*/\1/p' <<<"$out")
    [[ $2 != find ]] || label+=", found $([[ $found == 0 ]] && echo nowhere || echo "in row $found")"
    printf '%-46s %7s ms %9s ms\n' "$label" "$ms" "$stall"
    bench_result "$label: longest main-thread stall (job $ms ms)" "$stall" - ms "<100"
}

printf '%-46s %10s %12s\n' "" "job" "longest stall"
for rows in 1000000 10000000; do
    query="select g as id, 'text ' || g as name from generate_series(1, $rows) g"
    job "find, $rows rows" "$query" find "text $rows"
    job "find, $rows rows" "$query" find "no such text"
    job "copy all with titles, $rows rows" "$query" copy
    job "sort by the text column, $rows rows" "$query" sort
done
