/*
 * Decodes a picture from raw bytes and works out zoomed sizes. Load proves the bytes by decoding
 * the first page, then keeps only the encoded bytes with their kind and page count. Page decodes
 * from those bytes again on demand, so no decoded page is held here. The zoom functions are static
 * and use none of that state.
 */
#include "resultgrid/cellview/PicImage.h"

#include "platform/Exception.h"
#include "resultgrid/cellview/FileSignature.h"

#include <QBuffer>
#include <QImageReader>

namespace {

// Works in whole numbers, for a Numerator from 0 and a Denominator above 0. Doubling the remainder
// finds a tie: 250 / 100 stays 2, 350 / 100 becomes 4.
int RoundHalfEven(qint64 Numerator, qint64 Denominator)
{
    qint64 q = Numerator / Denominator;
    const qint64 r2 = 2 * (Numerator % Denominator);
    if (r2 > Denominator || (r2 == Denominator && (q & 1)))
        ++q;
    return int(q);
}

} // namespace

void TPicImage::Load(const QByteArray &Bytes)
{
    QByteArray bytes = Bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QString kind = TFileSignature::Kind(buffer);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QImage first = reader.read();
    if (first.isNull())
        throw Exception(reader.errorString());
    int pages = 1;
    if (kind == QLatin1String("tif")) {
        // Counted on a fresh reader: the TIFF handler counts from the device's start.
        buffer.seek(0);
        QImageReader counter(&buffer);
        counter.setDecideFormatFromContent(true);
        // A reader that cannot tell the count gives 0 or less, and page 1 must stay valid.
        pages = std::max(1, counter.imageCount());
    }
    // The fields change only after the last throw, so they stay in step.
    FBytes = std::move(bytes);
    FKind = kind;
    FPageCount = pages;
}

void TPicImage::Clear()
{
    FBytes.clear();
    FKind.clear();
    FPageCount = 1;
}

QString TPicImage::StatusText() const
{
    if (FPageCount > 1)
        return QStringLiteral("Image Format: %1(%2 Pages)").arg(FKind).arg(FPageCount);
    return QStringLiteral("Image Format: ") + FKind;
}

QImage TPicImage::Page(int Number) const
{
    if (FBytes.isEmpty() || Number < 1 || Number > FPageCount)
        return QImage();
    QByteArray bytes = FBytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // The reader counts images from 0. Page 1 needs no jump, so it also works for formats that
    // cannot jump.
    if (Number > 1 && !reader.jumpToImage(Number - 1))
        return QImage();
    QImage image = reader.read();
    if (image.isNull())
        return image;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QStringList TPicImage::ZoomItems()
{
    return {QStringLiteral("Fit to window"), QStringLiteral("25%"),  QStringLiteral("50%"),
            QStringLiteral("75%"),           QStringLiteral("100%"), QStringLiteral("125%"),
            QStringLiteral("150%"),          QStringLiteral("175%")};
}

int TPicImage::ZoomPercent(const QString &Item)
{
    if (!Item.endsWith(u'%'))
        return 0;
    bool ok = false;
    const int percent = Item.chopped(1).toInt(&ok);
    return ok && percent > 0 ? percent : 0;
}

QSize TPicImage::ZoomSize(QSize Size, int Percent)
{
    // Widened before multiplying, so the product of a large side does not overflow int.
    return {RoundHalfEven(qint64(Size.width()) * Percent, 100),
            RoundHalfEven(qint64(Size.height()) * Percent, 100)};
}
