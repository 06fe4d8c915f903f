#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// One value as it lands in a cell.
struct TSheetValue
{
    enum class Kind
    {
        Blank,
        Text,
        Number,
        Date
    };
    Kind kind = Kind::Blank;
    QString text;      // Kind::Text
    double number = 0; // Kind::Number; Kind::Date: days since 1899-12-30, time as the fraction

    static TSheetValue Blank() { return {}; }
    static TSheetValue Text(const QString &s) { return {Kind::Text, s, 0}; }
    static TSheetValue Number(double d) { return {Kind::Number, {}, d}; }
    static TSheetValue Date(double serial) { return {Kind::Date, {}, serial}; }
};

// The number format a written cell carries.
enum class TSheetFormat
{
    General,
    Text,    // "@": what is typed later stays text too
    Date,    // the workbook's date format (SetDateFormats)
    DateTime // the workbook's date and time format
};

// A workbook file being written by the spreadsheet exporters, addressed by 1-based sheet row
// and column. Within one sheet, cells arrive in ascending row order (any column order inside
// a row), so a streaming writer keeps only the current row; sheets are filled one after the
// other. Every failure raises EExportError with a text that names what failed.
class TWorkbook
{
public:
    virtual ~TWorkbook() = default;

    // The sheet names in tab order (an opened template's; empty for a new workbook).
    virtual QStringList SheetNames() const = 0;
    // The sheet the workbook opens on (0 when it has none yet).
    virtual int ActiveSheet() const = 0;
    // Adds a sheet after sheet After (-1: as the last one) and answers its index. A name that
    // is empty, over 31 characters, holds one of []:*?/\ or is taken (ignoring case) raises.
    virtual int AddSheet(const QString &Name, int After = -1) = 0;
    // The sheet that is selected when the saved file is opened.
    virtual void SetActiveSheet(int Sheet) = 0;
    // The workbook number formats behind TSheetFormat::Date and DateTime ("dd.mm.yyyy").
    virtual void SetDateFormats(const QString &DateFormat, const QString &DateTimeFormat) = 0;
    // Writes one cell, replacing what a template held there. A blank with a format still
    // lands as a formatted empty cell. A text over 32,767 characters raises naming the cell.
    virtual void SetCell(int Sheet, int Row, int Col, const TSheetValue &Value,
                         TSheetFormat Format = TSheetFormat::General) = 0;
    // A column's width in characters of the workbook's default font.
    virtual void SetColumnWidth(int Sheet, int Col, double Width) = 0;
    // Writes the file named when the workbook was made: to a temporary file in the same
    // folder first, then renamed over it, so a failure leaves an existing file as it was.
    virtual void Save() = 0;
};

// A new Office Open XML workbook (.xlsx) to be saved as Filename; rows already written wait
// in temporary files, not in memory.
std::unique_ptr<TWorkbook> NewXlsxWorkbook(const QString &Filename);
// An existing .xlsx, .xlsm, .xltx or .xltm opened as a template and saved as Filename (which may
// be the template itself); everything the template holds that no written cell replaces stays.
// A template type (.xltx, .xltm) is saved as its workbook type.
std::unique_ptr<TWorkbook> OpenXlsxTemplate(const QString &TemplateFilename,
                                            const QString &Filename);
// A new Excel 97-2003 workbook (.xls) to be saved as Filename.
std::unique_ptr<TWorkbook> NewXlsWorkbook(const QString &Filename);
