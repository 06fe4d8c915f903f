#include "output/spreadsheet/CalcCellValue.h"

#include "output/export/BaseExport.h"
#include "output/export/XMLExport.h"
#include "output/spreadsheet/SpreadCellReader.h"
#include "resultgrid/gridmgr/FormatSettings.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <exception>
#include <optional>

namespace {

std::optional<double> Finite(double d)
{
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

// A 64-bit integer as a number where a double holds it and its reader gets the same digits
// back; past 2^53 it goes as its digits, as the own workbook writers keep it.
std::optional<double> ExactInteger(const QVariant &v)
{
    const bool unsignedValue =
        v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong;
    return ExactDecimalDouble(unsignedValue ? QByteArray::number(v.toULongLong())
                                            : QByteArray::number(v.toLongLong()));
}

std::optional<double> NumberOf(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return ExactInteger(v);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return Finite(v.toDouble());
    default:
        return std::nullopt;
    }
}

// A number held as text, in the program's notation or in the C notation of exact decimals.
std::optional<double> NumberInText(const QString &text)
{
    QString s = text.trimmed();
    const QChar point = TFormatSettings::Current().DecimalSeparator;
    if (point != u'.' && !s.contains(u'.'))
        s.replace(point, u'.');
    // Digits a double cannot keep stay text.
    return ExactDecimalDouble(s.toLatin1());
}

double DaySerial(const QDate &Date, const QTime &Time, const QDate &NullDate)
{
    return double(NullDate.daysTo(Date)) + Time.msecsSinceStartOfDay() / 86400000.0;
}

// A time stamp finer than milliseconds arrives as its text: its serial keeps the fraction.
std::optional<double> SerialOfText(const QString &Text, const QDate &NullDate)
{
    static const QRegularExpression stamp(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}) (\\d{2}):(\\d{2}):(\\d{2})(\\.\\d{1,9})?$"));
    const QRegularExpressionMatch m = stamp.match(Text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date = QDate::fromString(m.captured(1), Qt::ISODate);
    const QTime whole(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    if (!date.isValid() || !whole.isValid())
        return std::nullopt;
    const double seconds = whole.msecsSinceStartOfDay() / 1000 +
                           (m.captured(5).isEmpty() ? 0.0 : (u'0' + m.captured(5)).toDouble());
    return double(NullDate.daysTo(date)) + seconds / 86400.0;
}

std::optional<double> SerialOf(const QVariant &v, const QDate &NullDate)
{
    switch (v.typeId()) {
    case QMetaType::QString:
        return SerialOfText(v.toString(), NullDate);
    case QMetaType::QDate:
        return v.toDate().isValid() ? std::optional<double>(DaySerial(v.toDate(), {0, 0}, NullDate))
                                    : std::nullopt;
    case QMetaType::QDateTime: {
        // The wall-clock date and time the grid shows, whatever zone the value carries.
        const QDateTime dt = v.toDateTime();
        return dt.isValid() ? std::optional<double>(DaySerial(dt.date(), dt.time(), NullDate))
                            : std::nullopt;
    }
    case QMetaType::QTime:
        return v.toTime().isValid()
                   ? std::optional<double>(v.toTime().msecsSinceStartOfDay() / 86400000.0)
                   : std::nullopt;
    default:
        return std::nullopt;
    }
}

TSheetValue RawValue(const QVariant &v, TKVInterfaceDataType Kind, const QDate &NullDate)
{
    if (v.isNull())
        return TSheetValue::Text(QString());
    if (auto d = NumberOf(v))
        return TSheetValue::Number(*d);
    if (auto d = SerialOf(v, NullDate))
        return TSheetValue::Number(*d);
    if (Kind == idtNumber && v.typeId() == QMetaType::QString)
        if (auto d = NumberInText(v.toString()))
            return TSheetValue::Number(*d);
    // As it came: exact texts (dates a field type cannot hold, infinity) stay text.
    return TSheetValue::Text(ExportValueText(v));
}

QString ShownText(IKVGridInterface &Grid, int Col, int Row)
{
    return ExportValueText(Grid.GetCellData(Col, Row, true));
}

TSheetValue Read(IKVGridInterface &Grid, int Col, int Row, TKVInterfaceDataType Kind,
                 const QDate &NullDate)
{
    try {
        if (Kind == idtString)
            return TSheetValue::Text(ShownText(Grid, Col, Row));
        return RawValue(Grid.GetCellData(Col, Row, false), Kind, NullDate);
    } catch (const std::exception &) {
        return TSheetValue::Text(ShownText(Grid, Col, Row));
    }
}

} // namespace

QString CalcCannotCarry(const QString &Text)
{
    if (TXMLExport::BadXmlChar(Text) >= 0)
        return QStringLiteral("a control character");
    // Every call that fills a cell takes a CR, alone or before a LF, for a line break: the
    // cell would hold a LF where the text had CR LF, and the saved workbook with it.
    if (Text.contains(u'\r'))
        return QStringLiteral("a carriage return");
    return QString();
}

TSheetValue CalcCellValue(IKVGridInterface &Grid, int Col, int Row, TKVInterfaceDataType Kind,
                          const QDate &NullDate)
{
    TSheetValue v = Read(Grid, Col, Row, Kind, NullDate);
    // The office would change such a text without a word.
    if (v.kind == TSheetValue::Kind::Text)
        if (const QString what = CalcCannotCarry(v.text); !what.isEmpty())
            throw EExportError(QStringLiteral("Row %1, column %2 holds %3 Calc cannot carry.")
                                   .arg(Row)
                                   .arg(Col)
                                   .arg(what));
    return v;
}
