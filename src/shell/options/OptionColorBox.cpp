/*
 * Fills a combo box with the named colours and keeps each colour as its item's data, so reading
 * the selection never parses text.
 */
#include "OptionColorBox.h"

#include "foundation/options/OptionColors.h"

#include <QPixmap>

namespace {
QIcon Swatch(const QColor &c)
{
    QPixmap p(16, 12);
    p.fill(c.isValid() ? c : Qt::transparent);
    return QIcon(p);
}
} // namespace

TOptionColorBox::TOptionColorBox(QWidget *parent) : QComboBox(parent)
{
    for (const QString &name : OptionColorNames()) {
        QColor c;
        TextToOptionColor(name, c);
        addItem(Swatch(c), name, c);
    }
}

QColor TOptionColorBox::Selected() const
{
    return currentIndex() < 0 ? QColor() : currentData().value<QColor>();
}

void TOptionColorBox::SetSelected(const QColor &Color)
{
    const QString text = OptionColorToText(Color);
    // A colour not yet listed is appended; a later call with the same colour finds it by its text.
    int i = findText(text);
    if (i < 0) {
        addItem(Swatch(Color), text, Color);
        i = count() - 1;
    }
    setCurrentIndex(i);
}
