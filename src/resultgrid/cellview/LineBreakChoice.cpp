/*
 * Derives a text's line break from its first CR and LF, and turns that choice into the characters
 * that rejoin the lines.
 */
#include "resultgrid/cellview/LineBreakChoice.h"

QString TLineBreakChoice::Detect(const QString &Text, const QString &Stored)
{
    const qsizetype cr = Text.indexOf(u'\r');
    const qsizetype lf = Text.indexOf(u'\n');
    // Without the cr test, a text starting with LF (cr -1, lf 0) would pass as CRLF.
    if (cr >= 0 && lf == cr + 1)
        return QStringLiteral("CRLF");
    if (cr >= 0 && lf < 0)
        return QStringLiteral("CR");
    if (lf >= 0 && cr < 0)
        return QStringLiteral("LF");
    // For example, "a\nb\rc" has lf 1 and cr 3, so no test above holds.
    return Stored;
}

QString TLineBreakChoice::Separator(const QString &Choice)
{
    if (Choice == QLatin1String("LF"))
        return QStringLiteral("\n");
    if (Choice == QLatin1String("CR"))
        return QStringLiteral("\r");
    if (Choice == QLatin1String("CRLF"))
        return QStringLiteral("\r\n");
    return QString();
}

QString TLineBreakChoice::Join(const QStringList &Lines, const QString &Choice)
{
    return Lines.join(Separator(Choice));
}
