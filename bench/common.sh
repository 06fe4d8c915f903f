# Sourced by the benchmarks' run.sh: builds a target and starts throw-away servers (as the
# tests start them) for the backends whose TAVRIMOOR_TEST_* variable is unset; they stop when
# the script exits.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TAVRIMOOR_BUILD_DIR:-$root/build}
scratch=$(mktemp -d /tmp/tavrimoor-bench.XXXXXX)
chmod 755 "$scratch"
cleanups=()
on_exit() { cleanups+=("$1"); }
bench_finish() {
    local i
    for ((i = ${#cleanups[@]} - 1; i >= 0; i--)); do eval "${cleanups[i]}" || true; done
    rm -rf "$scratch"
}
trap bench_finish EXIT

# bench_build <target>...: configures when needed, then builds the targets.
bench_build() {
    if [[ ! -f "$build/build.ninja" ]]; then
        "$root/scripts/build.sh" >/dev/null
    fi
    cmake --build "$build" --target "$@" >/dev/null
}

# bench_server pg|mariadb|firebird: makes sure the server's TAVRIMOOR_TEST_* is set.
bench_server() {
    case $1 in
    pg) [[ -n "${TAVRIMOOR_TEST_PG:-}" ]] || source "$root/scripts/servers.d/10-postgresql.sh" >/dev/null ;;
    mariadb) [[ -n "${TAVRIMOOR_TEST_MYSQL:-}" ]] || source "$root/scripts/servers.d/20-mariadb.sh" >/dev/null ;;
    firebird) [[ -n "${TAVRIMOOR_TEST_FB:-}" ]] || source "$root/scripts/servers.d/30-firebird.sh" >/dev/null ;;
    *) echo "unknown server: $1" >&2; return 1 ;;
    esac
}
