#!/usr/bin/env bash
# Installs what is missing, builds and starts Tavrimoor.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
echo "Tavrimoor: checking the packages it needs (the first time, installing them takes a few minutes)."
"$root/scripts/install-deps.sh"
if [[ ! -x "${TAVRIMOOR_BUILD_DIR:-$root/build}/app/tavrimoor" ]]; then
    echo "Tavrimoor: building the program. The first build takes about 10 minutes on 2 cores" \
        "(less on more); later starts rebuild only what changed."
fi
# Only the program: ./test.sh builds the tests and benchmarks.
"$root/scripts/build.sh" tavrimoor_program
program="${TAVRIMOOR_BUILD_DIR:-$root/build}/app/tavrimoor"
# On a machine without saved logins the program adds "SQLite sample" (a small SQLite database
# through its ODBC driver), so the first start can log in and run SQL at once.
export TAVRIMOOR_SAMPLE_LOGIN=1
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "No display found: starting Tavrimoor on a virtual display (Xvfb)."
    exec xvfb-run -a "$program" "$@"
fi
exec "$program" "$@"
