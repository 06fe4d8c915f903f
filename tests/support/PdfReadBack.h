#pragma once

// A PDF file read back by poppler's tools, as another program reads it.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace TestSupport {

inline QString RunPdfTool(const QString &Tool, const QStringList &Args)
{
    QProcess p;
    p.start(Tool, Args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The number of pages pdfinfo reads; 0 for a file it cannot read.
inline int PdfPageCount(const QString &Pdf)
{
    const QString info = RunPdfTool(QStringLiteral("pdfinfo"), {Pdf});
    return info.section(QStringLiteral("Pages:"), 1).trimmed().section(u'\n', 0, 0).toInt();
}

// The text of page Page as pdftotext lays it out.
inline QString PdfPageText(const QString &Pdf, int Page)
{
    return RunPdfTool(QStringLiteral("pdftotext"),
                      {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(Page),
                       QStringLiteral("-l"), QString::number(Page), Pdf, QStringLiteral("-")});
}

} // namespace TestSupport
