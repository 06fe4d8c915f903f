#pragma once

#include <QFlags>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

// What a placement restore applies. fsoNone is never tested.
enum TFormStateOption
{
    fsoNone = 0x01,
    fsoPosition = 0x02,
    fsoSize = 0x04,
    fsoMaximized = 0x08,
    fsoCenterOnMainForm = 0x10
};
Q_DECLARE_FLAGS(TFormStateOptions, TFormStateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFormStateOptions)

// A window placement as stored: left, top, width, height of the normal (restored) bounds,
// whether the window was maximized.
struct TStoredPlacement
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool maximized = false;
};

// The strict comma text of six items: left, top, width, height, "True"/"False", pixels per
// inch (written for the record only).
QString FormatFormPlacement(const QRect &normalBounds, bool maximized, int pixelsPerInch);
// Reads the first five items; nothing when there are fewer or one does not parse. The
// maximized item is "True"/"False" in any letter case, or a number (0 is false).
std::optional<TStoredPlacement> ParseFormPlacement(const QString &text);

// The bounds a restore gives a window now at `current`: moved to the stored corner
// (fsoPosition), given the stored size when the window is sizeable (fsoSize), centred by
// `centeredPosition` (fsoCenterOnMainForm), and moved to (100, 100) when no monitor holds
// the top-left corner.
QRect PlaceRestoredBounds(QRect current, const TStoredPlacement &stored, TFormStateOptions options,
                          bool sizeable, const std::function<QPoint(int, int)> &centeredPosition,
                          const QList<QRect> &monitors);
