#pragma once

#include "output/spreadsheet/Workbook.h"
#include "output/spreadsheet/XlsSharedStrings.h"
#include "output/spreadsheet/XlsSheetWriter.h"

#include <memory>
#include <vector>

// A new Excel 97-2003 workbook: BIFF8 records in the "Workbook" stream of a compound file.
// Cells go to their sheet's row blocks as they come (and on to a temporary file); texts are
// shared strings.
class TXlsWorkbook : public TWorkbook
{
public:
    explicit TXlsWorkbook(const QString &Filename) : FFilename(Filename) {}

    QStringList SheetNames() const override;
    int ActiveSheet() const override { return FActive; }
    int AddSheet(const QString &Name, int After = -1) override;
    void SetActiveSheet(int Sheet) override;
    void SetDateFormats(const QString &DateFormat, const QString &DateTimeFormat) override;
    void SetCell(int Sheet, int Row, int Col, const TSheetValue &Value,
                 TSheetFormat Format = TSheetFormat::General) override;
    void SetColumnWidth(int Sheet, int Col, double Width) override;
    void Save() override;

private:
    TXlsSheetWriter &Sheet(int Index);
    // The workbook globals up to the sheet list; the shared strings and EOF follow them.
    QByteArray Globals(const std::vector<quint32> &SheetOffsets) const;
    [[noreturn]] void SaveFailed(const QString &Why) const;

    QString FFilename;
    std::vector<std::unique_ptr<TXlsSheetWriter>> FSheets;
    TXlsSharedStrings FStrings;
    int FActive = 0;
    QString FDateFormat = QStringLiteral("yyyy-mm-dd");
    QString FDateTimeFormat = QStringLiteral("yyyy-mm-dd hh:mm:ss");
};
