#!/usr/bin/env bash
# The live Calc check: runs the Calc export's tests against a headless office with a private
# profile (dates shown as dates, a template path with blanks and "#", an empty result,
# CloseAfterSave, a refused overwrite), then runs the native spreadsheet tests again with
# TAVRIMOOR_SPREADSHEET_OUT set and opens every .xlsx and .xls they wrote with the office's CSV
# converter; any failure fails the check. scripts/install-deps.sh installs Calc and the SDK,
# so the build already holds the office link module.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${TAVRIMOOR_BUILD_DIR:-$root/build}
jobs=${TAVRIMOOR_JOBS:-$(nproc)}
start=$SECONDS

# A checkout whose install step predates the office packages gets them here.
packages=(libreoffice-calc-nogui libreoffice-dev)
missing=()
for pkg in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
if ((${#missing[@]})); then
    if [[ $(id -u) -ne 0 ]]; then
        echo "calc: ${missing[*]} missing and this script is not running as root" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
installed=$SECONDS

export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
export CCACHE_NOHASHDIR=1
# The plain and the sanitizer trees together outgrow ccache's 5 GB default, which would evict
# one tree while the other builds.
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-12G}
if [[ -f "$build/CMakeCache.txt" ]]; then
    if [[ ! -f "$build/app/libtavrimoor_calclink.so" ]]; then
        # Configure again so CMake finds an SDK installed after the last configure.
        cmake "$build" >/dev/null
    fi
    cmake --build "$build" -j "$jobs" --target tavrimoor_calclink test_output
else
    TAVRIMOOR_BUILD_DIR=$build "$root/scripts/build.sh"
fi
module=$build/app/libtavrimoor_calclink.so
if [[ ! -f "$module" ]]; then
    echo "calc: the office link module was not built (see CMake's LibreOffice SDK message)" >&2
    exit 1
fi
built=$SECONDS

scratch=$(mktemp -d /tmp/tavrimoor-calc.XXXXXX)
# Offices a failed test left running are found by their private profile, which only they use.
stop_offices() {
    local cmd pid
    for cmd in /proc/[0-9]*/cmdline; do
        pid=${cmd#/proc/}
        pid=${pid%/cmdline}
        if { tr '\0' ' ' <"$cmd"; } 2>/dev/null | grep -qF -- "$scratch/"; then
            kill "$pid" 2>/dev/null || true
        fi
    done
}
trap 'stop_offices; rm -rf "$scratch"' EXIT

export QT_QPA_PLATFORM=offscreen
export TAVRIMOOR_CALC_MODULE=$module
export TAVRIMOOR_CALC_PROFILE=$scratch/profile
export TAVRIMOOR_CALC_HEADLESS=1
# Workbooks already in a given folder are converted too.
export TAVRIMOOR_SPREADSHEET_OUT=${TAVRIMOOR_SPREADSHEET_OUT:-$scratch/native}
mkdir -p "$TAVRIMOOR_SPREADSHEET_OUT"
status=0

# The live tests share one office profile, so they run one after the other.
ctest --test-dir "$build" -R '^LiveOpenCalcOfficeTest\.' -j 1 --output-on-failure --timeout 600 ||
    status=1
live=$SECONDS

ctest --test-dir "$build" -R '(Excel|Xlsx|Xls|Spread|Workbook)' -E '(^de_DE\.|LiveOpenCalc)' \
    -j "$jobs" --output-on-failure --timeout 600 || status=1

# Every workbook under a name of its own, so no two give the same CSV name; each kind opened
# with its own import filter, so a damaged file cannot pass as text.
flat=$scratch/books
mkdir -p "$flat/xlsx" "$flat/xls" "$scratch/csv"
n=0
while IFS= read -r -d '' book; do
    n=$((n + 1))
    kind=xls
    [[ ${book,,} == *.xlsx ]] && kind=xlsx
    cp "$book" "$flat/$kind/$(printf '%04d' "$n")-$(basename "$book")"
done < <(find "$TAVRIMOOR_SPREADSHEET_OUT" -type f \( -iname '*.xlsx' -o -iname '*.xls' \) -print0)
if ((n == 0)); then
    echo "calc: the native spreadsheet tests wrote no workbook into TAVRIMOOR_SPREADSHEET_OUT"
else
    for kind in xlsx xls; do
        compgen -G "$flat/$kind/*" >/dev/null || continue
        filter="MS Excel 97"
        [[ $kind == xlsx ]] && filter="Calc Office Open XML"
        soffice "-env:UserInstallation=file://$scratch/convert-profile" --headless \
            "--infilter=$filter" --convert-to csv --outdir "$scratch/csv" "$flat/$kind"/* \
            >>"$scratch/convert.log" 2>&1 || true
    done
    bad=0
    for book in "$flat"/*/*; do
        name=$(basename "$book")
        if [[ ! -s "$scratch/csv/${name%.*}.csv" ]]; then
            echo "calc: the office could not open ${name#*-}" >&2
            bad=1
        fi
    done
    if ((bad)); then
        grep -v javaldx "$scratch/convert.log" >&2 || true
        status=1
    else
        echo "calc: the office opened all $n workbooks the native tests wrote"
    fi
fi

echo "calc: install $((installed - start)) s, build $((built - installed)) s, live tests $((live - built)) s, native and conversion $((SECONDS - live)) s"
exit $status
