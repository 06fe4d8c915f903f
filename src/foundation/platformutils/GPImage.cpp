/*
 * Keeps the encoded bytes of an image and decodes one page at a time from them, with a fresh
 * reader for each change of page. A failed change sets the status but leaves the former page
 * active.
 */
#include "GPImage.h"

#include <QBuffer>
#include <QImageReader>

TGPImage::TGPImage(QByteArray data, int pageCount, QImage firstPage, TGPStatus status)
    : m_data(std::move(data)), m_pageCount(pageCount), m_page(std::move(firstPage)),
      m_status(status)
{}

TGPStatus TGPImage::SelectPage(int index)
{
    // With a page count of 0, as after a failed load, no index passes.
    if (index < 0 || index >= m_pageCount) {
        m_status = gpInvalidParameter;
        return m_status;
    }
    QBuffer buffer(&m_data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    QImage page;
    if (reader.jumpToImage(index)) {
        page = reader.read();
    } else {
        // Formats without random access: read frame by frame up to the one asked for.
        for (int i = 0; i <= index && reader.canRead(); ++i)
            page = reader.read();
    }
    if (page.isNull()) {
        m_status = gpGenericError;
        return m_status;
    }
    m_page = page;
    m_status = gpOk;
    return m_status;
}
