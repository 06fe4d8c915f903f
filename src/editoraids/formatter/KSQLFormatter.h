#pragma once

#include "SqlFormatDialect.h"

#include <QString>

enum TKSQLFormatterAndOrPosition
{
    faopEndOfClause,       // AND and OR end a line
    faopBeginningOfClause, // AND and OR begin the next line
};

// Lays out one SELECT (or WITH), INSERT, UPDATE or DELETE statement, changing only blanks
// and line breaks (written as CR LF). Any other statement comes back unchanged. Callers use
// the result only when ValidateFormatting also accepts it.
class TKSQLFormatter
{
public:
    // Class defaults; the option handler's defaults differ and every caller sets all nine.
    int IndentSize = 2;
    bool WrapListItems = false;
    int WrapLength = 80;
    bool StartListItemsOnNewLine = true;
    bool ListItemsOnSeparateLines = true;
    bool SingleLineWhenOneItem = true;
    bool StartInsertListItemsOnNewLine = false;
    bool InsertListItemsOnSeparateLines = false;
    TKSQLFormatterAndOrPosition AndOrPosition = faopEndOfClause;
    // The opaque forms of the login's server; the caller sets them from the session.
    TSqlFormatDialect Dialect = TSqlFormatDialect::ForProtocol(QString());

    // True with the laid-out text for a statement of the five kinds; False with the statement
    // unchanged otherwise, when it nests deeper than MaxNesting subqueries or CASE
    // expressions, or when its literal boundaries depend on a server setting.
    bool FormatSQLStatement(const QString &Statement, QString &FormattedStatement) const;
    bool ValidateFormatting(const QString &OriginalStatement,
                            const QString &FormattedStatement) const;

    static constexpr int MaxNesting = 100;
};
