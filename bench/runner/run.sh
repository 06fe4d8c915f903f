#!/usr/bin/env bash
# Script-runner benchmark against PostgreSQL, each figure beside psql from the same run:
#  1. 10,000 INSERT statements: our time, psql -f's, and our cost per statement beyond the
#     worker's 15 ms pacing and psql's own per-statement time;
#  2. 100,000 DEFINE lines (local statements) beside psql running 100,000 \set lines;
#  3. a 1,000,000-row query spooled to a file with SET FEEDBACK and HEADING ON beside
#     psql -At -o file, with the peak memory of both;
#  4. big scripts through the real program ("-u -a -x", offscreen) beside psql -f on the same
#     files: 1,000 INSERTs of 250 rows each (54 MB, one statement a line) and nine INSERTs of
#     1 MB on one line (each with a character beyond ASCII); with the pace of the first and of the last 100 statements of the big
#     file (each row takes the server's clock as it is inserted); and 100 INSERTs each on a line
#     of 80 KB (a comment pads it), the statements a caret once followed line by line;
#  5. a 200 MB script from pg_dump through the real program: its peak memory and its memory
#     while the statements run, beside psql -f's peak and the file's size; once of ASCII
#     text, once of UTF-8 text with accents and emoji;
#  6. statements of 200 KB and of 1 MB through the real program: what a megabyte of statement
#     text costs us beyond psql's time (the server's and psql's own), beside what it costs psql,
#     each found as the difference between a script of such statements and one of as many
#     small ones (so that the program's start and the per-statement pacing drop out); the worse
#     size is the figure. It is split into the file's load and parse and the statements' way
#     to the server.
# Uses TAVRIMOOR_TEST_PG or starts a throw-away server. Optional arguments: the row count of 3,
# the row count of 5; or "statements" alone, which runs part 6 only (STMT_RUNS runs, 5 unless
# set).
set -euo pipefail
source "$(dirname "$0")/../common.sh"
bench_build bench_runner tavrimoor
bench_server pg
only_statements=false
if [[ ${1:-} == statements ]]; then
    only_statements=true
    shift
fi
rows=${1:-1000000}
# Rows of the dumped table of 5 (about 160 bytes each in the dump).
mem_rows=${2:-1300000}
bench_pg_env
runner="$build/bench/runner/bench_runner"
export QT_QPA_PLATFORM=offscreen

# Script commands end with the statement delimiter, as SQL does.

if ! $only_statements; then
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

fi

# 4. big scripts through the real program
mkdir -p "$scratch/registry" "$scratch/runtime"
chmod 700 "$scratch/runtime"
program() {
    TAVRIMOOR_REGISTRY="$scratch/registry" XDG_RUNTIME_DIR="$scratch/runtime" HOME="$scratch" \
        XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" "$build/app/tavrimoor" "$@" 2>"$scratch/program.err"
}
TAVRIMOOR_REGISTRY="$scratch/registry" "$runner" --save-login "$scratch/unused.db"
if ! $only_statements; then
big_n=1000 big_rows=250
awk -v n=$big_n -v r=$big_rows 'BEGIN {
    pad = sprintf("%180s", ""); gsub(/ /, "x", pad); id = 0
    for (s = 0; s < n; s++) {
        line = "insert into tvm_bench_big (id, txt, val) values "
        for (k = 0; k < r; k++) {
            id++
            line = line (k ? ", " : "") "(" id ", '"'"'row " id " " pad "'"'"', " id ".5)"
        }
        print line ";"
    }
}' >"$scratch/big.sql"
awk 'BEGIN {
    pad = sprintf("%180s", ""); gsub(/ /, "y", pad); id = 0
    for (s = 0; s < 9; s++) {
        line = "insert into tvm_bench_big (id, txt, val) values "; first = 1
        while (length(line) < 1000000) {
            id++
            # The first row of each is not ASCII: the worse case for finding where a statement ends.
            line = line (first ? "" : ", ") "(" id ", '"'"'" (first ? "röw " : "row ") id " " pad "'"'"', " id ".5)"; first = 0
        }
        printf "%s;", line
    }
    print ""
}' >"$scratch/long.sql"
big_mb=$(( $(stat -c %s "$scratch/big.sql") / 1000000 ))
big_table() {
    psql -qX -c "drop table if exists tvm_bench_big" \
        -c "create table tvm_bench_big (id int, txt varchar(200), val numeric, at timestamptz default clock_timestamp())"
}
# big_count: the rows the last run stored.
big_count() { psql -qXAt -c "select count(*) from tvm_bench_big"; }
# big_pace <from> <to>: mean ms between the starts of statements from..to of the big file.
big_pace() {
    psql -qXAt -c "select round(extract(epoch from (max(t) - min(t))) * 1000 / ($2 - $1), 1)
        from (select min(at) as t from tvm_bench_big group by (id - 1) / $big_rows
              order by 1 offset $(($1 - 1)) limit $(($2 - $1 + 1))) s"
}
expect_rows() {
    local got
    got=$(big_count)
    [[ $got == "$1" ]] || {
        echo "$2: stored $got rows, expected $1" >&2
        cat "$scratch/program.err" >&2
        exit 1
    }
}
big_table
psql_big=$(time_ms psql -qX -v ON_ERROR_STOP=1 -f "$scratch/big.sql")
expect_rows $((big_n * big_rows)) "psql, big script"
psql_first=$(big_pace 1 100)
psql_last=$(big_pace $((big_n - 99)) $big_n)
big_table
ours_big=$(time_ms program -u:bench "-a:$scratch/big.sql" -x)
expect_rows $((big_n * big_rows)) "ours, big script"
ours_first=$(big_pace 1 100)
ours_last=$(big_pace $((big_n - 99)) $big_n)
big_table
psql_long=$(time_ms psql -qX -v ON_ERROR_STOP=1 -f "$scratch/long.sql")
long_rows=$(big_count)
big_table
ours_long=$(time_ms program -u:bench "-a:$scratch/long.sql" -x)
expect_rows "$long_rows" "ours, long lines"
big_table
awk 'BEGIN {
    pad = sprintf("%80000s", ""); gsub(/ /, "x", pad)
    for (i = 1; i <= 100; i++) printf "insert into tvm_bench_big (id, txt, val) values (%d, /* %s */ '"'"'n'"'"', 1);\n", i, pad
}' >"$scratch/padded.sql"
psql_padded=$(time_ms psql -qX -v ON_ERROR_STOP=1 -f "$scratch/padded.sql")
big_table
ours_padded=$(time_ms program -u:bench "-a:$scratch/padded.sql" -x)
expect_rows 100 "ours, padded lines"
psql -qX -c "drop table tvm_bench_big"

# 5. a 200 MB script as pg_dump writes it (1,000 rows an INSERT) through the real program:
#    resident memory at its peak (the kernel's high-water mark) and while the statements run
#    (the median of one sample a second over the last half of the run), beside psql -f. Twice:
#    a dump of ASCII text, and the same with accents, a euro sign and an emoji in every row.
expect_mem() {
    local got
    got=$(psql -qXAt -c "select count(*) from tvm_bench_mem")
    [[ $got == "$mem_rows" ]] || { echo "$1: stored $got rows, expected $mem_rows" >&2; cat "$scratch/program.err" >&2; exit 1; }
}
# mem_case <text of row g>: sets mem_mb, psql_mem_kb, ours_mem_kb and ours_run_kb.
mem_case() {
    psql -qX -c "drop table if exists tvm_bench_mem" \
        -c "create table tvm_bench_mem (id int primary key, txt varchar(200), val numeric, at timestamptz)" \
        -c "insert into tvm_bench_mem select g, $1, g * 1.5,
            timestamptz '2020-01-01' + g * interval '1 second' from generate_series(1, $mem_rows) g"
    # pg_dump's \restrict lines are psql's own commands.
    pg_dump --data-only --inserts --rows-per-insert=1000 -t tvm_bench_mem | grep -v '^\\' >"$scratch/dump.sql"
    mem_mb=$(( $(stat -c %s "$scratch/dump.sql") / 1000000 ))
    psql -qX -c "truncate tvm_bench_mem"
    psql_mem_kb=$( { /usr/bin/time -f '%M' psql -qX -v ON_ERROR_STOP=1 -f "$scratch/dump.sql" >/dev/null; } 2>&1 | tail -1)
    expect_mem "psql, dump"
    psql -qX -c "truncate tvm_bench_mem"
    TAVRIMOOR_REGISTRY="$scratch/registry" XDG_RUNTIME_DIR="$scratch/runtime" HOME="$scratch" \
        XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" /usr/bin/time -f '%M' \
        -o "$scratch/ours.time" "$build/app/tavrimoor" -u:bench "-a:$scratch/dump.sql" -x \
        2>"$scratch/program.err" &
    local timer=$! child
    : >"$scratch/rss"
    while kill -0 "$timer" 2>/dev/null; do
        child=$(pgrep -P "$timer" | head -1 || true)
        [[ -n $child ]] && awk '/^VmRSS/ { print $2 }' "/proc/$child/status" 2>/dev/null >>"$scratch/rss" || true
        sleep 1
    done
    wait "$timer"
    expect_mem "ours, dump"
    ours_mem_kb=$(tail -1 "$scratch/ours.time")
    ours_run_kb=$(awk '{ v[NR] = $1 } END { n = NR - int(NR / 2); for (i = 1; i <= n; i++) w[i] = v[NR - n + i]
        asort(w); print w[int((n + 1) / 2)] }' "$scratch/rss")
    psql -qX -c "drop table tvm_bench_mem"
    rm -f "$scratch/dump.sql"
}
mem_case "'row ' || g || ' ' || repeat(md5(g::text), 3)"
mem8_mb=$mem_mb psql_mem8_kb=$psql_mem_kb ours_mem8_kb=$ours_mem_kb ours_run8_kb=$ours_run_kb
mem_case "'röw ' || g || ' café ' || repeat(md5(g::text), 3) || ' 5 € 👍'"
# The ASCII dump's figures keep their names; the UTF-8 dump's go by utf8_*.
utf8_mb=$mem_mb psql_utf8_kb=$psql_mem_kb ours_utf8_kb=$ours_mem_kb ours_utf8_run_kb=$ours_run_kb
mem_mb=$mem8_mb psql_mem_kb=$psql_mem8_kb ours_mem_kb=$ours_mem8_kb ours_run_kb=$ours_run8_kb
fi
# 6. big statements: N statements of SIZE bytes (one multi-row INSERT each, the first row of
#    each not ASCII) against N one-row INSERTs. The runs take turns (psql and ours, big and
#    small, then again), so that a change in the machine's load falls on all four alike; each
#    figure is the best of the runs, and the worst of them is shown beside it. The same files
#    with an empty statement first (the run ends there, nothing is sent) give what their load
#    and parse alone cost; the rest is what the statements cost on their way to the server.
psql -qX -c "drop table if exists tvm_bench_stmt" -c "create table tvm_bench_stmt (id int, txt varchar(200), val numeric)"
stmt_script() { # <size> <count> <file>
    awk -v size="$1" -v n="$2" 'BEGIN {
        pad = sprintf("%180s", ""); gsub(/ /, "z", pad); id = 0
        for (s = 0; s < n; s++) {
            line = "insert into tvm_bench_stmt (id, txt, val) values "; first = 1
            while (length(line) < size) {
                id++
                line = line (first ? "" : ", ") "(" id ", '"'"'" (first ? "röw " : "row ") id " " pad "'"'"', " id ".5)"; first = 0
            }
            print line ";"
        }
    }' >"$3"
    awk -v n="$2" 'BEGIN { for (s = 1; s <= n; s++) printf "insert into tvm_bench_stmt (id, txt, val) values (%d, '"'"'röw'"'"', 1);\n", s }' >"$3.small"
    { echo ";"; cat "$3"; } >"$3.stop"
    { echo ";"; cat "$3.small"; } >"$3.small.stop"
}
stmt_runs=${STMT_RUNS:-5}
# timed <command...>: "<wall ms> <cpu ms>" of one run (cpu: the user and system time of the
# process, every thread of it). The server's time is in the wall time only, so the CPU time is
# the figure a loaded machine moves least.
timed() {
    local t0 t1
    t0=$(ms)
    /usr/bin/time -f '%U %S' -o "$scratch/cpu" "$@" >/dev/null 2>"$scratch/program.err" || true
    t1=$(ms)
    echo "$((t1 - t0)) $(awk '{ printf "%d", ($1 + $2) * 1000 }' "$scratch/cpu")"
}
ours_cmd=(env TAVRIMOOR_REGISTRY="$scratch/registry" XDG_RUNTIME_DIR="$scratch/runtime" HOME="$scratch"
    XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" "$build/app/tavrimoor" -u:bench)
# stmt_cost <size> <count>: sets, in ms a MB of statement text beyond the small statements:
# stmt_ours (ours beyond psql, best runs), stmt_ours_worst (the same from the worst runs),
# stmt_psql (psql's own), stmt_load (the load and parse alone), stmt_sent (ours beyond psql
# without the load and parse), and from the CPU times stmt_cpu_ours, stmt_cpu_psql and
# stmt_cpu_load.
stmt_cost() {
    local f="$scratch/stmt$1.sql" bytes i k w c
    local -A best worst cpu
    local kinds=(psql_b psql_s ours_b ours_s stop_b stop_s)
    stmt_script "$1" "$2" "$f"
    bytes=$(stat -c %s "$f")
    for k in "${kinds[@]}"; do best[$k]=999999999 worst[$k]=0 cpu[$k]=999999999; done
    for ((i = 0; i < stmt_runs; i++)); do
        for k in "${kinds[@]}"; do
            psql -qX -c "truncate tvm_bench_stmt"
            case $k in
            psql_b) read -r w c < <(timed psql -qX -v ON_ERROR_STOP=1 -f "$f") ;;
            psql_s) read -r w c < <(timed psql -qX -v ON_ERROR_STOP=1 -f "$f.small") ;;
            ours_b) read -r w c < <(timed "${ours_cmd[@]}" "-a:$f" -x)
                [[ $(psql -qXAt -c "select count(distinct id) from tvm_bench_stmt") -gt $2 ]] || {
                    echo "ours, statements of $1 bytes: rows missing" >&2; cat "$scratch/program.err" >&2; exit 1; } ;;
            ours_s) read -r w c < <(timed "${ours_cmd[@]}" "-a:$f.small" -x) ;;
            stop_b) read -r w c < <(timed "${ours_cmd[@]}" "-a:$f.stop" -x)
                [[ $(psql -qXAt -c "select count(*) from tvm_bench_stmt") == 0 ]] || {
                    echo "statements of $1 bytes after an empty one: rows stored" >&2; exit 1; } ;;
            stop_s) read -r w c < <(timed "${ours_cmd[@]}" "-a:$f.small.stop" -x) ;;
            esac
            ((w < best[$k])) && best[$k]=$w
            ((w > worst[$k])) && worst[$k]=$w
            ((c < cpu[$k])) && cpu[$k]=$c
        done
    done
    per_mb() { awk -v d="$1" -v m="$bytes" 'BEGIN { printf "%.1f", d / (m / 1e6) }'; }
    stmt_psql=$(per_mb $((best[psql_b] - best[psql_s])))
    stmt_ours=$(per_mb $(((best[ours_b] - best[ours_s]) - (best[psql_b] - best[psql_s]))))
    stmt_ours_worst=$(per_mb $(((worst[ours_b] - worst[ours_s]) - (worst[psql_b] - worst[psql_s]))))
    stmt_load=$(per_mb $((best[stop_b] - best[stop_s])))
    stmt_sent=$(awk -v a="$stmt_ours" -v b="$stmt_load" 'BEGIN { printf "%.1f", a - b }')
    stmt_cpu_ours=$(per_mb $((cpu[ours_b] - cpu[ours_s])))
    stmt_cpu_psql=$(per_mb $((cpu[psql_b] - cpu[psql_s])))
    stmt_cpu_load=$(per_mb $((cpu[stop_b] - cpu[stop_s])))
}
stmt_cost 200000 60
stmt200=("$stmt_ours" "$stmt_ours_worst" "$stmt_psql" "$stmt_load" "$stmt_sent" "$stmt_cpu_ours" "$stmt_cpu_psql" "$stmt_cpu_load")
stmt_cost 1000000 12
stmt1m=("$stmt_ours" "$stmt_ours_worst" "$stmt_psql" "$stmt_load" "$stmt_sent" "$stmt_cpu_ours" "$stmt_cpu_psql" "$stmt_cpu_load")
psql -qX -c "drop table tvm_bench_stmt"
stmt_worst=$(awk -v a="${stmt200[0]}" -v b="${stmt1m[0]}" 'BEGIN { print (a > b ? a : b) }')

if ! $only_statements; then
target_big=$((3 * psql_big + 15 * big_n))
target_long=$((3 * psql_long + 15 * 9))
target_padded=$((3 * psql_padded + 15 * 100 + 2000))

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
printf '%-34s %10s ms %10s ms %10s\n' "$big_mb MB: $big_n INSERTs of $big_rows rows" "$ours_big" \
    "$psql_big" "$(awk -v a="$ours_big" -v b="$psql_big" 'BEGIN { printf "%.2f", a / b }')"
printf '  target: 3 x psql + 15 ms a statement = %s ms\n' "$target_big"
printf '  ms a statement, first 100: ours %s, psql %s; last 100: ours %s, psql %s\n' \
    "$ours_first" "$psql_first" "$ours_last" "$psql_last"
printf '%-34s %10s ms %10s ms %10s\n' "nine 1 MB INSERTs on one line" "$ours_long" "$psql_long" \
    "$(awk -v a="$ours_long" -v b="$psql_long" 'BEGIN { printf "%.2f", a / b }')"
printf '  target: 3 x psql + 15 ms a statement = %s ms\n' "$target_long"
printf '%-34s %10s ms %10s ms %10s\n' "100 INSERTs on 80 KB lines" "$ours_padded" "$psql_padded" \
    "$(awk -v a="$ours_padded" -v b="$psql_padded" 'BEGIN { printf "%.2f", a / b }')"
printf '  target: 3 x psql + 15 ms a statement + 2 s for the program start = %s ms\n' "$target_padded"
printf '%-34s %10s MB %10s MB\n' "$mem_mb MB pg_dump script, peak" "$((ours_mem_kb / 1024))" "$((psql_mem_kb / 1024))"
printf '  while its statements run: ours %s MB (the file %s MB; the program alone about 60 MB)\n' \
    "$((ours_run_kb / 1024))" "$mem_mb"
printf '  peak / file: %s (target < 2)\n' "$(awk -v a="$ours_mem_kb" -v m="$mem_mb" 'BEGIN { printf "%.2f", a / 1024 / m }')"
printf '%-34s %10s MB %10s MB\n' "$utf8_mb MB UTF-8 dump (accents, emoji), peak" "$((ours_utf8_kb / 1024))" "$((psql_utf8_kb / 1024))"
printf '  while its statements run: ours %s MB; peak / file: %s (target < 2)\n' "$((ours_utf8_run_kb / 1024))" \
    "$(awk -v a="$ours_utf8_kb" -v m="$utf8_mb" 'BEGIN { printf "%.2f", a / 1024 / m }')"
fi
printf 'a MB of statement text, in ms (best of %s runs; runs of psql and ours in turn):\n' "$stmt_runs"
printf '  %-18s %28s %10s %16s %12s %24s\n' "" "wall: ours beyond psql (worst)" "psql's own" "load and parse" "statements" "CPU: ours / psql / load"
stmt_line() { # <label> <figures...>
    printf '  %-18s %20s ms (%5s) %7s ms %13s ms %9s ms %10s / %s / %s ms\n' "$@"
}
stmt_line "200 KB statements" "${stmt200[@]}"
stmt_line "1 MB statements" "${stmt1m[@]}"
printf '  psql'"'"'s own is the server'"'"'s time and psql'"'"'s; "load and parse" is a run of the same file that\n'
printf '  ends at an empty first statement; "statements" is the rest. Worst size: %s ms a MB (target < 10)\n' "$stmt_worst"
if ! $only_statements; then
bench_result "$n INSERT statements vs psql -f" "$ours_ins" "$psql_ins" ms none
bench_result "cost per INSERT beyond the 15 ms pacing and psql" "$overhead" - ms "<1"
bench_result "$m DEFINE lines vs psql \\set lines" "$rate" "$psql_rate" statements/s ">=10000"
bench_result "$rows rows spooled vs psql -At -o" "$ours_sp" "$psql_sp" ms "x<=2"
bench_result "$rows rows spooled, peak memory vs psql" "$((ours_kb / 1024))" "$((psql_kb / 1024))" MB none
bench_result "$big_mb MB script of $big_n INSERTs, program vs psql -f" "$ours_big" "$psql_big" ms "<=$target_big"
bench_result "its last 100 statements, ms a statement" "$ours_last" "$psql_last" ms "<=$(awk -v f="$ours_first" 'BEGIN { printf "%.0f", f * 1.5 + 5 }')"
bench_result "nine 1 MB INSERTs on one line, program vs psql -f" "$ours_long" "$psql_long" ms "<=$target_long"
bench_result "100 INSERTs on 80 KB lines, program vs psql -f" "$ours_padded" "$psql_padded" ms "<=$target_padded"
bench_result "$mem_mb MB pg_dump script, program's peak resident memory vs psql -f" "$((ours_mem_kb / 1024))" "$((psql_mem_kb / 1024))" MB none
bench_result "$mem_mb MB pg_dump script, resident while its statements run" "$((ours_run_kb / 1024))" - MB none
bench_result "$mem_mb MB pg_dump script, program's peak resident memory vs the file" "$((ours_mem_kb / 1024))" "$mem_mb" MB "x<2"
bench_result "$utf8_mb MB UTF-8 pg_dump script, program's peak resident memory vs psql -f" "$((ours_utf8_kb / 1024))" "$((psql_utf8_kb / 1024))" MB none
bench_result "$utf8_mb MB UTF-8 pg_dump script, resident while its statements run" "$((ours_utf8_run_kb / 1024))" - MB none
bench_result "$utf8_mb MB UTF-8 pg_dump script, program's peak resident memory vs the file" "$((ours_utf8_kb / 1024))" "$utf8_mb" MB "x<2"
fi
bench_result "a MB of 200 KB statements, cost beyond psql's (psql's own per MB)" "${stmt200[0]}" "${stmt200[2]}" ms "<10"
bench_result "a MB of 1 MB statements, cost beyond psql's (psql's own per MB)" "${stmt1m[0]}" "${stmt1m[2]}" ms "<10"
bench_result "statement text, worst cost a MB beyond psql's" "$stmt_worst" - ms "<10"
bench_result "a MB of 1 MB statements, the file's load and parse alone" "${stmt1m[3]}" - ms none
bench_result "a MB of 1 MB statements, their way to the server beyond psql's" "${stmt1m[4]}" - ms "<10"
bench_result "a MB of 1 MB statements, CPU time (psql's)" "${stmt1m[5]}" "${stmt1m[6]}" ms none
