#pragma once

#include <QByteArray>
#include <QImage>

// Status of an image operation (the callers test for gpOk).
enum TGPStatus
{
    gpOk,
    gpInvalidParameter,
    gpUnknownImageFormat,
    gpGenericError
};

// A decoded image with its pages (frames of a multi-page or animated file); one page is
// active at a time. Built by LoadGPImageFromStream.
class TGPImage
{
public:
    TGPImage(QByteArray data, int pageCount, QImage firstPage, TGPStatus status);

    int PageCount() const { return m_pageCount; }
    TGPStatus LastStatus() const { return m_status; }
    const QImage &ActivePage() const { return m_page; }
    int Width() const { return m_page.width(); }
    int Height() const { return m_page.height(); }

    // Decodes page `index` (from 0) and makes it the active one.
    TGPStatus SelectPage(int index);

private:
    QByteArray m_data;
    int m_pageCount;
    QImage m_page;
    TGPStatus m_status;
};
