#pragma once

#include "platform/Exception.h"

#include <QChar>
#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

TAVRIMOOR_EXCEPTION(EIconFontError, Exception);

enum KVStringHAlignment
{
    KVLeft,
    KVHCenter,
    KVRight
};

enum KVStringVAlignment
{
    KVTop,
    KVVCenter,
    KVBottom
};

// The icon font of the result grid's row markers (current row, row in edit, insert row):
// Font Awesome 4.7, embedded in the program as a resource and registered with this process
// only. Qt needs the application object before fonts can be registered, so the one instance
// is made on first use (GridIconFont) rather than at start-up.
class TKVFontAwesome
{
public:
    // Registers the embedded font; raises EIconFontError when it is missing or refused.
    TKVFontAwesome();
    ~TKVFontAwesome();
    TKVFontAwesome(const TKVFontAwesome &) = delete;
    TKVFontAwesome &operator=(const TKVFontAwesome &) = delete;

    // The family name Qt reports for the registered font ("FontAwesome").
    const QString &Family() const { return FFamily; }

    // Draws the one glyph AChar at a pixel height of AFontHeight in AColor, aligned in
    // DestRect without wrapping or clipping. The painter's state is restored afterwards.
    void DrawChar(QPainter &Painter, QChar AChar, const QRect &DestRect, int AFontHeight,
                  const QColor &AColor, KVStringHAlignment HorzAlign,
                  KVStringVAlignment VertAlign) const;

private:
    int FFontId = -1;
    QString FFamily;
};

// The process-wide icon font, created on the first call (the application object must exist).
TKVFontAwesome &GridIconFont();
