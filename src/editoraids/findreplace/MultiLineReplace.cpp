#include "MultiLineReplace.h"

#include "editoraids/editor/SqlEditor.h"
#include "editoraids/routines/EditorCaretRoutines.h"
#include "foundation/strings/StringSearch.h"

namespace {

QString crLf(const QString &text)
{
    return TextToStringArray(text).join(QStringLiteral("\r\n"));
}

} // namespace

QString TMultiLineReplace::ReplaceText(const QString &source, const QString &find,
                                       const QString &with, bool caseSensitive)
{
    const QString what = crLf(find);
    if (what.isEmpty())
        return source;
    QString result = source;
    result.replace(what, crLf(with), caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    return result;
}

bool TMultiLineReplace::Apply(SqlEditor &editor, const QString &find, const QString &with,
                              bool caseSensitive, bool onlySelection)
{
    if (editor.ReadOnly())
        return false;
    const QString source = onlySelection ? editor.SelText() : editor.Text();
    const QString result = ReplaceText(source, find, with, caseSensitive);
    if (result == source)
        return false;
    editor.BeginUpdate();
    if (!onlySelection)
        editor.SelectAll();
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
