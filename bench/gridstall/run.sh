#!/usr/bin/env bash
# Long grid jobs with the window answering: at 1,000,000 and 10,000,000 rows (an id and a
# text from PostgreSQL in an offscreen grid), Find in Results, case ignored, by rows, of the
# text of the last row and of a text no cell holds (the worst places), and Copy All with
# titles, Ctrl+C of every row but the last, a sort by the text column's header and Print to a
# PDF file (every page at 1,000,000 rows; at 10,000,000 rows, whose 227,000 pages would take
# minutes and gigabytes, pages 1-2,484 and the last 2,484), and at 1,000,000 rows the preview
# built and pages 1-2,484 printed from its Print button, each run as the tab runs it. Beside
# each job's time, the longest gap of a 10 ms timer on the main thread while it ran. Target:
# every gap under 100 ms. Uses TAVRIMOOR_TEST_PG or starts a throw-away server.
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
    [[ $2 != print && $2 != preview ]] || label+=", $(sed -n 's/^printed=1 pages=\([0-9]*\).*/of \1 pages/p' <<<"$out")"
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
    job "Ctrl+C of all rows but one, $rows rows" "$query" selcopy
    pdf=$(mktemp --suffix=.pdf)
    on_exit "rm -f $pdf"
    if ((rows <= 1000000)); then
        job "print to PDF, $rows rows" "$query" print "$pdf"
        job "preview, then its Print, pages 1-2484, $rows rows" "$query" preview "$pdf" 1 2484
    else
        job "print to PDF pages 1-2484, $rows rows" "$query" print "$pdf" 1 2484
        job "print to PDF, the last 2484 pages, $rows rows" "$query" print "$pdf" last 2484
    fi
done
