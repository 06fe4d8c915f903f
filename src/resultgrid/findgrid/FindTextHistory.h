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
    const QStringList &Items() const { return FItems; }

private:
    QStringList FItems;
};
