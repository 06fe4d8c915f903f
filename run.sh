#!/usr/bin/env bash
# Installs what is missing, builds and starts Tavrimoor.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
program="${TAVRIMOOR_BUILD_DIR:-$root/build}/app/tavrimoor"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "No display found: starting Tavrimoor on a virtual display (Xvfb)."
    exec xvfb-run -a "$program" "$@"
fi
exec "$program" "$@"
