#pragma once

#include <QCache>
#include <QFont>
#include <QStaticText>
#include <QString>

class QPainter;

// Laid-out cell texts for painting, keyed by text, width and flags: a frame that shows the
// same texts again draws them without shaping or eliding them anew. Bounded in entries; a
// font change empties it.
class TCellTextCache
{
public:
    explicit TCellTextCache(int MaxEntries = 4096) : FCache(MaxEntries) {}
    // Draws Text single-line into R: vertically centred, aligned by AlignFlags (Qt::AlignLeft,
    // AlignRight or AlignHCenter), elided at the end when Elide and it does not fit.
    void Draw(QPainter &p, const QRect &R, const QString &Text, int AlignFlags, bool Elide);
    void Clear() { FCache.clear(); }
    int Size() const { return int(FCache.size()); }

private:
    struct Entry
    {
        QStaticText Text;
        int Width = 0;
    };
    QCache<QString, Entry> FCache;
    QFont FFont;
};
