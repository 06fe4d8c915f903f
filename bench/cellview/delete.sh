#!/usr/bin/env bash
# Deleting 10,000 selected records of a keyed PostgreSQL table through a query tab's edit
# toolbar (run and edit, every record selected, "Delete record", Yes), beside psql -f running
# the statements that delete sends: for each row the refresh by key and the DELETE by key, in
# auto-commit. Target: at most 1.5 times psql's wall time.
# Uses TAVRIMOOR_TEST_PG or starts a throw-away server. Optional argument: the row count.
# Runs on its own (bash bench/cellview/delete.sh [rows]) or sourced by a script that has
# already sourced common.sh (source delete.sh [rows]); its own variables start with del_.
set -euo pipefail
if ! declare -F bench_build >/dev/null; then
    source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"
fi
bench_build bench_cellview_delete
bench_server pg
del_rows=${1:-10000}
bench_pg_env
export QT_QPA_PLATFORM=offscreen
del_table=tvm_bench_del

del_fill() {
    psql -qX -c "drop table if exists $del_table" \
        -c "create table $del_table (id integer primary key, name varchar(40), amount numeric(12,2))" \
        -c "insert into $del_table select g, 'name ' || g, g * 1.25 from generate_series(1, $del_rows) g" \
        -c "analyze $del_table"
}

# Ours, through the tab.
del_fill
del_out=$("$build/bench/cellview/bench_cellview_delete" "select id, name, amount from $del_table order by id")
del_ours=$(sed -n 's/^delete_ms=//p' <<<"$del_out")
del_status=$(sed -n 's/^status=//p' <<<"$del_out")
del_left=$(psql -qXAt -c "select count(*) from $del_table")
[[ $del_left == 0 ]] || { echo "ours left $del_left of $del_rows rows: $del_status" >&2; exit 1; }

# psql -f with the same statements, highest id first as the delete goes.
del_fill
for ((i = del_rows; i >= 1; i--)); do
    echo "select id, name, amount from $del_table where id = $i;"
    echo "delete from $del_table where id = $i;"
done >"$scratch/delete.sql"
del_psql=$(time_ms psql -qX -o /dev/null -f "$scratch/delete.sql")
del_left=$(psql -qXAt -c "select count(*) from $del_table")
[[ $del_left == 0 ]] || { echo "psql left $del_left rows" >&2; exit 1; }

# Second anchor: the same, each DELETE in a transaction of its own, as a single record edit
# runs (the records of one delete share one transaction).
del_fill
for ((i = del_rows; i >= 1; i--)); do
    echo "select id, name, amount from $del_table where id = $i;"
    echo "begin;"
    echo "delete from $del_table where id = $i;"
    echo "commit;"
done >"$scratch/delete-tx.sql"
del_psql_tx=$(time_ms psql -qX -o /dev/null -f "$scratch/delete-tx.sql")
psql -qX -c "drop table $del_table"

printf '%-40s %10s ms  psql -f %8s ms  ratio %s (target <= 1.5)\n' \
    "delete $del_rows selected records" "$del_ours" "$del_psql" \
    "$(awk -v a="$del_ours" -v b="$del_psql" 'BEGIN { printf "%.2f", a / b }')"
printf '%-40s %10s ms  psql -f %8s ms  ratio %s (each DELETE in its own transaction)\n' \
    "" "$del_ours" "$del_psql_tx" \
    "$(awk -v a="$del_ours" -v b="$del_psql_tx" 'BEGIN { printf "%.2f", a / b }')"
printf '  %s\n' "$del_status"
bench_result "delete $del_rows selected records vs psql -f" "$del_ours" "$del_psql" ms "x<=1.5"
bench_result "delete $del_rows records vs psql -f, a transaction each" "$del_ours" "$del_psql_tx" ms none
