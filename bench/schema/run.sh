#!/usr/bin/env bash
# Schema browser benchmark: a schema "bench" of 10,000 tables and 1,000 views on PostgreSQL and
# a database "bench" of 10,000 tables on MariaDB; the browser opened offscreen lists each. For
# each server it prints the time from choosing the schema to the filled list beside the
# client's own listing (psql -At -c '\dtv bench.*', mariadb -B -e 'SHOW FULL TABLES FROM bench')
# from the same run, the longest gap of a 1 ms main-thread timer during the load and the time
# of a type-ahead search. Targets: the list within 2 x the client's time; the gap under 50 ms.
# Uses TAVRIMOOR_TEST_PG / _MYSQL or starts throw-away servers. Optional argument: table count.
set -euo pipefail
source "$(dirname "$0")/../common.sh"
bench_build bench_schema
bench_server pg
bench_server mariadb
tables=${1:-10000}
views=$((tables / 10))
bench="$build/bench/schema/bench_schema"
export QT_QPA_PLATFORM=offscreen

bench_pg_env
declare -A my
for pair in $TAVRIMOOR_TEST_MYSQL; do my[${pair%%=*}]=${pair#*=}; done
export PGOPTIONS="-c client_min_messages=warning"
mariadb_cmd() { mariadb -h "${my[host]}" -P "${my[port]}" -u "${my[user]}" -p"${my[password]:-}" "$@"; }

field() { sed -n "s/^$1=//p" "$2"; }

# PostgreSQL: the schema is made in one statement on the server.
# Dropped table by table: one transaction cannot lock them all.
pg_drop_bench() {
    psql -qXAt -c "select format('drop table if exists bench.%I cascade;', tablename) from pg_tables where schemaname = 'bench'" >"$scratch/drop.sql"
    psql -qX -f "$scratch/drop.sql" >/dev/null
    psql -qX -c "drop schema if exists bench cascade" >/dev/null
}
pg_drop_bench
on_exit pg_drop_bench
# In blocks of 500: one transaction cannot lock every new table.
{
    echo "create schema bench;"
    for ((from = 1; from <= tables; from += 500)); do
        to=$((from + 499 < tables ? from + 499 : tables))
        echo "do \$\$ begin for i in $from..$to loop execute format('create table bench.t%s (id int primary key, name text)', i); end loop; end \$\$;"
    done
    echo "do \$\$ begin for i in 1..$views loop execute format('create view bench.v%s as select * from bench.t%s', i, i); end loop; end \$\$;"
} >"$scratch/pg.sql"
psql -qX -v ON_ERROR_STOP=1 -f "$scratch/pg.sql"
psql_ms=$(best_ms 3 psql -At -c '\dtv bench.*')
"$bench" pg t9999 >"$scratch/pg.txt"

# MariaDB: one script of CREATE TABLE statements.
mariadb_cmd -e "drop database if exists bench; create database bench"
on_exit 'mariadb_cmd -e "drop database if exists bench" >/dev/null 2>&1'
for ((i = 1; i <= tables; i++)); do echo "create table bench.t$i (id int primary key, name text);"; done >"$scratch/my.sql"
mariadb_cmd <"$scratch/my.sql"
my_ms=$(best_ms 3 mariadb_cmd -B -e 'SHOW FULL TABLES FROM bench')
"$bench" mysql t9999 >"$scratch/my.txt"

report() { # name result-file client-ms client-name
    CNAME=$4 awk -v name="$1" -v client="$3" \
        -v n="$(field objects "$2")" -v list="$(field list_ms "$2")" -v gap="$(field max_gap_ms "$2")" \
        -v search="$(field search_us "$2")" -v found="$(field found "$2")" 'BEGIN {
        printf "%s: %d objects listed in %d ms; %s %d ms; ratio %.2f (target at most 2)\n", name, n, list, ENVIRON["CNAME"], client, list / (client > 0 ? client : 1)
        printf "%s: longest main-thread gap %d ms (target under 50); type-ahead %.1f ms (found %s)\n", name, gap, search / 1000, found
    }'
}
report PostgreSQL "$scratch/pg.txt" "$psql_ms" "psql \\dtv"
report MariaDB "$scratch/my.txt" "$my_ms" "mariadb SHOW FULL TABLES"
results() { # name result-file client-ms client-name
    bench_result "$1: $(field objects "$2") objects listed vs $4" "$(field list_ms "$2")" "$3" ms "x<=2"
    bench_result "$1: longest main-thread gap" "$(field max_gap_ms "$2")" - ms "<50"
    bench_result "$1: type-ahead search" "$(awk -v us="$(field search_us "$2")" 'BEGIN { printf "%.1f", us / 1000 }')" - ms none
}
results PostgreSQL "$scratch/pg.txt" "$psql_ms" "psql \\dtv"
results MariaDB "$scratch/my.txt" "$my_ms" "SHOW FULL TABLES"
