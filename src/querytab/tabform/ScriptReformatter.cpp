#include "ScriptReformatter.h"

#include "editoraids/editor/SqlEditor.h"
#include "editoraids/routines/EditorCaretRoutines.h"
#include "foundation/sqllex/SqlLexError.h"
#include "foundation/sqllex/SqlScanner.h"
#include "querytab/parser/ScriptParser.h"

#include <algorithm>

namespace {

// The blanks the layout leaves before its own breaks go; a line that may end in a comment
// keeps them, as they could be the comment's.
void TrimLayoutBlanks(QString &Out)
{
    const qsizetype start = std::max(Out.lastIndexOf(u'\n'), Out.lastIndexOf(u'\r')) + 1;
    const QStringView line = QStringView(Out).mid(start);
    if (line.contains(u"--") || line.contains(u'#'))
        return;
    qsizetype n = Out.size();
    while (n > 0 && (Out[n - 1] == u' ' || Out[n - 1] == u'\t'))
        --n;
    Out.truncate(n);
}

// The formatter writes the breaks of its layout as CR LF; in a file of other lines they take
// the file's own break. Breaks inside literals, quoted names and comments are the text's and
// stay as they are.
QString WithLayoutBreaks(const QString &Formatted, const QString &Break,
                         const TSqlLiteralRules &Rules)
{
    static const QString crlf = QStringLiteral("\r\n");
    QString out;
    const QChar *p = Formatted.constData();
    const QChar *end = p + Formatted.size();
    try {
        while (const QChar *hit = ScanSQLText(p, end, crlf.constData(), 2,
                                              sqComments | sqStringLiterals | sqQuotedIdentifiers,
                                              Rules)) {
            out.append(p, hit - p);
            TrimLayoutBlanks(out);
            out += Break;
            p = hit + 2;
        }
    } catch (const ESqlLexError &) {
        return Formatted;
    }
    out.append(p, end - p);
    return out;
}

// Line breaks among the blanks just before Index (CR LF counting one).
int BreaksBefore(const QString &Text, qsizetype Index)
{
    int breaks = 0;
    for (qsizetype i = Index - 1; i >= 0; --i) {
        const QChar c = Text[i];
        if (c == u'\n')
            ++breaks;
        else if (c == u'\r')
            breaks += i + 1 < Text.size() && Text[i + 1] == u'\n' ? 0 : 1;
        else if (c != u' ' && c != u'\t')
            break;
    }
    return breaks;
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

bool TScriptReformatter::FormatSelection(SqlEditor &Editor, TScriptParser &Parser) const
{
    return Editor.SelAvail() &&
           FormatStatements(Editor, Parser, Editor.BlockBegin(), Editor.BlockEnd()) > 0;
}

int TScriptReformatter::FormatAllStatements(SqlEditor &Editor, TScriptParser &Parser) const
{
    return FormatStatements(Editor, Parser, GetTextStartCoord(), GetTextEndCoord(Editor));
}

int TScriptReformatter::FormatStatements(SqlEditor &Editor, TScriptParser &Parser,
                                         TBufferCoord From, TBufferCoord To) const
{
    const QString text = Editor.TextRange(From, To);
    const int base = Editor.RowColToCharIndex(From);
    const QString lineBreak = Editor.LineBreak();
    Parser.Clear();
    Parser.SetScriptText(text + lineBreak);
    int replaced = 0;
    int grown = 0;
    Editor.BeginUndoBlock();
    for (int i = Parser.StatementCount() - 1; i >= 0; --i) {
        const TScriptStatement *s = Parser.GetStatement(i);
        if (!s || s->FirstCharPos < 1 || s->ItemType == TScriptStatement::stSetDelim ||
            s->ItemType == TScriptStatement::stLocal)
            continue;
        // The break added for the parser is not the text's.
        const int endPos = std::min(s->EndPos, int(text.size()));
        if (endPos < s->FirstCharPos)
            continue;
        // Parser positions count from 1; the editor's character indexes from 0.
        const TBufferCoord from = Editor.CharIndexToRowCol(base + s->FirstCharPos - 1);
        const TBufferCoord to = Editor.CharIndexToRowCol(base + endPos);
        QString formatted;
        if (!Format(text.mid(s->FirstCharPos - 1, endPos - s->FirstCharPos + 1), lineBreak,
                    formatted))
            continue;
        // One empty line before a statement: the breaks it already has count, so a second
        // Reformat adds none.
        if (FEmptyLineBetweenStatements && i > 0)
            for (int n = BreaksBefore(text, s->FirstCharPos - 1); n < 2; ++n)
                formatted.prepend(lineBreak);
        grown += int(formatted.size()) - (endPos - s->FirstCharPos + 1);
        Editor.SetCaretAndSelection(to, from, to);
        Editor.SetSelText(formatted);
        ++replaced;
    }
    Editor.EndUndoBlock();
    if (replaced > 0) {
        const TBufferCoord end = Editor.CharIndexToRowCol(base + int(text.size()) + grown);
        Editor.SetCaretAndSelection(end, end, end);
        Editor.ScrollCaretFromLeft();
    }
    return replaced;
}
