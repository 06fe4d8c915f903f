#!/usr/bin/env bash
# Cell detail benchmarks. (1) A 16 MB random bytea cell from PostgreSQL through the query
# tab's cell detail (not UTF-8: the hex view) to the viewer's first paint, beside xxd over the
# same bytes to /dev/null. Then the record-deletion benchmark (delete.sh) when it is there.
# Uses the server in TAVRIMOOR_TEST_PG or starts a throw-away one. Optional argument: runs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../common.sh"
bench_build bench_cellview
bench_server pg

echo "== cell detail: 16 MB bytea"
QT_QPA_PLATFORM=offscreen TAVRIMOOR_REGISTRY="$scratch" \
    "$build/bench/cellview/bench_cellview" "${1:-3}" "$scratch"

if [[ -f "$here/delete.sh" ]]; then
    echo "== record deletion"
    bash "$here/delete.sh" "$@"
fi
