#pragma once

#include <QString>
#include <QStringList>

// The date dialog's format history as one stored text: the date formats joined by character
// 31, character 30, then the time formats joined by character 31. Both lists are newest first
// and hold at most MaxEntries formats; no history at all is the empty text.
class TFormatHistory
{
public:
    static constexpr int MaxEntries = 8;

    QStringList Dates;
    QStringList Times;

    // Reads a stored text; one without exactly one character 30 leaves both lists empty and
    // gives false. Empty items are skipped, so an empty date part still gives the times.
    bool Parse(const QString &Value);
    QString Value() const;

    // A format chosen with OK: a blank one changes nothing; otherwise it goes to the top
    // (trimmed), a duplicate in other letter case goes and the oldest beyond MaxEntries drops.
    // A format holding character 30 or 31 would split the stored text: it is not kept.
    static void Add(QStringList &List, const QString &Format);
};
