#!/usr/bin/env bash
# Builds and runs the sort benchmark against PostgreSQL (TAVRIMOOR_TEST_PG, or a throw-away
# server as the tests start one). Optional argument: runs (best of; default 3).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${TAVRIMOOR_BUILD_DIR:-$root/build}
if [[ ! -f "$build/build.ninja" ]]; then
    "$root/scripts/build.sh" >/dev/null
fi
cmake --build "$build" --target bench_sort >/dev/null
if [[ -z "${TAVRIMOOR_TEST_PG:-}" ]]; then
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
    source "$root/scripts/servers.d/10-postgresql.sh" >/dev/null
fi
"$build/bench/sort/bench_sort" "${1:-3}"
