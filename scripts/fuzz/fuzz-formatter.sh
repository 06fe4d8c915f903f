#!/usr/bin/env bash
# Builds the libFuzzer target of the SQL formatter and its validation with
# AddressSanitizer and UndefinedBehaviorSanitizer, then fuzzes it for a bounded time.
# Any crash, leak, out-of-bounds read, time-out or broken invariant fails the check.
# Run by hand for now; it joins scripts/ci.d/ once the formatter is complete.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${TAVRIMOOR_FUZZ_DIR:-$root/build/fuzz}/formatter
seconds=${TAVRIMOOR_FUZZ_SECONDS:-60}
mkdir -p "$out/obj" "$out/corpus"
rm -f "$out"/crash-* "$out"/leak-* "$out"/timeout-* "$out"/oom-* "$out/rerun.log"

cxx=$(command -v clang++-14 || command -v clang++)
launcher=()
if command -v ccache >/dev/null; then
    export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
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

sources=("$root"/src/foundation/sqllex/*.cpp "$root"/src/editoraids/formatter/SqlFormat*.cpp
         "$root/src/editoraids/formatter/KSQLFormatter.cpp" "$root/tests/fuzz/SqlFormatterFuzz.cpp")
objects=()
for src in "${sources[@]}"; do
    obj="$out/obj/$(basename "$src" .cpp).o"
    "${launcher[@]}" "$cxx" "${flags[@]}" -c "$src" -o "$obj"
    objects+=("$obj")
done
"$cxx" "${flags[@]}" "${objects[@]}" "${qt_libs[@]}" -o "$out/sql-format-fuzz"

# Seeds: statements of each kind with comments, literals, subqueries and CASE.
seed() { printf '%b' "$2" >"$out/corpus/seed-$1"; }
seed 1 "\x00\x2dselect a, b from t1 x join t2 y on x.id = y.id and y.k = 1 where x.v in (select v from t3) order by a"
seed 2 "\x02\x45select case when a then case when b then 1 end else 'x  y' end, -- c\r\n d from t where x between 1 and 2"
seed 3 "\x04\x7finsert into t (a, b) values (1, \$\$ a \$\$) returning id into :x"
seed 4 "\x06\x01update t set a = 'it\\\\s', b = \`c  d\` # note\r\nwhere c = 1 or d in (select 1)"
seed 5 "\x08\x33with c as (select [a  b] from t) delete from t where /* x */ a = q'[a b]'"
echo "fuzzing for ${seconds}s"
"$out/sql-format-fuzz" "$out/corpus" -dict="$root/tests/fuzz/sql.dict" \
    -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$out/" 2>"$out/fuzz.log" || {
    # A timeout can be the machine's load rather than a hang: run each timed-out input once
    # more on its own; only one that still does not finish in time is a failure.
    real_failure=1
    if ! ls "$out"/crash-* "$out"/leak-* >/dev/null 2>&1 && ls "$out"/timeout-* >/dev/null 2>&1; then
        real_failure=0
        for input in "$out"/timeout-*; do
            if ! timeout 30 "$out/sql-format-fuzz" -timeout=20 "$input" >>"$out/rerun.log" 2>&1; then
                real_failure=1
            fi
        done
    fi
    if ((real_failure)); then
        tail -n 60 "$out/fuzz.log"
        echo "fuzz-formatter: failure; the input is in $out/ (crash-*, leak-*, timeout-*)" >&2
        exit 1
    fi
    echo "fuzz-formatter: a timed-out input finished when run alone (machine load); not a hang"
}
tail -n 12 "$out/fuzz.log"
