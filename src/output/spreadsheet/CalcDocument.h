#pragma once

#include "output/spreadsheet/Workbook.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// One spreadsheet document opened in an office program, as the Calc exporter fills it. Sheets
// are counted from 0 in tab order; rows and columns from 1. Values of TSheetValue arrive as
// Text or Number only. Failures raise a std::exception whose what() is a UTF-8 text for the
// user. Dropping the object leaves the document open in the office.
class ICalcDocument
{
public:
    virtual ~ICalcDocument() = default;

    // The key of the document's standard date-and-time number format.
    virtual qint32 StandardDateTimeFormat() = 0;
    // The day the document counts its date numbers from (1899-12-30 unless changed).
    virtual QDate NullDate() = 0;

    virtual QStringList SheetNames() = 0;
    virtual void InsertSheet(const QString &Name, int Position) = 0;
    virtual void RenameSheet(int Sheet, const QString &Name) = 0;

    // A text that stays text, even when it looks like a number or a formula.
    virtual void SetCellText(int Sheet, int Row, int Col, const QString &Text) = 0;
    virtual void SetNumberFormat(int Sheet, int Left, int Top, int Right, int Bottom,
                                 qint32 Format) = 0;
    // Values into one column from row Top downwards, in one call.
    virtual void SetColumnData(int Sheet, int Col, int Top, const QList<TSheetValue> &Values) = 0;
    // Fits the widths of columns FirstCol to LastCol to their content.
    virtual void SetOptimalWidth(int Sheet, int FirstCol, int LastCol) = 0;

    // Saves under Url with the office's export filter Filter; without Overwrite an existing
    // file is refused.
    virtual void Store(const QString &Url, const QString &Filter, bool Overwrite) = 0;
    // Saves a copy under Url with Filter; the document stays where it was (or unsaved).
    virtual void StoreCopy(const QString &Url, const QString &Filter) = 0;
    // Closes the document without asking to save it.
    virtual void Close() = 0;
};
