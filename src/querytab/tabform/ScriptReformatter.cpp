#include "ScriptReformatter.h"

#include "editoraids/editor/SqlEditor.h"
#include "editoraids/routines/EditorCaretRoutines.h"
#include "foundation/sqllex/SqlLexError.h"
#include "foundation/sqllex/SqlScanner.h"
#include "querytab/parser/ScriptParser.h"

#include <algorithm>
#include <vector>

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
    // The whole script is parsed even for a selection: only there does a line show whether
    // it is SQL or a COPY's data, a command of the runner's own or a delimiter.
    const QString text = Editor.Text();
    const int from = Editor.RowColToCharIndex(From);
    const int to = Editor.RowColToCharIndex(To);
    const QString lineBreak = Editor.LineBreak();
    Parser.Clear();
    Parser.SetScriptText(text + lineBreak);
    // Each statement's part inside From..To, 0-based and end exclusive, in script order.
    // A part gets an empty line before it unless its statement is the first one there.
    // Lead: where the statement's line begins when a comment stands before it there (the
    // empty lines go before the comment, which stays as it is), else Start.
    struct TPart
    {
        int Start;
        int End;
        bool First;
        int Lead;
    };
    std::vector<TPart> parts;
    bool first = true;
    int previousEnd = 0;
    for (int i = 0; i < Parser.StatementCount(); ++i) {
        const TScriptStatement *s = Parser.GetStatement(i);
        if (!s || s->FirstCharPos < 1)
            continue;
        // The break added for the parser is not the text's.
        const int start = std::max(s->FirstCharPos - 1, from);
        const int end = std::min({s->EndPos, int(text.size()), to});
        const int limit = std::max(previousEnd, from);
        previousEnd = std::max(previousEnd, end);
        if (start >= end)
            continue;
        int lead = start;
        for (int k = start - 1; k >= limit && text[k] != u'\n' && text[k] != u'\r'; --k)
            if (text[k] != u' ' && text[k] != u'\t')
                lead = k;
        if (s->ItemType != TScriptStatement::stSetDelim &&
            s->ItemType != TScriptStatement::stLocal)
            parts.push_back({start, end, first, lead});
        first = false;
    }
    int replaced = 0;
    int grown = 0;
    Editor.BeginUndoBlock();
    // From the last to the first, so that earlier positions stay valid.
    for (auto p = parts.rbegin(); p != parts.rend(); ++p) {
        QString formatted;
        if (!Format(text.mid(p->Start, p->End - p->Start), lineBreak, formatted))
            continue;
        formatted.prepend(QStringView(text).mid(p->Lead, p->Start - p->Lead));
        int begin = p->Lead;
        // One empty line before a statement: the breaks it already has count, so a second
        // Reformat adds none. Blanks before the added breaks would end a line: they go.
        if (FEmptyLineBetweenStatements && !p->First) {
            const int breaks = BreaksBefore(text, begin);
            for (int n = breaks; n < 2; ++n)
                formatted.prepend(lineBreak);
            while (breaks < 2 && begin > from &&
                   (text[begin - 1] == u' ' || text[begin - 1] == u'\t'))
                --begin;
        }
        grown += int(formatted.size()) - (p->End - begin);
        const TBufferCoord start = Editor.CharIndexToRowCol(begin);
        const TBufferCoord end = Editor.CharIndexToRowCol(p->End);
        Editor.SetCaretAndSelection(end, start, end);
        Editor.SetSelText(formatted);
        ++replaced;
    }
    Editor.EndUndoBlock();
    if (replaced > 0) {
        const TBufferCoord end = Editor.CharIndexToRowCol(to + grown);
        Editor.SetCaretAndSelection(end, end, end);
        Editor.ScrollCaretFromLeft();
    }
    return replaced;
}
