#!/usr/bin/env bash
# Script-runner benchmark against PostgreSQL, each figure beside psql from the same run:
#  1. 10,000 INSERT statements: our time, psql -f's, and our cost per statement beyond the
#     worker's 15 ms pacing and psql's own per-statement time;
#  2. 100,000 DEFINE lines (local statements) beside psql running 100,000 \set lines;
#  3. a 1,000,000-row query spooled to a file with SET FEEDBACK and HEADING ON beside
#     psql -At -o file, with the peak memory of both.
# Uses TAVRIMOOR_TEST_PG or starts a throw-away server. Optional argument: the row count of 3.
set -euo pipefail
source "$(dirname "$0")/../common.sh"
bench_build bench_runner
bench_server pg
rows=${1:-1000000}
bench_pg_env
runner="$build/bench/runner/bench_runner"
export QT_QPA_PLATFORM=offscreen

# Script commands end with the statement delimiter, as SQL does.

# 1. INSERTs
n=10000
psql -qX -c "drop table if exists tvm_bench_ins; create table tvm_bench_ins (id int, txt varchar(40))"
for ((i = 1; i <= n; i++)); do echo "insert into tvm_bench_ins values ($i, 'text $i');"; done >"$scratch/ins.sql"
psql_ins=$(time_ms psql -qX -f "$scratch/ins.sql")
psql -qX -c "truncate tvm_bench_ins"
ours_ins=$("$runner" "$scratch/ins.sql" | sed -n 's/^elapsed_ms=//p')
count=$(psql -qXAt -c "select count(*) from tvm_bench_ins")
[[ $count == "$n" ]] || { echo "inserted $count rows, expected $n" >&2; exit 1; }
psql -qX -c "drop table tvm_bench_ins"
overhead=$(awk -v o="$ours_ins" -v p="$psql_ins" -v n="$n" 'BEGIN { printf "%.3f", (o - p) / n - 15 }')

# 2. DEFINE lines
m=100000
for ((i = 1; i <= m; i++)); do echo "DEFINE v$((i % 100)) = $i;"; done >"$scratch/define.sql"
for ((i = 1; i <= m; i++)); do echo "\\set v$((i % 100)) $i"; done >"$scratch/set.psql"
ours_def=$("$runner" "$scratch/define.sql" | sed -n 's/^elapsed_ms=//p')
psql_def=$(time_ms psql -qX -f "$scratch/set.psql")
rate=$(awk -v o="$ours_def" -v m="$m" 'BEGIN { printf "%.0f", m / (o / 1000) }')
psql_rate=$(awk -v o="$psql_def" -v m="$m" 'BEGIN { printf "%.0f", m / (o / 1000) }')

# 3. a large result spooled
query="select g as id, 'row number ' || g as txt, g * 1.5 as val from generate_series(1, $rows) g"
cat >"$scratch/spool.sql" <<SQL
SET FEEDBACK ON;
SET HEADING ON;
SPOOL '$scratch/ours.lst';
$query;
SPOOL OFF;
SQL
ours_out=$("$runner" "$scratch/spool.sql")
ours_sp=$(sed -n 's/^elapsed_ms=//p' <<<"$ours_out")
ours_kb=$(sed -n 's/^peak_kb=//p' <<<"$ours_out")
t0=$(ms)
psql_kb=$( { /usr/bin/time -f '%M' psql -qX -At -o "$scratch/psql.out" -c "$query" >/dev/null; } 2>&1 | tail -1)
t1=$(ms)
psql_sp=$((t1 - t0))
lines_ours=$(wc -l <"$scratch/ours.lst")
lines_psql=$(wc -l <"$scratch/psql.out")

printf '%-34s %12s %12s %10s\n' "" "ours" "psql" "ratio"
printf '%-34s %10s ms %10s ms %10s\n' "$n INSERT statements" "$ours_ins" "$psql_ins" \
    "$(awk -v a="$ours_ins" -v b="$psql_ins" 'BEGIN { printf "%.2f", a / b }')"
printf '  cost per statement beyond the 15 ms pacing and psql: %s ms (target < 1 ms)\n' "$overhead"
printf '%-34s %10s ms %10s ms %10s\n' "$m DEFINE / \\set lines" "$ours_def" "$psql_def" \
    "$(awk -v a="$ours_def" -v b="$psql_def" 'BEGIN { printf "%.2f", a / b }')"
printf '  local statements per second: %s (psql %s; target >= 10000)\n' "$rate" "$psql_rate"
printf '%-34s %10s ms %10s ms %10s\n' "$rows rows spooled" "$ours_sp" "$psql_sp" \
    "$(awk -v a="$ours_sp" -v b="$psql_sp" 'BEGIN { printf "%.2f", a / b }')"
printf '  peak memory: ours %s MB, psql %s MB; lines written: ours %s, psql %s (target ratio <= 2)\n' \
    "$((ours_kb / 1024))" "$((psql_kb / 1024))" "$lines_ours" "$lines_psql"
bench_result "$n INSERT statements vs psql -f" "$ours_ins" "$psql_ins" ms none
bench_result "cost per INSERT beyond the 15 ms pacing and psql" "$overhead" - ms "<1"
bench_result "$m DEFINE lines vs psql \\set lines" "$rate" "$psql_rate" statements/s ">=10000"
bench_result "$rows rows spooled vs psql -At -o" "$ours_sp" "$psql_sp" ms "x<=2"
bench_result "$rows rows spooled, peak memory vs psql" "$((ours_kb / 1024))" "$((psql_kb / 1024))" MB none
