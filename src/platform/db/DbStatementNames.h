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
    // How often Table is named other than as a qualifier (a name followed by a dot), as our
    // tokens read the statement.
    static int TableMentions(const QString &Sql, const QString &Table);
    // How often Table stands in the raw text as a whole name other than as a qualifier,
    // strings and comments included: our backends' dialects end strings and comments in
    // different places (E'\'', $$...$$, /*! ... */, q'{...}'), so a reading of the table that
    // one of them hides from our tokens is still counted. -1 when a name may be written in a
    // form its text cannot be found by (Unicode escapes).
    static int TextMentions(const QString &Sql, const QString &Table);
    // The first WITH query read more than once (named in two places besides its own
    // definition, in the raw text), or an empty text. Each reading is another occurrence of
    // the tables in it, though the statement names them once. A definition is found with any
    // dialect's comments around its AS and under any quotes; a name holding a quote counts as
    // read again (it may be written another way).
    static QString RepeatedWithQuery(const QString &Sql);
    // True when the statement joins SELECTs by UNION, INTERSECT or EXCEPT anywhere (also in
    // a subquery): the server then describes each column by its first SELECT alone. Read in
    // the raw text, so the word in a string or comment counts too.
    static bool IsCompound(const QString &Sql);
};
