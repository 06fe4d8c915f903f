#!/usr/bin/env bash
# Find and replace benchmark on a generated 10 MB script of CR LF lines with about 85,000
# matches of \bcust_[a-z]+_id\b, each figure beside an outside tool on the same file:
#  1. Replace All by "customer_key" (regex, Wrap) in an offscreen editor beside
#     sed -E 's/.../customer_key/g'; the edited text must equal sed's output byte for byte;
#  2. Find Next of a pattern found nowhere (one pass over the text) beside pcre2grep -c.
# Best of 5 runs each (optional argument: the number of runs): the machine is shared.
set -euo pipefail
source "$(dirname "$0")/../common.sh"
bench_build bench_findreplace
runs=${1:-5}
bin="$build/bench/findreplace/bench_findreplace"
export QT_QPA_PLATFORM=offscreen
command -v pcre2grep >/dev/null || { echo "pcre2grep is missing (package pcre2-utils)" >&2; exit 1; }

script="$scratch/script.sql"
"$bin" generate "$script"

pattern='\bcust_[a-z]+_id\b'
sed_run() { sed -E "s/$pattern/customer_key/g" "$script" >"$scratch/sed.out"; }
grep_run() { pcre2grep -c '\bnowhere_[a-z]+_id\b' "$script" || true; }

read -r replace_ms count find_ms found < <("$bin" run "$script" "$scratch/ours.out" "$runs")
sed_ms=$(best_ms "$runs" sed_run)
grep_ms=$(best_ms "$runs" grep_run)
expected=$(pcre2grep -o "$pattern" "$script" | wc -l)

if cmp -s "$scratch/ours.out" "$scratch/sed.out"; then same="identical to sed's output"; else same="DIFFERS from sed's output"; fi
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b < 1) b = 1; printf "%.2f", a / b }'; }

printf 'Script: %s bytes, %s matches\n' "$(stat -c %s "$script")" "$expected"
printf 'Replace All (regex, Wrap): %6d ms, %d replacements   sed -E: %6d ms   ratio %sx (target <= 2x); text %s\n' \
    "$replace_ms" "$count" "$sed_ms" "$(ratio "$replace_ms" "$sed_ms")" "$same"
printf 'Find Next, found nowhere:  %6d ms%s   pcre2grep -c: %6d ms   ratio %sx (target <= 2x)\n' \
    "$find_ms" "$([[ $found == 0 ]] || echo ' (FOUND?)')" "$grep_ms" "$(ratio "$find_ms" "$grep_ms")"
bench_result "Replace All, 10 MB, vs sed -E" "$replace_ms" "$sed_ms" ms "x<=2"
bench_result "Find Next found nowhere, 10 MB, vs pcre2grep -c" "$find_ms" "$grep_ms" ms "x<=2"
[[ $same == identical* && $count == "$expected" ]]
