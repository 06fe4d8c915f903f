/*
 * Carries out spreadsheet work on a document that lives in the office process, turning Qt values
 * into UNO ones and back. The public methods ask the document or one of its sheets for the
 * interface they need, inside UnoGuard, so a UNO failure reaches the caller as std::runtime_error
 * naming the step. Sheets are counted from 0 but rows and columns from 1, so each cell position is
 * lowered by one before it goes to UNO. The format key from StandardDateTimeFormat is meant for
 * SetNumberFormat on the same document, as keys belong to one document's format table.
 */
#include "UnoCalcDocument.h"

#include "UnoError.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/util/Date.hpp>
#include <com/sun/star/util/NumberFormat.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XNumberFormatTypes.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>

using namespace css;
using rtl::OUString;
using uno::Reference;
using uno::UNO_QUERY_THROW;

namespace {

// Name must be plain ASCII, since createFromAscii does no other decoding.
beans::PropertyValue Property(const char *Name, const uno::Any &Value)
{
    beans::PropertyValue p;
    p.Name = OUString::createFromAscii(Name);
    p.Value = Value;
    return p;
}

} // namespace

TUnoCalcDocument::TUnoCalcDocument(Reference<sheet::XSpreadsheetDocument> Document)
    : FDocument(std::move(Document))
{}

qint32 TUnoCalcDocument::StandardDateTimeFormat()
{
    return UnoGuard("Reading the date format failed", [&] {
        Reference<util::XNumberFormatsSupplier> supplier(FDocument, UNO_QUERY_THROW);
        Reference<util::XNumberFormatTypes> types(supplier->getNumberFormats(), UNO_QUERY_THROW);
        // The empty Locale selects the office's default locale, so the resulting date layout
        // follows its settings.
        return qint32(types->getStandardFormat(util::NumberFormat::DATETIME, lang::Locale()));
    });
}

QDate TUnoCalcDocument::NullDate()
{
    return UnoGuard("Reading the document's null date failed", [&] {
        Reference<util::XNumberFormatsSupplier> supplier(FDocument, UNO_QUERY_THROW);
        // This date stays in force if the property holds no Date, because >>= then leaves its
        // target unchanged. Counted from it, day number 2 is 1 January 1900.
        util::Date d(30, 12, 1899);
        supplier->getNumberFormatSettings()->getPropertyValue("NullDate") >>= d;
        return QDate(d.Year, d.Month, d.Day);
    });
}

QStringList TUnoCalcDocument::SheetNames()
{
    return UnoGuard("Listing the sheets failed", [&] {
        Reference<container::XIndexAccess> sheets(FDocument->getSheets(), UNO_QUERY_THROW);
        // Names are gathered in index order, so a name's place in the list is the Sheet number the
        // other methods take.
        QStringList names;
        for (sal_Int32 i = 0; i < sheets->getCount(); ++i) {
            Reference<container::XNamed> named(sheets->getByIndex(i), UNO_QUERY_THROW);
            names << FromOU(named->getName());
        }
        return names;
    });
}

void TUnoCalcDocument::InsertSheet(const QString &Name, int Position)
{
    // Position counts from 0 and must fit in 16 signed bits, as the cast would silently change a
    // larger value.
    UnoGuard("Adding the sheet failed",
             [&] { FDocument->getSheets()->insertNewByName(ToOU(Name), sal_Int16(Position)); });
}

// Has no guard of its own: an index out of range throws a UNO exception, so call it only inside a
// UnoGuard lambda.
Reference<sheet::XSpreadsheet> TUnoCalcDocument::SheetAt(int Sheet)
{
    Reference<container::XIndexAccess> sheets(FDocument->getSheets(), UNO_QUERY_THROW);
    return Reference<sheet::XSpreadsheet>(sheets->getByIndex(Sheet), UNO_QUERY_THROW);
}

void TUnoCalcDocument::RenameSheet(int Sheet, const QString &Name)
{
    UnoGuard("Renaming the sheet failed", [&] {
        Reference<container::XNamed>(SheetAt(Sheet), UNO_QUERY_THROW)->setName(ToOU(Name));
    });
}

void TUnoCalcDocument::SetCellText(int Sheet, int Row, int Col, const QString &Text)
{
    UnoGuard("Writing a cell failed", [&] {
        // UNO takes the column first: Row 1, Col 3 becomes position (2, 0), which is cell C1.
        // Setting the string through XText keeps it as text, so "12" does not become a number.
        Reference<text::XText> text(SheetAt(Sheet)->getCellByPosition(Col - 1, Row - 1),
                                    UNO_QUERY_THROW);
        text->setString(ToOU(Text));
    });
}

void TUnoCalcDocument::SetNumberFormat(int Sheet, int Left, int Top, int Right, int Bottom,
                                       qint32 Format)
{
    UnoGuard("Setting a number format failed", [&] {
        Reference<beans::XPropertySet> range(
            SheetAt(Sheet)->getCellRangeByPosition(Left - 1, Top - 1, Right - 1, Bottom - 1),
            UNO_QUERY_THROW);
        range->setPropertyValue("NumberFormat", uno::Any(sal_Int32(Format)));
    });
}

void TUnoCalcDocument::SetColumnData(int Sheet, int Col, int Top, const QList<TSheetValue> &Values)
{
    // With no values the range below would end one row above its start: Top 2 gives rows 1 to 0.
    if (Values.isEmpty())
        return;
    UnoGuard("Writing the data failed", [&] {
        // setDataArray takes a sequence of rows, each a sequence of cells, and its shape must
        // match the range exactly. One column therefore needs one single-cell row per value.
        uno::Sequence<uno::Sequence<uno::Any>> rows(sal_Int32(Values.size()));
        uno::Sequence<uno::Any> *row = rows.getArray();
        for (const TSheetValue &v : Values) {
            // Dates travel as plain day numbers and look like dates only through a number format;
            // every kind but Number and Date goes out as a string.
            uno::Any a = v.kind == TSheetValue::Kind::Number || v.kind == TSheetValue::Kind::Date
                             ? uno::Any(v.number)
                             : uno::Any(ToOU(v.text));
            *row++ = uno::Sequence<uno::Any>(&a, 1);
        }
        // Three values with Col 2 and Top 2 cover column 1, rows 1 to 3, which is B2:B4.
        Reference<sheet::XCellRangeData> range(
            SheetAt(Sheet)->getCellRangeByPosition(Col - 1, Top - 1, Col - 1,
                                                   Top - 1 + sal_Int32(Values.size()) - 1),
            UNO_QUERY_THROW);
        range->setDataArray(rows);
    });
}

void TUnoCalcDocument::SetOptimalWidth(int Sheet, int FirstCol, int LastCol)
{
    UnoGuard("Fitting the column widths failed", [&] {
        // One row is enough, because getColumns yields the whole columns it crosses.
        Reference<table::XColumnRowRange> range(
            SheetAt(Sheet)->getCellRangeByPosition(FirstCol - 1, 0, LastCol - 1, 0),
            UNO_QUERY_THROW);
        Reference<container::XIndexAccess> columns(range->getColumns(), UNO_QUERY_THROW);
        for (sal_Int32 i = 0; i < columns->getCount(); ++i) {
            Reference<beans::XPropertySet> column(columns->getByIndex(i), UNO_QUERY_THROW);
            column->setPropertyValue("OptimalWidth", uno::Any(true));
        }
    });
}

void TUnoCalcDocument::Store(const QString &Url, const QString &Filter, bool Overwrite)
{
    UnoGuard("Saving failed", [&] {
        const beans::PropertyValue props[] = {Property("FilterName", uno::Any(ToOU(Filter))),
                                              Property("Overwrite", uno::Any(Overwrite))};
        // storeAsURL makes Url the document's own location from then on. With Overwrite false, an
        // existing file makes the call fail.
        Reference<frame::XStorable>(FDocument, UNO_QUERY_THROW)
            ->storeAsURL(ToOU(Url), uno::Sequence<beans::PropertyValue>(props, 2));
    });
}

void TUnoCalcDocument::StoreCopy(const QString &Url, const QString &Filter)
{
    UnoGuard("Saving failed", [&] {
        const beans::PropertyValue props[] = {Property("FilterName", uno::Any(ToOU(Filter))),
                                              Property("Overwrite", uno::Any(true))};
        // Unlike storeAsURL, storeToURL leaves the document tied to its present location. An
        // existing file at Url is replaced.
        Reference<frame::XStorable>(FDocument, UNO_QUERY_THROW)
            ->storeToURL(ToOU(Url), uno::Sequence<beans::PropertyValue>(props, 2));
    });
}

void TUnoCalcDocument::Close()
{
    // Passing true hands over ownership: a party that vetoes the close must close the document
    // itself later, and the veto reaches the caller as an error. FDocument stays set, so call
    // nothing else on this object afterwards.
    UnoGuard("Closing the document failed",
             [&] { Reference<util::XCloseable>(FDocument, UNO_QUERY_THROW)->close(true); });
}
