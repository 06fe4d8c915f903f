/*
 * Loads the embedded icon font into Qt's font database and draws single glyphs with it. The
 * constructor keeps the registration id for the destructor and the family name for DrawChar, which
 * builds its font from that name on each call.
 */
#include "KVFontAwesome.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>

#include <memory>

namespace {

const char *const FontResource = ":/resultgrid/iconfont/gridiconfont.ttf";

} // namespace

TKVFontAwesome::TKVFontAwesome()
{
    // The cast also fails for a missing application object and for a plain QCoreApplication, which
    // has no font support.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        throw EIconFontError(QStringLiteral("The grid icon font needs the application object."));
    QFile file(QString::fromLatin1(FontResource));
    if (!file.open(QIODevice::ReadOnly))
        throw EIconFontError(QStringLiteral("The grid icon font resource is missing."));
    FFontId = QFontDatabase::addApplicationFontFromData(file.readAll());
    const QStringList families =
        FFontId < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(FFontId);
    // A refused font (id -1) and one without a family both end here.
    if (families.isEmpty())
        throw EIconFontError(QStringLiteral("The grid icon font could not be loaded."));
    FFamily = families.first();
}

TKVFontAwesome::~TKVFontAwesome()
{
    // Once the application object is gone, the font database must not be called.
    if (FFontId >= 0 && QCoreApplication::instance())
        QFontDatabase::removeApplicationFont(FFontId);
}

void TKVFontAwesome::DrawChar(QPainter &Painter, QChar AChar, const QRect &DestRect,
                              int AFontHeight, const QColor &AColor, KVStringHAlignment HorzAlign,
                              KVStringVAlignment VertAlign) const
{
    // TextDontClip lets a glyph taller or wider than DestRect show in full.
    int flags = Qt::TextSingleLine | Qt::TextDontClip;
    switch (HorzAlign) {
    case KVLeft:
        flags |= Qt::AlignLeft;
        break;
    case KVRight:
        flags |= Qt::AlignRight;
        break;
    default:
        flags |= Qt::AlignHCenter;
        break;
    }
    switch (VertAlign) {
    case KVTop:
        flags |= Qt::AlignTop;
        break;
    case KVBottom:
        flags |= Qt::AlignBottom;
        break;
    default:
        flags |= Qt::AlignVCenter;
        break;
    }
    QFont font(FFamily);
    // Qt accepts only pixel sizes above 0, so a height of 0 or less becomes 1.
    font.setPixelSize(qMax(1, AFontHeight));
    // Without this, Qt could draw a character the icon font lacks from some other font.
    font.setStyleStrategy(QFont::NoFontMerging);
    Painter.save();
    Painter.setFont(font);
    Painter.setPen(AColor);
    Painter.drawText(DestRect, flags, QString(AChar));
    Painter.restore();
}

// If the constructor throws, the static stays unset and the next call tries again.
TKVFontAwesome &GridIconFont()
{
    // Never freed: it lives as long as the process, like the font registration itself, and
    // must not be torn down after the application object is gone.
    static TKVFontAwesome *instance = new TKVFontAwesome();
    return *instance;
}
