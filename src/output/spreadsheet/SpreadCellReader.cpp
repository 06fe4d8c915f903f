#include "output/spreadsheet/SpreadCellReader.h"

#include "output/export/BaseExport.h"
#include "output/spreadsheet/KVExcelUtils.h"
#include "resultgrid/gridmgr/DateTimeFormat.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace {
// Whole numbers beyond this lose digits as a workbook's double: they land as text.
constexpr qint64 ExactIntegerLimit = qint64(1) << 53;

bool IsDateType(const QVariant &v)
{
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

bool IsNumberType(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}
} // namespace

TSpreadCellReader::TSpreadCellReader(IKVGridInterface &Grid, const TFormatSettings &Settings)
    : FGrid(Grid), FSettings(Settings)
{}

QString TSpreadCellReader::DateFormat() const
{
    return ToSpreadsheetDateFormat(FSettings.ShortDateFormat);
}

QString TSpreadCellReader::DateTimeFormat() const
{
    return ToSpreadsheetDateFormat(FSettings.ShortDateFormat + u' ' + FSettings.LongTimeFormat);
}

double TSpreadCellReader::DateSerial(const QDate &Date, const QTime &Time)
{
    const double days = double(Date.toJulianDay() - QDate(1899, 12, 30).toJulianDay());
    return days + (Time.isValid() ? Time.msecsSinceStartOfDay() / 86400000.0 : 0.0);
}

TSpreadCell TSpreadCellReader::Text(const QString &Text, TSheetFormat Format) const
{
    TSpreadCell cell;
    cell.Format = Format;
    if (Text.isEmpty() && EmptyStringsAsNulls)
        return cell;
    cell.Value = TSheetValue::Text(Text);
    cell.Shown = Text;
    return cell;
}

QString TSpreadCellReader::NumberText(double Value) const
{
    // Roughly what the general format shows, to measure by.
    QString t = QString::number(Value, 'g', 10);
    if (FSettings.DecimalSeparator != u'.')
        t.replace(u'.', FSettings.DecimalSeparator);
    return t;
}

TSpreadCell TSpreadCellReader::Shown(int Col, int Row)
{
    return Text(ExportValueText(FGrid.GetCellData(Col, Row, true)), TSheetFormat::General);
}

TSpreadCell TSpreadCellReader::Number(const QVariant &Value)
{
    TSpreadCell cell;
    if (Value.isNull())
        return cell;
    double d = 0;
    bool ok = false;
    if (IsNumberType(Value)) {
        d = Value.toDouble();
        ok = std::isfinite(d);
        // A whole number with more digits than a double keeps lands as text.
        if (Value.typeId() == QMetaType::LongLong)
            ok =
                Value.toLongLong() >= -ExactIntegerLimit && Value.toLongLong() <= ExactIntegerLimit;
        else if (Value.typeId() == QMetaType::ULongLong)
            ok = Value.toULongLong() <= quint64(ExactIntegerLimit);
    } else if (Value.typeId() == QMetaType::QString) {
        // A formatted number: a number when it reads with the program's decimal separator.
        QString t = Value.toString().trimmed();
        const bool foreignPoint = FSettings.DecimalSeparator != u'.' && t.contains(u'.');
        t.replace(FSettings.DecimalSeparator, u'.');
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        d = c.toDouble(t, &ok);
        ok = ok && !foreignPoint && std::isfinite(d);
    }
    if (!ok)
        return Text(ExportValueText(Value), TSheetFormat::General);
    cell.Value = TSheetValue::Number(d);
    cell.Shown = NumberText(d);
    return cell;
}

TSpreadCell TSpreadCellReader::DateValue(const QVariant &Value, int Col, int Row)
{
    TSpreadCell cell;
    if (Value.isNull())
        return cell;
    QDate date;
    QTime time;
    if (Value.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = Value.toDateTime();
        date = dt.date();
        time = dt.time();
    } else if (Value.typeId() == QMetaType::QDate) {
        date = Value.toDate();
    }
    // A value that is no date (a server's text for what no date type holds) stays as it came.
    if (!date.isValid())
        return Text(ExportValueText(Value), TSheetFormat::General);
    if (date < QDate(1900, 1, 1))
        return Shown(Col, Row);
    const bool hasTime = time.isValid() && time.msecsSinceStartOfDay() != 0;
    cell.Value = TSheetValue::Date(DateSerial(date, time));
    cell.Format = hasTime ? TSheetFormat::DateTime : TSheetFormat::Date;
    const QString format = hasTime ? FSettings.ShortDateFormat + u' ' + FSettings.LongTimeFormat
                                   : FSettings.ShortDateFormat;
    cell.Shown =
        FormatDateTime(format, QDateTime(date, time.isValid() ? time : QTime(0, 0)), FSettings);
    return cell;
}

TSpreadCell TSpreadCellReader::Read(int Col, int Row, TKVInterfaceDataType Kind)
{
    if (Kind == idtString || FGrid.IsTransposed()) {
        QString text = ExportValueText(FGrid.GetCellData(Col, Row, true));
        if (text.contains(u'\r')) // most texts have none: no search set up for them
            text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        return Text(text, TSheetFormat::Text);
    }
    QVariant value;
    try {
        value = FGrid.GetCellData(Col, Row, false);
    } catch (const std::exception &) {
        // What the grid shows is still there to write.
        TSpreadCell cell = Shown(Col, Row);
        if (Kind == idtOther)
            cell.Format = TSheetFormat::Text;
        return cell;
    }
    switch (Kind) {
    case idtNumber:
        return Number(value);
    case idtDate:
        return DateValue(value, Col, Row);
    default:
        break;
    }
    // Any other kind: the value as it is, in a text-formatted cell.
    TSpreadCell cell = IsNumberType(value) ? Number(value)
                       : IsDateType(value) ? DateValue(value, Col, Row)
                                           : Text(ExportValueText(value), TSheetFormat::Text);
    cell.Format = cell.Value.kind == TSheetValue::Kind::Date ? cell.Format : TSheetFormat::Text;
    return cell;
}
