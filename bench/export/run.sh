#!/usr/bin/env bash
# CSV export benchmark against PostgreSQL: B1's five-column query of 100,000 and 1,000,000
# rows fetched into a grid manager and exported through the query tab's export routine, in
# UTF-8 and in ANSI, each beside psql's \copy of the same query to a CSV file in the same run.
# Prints wall times, the ratio to psql (target <= 1.5) and how much our resident memory grew
# during the export (target: the same at both sizes, no memory per row).
set -euo pipefail
source "$(dirname "$0")/../common.sh"
bench_build bench_export
bench_server pg
declare -A pg
for pair in $TAVRIMOOR_TEST_PG; do pg[${pair%%=*}]=${pair#*=}; done
export PGHOST=${pg[host]} PGPORT=${pg[port]} PGDATABASE=${pg[dbname]} PGUSER=${pg[user]} PGPASSWORD=${pg[password]:-}
export QT_QPA_PLATFORM=offscreen TAVRIMOOR_REGISTRY=$scratch
bench="$build/bench/export/bench_export"

ms() { date +%s%3N; }

printf '%-27s %10s %10s %10s %8s %14s %10s\n' "" "fetch ms" "export ms" "psql ms" "ratio" "RSS growth" "stall ms"
results=()
declare -A small_growth
for rows in 100000 1000000; do
    query="SELECT g, md5(g::text), g*1.5, now() + g * interval '1 s', g % 2 = 0 FROM generate_series(1, $rows) g"
    t0=$(ms)
    psql -qX -c "\\copy ($query) to '$scratch/psql.csv' csv header"
    psql_ms=$(($(ms) - t0))
    # "live": the program's path, written off the main thread while it keeps serving events;
    # "grid": the former path through the grid widget on the main thread, for comparison.
    for run in "utf8 live" "utf8 grid" "ansi live" "ansi grid"; do
        read -r enc mode <<<"$run"
        out=$("$bench" "$rows" "$enc" "$scratch/ours.csv" "$mode")
        fetch=$(sed -n 's/^fetch_ms=//p' <<<"$out")
        export_ms=$(sed -n 's/^export_ms=//p' <<<"$out")
        growth=$(sed -n 's/^rss_growth_kb=//p' <<<"$out")
        lines_ours=$(wc -l <"$scratch/ours.csv")
        lines_psql=$(wc -l <"$scratch/psql.csv")
        [[ $lines_ours == "$lines_psql" ]] || { echo "ours $lines_ours lines, psql $lines_psql" >&2; exit 1; }
        stall=$(sed -n 's/^main_stall_ms=//p' <<<"$out")
        printf '%-27s %10s %10s %10s %8s %11s KB %10s\n' "$rows rows $enc $mode" "$fetch" "$export_ms" "$psql_ms" \
            "$(awk -v a="$export_ms" -v b="$psql_ms" 'BEGIN { printf "%.2f", a / b }')" "$growth" "$stall"
        [[ $mode == live ]] || continue
        results+=("$(bench_result "CSV $enc, $rows rows, longest main-thread stall" "$stall" - ms "none set")")
        results+=("$(bench_result "CSV $enc, $rows rows vs psql \\copy" "$export_ms" "$psql_ms" ms "x<=1.5")")
        # The growth at the larger size beside the smaller one's: no memory per row.
        if [[ $rows == 100000 ]]; then
            small_growth[$enc]=$growth
        else
            results+=("$(bench_result "CSV $enc, memory growth at 1000000 rows vs 100000" "$growth" \
                "${small_growth[$enc]}" KB "the same at both sizes")")
        fi
    done
done
echo "ratio: our export alone over psql's whole \\copy (query, transfer and file); target <= 1.5"
printf '%s\n' "${results[@]}"
