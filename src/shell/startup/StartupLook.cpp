/*
 * Sets the look of the application at start-up: a capped font, and a style with its palette. A
 * stored theme name is mapped to a style name, from which ApplyStyle picks the Qt style and
 * PaletteForStyle the colours. Both share one record of the platform's own look, which must be
 * taken before a theme replaces it, or "Windows" would bring back the theme.
 */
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
    // A 12 point font becomes 10, a 9 point one stays. A font sized in pixels reports -1 here and
    // so passes unchanged.
    if (font.pointSizeF() > 10)
        font.setPointSizeF(10);
    return font;
}

QString StyleNameFromThemeName(const QString &themeName)
{
    return TKVStyleSimpleMenu::GetStyleNameFromThemeName(themeName);
}

namespace {

// The platform's own style and palette, as they were before a theme was applied: what
// "Windows" goes back to.
struct TPlatformLook
{
    QString Style;
    QPalette Palette;
};

TPlatformLook &PlatformLook()
{
    // Filled once, at the first call, and kept for the whole process; later style changes do not
    // reach it.
    static TPlatformLook look = [] {
        TPlatformLook l;
        // Style and palette need a QApplication. A first call without one would keep an empty
        // style name and a default palette for good.
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            l.Style = QApplication::style()->name();
            l.Palette = QApplication::palette();
        }
        return l;
    }();
    return look;
}

QPalette LightPalette()
{
    // The factory hands over ownership, so this temporary style is freed on return. Its palette
    // supplies the roles not set below; without Fusion a default palette does.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette = fusion ? fusion->standardPalette() : QPalette();
    const QColor window(232, 239, 250), button(218, 229, 246), text(20, 30, 45);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(241, 246, 253));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, QColor(49, 106, 197));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0, 84, 180));
    return palette;
}

QPalette DarkPalette()
{
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette = fusion ? fusion->standardPalette() : QPalette();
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
    // The calls above without a group set the colour for disabled widgets too, so these greyed
    // texts must come after them or be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 125, 130));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 125, 130));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 125, 130));
    return palette;
}

} // namespace

QPalette PaletteForStyle(const QString &styleName)
{
    if (styleName == QLatin1String("Charcoal Dark Slate"))
        return DarkPalette();
    if (styleName == QLatin1String("Luna"))
        return LightPalette();
    return PlatformLook().Palette;
}

void ApplyStyle(const QString &styleName, bool noTheme)
{
    if (noTheme || styleName.isEmpty())
        return;
    const TPlatformLook &platform = PlatformLook(); // taken before the first change
    if (styleName == QLatin1String("Windows")) {
        // The platform's own look, which a theme chosen earlier in this run may have replaced.
        if (QApplication::style()->name() != platform.Style)
            QApplication::setStyle(platform.Style);
        // Needed even when the style name already matches: where the platform's own style is
        // Fusion, a theme has changed just the palette.
        QApplication::setPalette(platform.Palette);
        return;
    }
    // An unknown style name also lands here and gets Fusion with the platform's palette.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(PaletteForStyle(styleName));
}

} // namespace StartupLook
