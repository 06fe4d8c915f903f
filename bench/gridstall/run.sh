#!/usr/bin/env bash
# Long grid jobs with the window answering: at 1,000,000 and 10,000,000 rows (an id and a
# text from PostgreSQL in an offscreen grid), Find in Results, case ignored, by rows, of the
# text of the last row and of a text no cell holds (the worst places), each run as the tab
# runs it. Beside each job's time, the longest gap of a 10 ms timer on the main thread while
# it ran. Target: every gap under 100 ms. Uses TAVRIMOOR_TEST_PG or starts a throw-away server.
set -euo pipefail
source "$(dirname "$0")/../common.sh"
bench_build bench_gridstall
bench_server pg
export QT_QPA_PLATFORM=offscreen

printf '%-46s %10s %12s\n' "" "job" "longest stall"
for rows in 1000000 10000000; do
    query="select g as id, 'text ' || g as name from generate_series(1, $rows) g"
    for text in "text $rows" "no such text"; do
        out=$("$build/bench/gridstall/bench_gridstall" "$query" "$text")
        job=$(sed -n 's/^job_ms=\([0-9]*\).*/\1/p' <<<"$out")
        stall=$(sed -n 's/.*stall_ms=\([0-9.]*\).*/\1/p' <<<"$out")
        found=$(sed -n 's/.*found_row=\([0-9]*\).*/\1/p' <<<"$out")
        where=$([[ $found == 0 ]] && echo "nowhere" || echo "row $found")
        label="find, $rows rows, found $where"
        printf '%-46s %7s ms %9s ms\n' "$label" "$job" "$stall"
        bench_result "$label: longest main-thread stall (job $job ms)" "$stall" - ms "<100"
    done
done
