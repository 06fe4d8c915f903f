#!/usr/bin/env bash
# Builds the test suites with AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer
# into their own build folder and runs them with CTest. test.sh keeps the database servers
# running while this runs, so the server tests take part when TAVRIMOOR_TEST_* are set.
# Any memory error, leak in our code or undefined behaviour fails the check.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${TAVRIMOOR_SANITIZE_DIR:-$root/build/asan}
jobs=${TAVRIMOOR_JOBS:-$(nproc)}
# A regular expression of CTest names to run (empty: every suite).
only=${TAVRIMOOR_SANITIZE_TESTS:-}
start=$SECONDS

export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
export CCACHE_NOHASHDIR=1
# The plain and the sanitizer trees together outgrow ccache's 5 GB default, which would evict
# one tree while the other builds.
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-12G}
supp=$root/scripts/sanitizers
# The test list is read from each executable right after it links, so the options must be set
# for the build as well as for the run.
# intercept_tls_get_addr=0: the leak check's thread stop reads a client library's dynamic TLS
# range as garbage under glibc 2.36 ("Tracer caught signal 11" at exit); without the hook it
# skips that range instead of crashing.
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=0:strict_init_order=1:check_initialization_order=1:symbolize=1:intercept_tls_get_addr=0
export LSAN_OPTIONS=suppressions=$supp/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp

cc=$(command -v clang-14 || command -v clang)
cxx=$(command -v clang++-14 || command -v clang++)
flags="-O1 -gline-tables-only -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=all"
cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DTAVRIMOOR_BUILD_BENCH=OFF \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache >/dev/null
find "$build" -path '*_autogen/timestamp' -delete 2>/dev/null || true
# On a small machine the whole instrumented suite would not fit CI's time: there it covers the
# folders whose code handles raw bytes, files and client libraries (driver layer, registry,
# lexical routines, spool files) and leaves the widget suites to the plain run.
cores=$(nproc)
if [[ -z "${TAVRIMOOR_SANITIZE_ALL:-}" && $cores -lt 4 ]]; then
    folders=(platform foundation querytab shared)
    echo "sanitizers: $cores cores, so only the ${folders[*]} suites"
    targets=()
    for f in "${folders[@]}"; do targets+=(--target "test_$f"); done
    cmake --build "$build" -j "$jobs" "${targets[@]}"
    labels="^($(IFS='|'; echo "${folders[*]}"))\$"
    # Many of the tests wait on servers, so three tests share two cores.
    ctest_jobs=$((cores * 3 / 2))
else
    cmake --build "$build" -j "$jobs"
    labels=
fi
built=$SECONDS

# The repeat and many-process stress tests and the timed ones run minutes each when
# instrumented, and a timing limit means nothing there; the plain run keeps them.
skip='FormatterCorpusLayout|ManyLocalStatementsKeepTheStackFlat|ProcessesWritingAtOnce|SixteenProcesses|InLinearTime'

export QT_QPA_PLATFORM=offscreen
args=(--test-dir "$build" --output-on-failure -j "${TAVRIMOOR_CTEST_JOBS:-${ctest_jobs:-$(nproc)}}" --timeout 900)
[[ -n "$only" ]] && args+=(-R "$only")
[[ -n "${skip:-}" ]] && args+=(-E "$skip")
[[ -n "$labels" ]] && args+=(-L "$labels")
# The comma-locale runs repeat the same code paths.
args+=(-LE locale)
status=0
ctest "${args[@]}" || status=1
echo "sanitizers: build $((built - start)) s, tests $((SECONDS - built)) s"
exit $status
