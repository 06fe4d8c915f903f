#!/usr/bin/env bash
# Fuzzes the SQL lexical routines and the script parser (libFuzzer with ASan and UBSan) for a
# bounded time; the build and run steps are shared with the other fuzz checks.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/fuzz/fuzz-lib.sh"

fuzz_prepare sql-lex-fuzz "${TAVRIMOOR_FUZZ_DIR:-$root/build/fuzz}"
fuzz_build "$root"/src/foundation/sqllex/*.cpp "$root/src/querytab/parser/ScriptParser.cpp" \
    "$root/tests/fuzz/SqlLexFuzz.cpp"

# Seeds: a few scripts that reach every branch quickly.
fuzz_seed 1 "\x00SELECT 'a;b' FROM t; -- c;\r\n/* x */ SELECT \"q;\" ;\r\nrem x\nSELECT 1"
fuzz_seed 2 "\x00SET TERM ^ ;\r\nCREATE P AS BEGIN a; END^\r\nSET TERM ; ^\r\nx;"
fuzz_seed 3 "\x00DELIMITER \$\$\nCREATE PROCEDURE p() BEGIN SELECT 1; END \$\$\nDELIMITER ;\rSELECT 2"
fuzz_seed 4 "\x00DO \$b\$ x; \$\$ \$b\$; SELECT q'[a;]', nQ'{;}', N'x''y' ;; desc t"
fuzz_seed 5 "\x01S\x00E\x00L\x00 \x00'\x00\xe4\x00;\x00'\x00;\x00\x3d\xd8\x00\xde"
fuzz_run
