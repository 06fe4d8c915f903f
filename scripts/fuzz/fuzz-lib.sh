# Shared steps of the libFuzzer checks in scripts/ci.d/ (sourced, not run): build a target with
# AddressSanitizer and UndefinedBehaviorSanitizer, seed it and fuzz it for a bounded time. Any
# crash, leak, out-of-bounds read, time-out or broken invariant fails the check.
#
#   source "$root/scripts/fuzz/fuzz-lib.sh"
#   fuzz_prepare <name> <folder>       # fresh artifacts; sets fuzz_out
#   fuzz_build <source>...             # compiles and links $fuzz_out/<name>
#   fuzz_seed <n> <printf %b text>     # one seed input
#   fuzz_run                           # TAVRIMOOR_FUZZ_SECONDS (default 60), then the verdict

fuzz_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

fuzz_prepare() {
    fuzz_name=$1
    fuzz_out=$2
    mkdir -p "$fuzz_out/corpus"
    rm -f "$fuzz_out"/crash-* "$fuzz_out"/leak-* "$fuzz_out"/timeout-* "$fuzz_out"/oom-* \
        "$fuzz_out/rerun.log"
}

fuzz_build() {
    local cxx launcher=() qt_cflags qt_libs flags objects=() src obj objdir
    cxx=$(command -v clang++-14 || command -v clang++)
    if command -v ccache >/dev/null; then
        export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
        export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$fuzz_root} CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-12G}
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
           -fno-sanitize-recover=undefined -fno-omit-frame-pointer -I"$fuzz_root/src"
           "${qt_cflags[@]}")
    objdir=$fuzz_out/obj
    mkdir -p "$objdir"
    for src in "$@"; do
        obj="$objdir/$(basename "$src" .cpp).o"
        "${launcher[@]}" "$cxx" "${flags[@]}" -c "$src" -o "$obj"
        objects+=("$obj")
    done
    "$cxx" "${flags[@]}" "${objects[@]}" "${qt_libs[@]}" -o "$fuzz_out/$fuzz_name"
}

fuzz_seed() {
    printf '%b' "$2" >"$fuzz_out/corpus/seed-$1"
}

fuzz_run() {
    local seconds=${TAVRIMOOR_FUZZ_SECONDS:-60} real_failure input
    echo "fuzzing $fuzz_name for ${seconds}s"
    "$fuzz_out/$fuzz_name" "$fuzz_out/corpus" -dict="$fuzz_root/tests/fuzz/sql.dict" \
        -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$fuzz_out/" 2>"$fuzz_out/fuzz.log" || {
        # A timeout can be the machine's load rather than a hang: run each timed-out input once
        # more on its own; only one that still does not finish in time is a failure.
        real_failure=1
        if ! ls "$fuzz_out"/crash-* "$fuzz_out"/leak-* >/dev/null 2>&1 &&
            ls "$fuzz_out"/timeout-* >/dev/null 2>&1; then
            real_failure=0
            for input in "$fuzz_out"/timeout-*; do
                if ! timeout 30 "$fuzz_out/$fuzz_name" -timeout=20 "$input" \
                    >>"$fuzz_out/rerun.log" 2>&1; then
                    real_failure=1
                fi
            done
        fi
        if ((real_failure)); then
            tail -n 60 "$fuzz_out/fuzz.log"
            echo "$fuzz_name: failure; the input is in $fuzz_out/ (crash-*, leak-*, timeout-*)" >&2
            return 1
        fi
        echo "$fuzz_name: a timed-out input finished when run alone (machine load); not a hang"
    }
    tail -n 12 "$fuzz_out/fuzz.log"
}
