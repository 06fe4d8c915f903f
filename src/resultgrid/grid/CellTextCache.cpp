/*
 * Draws cell texts and keeps their laid-out form, so painting the same text again skips the
 * layout. Draw looks an entry up by width and text, has Layout make one on a miss, and paints it
 * as a glyph run or, where shaping is needed, as a QStaticText. All entries belong to the font
 * last given to SetFont.
 */
#include "CellTextCache.h"

#include <QFontMetrics>
#include <QPainter>

#include <memory>

void TCellTextCache::SetFont(const QFont &Font)
{
    // The keys do not name the font, so entries laid out for the old one would still be found.
    FCache.clear();
    FFont = Font;
    FRaw = QRawFont::fromFont(Font);
    const QFontMetrics fm(Font);
    FAscent = fm.ascent();
    FDescent = fm.descent();
    FHeight = fm.height();
    FEllipsisGlyph = 0;
    FEllipsisWidth = 0;
    if (FRaw.isValid()) {
        const QList<quint32> g = FRaw.glyphIndexesForString(QString(QChar(0x2026)));
        // Glyph 0 means the font lacks the character. FEllipsisGlyph then stays 0 and Layout sends
        // every text down the shaped path.
        if (g.size() == 1 && g.front() != 0) {
            FEllipsisGlyph = g.front();
            FEllipsisWidth = FRaw.advancesForGlyphIndexes(g).front().x();
        }
    }
}

TCellTextCache::Entry *TCellTextCache::Layout(const QString &Text, int Avail, bool Elide,
                                              qsizetype &Cost)
{
    auto *e = new Entry;
    QList<quint32> glyphs;
    bool fast = FRaw.isValid() && FEllipsisGlyph != 0;
    if (fast) {
        glyphs = FRaw.glyphIndexesForString(Text);
        // A missing glyph, or a character that needs shaping (surrogates, combining marks),
        // takes the shaped path.
        fast = glyphs.size() == Text.size();
        for (qsizetype i = 0; fast && i < glyphs.size(); ++i)
            fast = glyphs[i] != 0 && !Text.at(i).isSurrogate() && !Text.at(i).isMark();
    }
    if (!fast) {
        const QFontMetrics fm(FFont);
        const QString shown = Elide ? fm.elidedText(Text, Qt::ElideRight, Avail) : Text;
        e->Shaped = true;
        e->Cut = shown != Text;
        e->Text = std::make_unique<QStaticText>(shown);
        // Otherwise QStaticText guesses the format, and a cell holding markup would be drawn as
        // rich text.
        e->Text->setTextFormat(Qt::PlainText);
        e->Text->prepare(QTransform(), FFont);
        e->Width = fm.horizontalAdvance(shown);
        Cost = 256 + shown.size() * 40;
        return e;
    }
    const QList<QPointF> advances = FRaw.advancesForGlyphIndexes(glyphs);
    QList<QPointF> positions(glyphs.size());
    qreal x = 0;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        positions[i] = QPointF(x, 0);
        x += advances[i].x();
    }
    // Column widths are measured with whole-pixel text widths (QFontMetrics rounds): a text
    // that overruns by less than half a pixel fits, as the measurement said.
    if (Elide && qRound(x) > Avail) {
        // Keep the glyphs that fit together with the ellipsis.
        qsizetype n = 0;
        // With 50 pixels, glyphs 8 wide and an ellipsis of 10, five glyphs stay (40 + 10 = 50); a
        // sixth would need 58. When none fits, the ellipsis stands alone.
        while (n < glyphs.size() && positions[n].x() + advances[n].x() + FEllipsisWidth <= Avail)
            ++n;
        glyphs.resize(n);
        positions.resize(n);
        x = n > 0 ? positions[n - 1].x() + advances[n - 1].x() : 0;
        glyphs.append(FEllipsisGlyph);
        positions.append(QPointF(x, 0));
        x += FEllipsisWidth;
        e->Cut = true;
    }
    e->Run.setRawFont(FRaw);
    e->Run.setGlyphIndexes(glyphs);
    e->Run.setPositions(positions);
    e->Width = x;
    Cost = 96 + glyphs.size() * qsizetype(sizeof(quint32) + sizeof(QPointF)) + Text.size() * 2;
    return e;
}

bool TCellTextCache::Draw(QPainter &p, const QRect &R, const QString &Text, int AlignFlags,
                          bool Elide)
{
    // The result tells whether some of the text is hidden: true for text in a rectangle without
    // width, false for an empty text.
    if (R.width() <= 0 || Text.isEmpty())
        return R.width() <= 0 && !Text.isEmpty();
    if (!FRaw.isValid())
        SetFont(p.font());
    const int avail = R.width();
    QString key;
    key.reserve(Text.size() + 8);
    // Text that is not elided has the same layout at any width, so it shares the key -1. The
    // separator after the number keeps width 1 with "23" apart from width 12 with "3".
    key += QString::number(Elide ? avail : -1);
    key += u'\x1f';
    key += Text;
    Entry *e = FCache.object(key);
    std::unique_ptr<Entry> transient;
    if (!e) {
        qsizetype cost = 0;
        std::unique_ptr<Entry> made(Layout(Text, avail, Elide, cost));
        e = made.get();
        // The cache takes ownership on insert, while transient owns a large entry until the end of
        // this call; e stays valid either way.
        if (cost <= FCache.maxCost() / 4)
            FCache.insert(key, made.release(), cost);
        else
            transient = std::move(made); // too big to keep: drawn once
    }
    qreal x = R.left();
    // QRect::right() is the last pixel inside, hence the + 1 for the outer edge.
    if (AlignFlags & Qt::AlignRight)
        x = R.right() + 1 - e->Width;
    else if (AlignFlags & Qt::AlignHCenter)
        x = R.left() + (avail - e->Width) / 2;
    // Rounded as in Layout, so a text 50.4 wide in 50 pixels counts as fitting and is not clipped.
    const bool clip = qRound(e->Width) > avail;
    if (clip) {
        p.save();
        p.setClipRect(R, Qt::IntersectClip);
    }
    if (e->Shaped) {
        p.drawStaticText(QPointF(x, R.top() + (R.height() - FHeight) / 2), *e->Text);
    } else {
        // A glyph run is placed by its baseline, static text by its top. In a height of 20 with
        // ascent 12 and descent 4 the baseline lies at 14, leaving 2 pixels above and below.
        const qreal y = R.top() + (R.height() + FAscent - FDescent) / 2;
        p.drawGlyphRun(QPointF(x, y), e->Run);
    }
    if (clip)
        p.restore();
    return e->Cut || clip;
}
