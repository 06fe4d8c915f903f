/*
 * Builds the captions and hints of the status panes from plain values; the functions keep no state
 * and touch no widget, so each result depends on the arguments alone.
 */
#include "TabPaneTexts.h"

namespace TabPaneTexts {

TPaneText CaretPane(int Line, int Col, int SelLength)
{
    if (SelLength > 0)
        return {QStringLiteral("%1 : %2 : %3").arg(Line).arg(Col).arg(SelLength),
                QStringLiteral("Line: %1, Col: %2 Selected Length: %3")
                    .arg(Line)
                    .arg(Col)
                    .arg(SelLength)};
    return {QStringLiteral("%1 : %2").arg(Line).arg(Col),
            QStringLiteral("Line: %1, Col: %2").arg(Line).arg(Col)};
}

TPaneText ScriptStatusPane(const QString &EncodingName, bool Modified, bool ReadOnly,
                           int LineBreakFormat)
{
    QString state;
    // Modified hides ReadOnly when both hold. With neither, the state stays empty and the caption
    // ends in the blank after the encoding name.
    if (Modified)
        state = QStringLiteral("Modified");
    else if (ReadOnly)
        state = QStringLiteral("ReadOnly");
    QString lineBreak;
    switch (LineBreakFormat) {
    case 0:
        lineBreak = QStringLiteral("CRLF ");
        break;
    case 1:
        lineBreak = QStringLiteral("LF ");
        break;
    case 2:
        lineBreak = QStringLiteral("CR ");
        break;
    default:
        lineBreak = QStringLiteral("None ");
    }
    return {EncodingName + QLatin1Char(' ') + state,
            EncodingName + QStringLiteral(" \r\n") + lineBreak};
}

TPaneText RunningTimePane(quint32 ElapsedMs)
{
    const quint32 seconds = ElapsedMs / 1000;
    // Whole seconds, the rest cut off: 3725999 ms gives 3725 s, shown as 01:02:05. Two digits are
    // a minimum, so 100 hours show as 100:00:00.
    return {QString::asprintf("%.2u:%.2u:%.2u", seconds / 3600, seconds / 60 % 60, seconds % 60),
            QStringLiteral("Hours : Minutes : Seconds")};
}

QString MessagePane(const QString &Value, bool IgnoringErrors)
{
    return IgnoringErrors ? Value + QStringLiteral(" Ignoring Errors.") : Value;
}

TSpreadMessage SpreadStatusMessage(const QString &Message)
{
    // The prefix has ten characters and nine are cut, so "EditMode: Insert" is shown as " Insert".
    if (Message.startsWith(QLatin1String("EditMode: ")))
        return {Message.mid(9), false};
    return {Message, true};
}

} // namespace TabPaneTexts
