/*
 * Gives a button its theme icon, or three dots drawn on a transparent square when the theme has
 * none.
 */
#include "OptionButtonIcon.h"

#include <QPainter>
#include <QPixmap>

QIcon OptionButtonIcon(const QString &ThemeIconName)
{
    QIcon icon = QIcon::fromTheme(ThemeIconName);
    if (!icon.isNull())
        return icon;
    QPixmap dots(16, 16);
    dots.fill(Qt::transparent);
    QPainter p(&dots);
    p.drawText(dots.rect(), Qt::AlignCenter, QStringLiteral("..."));
    return QIcon(dots);
}
