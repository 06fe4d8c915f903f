/*
 * Runs the layout over one statement and gives back either the new text or the original with
 * False. Validation is a separate call that the caller makes with both texts, under the same
 * Dialect as the layout.
 */
#include "KSQLFormatter.h"

#include "SqlFormatLayout.h"
#include "SqlFormatValidation.h"

namespace {

// The text ends with blanks among which is a CR or LF.
bool EndsWithLineBreak(const QString &Text)
{
    // Scans back over spaces and tabs: "x", CR LF and two spaces give True, while "x" with two
    // spaces, or an empty text, gives False.
    for (qsizetype I = Text.size() - 1; I >= 0; --I) {
        const QChar C = Text[I];
        if (C == u'\r' || C == u'\n')
            return true;
        if (C != u' ' && C != u'\t')
            return false;
    }
    return false;
}

} // namespace

bool TKSQLFormatter::FormatSQLStatement(const QString &Statement, QString &FormattedStatement) const
{
    // Set first, so that each early return leaves the caller with the statement unchanged.
    FormattedStatement = Statement;
    if (SqlLiteralBoundariesAmbiguous(Statement, Dialect))
        return false;
    TSqlFormatLayout Layout(*this, Statement);
    const TSqlFormatLayout::TStatementKind Kind = Layout.Kind();
    if (Kind == TSqlFormatLayout::TStatementKind::Other)
        return false;
    QString Result;
    try {
        Result = Layout.Format(Kind);
    } catch (const TSqlFormatLayout::ETooDeep &) {
        return false;
    }
    // Several closing breaks in the statement come back as a single CR LF here.
    if (!Result.endsWith(u'\n') && EndsWithLineBreak(Statement))
        Result += u"\r\n";
    FormattedStatement = Result;
    return true;
}

bool TKSQLFormatter::ValidateFormatting(const QString &OriginalStatement,
                                        const QString &FormattedStatement) const
{
    return ValidateSqlFormatting(OriginalStatement, FormattedStatement, Dialect);
}
