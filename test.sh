#!/usr/bin/env bash
# Installs what is missing, builds, starts the test database servers on loopback in a
# scratch folder, runs the whole CTest suite and the extra checks, and stops the servers.
# Ends with the time each stage took.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"

stage_names=()
stage_seconds=()
stage_started=$SECONDS
stage_current=
# Closes the running stage (if any) and opens the next one.
stage() {
    if [[ -n "$stage_current" ]]; then
        stage_names+=("$stage_current")
        stage_seconds+=($((SECONDS - stage_started)))
    fi
    stage_current=${1:-}
    stage_started=$SECONDS
}
print_stages() {
    stage
    local i
    echo "== stage times"
    for i in "${!stage_names[@]}"; do
        printf '%-24s %4d:%02d\n' "${stage_names[i]}" $((stage_seconds[i] / 60)) $((stage_seconds[i] % 60))
    done
    printf '%-24s %4d:%02d\n' total $((SECONDS / 60)) $((SECONDS % 60))
}
cleanups=()
on_exit() { cleanups+=("$1"); }
run_cleanups() {
    local i
    stage "stop servers"
    for ((i = ${#cleanups[@]} - 1; i >= 0; i--)); do
        eval "${cleanups[i]}" || true
    done
    [[ -n "${scratch:-}" ]] && rm -rf "$scratch"
    print_stages
}
trap run_cleanups EXIT

# The checks build a tree of their own, lightly optimised and without debug information: it
# compiles in two thirds of the optimised build's time and runs the same tests. ./run.sh and the
# benchmarks keep the optimised build in build/.
export TAVRIMOOR_BUILD_DIR=${TAVRIMOOR_BUILD_DIR:-$root/build/check}
export TAVRIMOOR_BUILD_FLAGS=${TAVRIMOOR_BUILD_FLAGS--O1 -DNDEBUG}

stage install
"$root/scripts/install-deps.sh"
stage build
"$root/scripts/build.sh"

stage servers
scratch=$(mktemp -d /tmp/tavrimoor-test.XXXXXX)
chmod 755 "$scratch"
export TAVRIMOOR_SCRATCH=$scratch

# Each file starts one server and exports the connection text its tests read.
for server in "$root"/scripts/servers.d/*.sh; do
    [[ -e "$server" ]] || continue
    echo "== starting $(basename "$server" .sh)"
    # shellcheck source=/dev/null
    source "$server"
done

stage tests
status=0
export QT_QPA_PLATFORM=offscreen
# Many tests wait on servers and on the display's timers: below four cores three tests share
# two cores, as in the sanitizer stage.
cores=$(nproc)
ctest_jobs=$cores
[[ $cores -lt 4 ]] && ctest_jobs=$((cores * 3 / 2))
ctest --test-dir "$TAVRIMOOR_BUILD_DIR" --output-on-failure -j "$ctest_jobs" --timeout 600 || status=1

# Extra checks (fuzzing and the like), each a script that exits non-zero on failure. The
# servers keep running for them.
for check in "$root"/scripts/ci.d/*.sh; do
    [[ -e "$check" ]] || continue
    stage "$(basename "$check" .sh)"
    echo "== $(basename "$check" .sh)"
    bash "$check" || status=1
done
exit $status
