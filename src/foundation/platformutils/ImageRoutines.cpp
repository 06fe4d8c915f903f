/*
 * Loads an image from a stream, passes page requests on to it and draws its active page onto a
 * transparent bitmap. A failed load still returns an object, so callers check the status, not the
 * pointer.
 */
#include "ImageRoutines.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

int GetImagePageCount(const TGPImage &Image)
{
    return Image.PageCount();
}

bool IsImageStatusOk(const TGPImage &Image)
{
    return Image.LastStatus() == gpOk;
}

TGPStatus SelectImagePage(TGPImage &Image, int PageIndex)
{
    return Image.SelectPage(PageIndex);
}

std::unique_ptr<TGPImage> LoadGPImageFromStream(QIODevice &Stream)
{
    QByteArray data = Stream.readAll();
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    const int count = reader.imageCount();
    const QImage first = reader.read();
    if (first.isNull())
        return std::make_unique<TGPImage>(std::move(data), 0, QImage(), gpUnknownImageFormat);
    // QImageReader reports 0 images for formats that cannot tell their count; the page just
    // decoded proves there is at least one.
    return std::make_unique<TGPImage>(std::move(data), qMax(1, count), first, gpOk);
}

void PrepareAlphaBitmap(QImage &Bitmap, int Width, int Height)
{
    Bitmap = QImage(Width, Height, QImage::Format_ARGB32_Premultiplied);
    Bitmap.fill(0);
}

QImage ImageToBitmap(const TGPImage &Image)
{
    QImage bitmap;
    PrepareAlphaBitmap(bitmap, Image.Width(), Image.Height());
    // Without a page the size is 0 x 0 and the bitmap itself is null, which QPainter cannot paint
    // on; that null bitmap is returned.
    if (!Image.ActivePage().isNull()) {
        QPainter painter(&bitmap);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(QRect(0, 0, Image.Width(), Image.Height()), Image.ActivePage());
    }
    return bitmap;
}
