#!/usr/bin/env bash
# Completion benchmark: a schema of 10,000 tables on PostgreSQL (default) or MariaDB, the
# completion list of an offscreen query tab beside the server's own client running the
# catalogue query our driver layer sends, in the same run:
#  cold table list   <= 1.0x psql -At / mariadb -B running the tables query;
#  warm table list   < 50 ms;  each filter keystroke < 16 ms;
#  one table's columns (always read again) <= 1.0x the client running the columns query;
#  the main thread's longest stall (5 ms heartbeat) < 30 ms throughout.
# Uses TAVRIMOOR_TEST_PG / _MYSQL or starts a throw-away server. Argument: pg | mariadb.
set -euo pipefail
source "$(dirname "$0")/../common.sh"
kind=${1:-pg}
tables=10000
schema=tvm_bench_cmp
bench_build bench_completion
export QT_QPA_PLATFORM=offscreen

case $kind in
pg)
    bench_server pg
    bench_pg_env
    export PGGSSENCMODE=disable # no encryption handshake before the query, as our driver
    # One table per transaction: a single cascade over 10,000 tables runs out of locks.
    drop_schema() {
        psql -qXAt -c "select format('drop table %I.%I;', schemaname, tablename) from pg_tables where schemaname = '$schema'" |
            psql -qX >/dev/null
        psql -qX -c "drop schema if exists $schema" >/dev/null 2>&1
    }
    drop_schema
    psql -qX -c "create schema $schema" >/dev/null
    psql -qX >/dev/null <<SQL
do \$\$ begin
  for i in 1..$tables loop
    execute format('create table $schema.t_%s (id integer primary key, name varchar(40), amount numeric(10,2), created date)', lpad(i::text, 5, '0'));
  end loop;
end \$\$;
SQL
    on_exit drop_schema
    # The catalogue queries of the driver layer, with the values it binds.
    tables_sql=$(cat <<'SQL'
SELECT * FROM (SELECT current_database() AS cat, n.nspname AS schem, c.relname AS name, CASE WHEN n.nspname IN ('pg_catalog', 'information_schema') THEN   CASE WHEN c.relkind IN ('v', 'm') THEN 'SYSTEM VIEW' ELSE 'SYSTEM TABLE' END ELSE CASE c.relkind WHEN 'r' THEN 'TABLE' WHEN 'p' THEN 'TABLE' WHEN 'v' THEN 'VIEW'   WHEN 'm' THEN 'MATERIALIZED VIEW' WHEN 'f' THEN 'FOREIGN TABLE' WHEN 'S' THEN 'SEQUENCE' END END AS type, obj_description(c.oid, 'pg_class') AS remarks FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f', 'S') AND n.nspname LIKE 'tvm\_bench\_cmp' AND c.relname LIKE '%' AND n.nspname !~ '^pg_toast') t ORDER BY type, schem, name
SQL
)
    columns_sql=$(cat <<'SQL'
SELECT current_database(), n.nspname, c.relname, a.attname, a.atttypid::int8, t.typname, CASE WHEN a.atttypid IN (1042, 1043) AND a.atttypmod > 4 THEN a.atttypmod - 4      WHEN a.atttypid = 1700 AND a.atttypmod > 4 THEN ((a.atttypmod - 4) >> 16) & 65535      WHEN t.typlen > 0 THEN t.typlen::int4 ELSE 0 END, 0, CASE WHEN a.atttypid = 1700 AND a.atttypmod > 4 THEN (a.atttypmod - 4) & 65535      WHEN a.atttypid IN (1083, 1114, 1184, 1266) THEN CASE WHEN a.atttypmod >= 0 THEN a.atttypmod ELSE 6 END      ELSE 0 END, CASE WHEN a.atttypid IN (20, 21, 23, 700, 701, 790, 1700) THEN 10 ELSE 0 END, CASE WHEN a.attnotnull THEN 0 ELSE 1 END, col_description(c.oid, a.attnum), pg_get_expr(d.adbin, d.adrelid), a.attnum::int4, CASE WHEN a.attnotnull THEN 'NO' ELSE 'YES' END FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_type t ON t.oid = a.atttypid LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum WHERE a.attnum > 0 AND NOT a.attisdropped AND c.relname = 't_05000' AND (n.nspname = 'tvm_bench_cmp' OR ('tvm_bench_cmp' = '' AND pg_table_is_visible(c.oid))) AND a.attname LIKE '%' ORDER BY n.nspname, c.relname, a.attnum
SQL
)
    client="psql -At"
    client_tables() { psql -qXAt -c "$tables_sql"; }
    client_columns() { psql -qXAt -c "$columns_sql"; }
    ;;
mariadb)
    bench_server mariadb
    declare -A my
    for pair in $TAVRIMOOR_TEST_MYSQL; do my[${pair%%=*}]=${pair#*=}; done
    myc=(mariadb -h "${my[host]}" -P "${my[port]}" -u "${my[user]}")
    if [[ -n "${my[password]:-}" ]]; then myc+=(-p"${my[password]}"); fi
    "${myc[@]}" -e "drop database if exists $schema; create database $schema"
    for ((i = 1; i <= tables; i++)); do
        printf 'create table t_%05d (id integer primary key, name varchar(40), amount decimal(10,2), created date);\n' "$i"
    done | "${myc[@]}" "$schema"
    on_exit "${myc[*]} -e 'drop database if exists $schema'"
    tables_sql="SELECT * FROM (SELECT TABLE_SCHEMA AS cat, CAST(NULL AS CHAR) AS schem, TABLE_NAME AS name, CASE WHEN TABLE_TYPE IN ('BASE TABLE', 'SYSTEM VERSIONED', 'TEMPORARY') THEN 'TABLE' ELSE TABLE_TYPE END AS type, TABLE_COMMENT AS remarks FROM information_schema.TABLES WHERE TABLE_SCHEMA = '$schema' AND TABLE_NAME LIKE '%') t ORDER BY type, cat, name"
    columns_sql="SELECT TABLE_SCHEMA, NULL, TABLE_NAME, COLUMN_NAME, DATA_TYPE, COLUMN_TYPE, COALESCE(CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, DATETIME_PRECISION, 0), COALESCE(CHARACTER_OCTET_LENGTH, 0), COALESCE(NUMERIC_SCALE, 0), CASE WHEN NUMERIC_PRECISION IS NULL THEN 0 ELSE 10 END, CASE WHEN IS_NULLABLE = 'YES' THEN 1 ELSE 0 END, COLUMN_COMMENT, COLUMN_DEFAULT, ORDINAL_POSITION, IS_NULLABLE, NUMERIC_PRECISION, NUMERIC_SCALE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '$schema' AND TABLE_NAME = 't_05000' AND COLUMN_NAME LIKE '%' ORDER BY ORDINAL_POSITION"
    client="mariadb -B"
    client_tables() { "${myc[@]}" -B "$schema" -e "$tables_sql"; }
    client_columns() { "${myc[@]}" -B "$schema" -e "$columns_sql"; }
    ;;
*)
    echo "usage: run.sh pg|mariadb" >&2
    exit 2
    ;;
esac

# The server's first catalogue read after creating the tables is slow for anyone: one run of
# each query first, so that ours and the client's meet the same warm server.
client_tables >/dev/null
client_columns >/dev/null
out=$("$build/bench/completion/bench_completion" "$kind" "$schema" t_05000)
val() { sed -n "s/^$1=//p" <<<"$out"; }
anchor_tables=$(best_ms 3 client_tables)
anchor_columns=$(best_ms 3 client_columns)
[[ $(val items) == "$tables" ]] || { echo "listed $(val items) tables, expected $tables" >&2; exit 1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

printf '%s, %s tables: ours beside %s from the same run\n' "$kind" "$tables" "$client"
printf '  %-28s %9s ms   %s %s ms, ratio %s (target <= 1.0)\n' "cold table list" \
    "$(val cold_ms)" "$client" "$anchor_tables" "$(ratio "$(val cold_ms)" "$anchor_tables")"
printf '  %-28s %9s ms   (target < 50 ms)\n' "warm table list" "$(val warm_ms)"
printf '  %-28s %9s ms   (target < 16 ms; %s entries left)\n' "slowest filter keystroke" \
    "$(val filter_max_ms)" "$(val filtered)"
printf '  %-28s %9s ms   %s %s ms, ratio %s (target <= 1.0; %s columns)\n' \
    "one table's columns, cold" "$(val columns_ms)" "$client" "$anchor_columns" \
    "$(ratio "$(val columns_ms)" "$anchor_columns")" "$(val column_items)"
printf '  %-28s %9s ms   (target < 30 ms)\n' "longest main-thread stall" "$(val stall_max_ms)"
# The same slice counted in the main thread's CPU time: what our code itself held, without the
# time the thread waited for a core on a busy machine.
printf '  %-28s %9s ms   (its CPU time; the wall figure above includes waits for a core)\n' \
    "  of which main-thread CPU" "$(val stall_cpu_max_ms)"
bench_result "$kind cold table list vs $client" "$(val cold_ms)" "$anchor_tables" ms "x<=1.0"
bench_result "$kind warm table list" "$(val warm_ms)" - ms "<50"
bench_result "$kind slowest filter keystroke" "$(val filter_max_ms)" - ms "<16"
bench_result "$kind one table's columns, cold, vs $client" "$(val columns_ms)" "$anchor_columns" ms "x<=1.0"
bench_result "$kind longest main-thread stall" "$(val stall_max_ms)" - ms "<30"
bench_result "$kind longest main-thread stall, its CPU time" "$(val stall_cpu_max_ms)" - ms none
