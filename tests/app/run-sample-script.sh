#!/usr/bin/env bash
# The real program, offscreen, with settings of its own: on a first start it adds the sample
# login, "-u" logs in with it, "-a" runs a script that spools a query, and "-x" ends the program
# when the script is done. The spool file's lines are checked.
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
export QT_QPA_PLATFORM=offscreen TAVRIMOOR_REGISTRY="$work/registry" XDG_RUNTIME_DIR="$work/runtime"
export XDG_DATA_HOME="$work/data" HOME="$work" TAVRIMOOR_SAMPLE_LOGIN=1
cat >"$work/script.sql" <<SQL
SET FEEDBACK ON;
SPOOL '$work/out.lst';
select count(*) as n from customers;
SPOOL OFF;
SQL
cd "$work"
timeout 60 "$program" "-u:SQLite sample" "-a:$work/script.sql" -x
tr -d '\r' <"$work/out.lst" | sed 1d >"$work/body.txt"
expected=$'\nn \n- \n5 \n\nQuery returned 1 records\n'
if [[ "$(cat "$work/body.txt")"$'\n' != "$expected" ]]; then
    echo "unexpected spool file:"
    cat -A "$work/body.txt"
    exit 1
fi
echo "spool file as expected"
