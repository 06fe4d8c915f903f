/*
 * Turns one field value into what a grid cell shows or its editor opens with, and sorts field
 * types for exports and INSERT scripts. GridCellValue picks the form by the field's type and turns
 * a standard exception into marker text. GridEditText builds on it for values other than dates and
 * times.
 */
#include "GridCellValue.h"

#include "GridFieldKinds.h"
#include "foundation/strings/LiteralRoutines.h"
#include "platform/Exception.h"
#include "platform/db/DbField.h"
#include "resultgrid/grid/DataGridModel.h"

#include <QLocale>

#include <new>

// Swaps the point and adds no grouping: "1234.5678" becomes "1234,5678" where the locale writes a
// comma.
QString LocalDecimalText(const QString &Text)
{
    // The text is looked at first: the locale's look-up costs more than the scan.
    if (!Text.contains(QLatin1Char('.')))
        return Text;
    // The point is asked of the locale again only when the default locale has changed.
    thread_local QLocale pointLocale;
    // Each thread has its own locale and point, so no lock is needed; both are replaced together
    // below.
    thread_local QString point = pointLocale.decimalPoint();
    if (const QLocale locale; locale != pointLocale) {
        pointLocale = locale;
        point = locale.decimalPoint();
    }
    if (point == QLatin1String("."))
        return Text;
    QString t = Text;
    t.replace(QLatin1Char('.'), point);
    return t;
}

// The branches are tried in order and the first match wins. *Error is written on failure alone, so
// the caller must pass it in empty to tell the two apart.
QVariant GridCellValue(const TDbField &Field, const QVariant &Value, bool IsNull,
                       const QString &Format, const QString &NullText, bool Formatted,
                       bool FetchBlobs, QString *Error)
{
    QVariant shown;
    try {
        const TFieldType type = Field.DataType();
        if (IsNull) {
            shown = QVariant();
        } else if (Field.IsNumeric()) {
            // A single goes on as one: its text is the single's digits, a spreadsheet's number
            // the single widened, as the server's own client reads them.
            const bool single = Field.IsSingle() && Value.typeId() == QMetaType::Double;
            // A column format applies here even when Formatted is false; without one the value
            // goes on as it is.
            shown = !Format.isEmpty() ? QVariant(Field.DisplayTextOf(Value, Format))
                    : single          ? QVariant(float(Value.toDouble()))
                                      : Value;
            // An exact decimal is shown with the decimal separator the floats beside it have.
            if (Formatted && Format.isEmpty() && Value.typeId() == QMetaType::QString)
                shown = LocalDecimalText(Value.toString());
        } else if (IsGridDateTimeField(type)) {
            shown = Formatted ? QVariant(Field.DisplayTextOf(Value, Format)) : Value;
        } else if (IsGridMemoField(type)) {
            // Tested before IsBlob, so a memo that also counts as a blob still shows its text.
            shown = Field.AsStringOf(Value);
        } else if (Field.IsBlob()) {
            shown = FetchBlobs ? BytesToHex(Field.AsBytesOf(Value)) : QStringLiteral("[Blob]");
        } else if (type == ftBytes || type == ftVarBytes) {
            shown = BytesToHex(Field.AsBytesOf(Value));
        } else {
            // These types follow the field's own display format; the Format argument is not used
            // for them.
            shown = Formatted ? QVariant(Field.DisplayTextOf(Value, Field.DisplayFormat())) : Value;
        }
        if (Formatted && !NullText.isEmpty() && shown.isNull())
            shown = NullText;
    } catch (const std::bad_alloc &) {
        // Needs its own handler ahead of the general one, because bad_alloc is itself a
        // std::exception.
        shown = QStringLiteral("#OutOfMemory#");
        if (Error)
            *Error = QStringLiteral("Out of memory");
    } catch (const std::exception &e) {
        const auto *own = dynamic_cast<const Exception *>(&e);
        const QString msg = own ? own->Message() : QString::fromUtf8(e.what());
        shown = QStringLiteral("#Data Error: ") + msg + QLatin1Char('#');
        if (Error)
            *Error = msg;
    }
    return shown;
}

QString GridEditText(const TDbField &Field, const QVariant &Value, bool IsNull, bool FetchBlobs)
{
    if (IsNull)
        return QString();
    if (IsGridDateTimeField(Field.DataType()))
        return Field.ExactTextOf(Value);
    // Passes an empty format and null text, so a column's number mask never reaches the editor.
    return TDataGridModel::CellValueText(
        GridCellValue(Field, Value, false, QString(), QString(), true, FetchBlobs, nullptr),
        nullptr);
}

// Takes an int so that -1 falls to the default and counts as text, as do ftTime and the time stamp
// types.
TKVInterfaceDataType GridColumnKind(int FieldType)
{
    switch (FieldType) {
    case ftSmallint:
    case ftInteger:
    case ftFloat:
    case ftLargeint:
    case ftShortint:
    case ftByte:
    case ftWord:
    case ftLongWord:
    case ftSingle:
    case ftExtended:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return idtNumber;
    case ftDate:
    case ftDateTime:
        return idtDate;
    default:
        return idtString;
    }
}

bool GridInsertQuotes(int FieldType)
{
    switch (FieldType) {
    case ftSmallint:
    case ftInteger:
    case ftFloat:
    case ftLargeint:
    case ftADT:
    case ftArray:
    case ftObject:
        return false;
    // Dates, texts and the -1 of a column without a field type all land here and are quoted.
    default:
        return true;
    }
}
