#include "ScriptReformatter.h"

#include "editoraids/editor/SqlEditor.h"
#include "querytab/parser/ScriptParser.h"

TScriptReformatter::TScriptReformatter(const TKSQLFormatter &Formatter,
                                       bool EmptyLineBetweenStatements)
    : FFormatter(Formatter), FEmptyLineBetweenStatements(EmptyLineBetweenStatements)
{}

bool TScriptReformatter::Format(const QString &Statement, QString &Formatted) const
{
    return FFormatter.FormatSQLStatement(Statement, Formatted) &&
           FFormatter.ValidateFormatting(Statement, Formatted);
}

bool TScriptReformatter::FormatSelection(SqlEditor &Editor) const
{
    QString formatted;
    if (!Editor.SelAvail() || !Format(Editor.SelText(), formatted))
        return false;
    Editor.SetSelText(formatted);
    Editor.ScrollCaretFromLeft();
    return true;
}

int TScriptReformatter::FormatAllStatements(SqlEditor &Editor, TScriptParser &Parser) const
{
    Parser.Clear();
    Parser.SetScriptText(Editor.Text() + Editor.LineBreak());
    int replaced = 0;
    for (int i = Parser.StatementCount() - 1; i >= 0; --i) {
        const TScriptStatement *s = Parser.GetStatement(i);
        if (!s || s->FirstCharPos < 1 || s->EndPos < s->FirstCharPos)
            continue;
        // Parser positions count from 1; the editor's character indexes from 0.
        const TBufferCoord from = Editor.CharIndexToRowCol(s->FirstCharPos - 1);
        const TBufferCoord to = Editor.CharIndexToRowCol(s->EndPos);
        QString formatted;
        if (!Format(Editor.TextRange(from, to), formatted))
            continue;
        if (FEmptyLineBetweenStatements && i > 0)
            formatted.prepend(Editor.LineBreak());
        Editor.SetCaretAndSelection(to, from, to);
        Editor.SetSelText(formatted);
        ++replaced;
    }
    if (replaced > 0)
        Editor.ScrollCaretFromLeft();
    return replaced;
}
