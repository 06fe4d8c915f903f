#pragma once

#include "ServerKeywords.h"

#include "shared/tasks/TaskEnums.h"

#include <QString>

// What the connected database says about unquoted identifiers, and its quote string.
struct TIdentCaseRules
{
    bool CaseSensitive = false;
    bool StoresUpper = false;
    bool StoresLower = false;
    bool StoresMixed = false;
    QString QuoteDelim = QStringLiteral("\"");
    // The server's own keywords, compared without case; none: the general reserved words.
    TKeywordSet Keywords;
};

// What an identifier is used as (only passed along; the quoting rules do not depend on it).
enum TZIdentifierQualifier
{
    iqUnspecified,
    iqCatalog,
    iqSchema,
    iqTable,
    iqColumn,
    iqProcedure
};

// Kinds: 0 none (empty or no letter), 1 all lower, 2 all upper, 3 mixed, 4 must be quoted
// (starts with a digit, holds a character other than ASCII letters, digits, "_" and "$", or,
// with CheckReserved, is one of the server's keywords in any case, or, when the server gave
// none, a reserved word as the database would store it).
int ClassifyIdent(const QString &Text, bool CheckReserved, const TIdentCaseRules &Rules);
bool IsReservedWord(const QString &Word); // exact comparison against the upper-case list
bool IdentNeedsQuote(const QString &Text, const TIdentCaseRules &Rules);
bool IsIdentQuoted(const QString &Text, const QString &QuoteDelim);
QString QuoteIdentIfNeeded(const QString &Text, const TIdentCaseRules &Rules);
// The case change alone (upper or lower case by the user's locale).
QString ChangeCase(const QString &AInput, TCaseChange CaseChange);
// A raw name (as the catalog holds it) quoted when needed, its quotes doubled; a name left
// unquoted gets the case change.
QString IdentQuoteWith(const QString &AInput, TCaseChange CaseChange, const TIdentCaseRules &Rules);
// "schema.table" (a "." between double quotes does not split; quotes stay): Schema the
// second-to-last piece, Table the last, both trimmed.
void ParseIdentName(const QString &AInput, QString &Schema, QString &Table);
