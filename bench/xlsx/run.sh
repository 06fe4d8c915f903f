#!/usr/bin/env bash
# Workbook export benchmark against PostgreSQL: B1's five-column query of 1,000,000 rows
# fetched into a grid manager and exported to .xlsx through the query tab's export routine,
# beside a small C program that writes the same values from memory with libxlsxwriter alone in
# constant-memory mode, in the same run; then 65,535 rows to .xlsx and to .xls. Prints wall
# times and resident-memory growth during the write, and the ratios to the C program
# (targets: time <= 1.5, memory growth <= 1.2; .xls no slower than .xlsx for the same rows).
# Each figure is the fastest of three runs (with that run's memory growth), as the machine
# may be busy with other work.
# Ours writes on another thread as the tab does; the 1,000,000-row export also runs through the
# grid on the main thread as before. "stall" is the longest the main thread could not serve its
# 1 ms timer.
set -euo pipefail
source "$(dirname "$0")/../common.sh"
bench_build bench_xlsx bench_xlsx_anchor
bench_server pg
bench_pg_env
export QT_QPA_PLATFORM=offscreen TAVRIMOOR_REGISTRY=$scratch
ours="$build/bench/xlsx/bench_xlsx"
anchor="$build/bench/xlsx/bench_xlsx_anchor"
field() { sed -n "s/^$1=//p" <<<"$2"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
# best <command...>: the output of the fastest of three runs by its export_ms; stops at a failure.
best() {
    local out best_out="" i
    for i in 1 2 3; do
        out=$("$@") || return $?
        if [[ -z $best_out ]] || (($(field export_ms "$out") < $(field export_ms "$best_out"))); then
            best_out=$out
        fi
    done
    printf '%s\n' "$best_out"
}

printf '%-24s %10s %10s %10s %8s %14s %14s %8s %10s\n' "" "fetch ms" "ours ms" "C ms" "ratio" \
    "ours growth" "C growth" "ratio" "stall ms"
results=()
for rows in 1000000 65535; do
    psql -qX -c "\\copy (SELECT g, md5(g::text), (g*1.5)::text, extract(epoch from now() + g * interval '1 s'), case when g % 2 = 0 then 'True' else 'False' end FROM generate_series(1, $rows) g) to '$scratch/rows.csv' csv"
    c=$(best "$anchor" "$scratch/rows.csv" "$scratch/anchor.xlsx")
    o=$(best "$ours" "$rows" "$scratch/ours.xlsx")
    [[ $(field rows "$o") == "$rows" ]] || { echo "ours fetched $(field rows "$o") rows" >&2; exit 1; }
    row() {
        printf '%-24s %10s %10s %10s %8s %11s KB %11s KB %8s %10s\n' "$1" "$(field fetch_ms "$o")" \
            "$(field export_ms "$o")" "$(field export_ms "$c")" \
            "$(ratio "$(field export_ms "$o")" "$(field export_ms "$c")")" \
            "$(field rss_growth_kb "$o")" "$(field rss_growth_kb "$c")" \
            "$(ratio "$(field rss_growth_kb "$o")" "$(field rss_growth_kb "$c")")" \
            "$(field main_stall_ms "$o")"
    }
    row "$rows rows .xlsx"
    xlsx_ms=$(field export_ms "$o")
    results+=("$(bench_result ".xlsx $rows rows vs libxlsxwriter" "$xlsx_ms" "$(field export_ms "$c")" ms "x<=1.5")")
    results+=("$(bench_result ".xlsx $rows rows, memory growth vs libxlsxwriter" "$(field rss_growth_kb "$o")" \
        "$(field rss_growth_kb "$c")" KB "x<=1.2")")
    results+=("$(bench_result ".xlsx $rows rows, longest main-thread stall" "$(field main_stall_ms "$o")" - ms "none set")")
    if ((rows == 1000000)); then
        o=$("$ours" "$rows" "$scratch/ours.xlsx" grid)
        row "$rows rows .xlsx (grid)"
    fi
done
set +e
o=$(best "$ours" 65535 "$scratch/ours.xls" 2>&1)
status=$?
set -e
if ((status == 4)); then
    echo "65535 rows .xls: the .xls writer is not in this build"
    results+=("$(bench_result ".xls 65535 rows vs .xlsx (not in this build)" - "$xlsx_ms" ms "x<=1.0")")
elif ((status != 0)); then
    echo "65535 rows .xls failed: $o" >&2
    exit 1
else
    printf '%-24s %10s %10s %10s %8s %11s KB\n' "65535 rows .xls" "$(field fetch_ms "$o")" \
        "$(field export_ms "$o")" "-" "$(ratio "$(field export_ms "$o")" "$xlsx_ms") of .xlsx" \
        "$(field rss_growth_kb "$o")"
    results+=("$(bench_result ".xls 65535 rows vs .xlsx" "$(field export_ms "$o")" "$xlsx_ms" ms "x<=1.0")")
fi
echo "ratio: our export (grid reads included) over libxlsxwriter writing the values from memory"
printf '%s\n' "${results[@]}"
