#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// The image viewer's picture without widgets: the bytes of a large object, their kind by
// signature, the pages and the zoom. Only TIFF pages count as pages (Qt also counts the
// frames of a GIF and the entries of an ICO, which are no pages). Decoding goes through
// QImageReader and its allocation limit.
class TPicImage
{
public:
    // Takes the bytes (shared, not copied) and decodes the first page; raises Exception with
    // the reader's reason when it cannot, leaving the previous picture in place.
    void Load(const QByteArray &Bytes);
    void Clear();

    const QString &Kind() const { return FKind; }
    int PageCount() const { return FPageCount; }
    qsizetype ByteCount() const { return FBytes.size(); }
    // "Image Format: png", or "Image Format: tif(3 Pages)" for more than one page.
    QString StatusText() const;
    // Page 1 to PageCount; a null image outside them or when it cannot be decoded.
    QImage Page(int Number) const;

    // The zoom list: "Fit to window", then "25%" to "175%".
    static QStringList ZoomItems();
    // The percentage of a zoom item; 0 for "Fit to window" or any other text.
    static int ZoomPercent(const QString &Item);
    // Size at a percentage, each side rounded to the nearest whole pixel (halves to even).
    static QSize ZoomSize(QSize Size, int Percent);

private:
    QByteArray FBytes;
    QString FKind;
    int FPageCount = 1;
};
