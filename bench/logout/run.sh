#!/usr/bin/env bash
# Logout benchmark against PostgreSQL: a result of the export benchmarks' five-column query
# kept in the grid at logout (cached mode). Prints, beside the fetched result's own size from
# the same run, the memory the process holds for the kept rows (target: no more than the
# fetched result) and the main thread's longest stall (the logout call; then freeing the rows
# when the grid leaves cached mode). The former path, a text copy of every cell, is shown for
# comparison. Optional argument: rows (default 1000000).
set -euo pipefail
source "$(dirname "$0")/../common.sh"
bench_build bench_logout
bench_server pg
export QT_QPA_PLATFORM=offscreen TAVRIMOOR_REGISTRY=$scratch
bench="$build/bench/logout/bench_logout"
rows=${1:-1000000}

printf '%-22s %10s %14s %12s %14s %12s\n' "" "fetch ms" "fetched MB" "logout ms" "held MB" "free ms"
results=()
for mode in keep copy; do
    out=$("$bench" "$rows" "$mode")
    get() { sed -n "s/^$1=//p" <<<"$out"; }
    fetched_mb=$(awk -v k="$(get fetched_kb)" 'BEGIN { printf "%.1f", k / 1024 }')
    held_mb=$(awk -v k="$(get held_kb)" 'BEGIN { printf "%.1f", k / 1024 }')
    printf '%-22s %10s %14s %12s %14s %12s\n' "$rows rows, $mode" "$(get fetch_ms)" "$fetched_mb" \
        "$(get logout_ms)" "$held_mb" "$(get free_ms)"
    [[ $mode == keep ]] || continue
    results+=("$(bench_result "logout keeping $rows rows, memory held vs the fetched result" \
        "$held_mb" "$fetched_mb" MB "x<=1.0")")
    results+=("$(bench_result "logout keeping $rows rows, longest main-thread stall" \
        "$(get logout_ms)" - ms "<100")")
    results+=("$(bench_result "freeing $rows kept rows, longest main-thread stall" \
        "$(get free_ms)" - ms "<100")")
    echo "fetched result's own store: $(get store_mb) MB"
done
echo "held: resident memory after logout over the process before the fetch; fetched: the same"
echo "right after the fetch (the result as fetched). copy: the former path, for comparison."
printf '%s\n' "${results[@]}"
