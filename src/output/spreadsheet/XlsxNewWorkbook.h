#pragma once

#include "output/spreadsheet/Workbook.h"
#include "output/spreadsheet/XlsxNumberPatch.h"

#include <QTemporaryFile>

#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// A new .xlsx written by libxlsxwriter in its constant-memory mode: each sheet keeps only its
// current row in memory and the rows before it in a temporary file. The workbook is written
// to a temporary file beside the target and renamed over it by Save; without Save nothing
// reaches the target.
class TXlsxNewWorkbook : public TWorkbook
{
public:
    explicit TXlsxNewWorkbook(const QString &Filename);
    ~TXlsxNewWorkbook() override;
    TXlsxNewWorkbook(const TXlsxNewWorkbook &) = delete;
    TXlsxNewWorkbook &operator=(const TXlsxNewWorkbook &) = delete;

    QStringList SheetNames() const override { return FNames; }
    int ActiveSheet() const override { return FActive; }
    // Sheets can only be added at the end (After -1 or the last sheet): the writer has no
    // way to reorder them.
    int AddSheet(const QString &Name, int After = -1) override;
    void SetActiveSheet(int Sheet) override;
    void SetDateFormats(const QString &DateFormat, const QString &DateTimeFormat) override;
    void SetCell(int Sheet, int Row, int Col, const TSheetValue &Value,
                 TSheetFormat Format = TSheetFormat::General) override;
    void SetColumnWidth(int Sheet, int Col, double Width) override;
    void Save() override;

private:
    lxw_worksheet *Sheet(int Index) const;
    lxw_format *FormatOf(TSheetFormat Format);
    lxw_format *NumberFormat(const QString &Code);
    [[noreturn]] void CellFailure(int Sheet, int Row, int Col, int Error) const;

    QString FFilename;
    QTemporaryFile FTemp;
    QByteArray FTmpDir;
    lxw_workbook *FBook = nullptr;
    std::vector<lxw_worksheet *> FSheets;
    // By sheet, the numbers the library writes with too few digits, put right at Save.
    std::vector<TXlsxNumberFixes> FExactNumbers;
    QStringList FNames;
    int FActive = 0;
    lxw_format *FText = nullptr;
    lxw_format *FDate = nullptr;
    lxw_format *FDateTime = nullptr;
    QString FDateCode = QStringLiteral("yyyy-mm-dd");
    QString FDateTimeCode = QStringLiteral("yyyy-mm-dd hh:mm:ss");
};
