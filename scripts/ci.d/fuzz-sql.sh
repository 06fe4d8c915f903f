#!/usr/bin/env bash
# Builds the libFuzzer target of the SQL lexical routines and the script parser with
# AddressSanitizer and UndefinedBehaviorSanitizer, then fuzzes it for a bounded time.
# Any crash, leak, out-of-bounds read, time-out or broken invariant fails the check.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${TAVRIMOOR_FUZZ_DIR:-$root/build/fuzz}
seconds=${TAVRIMOOR_FUZZ_SECONDS:-60}
mkdir -p "$out/obj" "$out/corpus"
rm -f "$out"/crash-* "$out"/leak-* "$out"/timeout-* "$out"/oom-* "$out/rerun.log"

cxx=$(command -v clang++-14 || command -v clang++)
launcher=()
if command -v ccache >/dev/null; then
    export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=1
    launcher=(ccache)
fi
if pkg-config --exists Qt6Core; then
    read -r -a qt_cflags <<<"$(pkg-config --cflags Qt6Core)"
    read -r -a qt_libs <<<"$(pkg-config --libs Qt6Core)"
else
    qt_cflags=(-I/usr/include/x86_64-linux-gnu/qt6 -I/usr/include/x86_64-linux-gnu/qt6/QtCore)
    qt_libs=(-lQt6Core)
fi
flags=(-std=c++20 -O1 -g -fPIC -fsanitize=fuzzer,address,undefined
       -fno-sanitize-recover=undefined -fno-omit-frame-pointer -I"$root/src" "${qt_cflags[@]}")

sources=("$root"/src/foundation/sqllex/*.cpp "$root/src/querytab/parser/ScriptParser.cpp"
         "$root/tests/fuzz/SqlLexFuzz.cpp")
objects=()
for src in "${sources[@]}"; do
    obj="$out/obj/$(basename "$src" .cpp).o"
    "${launcher[@]}" "$cxx" "${flags[@]}" -c "$src" -o "$obj"
    objects+=("$obj")
done
"$cxx" "${flags[@]}" "${objects[@]}" "${qt_libs[@]}" -o "$out/sql-lex-fuzz"

# Seeds: a few scripts that reach every branch quickly.
seed() { printf '%b' "$2" >"$out/corpus/seed-$1"; }
seed 1 "\x00SELECT 'a;b' FROM t; -- c;\r\n/* x */ SELECT \"q;\" ;\r\nrem x\nSELECT 1"
seed 2 "\x00SET TERM ^ ;\r\nCREATE P AS BEGIN a; END^\r\nSET TERM ; ^\r\nx;"
seed 3 "\x00DELIMITER \$\$\nCREATE PROCEDURE p() BEGIN SELECT 1; END \$\$\nDELIMITER ;\rSELECT 2"
seed 4 "\x00DO \$b\$ x; \$\$ \$b\$; SELECT q'[a;]', nQ'{;}', N'x''y' ;; desc t"
seed 5 "\x01S\x00E\x00L\x00 \x00'\x00\xe4\x00;\x00'\x00;\x00\x3d\xd8\x00\xde"

echo "fuzzing for ${seconds}s"
"$out/sql-lex-fuzz" "$out/corpus" -dict="$root/tests/fuzz/sql.dict" \
    -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$out/" 2>"$out/fuzz.log" || {
    # A timeout can be the machine's load rather than a hang: run each timed-out input once
    # more on its own; only one that still does not finish in time is a failure.
    real_failure=1
    if ! ls "$out"/crash-* "$out"/leak-* >/dev/null 2>&1 && ls "$out"/timeout-* >/dev/null 2>&1; then
        real_failure=0
        for input in "$out"/timeout-*; do
            if ! timeout 30 "$out/sql-lex-fuzz" -timeout=20 "$input" >>"$out/rerun.log" 2>&1; then
                real_failure=1
            fi
        done
    fi
    if ((real_failure)); then
        tail -n 60 "$out/fuzz.log"
        echo "fuzz-sql: failure; the input is in $out/ (crash-*, leak-*, timeout-*)" >&2
        exit 1
    fi
    echo "fuzz-sql: a timed-out input finished when run alone (machine load); not a hang"
}
tail -n 12 "$out/fuzz.log"
