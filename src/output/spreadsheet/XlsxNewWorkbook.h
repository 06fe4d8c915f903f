#pragma once

#include "output/spreadsheet/Workbook.h"

#include <memory>
#include <vector>

class TReplacingFile;
class TXlsxSheetStream;

// A new .xlsx written as its cells arrive: each sheet part is streamed row by row into a
// temporary file beside the target (only the current row is in memory), and Save packs the
// parts into a temporary package there and renames it over the target; without Save nothing
// reaches the target. The temporary files have no names where the system allows it, so a
// killed export leaves nothing behind. A link as target is followed to the file it ends at.
// Numbers are written in their shortest exact form.
class TXlsxNewWorkbook : public TWorkbook
{
public:
    explicit TXlsxNewWorkbook(const QString &Filename);
    ~TXlsxNewWorkbook() override;
    TXlsxNewWorkbook(const TXlsxNewWorkbook &) = delete;
    TXlsxNewWorkbook &operator=(const TXlsxNewWorkbook &) = delete;

    QStringList SheetNames() const override;
    int ActiveSheet() const override { return FActive; }
    // Sheets can only be added at the end (After -1 or the last sheet): each part is written
    // as it is filled.
    int AddSheet(const QString &Name, int After = -1) override;
    void SetActiveSheet(int Sheet) override;
    void SetDateFormats(const QString &DateFormat, const QString &DateTimeFormat) override;
    void SetCell(int Sheet, int Row, int Col, const TSheetValue &Value,
                 TSheetFormat Format = TSheetFormat::General) override;
    void SetColumnWidth(int Sheet, int Col, double Width) override;
    void Save() override;

private:
    TXlsxSheetStream &Sheet(int Index) const;
    static int Style(TSheetFormat Format);
    void CheckOpen() const;
    [[noreturn]] void CellFailure(int Sheet, int Row, int Col, const QString &Why) const;
    QByteArray WorkbookXml() const;
    QByteArray StylesXml() const;

    QString FFilename;
    QString FFolder;
    std::unique_ptr<TReplacingFile> FTarget;
    QString FDateFormat = QStringLiteral("yyyy-mm-dd");
    QString FDateTimeFormat = QStringLiteral("yyyy-mm-dd hh:mm:ss");
    std::vector<std::unique_ptr<TXlsxSheetStream>> FSheets;
    int FActive = 0;
    bool FSaved = false;
};
