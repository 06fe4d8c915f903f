#include "OptionFontEdit.h"

#include "foundation/CommaText.h"

#include <QAction>
#include <QFontDialog>
#include <QPainter>
#include <QPixmap>

TOptionFontEdit::TOptionFontEdit(QWidget *parent) : QLineEdit(parent)
{
    setReadOnly(true);
    // A drawn "..." where the desktop theme has no font icon.
    QIcon icon = QIcon::fromTheme(QStringLiteral("preferences-desktop-font"));
    if (icon.isNull()) {
        QPixmap dots(16, 16);
        dots.fill(Qt::transparent);
        QPainter p(&dots);
        p.drawText(dots.rect(), Qt::AlignCenter, QStringLiteral("..."));
        icon = QIcon(dots);
    }
    QAction *pick = addAction(icon, QLineEdit::TrailingPosition);
    pick->setText(QStringLiteral("..."));
    pick->setToolTip(QStringLiteral("Choose font"));
    connect(pick, &QAction::triggered, this, &TOptionFontEdit::ChooseFont);
}

void TOptionFontEdit::ChooseFont()
{
    // Name and size come from the dialog; the styles, colour and character set stay.
    QStringList parts = CommaTextSplit(text(), TCommaTextMode::NonStrict);
    QFont current(parts.value(0), parts.value(1).toInt() > 0 ? parts.value(1).toInt() : 10);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, current, this);
    if (!ok)
        return;
    while (parts.size() < 5)
        parts << (parts.size() == 2   ? QStringLiteral("[]")
                  : parts.size() == 3 ? QStringLiteral("clWindowText")
                                      : QStringLiteral("0"));
    parts[0] = chosen.family();
    parts[1] = QString::number(chosen.pointSize() > 0 ? chosen.pointSize() : 10);
    setText(CommaTextJoin(parts, TCommaTextMode::NonStrict));
}
