#include "ScriptReformatter.h"

#include "editoraids/editor/SqlEditor.h"
#include "foundation/sqllex/SqlLexError.h"
#include "foundation/sqllex/SqlScanner.h"
#include "querytab/parser/ScriptParser.h"

namespace {

// The formatter writes the breaks of its layout as CR LF; in a file of other lines they take
// the file's own break. Breaks inside literals, quoted names and comments are the text's and
// stay as they are.
QString WithLayoutBreaks(const QString &Formatted, const QString &Break,
                         const TSqlLiteralRules &Rules)
{
    static const QString crlf = QStringLiteral("\r\n");
    if (Break == crlf)
        return Formatted;
    QString out;
    const QChar *p = Formatted.constData();
    const QChar *end = p + Formatted.size();
    try {
        while (const QChar *hit = ScanSQLText(p, end, crlf.constData(), 2,
                                              sqComments | sqStringLiterals | sqQuotedIdentifiers,
                                              Rules)) {
            out.append(p, hit - p);
            out += Break;
            p = hit + 2;
        }
    } catch (const ESqlLexError &) {
        return Formatted;
    }
    out.append(p, end - p);
    return out;
}

} // namespace

TScriptReformatter::TScriptReformatter(const TKSQLFormatter &Formatter,
                                       bool EmptyLineBetweenStatements)
    : FFormatter(Formatter), FEmptyLineBetweenStatements(EmptyLineBetweenStatements)
{}

bool TScriptReformatter::Format(const QString &Statement, const QString &Break,
                                QString &Formatted) const
{
    if (!FFormatter.FormatSQLStatement(Statement, Formatted) ||
        !FFormatter.ValidateFormatting(Statement, Formatted))
        return false;
    Formatted = WithLayoutBreaks(Formatted, Break, FFormatter.Dialect.Literals);
    return true;
}

bool TScriptReformatter::FormatSelection(SqlEditor &Editor) const
{
    QString formatted;
    if (!Editor.SelAvail() || !Format(Editor.SelText(), Editor.LineBreak(), formatted))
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
        if (!Format(Editor.TextRange(from, to), Editor.LineBreak(), formatted))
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
