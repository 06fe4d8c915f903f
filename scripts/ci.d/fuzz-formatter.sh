#!/usr/bin/env bash
# Fuzzes the SQL formatter and its validation (libFuzzer with ASan and UBSan) for a bounded
# time: an accepted layout differs from the input only in blanks and formatting it again
# changes nothing. The build and run steps are shared with the other fuzz checks.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/fuzz/fuzz-lib.sh"

fuzz_prepare sql-format-fuzz "${TAVRIMOOR_FUZZ_DIR:-$root/build/fuzz}/formatter"
fuzz_build "$root"/src/foundation/sqllex/*.cpp "$root"/src/editoraids/formatter/SqlFormat*.cpp \
    "$root/src/editoraids/formatter/KSQLFormatter.cpp" "$root/tests/fuzz/SqlFormatterFuzz.cpp"

# Seeds: statements of each kind with comments, REM lines, literals, subqueries and CASE.
fuzz_seed 1 "\x00\x2dselect a, b from t1 x join t2 y on x.id = y.id and y.k = 1 where x.v in (select v from t3) order by a"
fuzz_seed 2 "\x02\x45select case when a then case when b then 1 end else 'x  y' end, -- c\r\n d from t where x between 1 and 2"
fuzz_seed 3 "\x04\x7finsert into t (a, b) values (1, \$\$ a \$\$) returning id into :x"
fuzz_seed 4 "\x06\x01update t set a = 'it\\\\s', b = \`c  d\` # note\r\nwhere c = 1 or d in (select 1)"
fuzz_seed 5 "\x08\x33with c as (select [a  b] from t) delete from t where /* x */ a = q'[a b]'"
fuzz_seed 6 "\x00\x2dREM a 'b\r\n-- c\r\n  remark\td\r\ninsert into t (rem) values (1)"
fuzz_run
