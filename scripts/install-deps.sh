#!/usr/bin/env bash
# Installs every Debian package listed under scripts/packages.d/ that is not yet installed, and
# makes the de_DE.UTF-8 locale that number and date tests run under.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

need_root() {
    if [[ $(id -u) -ne 0 ]]; then
        echo "$1 and this script is not running as root." >&2
        exit 1
    fi
}

# A comma-decimal locale for the tests (the locales package provides locale-gen).
make_locale() {
    if locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
        return
    fi
    need_root "The de_DE.UTF-8 locale is missing"
    if grep -q '^# *de_DE.UTF-8 UTF-8' /etc/locale.gen; then
        sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
    elif ! grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen; then
        echo 'de_DE.UTF-8 UTF-8' >>/etc/locale.gen
    fi
    locale-gen
}

wanted=$(cat "$here"/packages.d/*.txt | sed -e 's/#.*//' -e 's/[[:space:]]//g' | grep -v '^$' | sort -u)
missing=()
for pkg in $wanted; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
if ((${#missing[@]} == 0)); then
    make_locale
    exit 0
fi
echo "Installing: ${missing[*]}"
need_root "Packages are missing (${missing[*]})"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
# Servers are started by the test script in scratch folders, never as system services.
if [[ ! -e /usr/sbin/policy-rc.d ]]; then
    printf '#!/bin/sh\nexit 101\n' >/usr/sbin/policy-rc.d
    chmod +x /usr/sbin/policy-rc.d
    trap 'rm -f /usr/sbin/policy-rc.d' EXIT
fi
apt-get install -y -q --no-install-recommends "${missing[@]}"
make_locale
