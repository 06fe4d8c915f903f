#pragma once

// The SQL lexical routines: scanner, literal and comment primitives, words and statement tests.
#include "SqlCharClass.h"
#include "SqlLexError.h"
#include "SqlLiteralRules.h"
#include "SqlLiterals.h"
#include "SqlScanner.h"
#include "SqlStatementEnd.h"
#include "SqlStatementTests.h"
#include "SqlWords.h"
