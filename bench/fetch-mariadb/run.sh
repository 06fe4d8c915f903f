#!/usr/bin/env bash
# Builds and runs the MariaDB fetch benchmark. Uses the server in TAVRIMOOR_TEST_MYSQL, or
# starts a throw-away one (as the test servers do) when it is unset. Optional argument: runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${TAVRIMOOR_BUILD_DIR:-$root/build}
if [[ ! -f "$build/build.ninja" ]]; then
    "$root/scripts/build.sh" >/dev/null
fi
cmake --build "$build" --target bench_fetch_mariadb >/dev/null

if [[ -z "${TAVRIMOOR_TEST_MYSQL:-}" ]]; then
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
    # shellcheck source=/dev/null
    source "$root/scripts/servers.d/20-mariadb.sh"
fi
"$build/bench/fetch-mariadb/bench_fetch_mariadb" "${1:-3}"
