#!/usr/bin/env bash
# An edit while another tab runs, against PostgreSQL: tab 1 shows a table in edit mode, tab 2
# (same session) runs a sleep of 20 s; a value typed into tab 1's grid and the record left
# (the write is refused with a message while the session is busy), then tab 2 stopped and the
# record left again (written). Prints the longest gap of a 10 ms timer on the main thread in
# each part beside the same timer's longest gap over an idle second of the same run, the time
# from the key to the refusal, and the time from the key to the row written beside psql's
# UPDATE of the same row (a client's start included). Target: every stall under 100 ms.
# Uses TAVRIMOOR_TEST_PG or starts a throw-away server. Optional argument: runs (default 3).
set -euo pipefail
source "$(dirname "$0")/../common.sh"
bench_build bench_editbusy
bench_server pg
bench_pg_env
export QT_QPA_PLATFORM=offscreen TAVRIMOOR_REGISTRY=$scratch
runs=${1:-3}
table=bench_editbusy_$$
psql -qX -v ON_ERROR_STOP=1 -c "create table $table (id integer primary key, v varchar(40));
    insert into $table values (1, 'one'), (2, 'two');" >/dev/null
on_exit "psql -qX -c 'drop table $table' >/dev/null"
psql_ms=$(best_ms 3 psql -qX -c "update $table set v = 'two' where id = 2")

printf '%-6s %10s %14s %14s %14s %14s\n' "run" "idle gap" "busy stall" "refused after" "free stall" "written after"
worst_busy=0 worst_free=0 worst_idle=0 worst_answer=0 best_write=999999
for ((i = 1; i <= runs; i++)); do
    psql -qX -c "update $table set v = 'two' where id = 2" >/dev/null
    out=$("$build/bench/editbusy/bench_editbusy" "$table" 20 2>"$scratch/err") || { cat "$scratch/err" >&2; exit 1; }
    get() { sed -n "s/^$1=//p" <<<"$out"; }
    printf '%-6s %8s ms %11s ms %11s ms %11s ms %11s ms\n' "$i" "$(get idle_stall_ms)" \
        "$(get busy_stall_ms)" "$(get busy_answer_ms)" "$(get free_stall_ms)" "$(get free_write_ms)"
    max() { awk -v a="$1" -v b="$2" 'BEGIN { print (a > b) ? a : b }'; }
    worst_idle=$(max "$(get idle_stall_ms)" "$worst_idle")
    worst_busy=$(max "$(get busy_stall_ms)" "$worst_busy")
    worst_free=$(max "$(get free_stall_ms)" "$worst_free")
    worst_answer=$(max "$(get busy_answer_ms)" "$worst_answer")
    best_write=$(awk -v a="$(get free_write_ms)" -v b="$best_write" 'BEGIN { print (a < b) ? a : b }')
done
echo "idle gap: the timer's longest gap while the event loop does nothing (the machine's floor)."
echo "psql's UPDATE of the same row: $psql_ms ms (best of 3, its start included)"
bench_result "edit written while another tab holds the session, longest main-thread stall (worst of $runs) vs the idle loop's" \
    "$worst_busy" "$worst_idle" ms "<100"
bench_result "edit written while another tab holds the session, key to the refusal (worst of $runs)" \
    "$worst_answer" - ms "<100"
bench_result "edit written on the free session, longest main-thread stall (worst of $runs) vs the idle loop's" \
    "$worst_free" "$worst_idle" ms "<100"
bench_result "edit written on the free session, key to the row written (best of $runs) vs psql's UPDATE" \
    "$best_write" "$psql_ms" ms "none set"
