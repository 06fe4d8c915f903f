/*
 * Decides tab colours from a plain input struct without touching a widget; an empty result leaves
 * the choice to the style. Fill and text are decided separately, but both start from whether the
 * login has a colour.
 */
#include "TabPaintRule.h"

#include "connections/loginwindow/TabColors.h"

namespace {

bool HasLoginColor(const QString &Name)
{
    return !Name.isEmpty() && Name != QStringLiteral("Default");
}

} // namespace

QColor TTabPaintRule::Lighten(const QColor &Color, int Points)
{
    // Qt counts lightness 0 to 255; the tab rule counts it 0 to 240.
    const QColor hsl = Color.toHsl();
    const int l240 = qRound(hsl.lightnessF() * 240.0);
    // 100 plus 20 gives 120, while 230 plus 20 stops at 240, which keeps the fraction passed to
    // fromHslF within 1.0.
    const int lightened = qMin(240, l240 + Points);
    QColor out = QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), lightened / 240.0);
    return out.toRgb();
}

std::optional<QColor> TTabPaintRule::Background(const TTabPaintInput &In)
{
    if (HasLoginColor(In.LoginTabColor)) {
        // A name that is no tab colour gives the platform's default colour: the style's own.
        const QColor c = GetColorFromName(In.LoginTabColor, QColor());
        if (!c.isValid())
            return std::nullopt;
        return In.Active ? c : Lighten(c, 20);
    }
    if (In.DarkTheme && In.ButtonFace.isValid())
        return In.Active ? Lighten(In.ButtonFace, 30) : In.ButtonFace;
    return std::nullopt;
}

std::optional<QColor> TTabPaintRule::TextColor(const TTabPaintInput &In)
{
    std::optional<QColor> c;
    if (HasLoginColor(In.LoginTabColor))
        c = QColor(Qt::black);
    // Busy wins over dirty and both replace the login's black. With icons shown, neither state
    // changes the text colour.
    if (!In.ShowTabIcons) {
        if (In.Busy)
            c = QColor(0xFF, 0x00, 0xFF);
        else if (In.Dirty)
            c = QColor(0xFF, 0x00, 0x00);
    }
    return c;
}
