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
    cmake --build "$build" -j "${TAVRIMOOR_JOBS:-$(nproc)}" --target "$@" >/dev/null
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

# bench_pg_env: exports PGHOST, PGPORT, PGDATABASE, PGUSER and PGPASSWORD from TAVRIMOOR_TEST_PG
# for psql (call bench_server pg first).
bench_pg_env() {
    local -A pg
    local pair
    for pair in $TAVRIMOOR_TEST_PG; do pg[${pair%%=*}]=${pair#*=}; done
    export PGHOST=${pg[host]} PGPORT=${pg[port]} PGDATABASE=${pg[dbname]} PGUSER=${pg[user]} PGPASSWORD=${pg[password]:-}
}

# bench_result <name> <ours> <anchor> <unit> <target>: the machine-readable line of one figure,
# read by run-all.sh beside the human-readable text: ours, the anchor from the same run ("-"
# where it has none) and the target its issue set. Targets: "x<=1.5" compares ours / anchor,
# "<5" or ">=10" compares ours itself, several are separated by blanks, "none" where no target
# was set; any other text is shown as it stands.
bench_result() { printf 'RESULT\t%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" "$5"; }

ms() { date +%s%3N; }
# time_ms <command...>: runs it, output dropped, and prints its wall time in ms.
time_ms() {
    local t0 t1
    t0=$(ms)
    "$@" >/dev/null
    t1=$(ms)
    echo $((t1 - t0))
}
# best_ms <runs> <command...>: the fastest of several runs in ms (a client's start included).
best_ms() {
    local n=$1 best=999999999 t i
    shift
    for ((i = 0; i < n; i++)); do
        t=$(time_ms "$@")
        ((t < best)) && best=$t
    done
    echo "$best"
}
