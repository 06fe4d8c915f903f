#!/usr/bin/env bash
# Runs every benchmark under bench/ in turn (each bench/<name>/run.sh with its own defaults;
# completion once for PostgreSQL and once for MariaDB) after building them all once, with one
# set of servers for all of them, and prints one table of the figures they report on their
# RESULT lines: each figure, its anchor from the same run, the ratio and the target. Each
# benchmark's own output is shown as it runs. A benchmark that fails is reported in the table
# and the rest go on.
# Usage: bench/run-all.sh [markdown-file]  (the table is also written there as Markdown)
# TAVRIMOOR_BENCH_ONLY="grid parser" runs only those; TAVRIMOOR_BENCH_TIMEOUT (seconds, default
# 1800) ends a benchmark that runs longer.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
markdown=${1:-}
limit=${TAVRIMOOR_BENCH_TIMEOUT:-1800}
started=$(date +%s)
load_start=$(cut -d' ' -f1-3 /proc/loadavg)

# The runs: a folder name, then the arguments its run.sh gets.
runs=()
for script in "$here"/*/run.sh; do
    name=$(basename "$(dirname "$script")")
    if [[ -n "${TAVRIMOOR_BENCH_ONLY:-}" && " $TAVRIMOOR_BENCH_ONLY " != *" $name "* ]]; then
        continue
    fi
    case $name in
    completion) runs+=("completion pg" "completion mariadb") ;;
    *) runs+=("$name") ;;
    esac
done

# Build once: every benchmark's executables (as their CMakeLists name them) and the program.
targets=(tavrimoor)
for list in "$here"/*/CMakeLists.txt; do
    name=$(basename "$(dirname "$list")")
    if [[ -n "${TAVRIMOOR_BENCH_ONLY:-}" && " $TAVRIMOOR_BENCH_ONLY " != *" $name "* ]]; then
        continue
    fi
    mapfile -t -O "${#targets[@]}" targets < <(sed -n 's/^ *add_executable(\([A-Za-z0-9_]*\).*/\1/p' "$list")
done
echo "== building ${targets[*]}"
if ! bench_build "${targets[@]}"; then
    echo "the build failed: no benchmark was run" >&2
    exit 1
fi

# One set of servers for every benchmark (a server already named in TAVRIMOOR_TEST_* is used).
bench_server pg || exit 1
bench_server mariadb || exit 1

rows="$scratch/rows.tsv" # benchmark, figure, ours, anchor, unit, target; or a failure
: >"$rows"
for run in "${runs[@]}"; do
    read -r name args <<<"$run"
    log="$scratch/${run// /-}.log"
    echo
    echo "== $run ($(date -u +%H:%M:%S) UTC, load $(cut -d' ' -f1-3 /proc/loadavg))"
    t0=$(date +%s)
    # shellcheck disable=SC2086 # the arguments are words
    timeout --kill-after=30 "$limit" bash "$here/$name/run.sh" $args 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
    secs=$(($(date +%s) - t0))
    awk -F'\t' -v OFS='\t' -v bench="$run" '$1 == "RESULT" && NF >= 6 { print bench, $2, $3, $4, $5, $6 }' \
        "$log" >>"$rows"
    if ((status != 0)); then
        why="exit $status"
        ((status == 124 || status == 137)) && why="stopped after $limit s"
        last=$(grep -v '^RESULT' "$log" | grep -v '^[[:space:]]*$' | tail -n 1 | cut -c1-80)
        printf '%s\tFAILED (%s): %s\t-\t-\t-\t-\n' "$run" "$why" "${last//$'\t'/ }" >>"$rows"
    elif ! grep -q '^RESULT' "$log"; then
        printf '%s\tno figures reported\t-\t-\t-\t-\n' "$run" >>"$rows"
    fi
    echo "== $run: $secs s, exit $status"
done

total=$(($(date +%s) - started))
load_end=$(cut -d' ' -f1-3 /proc/loadavg)

# The table: ratio = ours / anchor; a target is judged where it is written as conditions.
table() { # text | markdown
    awk -F'\t' -v style="$1" '
    function num(s) { return s ~ /^-?[0-9]+(\.[0-9]*)?([eE][-+]?[0-9]+)?$/ || s ~ /^-?\.[0-9]+$/ }
    function nice(v,    a) {
        a = v < 0 ? -v : v
        if (a >= 100) return sprintf("%.0f", v)
        if (a >= 10) return sprintf("%.1f", v)
        if (a >= 1) return sprintf("%.2f", v)
        return sprintf("%.3g", v)
    }
    function show(cond, unit,    op, v) {
        if (cond ~ /^x/) { sub(/^x/, "", cond); match(cond, /^[<>]=?/)
            return substr(cond, 1, RLENGTH) " " substr(cond, RLENGTH + 1) "x anchor" }
        match(cond, /^[<>]=?/)
        return substr(cond, 1, RLENGTH) " " substr(cond, RLENGTH + 1) " " unit
    }
    function holds(v, cond,    op, limit) {
        match(cond, /^[<>]=?/); op = substr(cond, 1, RLENGTH); limit = substr(cond, RLENGTH + 1) + 0
        if (op == "<") return v < limit
        if (op == "<=") return v <= limit
        if (op == ">") return v > limit
        return v >= limit
    }
    {
        bench = $1; figure = $2; ours = $3; anchor = $4; unit = $5; target = $6
        if (ours == "-" && anchor == "-" && unit == "-") {   # a failure or an empty run
            n++; B[n] = bench; F[n] = figure; O[n] = "-"; A[n] = "-"; R[n] = "-"; T[n] = "-"
            V[n] = (figure ~ /^FAILED/) ? "FAILED" : "-"; next
        }
        ratio = (num(ours) && num(anchor) && anchor + 0 != 0) ? ours / anchor : ""
        # Conditions: x<=1.5 (on the ratio), <5 (on ours); anything else is shown as it stands.
        k = split(target, c, " "); judged = (k > 0 && target != "none")
        for (i = 1; i <= k; i++) if (c[i] !~ /^x?[<>]=?-?[0-9.]+$/) judged = 0
        shown = ""; verdict = "-"
        if (target == "none") shown = "none set"
        else if (!judged) shown = target
        else {
            verdict = "met"
            for (i = 1; i <= k; i++) {
                shown = shown (i > 1 ? ", " : "") show(c[i], unit)
                if (c[i] ~ /^x/) { cond = substr(c[i], 2); ok = (ratio != "") && holds(ratio, cond) }
                else ok = num(ours) && holds(ours + 0, c[i])
                if (!ok) verdict = (ratio == "" && c[i] ~ /^x/ || !num(ours)) ? "-" : "MISSED"
                if (verdict == "-") break
            }
        }
        n++; B[n] = bench; F[n] = figure; O[n] = num(ours) ? nice(ours) " " unit : (ours == "" ? "-" : ours)
        A[n] = num(anchor) ? nice(anchor) " " unit : (anchor == "" ? "-" : anchor)
        R[n] = (ratio == "") ? "-" : sprintf(ratio >= 100 ? "%.0f" : "%.2f", ratio); T[n] = shown; V[n] = verdict
    }
    END {
        H[1] = "benchmark"; H[2] = "figure"; H[3] = "ours"; H[4] = "anchor"; H[5] = "ratio"
        H[6] = "target"; H[7] = "verdict"
        for (i = 1; i <= n; i++) {
            C[i, 1] = B[i]; C[i, 2] = F[i]; C[i, 3] = O[i]; C[i, 4] = A[i]; C[i, 5] = R[i]
            C[i, 6] = T[i]; C[i, 7] = V[i]
        }
        if (style == "markdown") {
            print "| " H[1] " | " H[2] " | " H[3] " | " H[4] " | " H[5] " | " H[6] " | " H[7] " |"
            print "|---|---|---:|---:|---:|---|---|"
            for (i = 1; i <= n; i++) {
                line = "|"
                for (j = 1; j <= 7; j++) { cell = C[i, j]; gsub(/\|/, "\\|", cell); line = line " " cell " |" }
                print line
            }
            exit
        }
        for (j = 1; j <= 7; j++) W[j] = length(H[j])
        for (i = 1; i <= n; i++) for (j = 1; j <= 7; j++) if (length(C[i, j]) > W[j]) W[j] = length(C[i, j])
        fmt = "%-" W[1] "s  %-" W[2] "s  %" W[3] "s  %" W[4] "s  %" W[5] "s  %-" W[6] "s  %s\n"
        printf fmt, H[1], H[2], H[3], H[4], H[5], H[6], H[7]
        for (i = 1; i <= n; i++) printf fmt, C[i, 1], C[i, 2], C[i, 3], C[i, 4], C[i, 5], C[i, 6], C[i, 7]
    }' "$rows"
}

echo
echo "== all benchmarks: ratio = ours / anchor (the anchor from the same run)"
table text
printf 'total time %d min %02d s; load average (1, 5, 15 min) %s at the start, %s at the end\n' \
    $((total / 60)) $((total % 60)) "$load_start" "$load_end"
if [[ -n "$markdown" ]]; then
    {
        table markdown
        echo
        printf 'Total time %d min %02d s on %d cores; load average (1, 5, 15 min) %s at the start, %s at the end.\n' \
            $((total / 60)) $((total % 60)) "$(nproc)" "$load_start" "$load_end"
    } >"$markdown"
    echo "Markdown table written to $markdown"
fi
grep -q $'\tFAILED' "$rows" && exit 1
exit 0
