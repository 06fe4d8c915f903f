/*
 * Puts the UNO calls for one office document behind the ICalcDocument interface, so callers deal
 * in Qt types, and keeps the reference through which they all work.
 */
#pragma once

#include "output/spreadsheet/CalcDocument.h"

#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>

// A spreadsheet document of the office, reached over UNO.
class TUnoCalcDocument : public ICalcDocument
{
public:
    // Document must not be null, as the methods use it without checking.
    explicit TUnoCalcDocument(css::uno::Reference<css::sheet::XSpreadsheetDocument> Document);

    qint32 StandardDateTimeFormat() override;
    QDate NullDate() override;
    QStringList SheetNames() override;
    void InsertSheet(const QString &Name, int Position) override;
    void RenameSheet(int Sheet, const QString &Name) override;
    void SetCellText(int Sheet, int Row, int Col, const QString &Text) override;
    void SetNumberFormat(int Sheet, int Left, int Top, int Right, int Bottom,
                         qint32 Format) override;
    void SetColumnData(int Sheet, int Col, int Top, const QList<TSheetValue> &Values) override;
    void SetOptimalWidth(int Sheet, int FirstCol, int LastCol) override;
    void Store(const QString &Url, const QString &Filter, bool Overwrite) override;
    void StoreCopy(const QString &Url, const QString &Filter) override;
    void Close() override;

private:
    // Sheet counts from 0; the result is looked up anew on each call, so it follows sheets being
    // inserted.
    css::uno::Reference<css::sheet::XSpreadsheet> SheetAt(int Sheet);

    // Destroying this object only releases the reference; closing the document takes a call to
    // Close.
    css::uno::Reference<css::sheet::XSpreadsheetDocument> FDocument;
};
