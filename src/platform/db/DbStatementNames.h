#pragma once

#include <QString>

// What a statement's text says about the names in it, for backends whose result description
// leaves it open: how often a table is named (a table joined with itself, or read again in a
// subquery, is named more than once), and whether rows of other SELECTs join the result.
// Strings, comments and quoted names are read as the SQL dialects of our backends write them;
// names compare without regard to case.
class TDbStatementNames
{
public:
    // How often Table is named other than as a qualifier (a name followed by a dot).
    static int TableMentions(const QString &Sql, const QString &Table);
    // True when the statement joins SELECTs by UNION, INTERSECT or EXCEPT anywhere (also in
    // a subquery): the server then describes each column by its first SELECT alone.
    static bool IsCompound(const QString &Sql);
};
