/*
 * Turns a window's bounds and maximized state into one comma text and back, and works out where a
 * restored window goes. The formatter and the parser must keep the same item order, as the items
 * carry no names. No window or screen is touched here: callers pass rectangles in and apply the
 * result.
 */
#include "FormPlacement.h"

#include "foundation/CommaText.h"

namespace {

bool parseInt(const QString &text, int &value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

// A number other than 0 is true, so "2" gives true; text that is neither word nor number returns
// false and leaves value untouched.
bool parseBool(const QString &text, bool &value)
{
    const QString t = text.trimmed();
    if (t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) {
        value = true;
        return true;
    }
    if (t.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) {
        value = false;
        return true;
    }
    int number = 0;
    if (!parseInt(t, number))
        return false;
    value = number != 0;
    return true;
}

} // namespace

QString FormatFormPlacement(const QRect &normalBounds, bool maximized, int pixelsPerInch)
{
    return CommaTextJoin({QString::number(normalBounds.x()), QString::number(normalBounds.y()),
                          QString::number(normalBounds.width()),
                          QString::number(normalBounds.height()),
                          maximized ? QStringLiteral("True") : QStringLiteral("False"),
                          QString::number(pixelsPerInch)},
                         TCommaTextMode::Strict);
}

std::optional<TStoredPlacement> ParseFormPlacement(const QString &text)
{
    const QStringList items = CommaTextSplit(text, TCommaTextMode::Strict);
    if (items.size() < 5)
        return std::nullopt;
    TStoredPlacement p;
    if (!parseInt(items[0], p.left) || !parseInt(items[1], p.top) || !parseInt(items[2], p.width) ||
        !parseInt(items[3], p.height) || !parseBool(items[4], p.maximized))
        return std::nullopt;
    return p;
}

QRect PlaceRestoredBounds(QRect current, const TStoredPlacement &stored, TFormStateOptions options,
                          bool sizeable, const std::function<QPoint(int, int)> &centeredPosition,
                          const QList<QRect> &monitors)
{
    QRect r = current;
    if (options.testFlag(fsoPosition))
        r.moveTo(stored.left, stored.top);
    if (options.testFlag(fsoSize) && sizeable)
        r.setSize(QSize(stored.width, stored.height));
    // Centring follows sizing because it needs the final width and height; it overrides the stored
    // corner.
    if (options.testFlag(fsoCenterOnMainForm) && centeredPosition)
        r.moveTo(centeredPosition(r.width(), r.height()));
    // Only the top-left corner counts: with one monitor of 1920 x 1080 at (0, 0), a corner at (-8,
    // 0) goes to (100, 100) while (1900, 0) stays.
    bool onMonitor = false;
    for (const QRect &monitor : monitors)
        onMonitor |= monitor.contains(r.topLeft());
    if (!onMonitor)
        r.moveTo(100, 100);
    return r;
}
