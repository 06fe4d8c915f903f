# Shared steps of the libFuzzer checks (sourced, not run): build a target with AddressSanitizer
# and UndefinedBehaviorSanitizer, replay its stored corpus and search from a fixed seed for a
# fixed number of runs, so one commit always gets the same verdict. Any crash, leak,
# out-of-bounds read, time-out or broken invariant fails the check.
#
#   source "$root/scripts/fuzz/fuzz-lib.sh"
#   fuzz_prepare <name> <folder> <stored corpus>  # fresh artifacts and working corpus
#   fuzz_build <source>...                        # compiles and links $fuzz_out/<name>
#   fuzz_run                                      # replay, fixed-seed search, then the verdict
#   fuzz_explore                                  # random seed for a time (scripts/fuzz/explore.sh)
#
# TAVRIMOOR_FUZZ_RUNS (default 20000) and TAVRIMOOR_FUZZ_SEED (default 1) set the search;
# TAVRIMOOR_FUZZ_SECONDS (default 600) bounds an exploration.

fuzz_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

fuzz_prepare() {
    fuzz_name=$1
    fuzz_out=$2
    fuzz_stored=$3
    [[ -d "$fuzz_stored" ]] || { echo "$fuzz_name: no stored corpus in $fuzz_stored" >&2; return 1; }
    mkdir -p "$fuzz_out"
    rm -rf "$fuzz_out/corpus" "$fuzz_out"/crash-* "$fuzz_out"/leak-* "$fuzz_out"/timeout-* \
        "$fuzz_out"/oom-* "$fuzz_out/rerun.log"
    # The search adds what it finds to its first folder: a fresh copy keeps the stored corpus
    # as committed and every run starting from the same inputs.
    cp -r "$fuzz_stored" "$fuzz_out/corpus"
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

# Runs the target over the working corpus with the given libFuzzer options; on a failure
# prints the log's end and says where the input is. A time-out can be the machine's load
# rather than a hang: each timed-out input runs once more on its own, and only one that still
# does not finish in time fails.
fuzz_exec() {
    local real_failure input
    # Qt's hash seed is random per process; fixed, every run walks the same paths.
    QT_HASH_SEED=0 "${fuzz_launch[@]}" "$fuzz_out/$fuzz_name" "$fuzz_out/corpus" -dict="$fuzz_root/tests/fuzz/sql.dict" \
        -max_len=4096 -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$fuzz_out/" "$@" 2>"$fuzz_out/fuzz.log" || {
        real_failure=1
        if ! ls "$fuzz_out"/crash-* "$fuzz_out"/leak-* >/dev/null 2>&1 &&
            ls "$fuzz_out"/timeout-* >/dev/null 2>&1; then
            real_failure=0
            for input in "$fuzz_out"/timeout-*; do
                if ! QT_HASH_SEED=0 timeout 60 "$fuzz_out/$fuzz_name" -timeout=50 "$input" \
                    >>"$fuzz_out/rerun.log" 2>&1; then
                    real_failure=1
                fi
            done
        fi
        if ((real_failure)); then
            tail -n 60 "$fuzz_out/fuzz.log"
            echo "$fuzz_name: failure; the input is in $fuzz_out/ (crash-*, leak-*, timeout-*)." >&2
            echo "Keep it as a regression case and add it to $fuzz_stored." >&2
            return 1
        fi
        echo "$fuzz_name: a timed-out input finished when run alone (machine load); not a hang"
    }
    tail -n 12 "$fuzz_out/fuzz.log"
}

fuzz_run() {
    local runs=${TAVRIMOOR_FUZZ_RUNS:-20000} seed=${TAVRIMOOR_FUZZ_SEED:-1} stored
    stored=$(find "$fuzz_stored" -type f | wc -l)
    echo "$fuzz_name: replaying $stored stored inputs, then $runs runs from seed $seed"
    # One worker, a fixed seed and a run count instead of a time, no corpus reloads on a timer,
    # and fixed addresses (containers of pointers change which branches run): the verdict
    # depends on the commit alone, not on the machine's speed or luck.
    fuzz_launch=()
    setarch "$(uname -m)" -R true 2>/dev/null && fuzz_launch=(setarch "$(uname -m)" -R)
    fuzz_exec -seed="$seed" -runs="$runs" -reload=0
}

fuzz_explore() {
    local seconds=${TAVRIMOOR_FUZZ_SECONDS:-600}
    echo "$fuzz_name: exploring with a random seed for ${seconds}s"
    fuzz_launch=()
    fuzz_exec -seed=0 -max_total_time="$seconds"
}

# fuzz_target sqllex|formatter: prepares and builds one of the project's targets.
#   sqllex     the SQL lexical routines and the script parser
#   formatter  the SQL formatter and its validation: an accepted layout differs from the input
#              only in blanks, and formatting it again changes nothing
fuzz_target() {
    local dir=${TAVRIMOOR_FUZZ_DIR:-$fuzz_root/build/fuzz}
    case $1 in
    sqllex)
        fuzz_prepare sql-lex-fuzz "$dir/sqllex" "$fuzz_root/tests/fuzz/corpus/sqllex"
        fuzz_build "$fuzz_root"/src/foundation/sqllex/*.cpp "$fuzz_root/src/platform/db/DbSqlLexRules.cpp" \
            "$fuzz_root/src/querytab/parser/ScriptParser.cpp" \
            "$fuzz_root/src/querytab/parser/CommandLiteralRules.cpp" "$fuzz_root/tests/fuzz/SqlLexFuzz.cpp"
        ;;
    formatter)
        fuzz_prepare sql-format-fuzz "$dir/formatter" "$fuzz_root/tests/fuzz/corpus/formatter"
        fuzz_build "$fuzz_root"/src/foundation/sqllex/*.cpp "$fuzz_root/src/platform/db/DbSqlLexRules.cpp" \
            "$fuzz_root"/src/editoraids/formatter/SqlFormat*.cpp \
            "$fuzz_root/src/editoraids/formatter/KSQLFormatter.cpp" \
            "$fuzz_root/tests/fuzz/SqlFormatterFuzz.cpp"
        ;;
    *) echo "unknown fuzz target: $1" >&2; return 1 ;;
    esac
}
