/*
 * Builds Letter PDF printers in portrait that address the full page, and runs poppler's
 * command-line tools to read printed files back.
 */
#include "PrintTestSupport.h"

#include <QPageLayout>
#include <QProcess>

std::unique_ptr<QPrinter> MakePdfPrinter(const QString &FileName, int Dpi)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setFullPage(true);
    printer->setResolution(Dpi);
    printer->setPageSize(QPageSize(QPageSize::Letter));
    printer->setPageOrientation(QPageLayout::Portrait);
    if (!FileName.isEmpty())
        printer->setOutputFileName(FileName);
    return printer;
}

QString RunPoppler(const QString &Tool, const QStringList &Args)
{
    QProcess p;
    p.start(Tool, Args);
    // A tool that does not start, takes over 60 seconds or exits with an error gives an empty
    // text.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}
