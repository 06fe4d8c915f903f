#include "CellTextCache.h"

#include <QFontMetrics>
#include <QPainter>

void TCellTextCache::Draw(QPainter &p, const QRect &R, const QString &Text, int AlignFlags,
                          bool Elide)
{
    if (R.width() <= 0 || Text.isEmpty())
        return;
    if (p.font() != FFont) {
        FCache.clear();
        FFont = p.font();
    }
    const int width = Elide ? R.width() : -1;
    QString key;
    key.reserve(Text.size() + 8);
    key += QString::number(width);
    key += u'\x1f';
    key += Text;
    Entry *e = FCache.object(key);
    if (!e) {
        const QFontMetrics fm(FFont);
        e = new Entry;
        const QString shown = Elide ? fm.elidedText(Text, Qt::ElideRight, R.width()) : Text;
        e->Text.setText(shown);
        e->Text.setTextFormat(Qt::PlainText);
        e->Text.setPerformanceHint(QStaticText::AggressiveCaching);
        e->Text.prepare(QTransform(), FFont);
        e->Width = fm.horizontalAdvance(shown);
        FCache.insert(key, e, 1);
    }
    const QFontMetrics fm(FFont);
    int x = R.left();
    if (AlignFlags & Qt::AlignRight)
        x = R.right() + 1 - e->Width;
    else if (AlignFlags & Qt::AlignHCenter)
        x = R.left() + (R.width() - e->Width) / 2;
    const int y = R.top() + (R.height() - fm.height()) / 2;
    p.save();
    p.setClipRect(R, Qt::IntersectClip);
    p.drawStaticText(QPoint(x, y), e->Text);
    p.restore();
}
