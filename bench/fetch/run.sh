#!/usr/bin/env bash
# Builds and runs the fetch benchmark against PostgreSQL (psql), MariaDB (mariadb) and SQLite
# through ODBC (odbc_sqlite: the layer, a plain ODBC loop and sqlite3). Uses the servers in
# TAVRIMOOR_TEST_PG / TAVRIMOOR_TEST_MYSQL, or starts throw-away ones (as the test servers do)
# when they are unset. Optional arguments: runs, then the backends (pg mariadb odbc_sqlite).
set -euo pipefail
source "$(dirname "$0")/../common.sh"
bench_build bench_fetch

runs=${1:-3}
shift || true
backends=("$@")
((${#backends[@]})) || backends=(pg mariadb odbc_sqlite)

for backend in "${backends[@]}"; do
    case $backend in
    pg) bench_server pg ;;
    mariadb) bench_server mariadb ;;
    odbc_sqlite) ;;
    *) echo "unknown backend: $backend" >&2; exit 1 ;;
    esac
    echo "== $backend"
    "$build/bench/fetch/bench_fetch" "$backend" "$runs"
done
