/*
 * Replaces text that may span lines by turning the search text into a regular expression in which
 * only the line breaks are flexible. ReplaceText works on plain strings; Apply feeds it the
 * editor's text or selection and writes the result back only when it differs.
 */
#include "MultiLineReplace.h"

#include "editoraids/editor/SqlEditor.h"
#include "editoraids/routines/EditorCaretRoutines.h"
#include "EditorSearchRoutines.h"

#include "foundation/strings/StringSearch.h"

#include <QRegularExpression>

QString TMultiLineReplace::ReplaceText(const QString &source, const QString &find,
                                       const QString &with, bool caseSensitive,
                                       const QString &lineBreak)
{
    // Each line break of Find matches any break of the source; With's breaks take the
    // matched ones in order, then LineBreak.
    const QStringList lines = TextToStringArray(find);
    // An empty pattern would match at every position and insert With between all the characters.
    if (find.isEmpty())
        return source;
    QStringList escaped;
    for (const QString &line : lines)
        escaped << QRegularExpression::escape(line);
    // CR LF is tried before a lone CR; otherwise a Find ending in a break would match only the CR
    // and leave the LF behind.
    const QRegularExpression pattern(
        escaped.join(QStringLiteral("(?:\\r\\n|\\r|\\n)")),
        caseSensitive ? QRegularExpression::NoPatternOption
                      : QRegularExpression::CaseInsensitiveOption);
    const QString replacement = TextToStringArray(with).join(u'\n');
    QString result;
    qsizetype done = 0;
    for (auto it = pattern.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // done is the end of the previous match in source. For "xaby" and Find "ab" this adds "x",
        // done becomes 3, and the tail after the loop adds "y".
        result += QStringView(source).mid(done, m.capturedStart() - done);
        result += ReplacementWithBreaksOf(replacement, m.captured(), lineBreak, {});
        done = m.capturedEnd();
    }
    result += QStringView(source).mid(done);
    return result;
}

bool TMultiLineReplace::Apply(SqlEditor &editor, const QString &find, const QString &with,
                              bool caseSensitive, bool onlySelection)
{
    if (editor.ReadOnly())
        return false;
    const QString source = onlySelection ? editor.SelText() : editor.Text();
    const QString result = ReplaceText(source, find, with, caseSensitive, editor.LineBreak());
    // This also catches matches replaced by identical text, so no empty undo step is made.
    if (result == source)
        return false;
    editor.BeginUpdate();
    if (!onlySelection)
        editor.SelectAll();
    // Read after SelectAll, so that it is the start of the range about to be replaced in both
    // cases.
    const TBufferCoord start = editor.BlockBegin();
    editor.BeginUndoBlock();
    editor.SetSelText(result);
    editor.EndUndoBlock();
    if (onlySelection) {
        TBufferCoord end = start;
        MoveCoordForwardBy(editor, end, int(result.size()));
        editor.SetCaretAndSelection(end, start, end);
    } else {
        editor.SetCaretXY(GetTextStartCoord());
    }
    editor.EndUpdate();
    return true;
}
