#pragma once

#include "editoraids/formatter/KSQLFormatter.h"

class SqlEditor;
class TScriptParser;

// Lays out the SQL of a query tab's editor with the SQL formatter: the selection as one
// statement, or every statement of the script. A statement the formatter refuses, or whose
// result fails the validation, stays as it was. Each replacement is one undo step.
class TScriptReformatter
{
public:
    TScriptReformatter(const TKSQLFormatter &Formatter, bool EmptyLineBetweenStatements);

    // True when the selection was replaced.
    bool FormatSelection(SqlEditor &Editor) const;
    // Walks the statements from the last to the first, so that earlier positions stay valid;
    // returns how many were replaced. The parser is given the editor's text.
    int FormatAllStatements(SqlEditor &Editor, TScriptParser &Parser) const;

private:
    // The laid-out statement, its new line breaks in the editor's own (Break).
    bool Format(const QString &Statement, const QString &Break, QString &Formatted) const;

    TKSQLFormatter FFormatter;
    bool FEmptyLineBetweenStatements;
};
