#pragma once

#include <QString>

// Caption and tooltip of a status pane.
struct TPaneText
{
    QString Caption;
    QString Hint;
};

// The texts of a query tab's status panes, apart from any widget.
namespace TabPaneTexts {

// Caret pane: "line : col" or, with a selection, "line : col : length".
TPaneText CaretPane(int Line, int Col, int SelLength);
// Script status pane: the encoding's display name and "Modified" or "ReadOnly"; the hint
// names the line-break kind (0 CR LF, 1 LF, 2 CR, anything else none).
TPaneText ScriptStatusPane(const QString &EncodingName, bool Modified, bool ReadOnly,
                           int LineBreakFormat);
// Running-time pane: the elapsed milliseconds as hours, minutes and seconds. Hours are not
// wrapped at a day.
TPaneText RunningTimePane(quint32 ElapsedMs);
// Message pane: the text, with " Ignoring Errors." while errors are ignored.
QString MessagePane(const QString &Value, bool IgnoringErrors);

// A grid-manager status message: what the message pane shows and whether the log gets it. A
// message beginning "EditMode: " loses its first nine characters (the blank stays) and is not
// logged.
struct TSpreadMessage
{
    QString Shown;
    bool Logged = true;
};
TSpreadMessage SpreadStatusMessage(const QString &Message);

} // namespace TabPaneTexts
