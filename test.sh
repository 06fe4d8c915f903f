#!/usr/bin/env bash
# Installs what is missing, builds, starts the test database servers on loopback in a
# scratch folder, runs the whole CTest suite and the extra checks, and stops the servers.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

scratch=$(mktemp -d /tmp/tavrimoor-test.XXXXXX)
chmod 755 "$scratch"
export TAVRIMOOR_SCRATCH=$scratch
cleanups=()
on_exit() { cleanups+=("$1"); }
run_cleanups() {
    local i
    for ((i = ${#cleanups[@]} - 1; i >= 0; i--)); do
        eval "${cleanups[i]}" || true
    done
    rm -rf "$scratch"
}
trap run_cleanups EXIT

# Each file starts one server and exports the connection text its tests read.
for server in "$root"/scripts/servers.d/*.sh; do
    [[ -e "$server" ]] || continue
    echo "== starting $(basename "$server" .sh)"
    # shellcheck source=/dev/null
    source "$server"
done

status=0
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$root/build" --output-on-failure -j "$(nproc)" --timeout 600 || status=1

# Extra checks (fuzzing and the like), each a script that exits non-zero on failure.
for check in "$root"/scripts/ci.d/*.sh; do
    [[ -e "$check" ]] || continue
    echo "== $(basename "$check" .sh)"
    bash "$check" || status=1
done
exit $status
