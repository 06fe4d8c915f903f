#pragma once

#include <QCache>
#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QStaticText>
#include <QString>

#include <memory>

class QPainter;

// Laid-out cell texts for painting, keyed by text and width. Texts whose characters the grid
// font holds are laid out as one glyph run straight from the font's character map (no
// shaping, which is what made painting a screen of new texts slow); others fall back to a
// shaped static text. A frame that shows the same texts again draws them without laying them
// out anew. The cache is bounded by an estimate of its bytes; a font change empties it.
class TCellTextCache
{
public:
    explicit TCellTextCache(int MaxBytes = 512 * 1024) : FCache(MaxBytes) {}
    // Draws Text (in the font given to SetFont) single-line into R: vertically centred, aligned by
    // AlignFlags (Qt::AlignLeft, AlignRight or AlignHCenter), cut with an ellipsis at the end when
    // Elide and it does not fit; without Elide a text wider than R is clipped to R. True when
    // the text did not fit (cut or clipped).
    bool Draw(QPainter &p, const QRect &R, const QString &Text, int AlignFlags, bool Elide);
    void Clear() { FCache.clear(); }
    // The font texts are laid out in; the painter's font must be this one when drawing.
    void SetFont(const QFont &Font);
    bool HasFont() const { return FRaw.isValid(); }
    int Size() const { return int(FCache.size()); }
    qsizetype Bytes() const { return FCache.totalCost(); }

private:
    struct Entry
    {
        bool Shaped = false; // laid out through QStaticText
        QGlyphRun Run;
        std::unique_ptr<QStaticText> Text;
        qreal Width = 0;
        bool Cut = false; // laid out with the ellipsis
    };
    Entry *Layout(const QString &Text, int Avail, bool Elide, qsizetype &Cost);

    QCache<QString, Entry> FCache;
    QFont FFont;
    QRawFont FRaw;
    quint32 FEllipsisGlyph = 0;
    qreal FEllipsisWidth = 0;
    qreal FAscent = 0, FDescent = 0;
    int FHeight = 0;
};
