/*
 * Maps the colour names a login can carry to an index and to a colour. Both lookups go through the
 * index, and index 0 stands for no colour.
 */
#include "TabColors.h"

#include <array>

namespace {

// Runs parallel to TabColorNames(): entry i is the colour of name i, so both lists must change
// together. GetColorFromName never hands out entry 0.
const std::array<QColor, 7> kColors = {QColor(),
                                       QColor(255, 192, 192),
                                       QColor(255, 255, 160),
                                       QColor(137, 207, 240),
                                       QColor(160, 255, 160),
                                       QColor(255, 208, 0),
                                       QColor(255, 160, 255)};

} // namespace

const QStringList &TabColorNames()
{
    static const QStringList names = {
        QStringLiteral("None"),         QStringLiteral("Light Red"),
        QStringLiteral("Light Yellow"), QStringLiteral("Light Blue"),
        QStringLiteral("Light Green"),  QStringLiteral("Light Orange"),
        QStringLiteral("Light Purple")};
    return names;
}

int GetColorIndexFromName(const QString &AName)
{
    // indexOf gives -1 for an unknown text, which becomes 0.
    const int i = int(TabColorNames().indexOf(AName));
    return i > 0 ? i : 0;
}

QColor GetColorFromName(const QString &AName, const QColor &ADefault)
{
    const int i = GetColorIndexFromName(AName);
    return i > 0 ? kColors.at(std::size_t(i)) : ADefault;
}
