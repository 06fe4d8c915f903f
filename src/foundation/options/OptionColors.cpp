/*
 * Turns the colour text of an option into a QColor and back. Reading tries the fixed names, then
 * the palette names, then the two words for no colour and last a number; the first match wins.
 * Writing gives "clNone", a fixed name or a number, so a colour read as "clWindowText" is written
 * back as the plain colour it had when it was read.
 */
#include "OptionColors.h"

#include <QGuiApplication>
#include <QPalette>

#include <climits>

namespace {

struct NamedColor
{
    const char *name;
    QRgb rgb;
};

// Values are 0xRRGGBB, red in the high byte, unlike the numbers in option texts. Order matters for
// writing, where the first entry with a colour gives the name: 0xC0C0C0 becomes "clSilver", while
// "clLtGray" is only ever read.
constexpr NamedColor kFixed[] = {
    {"clBlack", 0x000000},      {"clMaroon", 0x800000},  {"clGreen", 0x008000},
    {"clOlive", 0x808000},      {"clNavy", 0x000080},    {"clPurple", 0x800080},
    {"clTeal", 0x008080},       {"clGray", 0x808080},    {"clSilver", 0xC0C0C0},
    {"clRed", 0xFF0000},        {"clLime", 0x00FF00},    {"clYellow", 0xFFFF00},
    {"clBlue", 0x0000FF},       {"clFuchsia", 0xFF00FF}, {"clAqua", 0x00FFFF},
    {"clWhite", 0xFFFFFF},      {"clLtGray", 0xC0C0C0},  {"clDkGray", 0x808080},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xA6CAF0}, {"clCream", 0xFFFBF0},
    {"clMedGray", 0xA0A0A4},
};

struct SystemColor
{
    const char *name;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

constexpr SystemColor kSystem[] = {
    {"clWindowText", QPalette::Active, QPalette::WindowText},
    {"clWindow", QPalette::Active, QPalette::Base},
    {"clBtnFace", QPalette::Active, QPalette::Button},
    {"clBtnText", QPalette::Active, QPalette::ButtonText},
    {"clHighlight", QPalette::Active, QPalette::Highlight},
    {"clHighlightText", QPalette::Active, QPalette::HighlightedText},
    {"clGrayText", QPalette::Disabled, QPalette::Text},
    {"clInfoBk", QPalette::Active, QPalette::ToolTipBase},
    {"clInfoText", QPalette::Active, QPalette::ToolTipText},
    {"clMenu", QPalette::Active, QPalette::Window},
    {"clMenuText", QPalette::Active, QPalette::WindowText},
    {"clBtnShadow", QPalette::Active, QPalette::Dark},
    {"clBtnHighlight", QPalette::Active, QPalette::Light},
    {"cl3DDkShadow", QPalette::Active, QPalette::Shadow},
    {"cl3DLight", QPalette::Active, QPalette::Midlight},
    {"clHotLight", QPalette::Active, QPalette::Link},
};

// Red comes from the low byte and the top byte is ignored: 0x00800000 gives blue 128, the colour
// of "clNavy".
QColor fromBgr(quint32 value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

} // namespace

bool TextToOptionColor(const QString &text, QColor &color)
{
    const QString trimmed = text.trimmed();
    for (const auto &c : kFixed)
        if (trimmed.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) {
            color = QColor::fromRgb(c.rgb);
            return true;
        }
    for (const auto &c : kSystem)
        if (trimmed.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) {
            const QPalette palette =
                QGuiApplication::instance() ? QGuiApplication::palette() : QPalette();
            color = palette.color(c.group, c.role);
            return true;
        }
    if (trimmed.compare(QLatin1String("clNone"), Qt::CaseInsensitive) == 0 ||
        trimmed.compare(QLatin1String("clDefault"), Qt::CaseInsensitive) == 0) {
        // No colour still counts as success, so callers must use the return value, not isValid(),
        // to detect unreadable text.
        color = QColor();
        return true;
    }
    bool ok = false;
    qlonglong value = 0;
    if (trimmed.startsWith(QLatin1Char('$')))
        value = trimmed.mid(1).toLongLong(&ok, 16);
    else if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = trimmed.mid(2).toLongLong(&ok, 16);
    else
        value = trimmed.toLongLong(&ok, 10);
    // Accepts the signed and the unsigned 32-bit range; a negative number keeps its bit pattern,
    // so -1 becomes 0xFFFFFFFF and reads as white. On failure color stays untouched.
    if (!ok || value < INT_MIN || value > UINT_MAX)
        return false;
    color = fromBgr(quint32(value));
    return true;
}

QString OptionColorToText(const QColor &color)
{
    if (!color.isValid())
        return QStringLiteral("clNone");
    // Alpha is dropped before the comparison, since the table holds none.
    const QRgb rgb = color.rgb() & 0xFFFFFF;
    for (const auto &c : kFixed)
        if (c.rgb == rgb)
            return QLatin1String(c.name);
    const quint32 bgr = quint32(color.red()) | (quint32(color.green()) << 8) |
                        (quint32(color.blue()) << 16);
    // Padding to eight digits keeps the width fixed: red 1, green 2, blue 3 gives "$00030201".
    return QStringLiteral("$%1").arg(bgr, 8, 16, QLatin1Char('0')).toUpper();
}

QStringList OptionColorNames()
{
    QStringList names;
    for (const auto &c : kFixed)
        names << QLatin1String(c.name);
    return names;
}
