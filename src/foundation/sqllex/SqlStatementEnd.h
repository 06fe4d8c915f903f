#pragma once

#include "SqlLiteralRules.h"

#include <QChar>
#include <QString>

// Where a statement that begins at Text ends: the first Delimiter outside comments, string
// literals and quoted names (as FindSQLDelimiter finds it). With ";" as the delimiter, the
// semicolons the server's own client keeps inside a statement do not end it, as Rules say:
// inside parentheses and in the BEGIN ... END body of CREATE [OR REPLACE] FUNCTION or
// PROCEDURE (PostgreSQL), in the BEGIN ... END body of CREATE [TEMP] TRIGGER (SQLite). Null
// when the statement runs to the end of the text. Text must be where the statement's first
// token starts.
const QChar *FindStatementEnd(const QChar *Text, const QChar *TextEnd, const QString &Delimiter,
                              const TSqlLiteralRules &Rules);
