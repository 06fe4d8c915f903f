#pragma once

#include <QString>
#include <QStringList>

// The text editor's line-break choice ("CR", "LF" or "CRLF"): read from a cell's text, and the
// edited lines joined again with it.
class TLineBreakChoice
{
public:
    // From the first CR and the first LF: LF right after CR gives "CRLF", CR without LF "CR",
    // LF without CR "LF"; otherwise (none, or both apart) Stored.
    static QString Detect(const QString &Text, const QString &Stored);
    // "LF", "CR", "CRLF" to their characters; any other text gives an empty separator.
    static QString Separator(const QString &Choice);
    // The lines joined by the choice's separator, none after the last.
    static QString Join(const QStringList &Lines, const QString &Choice);
};
