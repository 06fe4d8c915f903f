#pragma once

#include "editoraids/editor/EditorTypes.h"
#include "editoraids/formatter/KSQLFormatter.h"

class SqlEditor;
class TScriptParser;

// Lays out the SQL of a query tab's editor with the SQL formatter, statement by statement as
// the runner reads them: of the selection, or of the whole script. A statement the formatter
// refuses, or whose result fails the validation, stays as it was, and so does everything
// between statements (delimiters, their breaks, COPY data, the runner's own commands). One
// Reformat is one undo step.
class TScriptReformatter
{
public:
    TScriptReformatter(const TKSQLFormatter &Formatter, bool EmptyLineBetweenStatements);

    // The statements of the selection; true when one was replaced.
    bool FormatSelection(SqlEditor &Editor, TScriptParser &Parser) const;
    // Every statement of the script; returns how many were replaced.
    int FormatAllStatements(SqlEditor &Editor, TScriptParser &Parser) const;

private:
    // Lays out each statement's part between From and To, the statements as the parser
    // reads the whole script.
    int FormatStatements(SqlEditor &Editor, TScriptParser &Parser, TBufferCoord From,
                         TBufferCoord To) const;
    // The laid-out statement, its new line breaks in the editor's own (Break).
    bool Format(const QString &Statement, const QString &Break, QString &Formatted) const;

    TKSQLFormatter FFormatter;
    bool FEmptyLineBetweenStatements;
};
