#include "StartupLook.h"

#include "shell/look/StyleMenu.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include <memory>

namespace StartupLook {

QFont CappedDefaultFont(const QFont &systemFont)
{
    QFont font = systemFont;
    if (font.pointSizeF() > 10)
        font.setPointSizeF(10);
    return font;
}

QString StyleNameFromThemeName(const QString &themeName)
{
    return TKVStyleSimpleMenu::GetStyleNameFromThemeName(themeName);
}

QPalette PaletteForStyle(const QString &styleName)
{
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette = fusion ? fusion->standardPalette() : QPalette();
    if (styleName != QLatin1String("Charcoal Dark Slate"))
        return palette;
    const QColor window(47, 54, 60), base(35, 40, 45), text(225, 228, 232);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Highlight, QColor(64, 110, 160));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(110, 170, 230));
    palette.setColor(QPalette::PlaceholderText, QColor(140, 145, 150));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 125, 130));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 125, 130));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 125, 130));
    return palette;
}

void ApplyStyle(const QString &styleName, bool noTheme)
{
    if (noTheme || styleName.isEmpty())
        return;
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(PaletteForStyle(styleName));
}

} // namespace StartupLook
