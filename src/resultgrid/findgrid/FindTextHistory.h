#pragma once

#include <QStringList>

// The searched texts of the find-in-results window, newest first: a text searched again
// (in any letter case) moves to the top as last written, and the oldest beyond the limit
// drops out.
class TFindTextHistory
{
public:
    static constexpr int MaxEntries = 20;

    void Add(const QString &Text);
    // The same rule on any newest-first list: Text moves (or goes) to the top, a duplicate in
    // other letter case goes, and the list keeps at most Limit entries.
    static void AddTo(QStringList &Items, const QString &Text, int Limit);
    const QStringList &Items() const { return FItems; }

private:
    QStringList FItems;
};
