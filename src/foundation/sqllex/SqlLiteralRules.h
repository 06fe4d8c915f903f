#pragma once

#include "platform/db/DbSqlLexRules.h"

// The rules of the server the program is logged in to; the connection manager sets them at
// each login (from what the server says of its settings) and logout. Readable from any thread.
TSqlLiteralRules SessionLiteralRules();
void SetSessionLiteralRules(const TSqlLiteralRules &Rules);
