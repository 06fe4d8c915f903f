#!/usr/bin/env bash
# Builds and runs the fetch benchmark against PostgreSQL (psql), MariaDB (mariadb) and SQLite
# through ODBC (odbc_sqlite: the layer, a plain ODBC loop and sqlite3). Uses the servers in
# TAVRIMOOR_TEST_PG / TAVRIMOOR_TEST_MYSQL, or starts throw-away ones (as the test servers do)
# when they are unset. Optional arguments: runs, then the backends (pg mariadb odbc_sqlite).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${TAVRIMOOR_BUILD_DIR:-$root/build}
if [[ ! -f "$build/build.ninja" ]]; then
    "$root/scripts/build.sh" >/dev/null
fi
cmake --build "$build" --target bench_fetch >/dev/null

runs=${1:-3}
shift || true
backends=("$@")
((${#backends[@]})) || backends=(pg mariadb odbc_sqlite)

scratch=$(mktemp -d /tmp/tavrimoor-bench.XXXXXX)
chmod 755 "$scratch"
cleanups=()
on_exit() { cleanups+=("$1"); }
finish() {
    local i
    for ((i = ${#cleanups[@]} - 1; i >= 0; i--)); do eval "${cleanups[i]}" || true; done
    rm -rf "$scratch"
}
trap finish EXIT
for backend in "${backends[@]}"; do
    case $backend in
    pg) [[ -n "${TAVRIMOOR_TEST_PG:-}" ]] || source "$root/scripts/servers.d/10-postgresql.sh" >/dev/null ;;
    mariadb) [[ -n "${TAVRIMOOR_TEST_MYSQL:-}" ]] || source "$root/scripts/servers.d/20-mariadb.sh" >/dev/null ;;
    odbc_sqlite) ;;
    *) echo "unknown backend: $backend" >&2; exit 1 ;;
    esac
    echo "== $backend"
    "$build/bench/fetch/bench_fetch" "$backend" "$runs"
done
