/*
 * Reads a statement's first word and returns the given literal rules, without backslash escapes
 * when that word abbreviates VARIABLE.
 */
#include "CommandLiteralRules.h"

#include "foundation/sqllex/SqlCharClass.h"
#include "foundation/sqllex/SqlWords.h"

TSqlLiteralRules CommandLiteralRules(QStringView Statement, const TSqlLiteralRules &Rules)
{
    const QChar *Begin = Statement.data();
    const QChar *End = Begin + Statement.size();
    const QChar *P = Begin;
    while (P < End && SqlChar::IsBlank(P->unicode()))
        ++P;
    const QChar *W = P;
    while (W < End && SqlChar::IsWordAt(W, Begin, End))
        ++W;
    if (!IsKeywordAbbreviation(QString(P, W - P), QStringLiteral("VARIABLE"), 3))
        return Rules;
    // Changed in a copy, so the caller's rules still hold for the statements that follow.
    TSqlLiteralRules Own = Rules;
    Own.BackslashEscapes = false;
    return Own;
}
