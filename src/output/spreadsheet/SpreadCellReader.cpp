#include "output/spreadsheet/SpreadCellReader.h"

#include "output/export/BaseExport.h"
#include "output/spreadsheet/KVExcelUtils.h"
#include "resultgrid/gridmgr/DateTimeFormat.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace {
// A plain decimal number as sign, significant digits and the power of ten of the last digit;
// false when the text is none ("1.50" and "15e-1" read alike).
struct TDecimal
{
    bool Negative = false;
    QByteArray Digits;
    int Exponent = 0;
    bool operator==(const TDecimal &) const = default;
};

bool ReadDecimal(QByteArrayView t, TDecimal &Out)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        negative = t[i++] == '-';
    QByteArray digits;
    bool point = false, sawDigit = false;
    int exponent = 0;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            sawDigit = true;
            if (!digits.isEmpty() || c != '0')
                digits += c;
            if (point)
                --exponent;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!sawDigit)
        return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        int value = 0;
        const auto r = std::from_chars(t.data() + i + 1 + (i + 1 < t.size() && t[i + 1] == '+'),
                                       t.data() + t.size(), value);
        if (r.ec != std::errc() || r.ptr != t.data() + t.size())
            return false;
        exponent += value;
        i = t.size();
    }
    if (i != t.size())
        return false;
    while (digits.endsWith('0')) {
        digits.chop(1);
        ++exponent;
    }
    Out.Negative = negative && !digits.isEmpty();
    Out.Digits = digits;
    Out.Exponent = digits.isEmpty() ? 0 : exponent;
    return true;
}

// "yyyy-mm-dd hh:mm:ss.f" with 1 to 9 digits of the second: the date, the whole time and the
// fraction of the second; Date stays invalid for any other text.
void ParseFineStamp(QStringView Text, QDate &Date, QTime &Whole, double &Fraction)
{
    static const char shape[] = "dddd-dd-dd dd:dd:dd.";
    const qsizetype head = qsizetype(sizeof shape) - 1;
    if (Text.size() <= head || Text.size() > head + 9)
        return;
    char digits[32] = "0.";
    int fields[6] = {};
    int field = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const char16_t c = Text[i].unicode();
        const bool digit = c >= u'0' && c <= u'9';
        if (i >= head) {
            if (!digit)
                return;
            digits[2 + (i - head)] = char(c);
        } else if (shape[i] == 'd') {
            if (!digit)
                return;
            fields[field] = fields[field] * 10 + (c - u'0');
        } else if (c != char16_t(shape[i])) {
            return;
        } else {
            ++field;
        }
    }
    Whole = QTime(fields[3], fields[4], fields[5]);
    std::from_chars(digits, digits + 2 + (Text.size() - head), Fraction);
    Date = QDate(fields[0], fields[1], fields[2]);
}

// A time on the last day a workbook holds stays on that day: a serial of 2958466 or more (a
// fraction of a second rounding up to the next day) reads as an error or as the year 10000, and
// readers that keep milliseconds round anything past the day's last millisecond up.
double LastInstantCapped(const QDate &Date, double Serial)
{
    constexpr double lastInstant = 2958465.0 + 86399999.0 / 86400000.0;
    return Date == QDate(9999, 12, 31) ? std::min(Serial, lastInstant) : Serial;
}

} // namespace

std::optional<double> ExactDecimalDouble(QByteArrayView Text)
{
    TDecimal text, back;
    if (!ReadDecimal(Text, text))
        return std::nullopt;
    double d = 0;
    const qsizetype skip = !Text.isEmpty() && Text[0] == '+';
    const auto r = std::from_chars(Text.data() + skip, Text.data() + Text.size(), d);
    if (r.ec != std::errc() || r.ptr != Text.data() + Text.size() || !std::isfinite(d))
        return std::nullopt;
    char buffer[64];
    // The shortest significant digits (a whole number's fixed form would spell out all of
    // its digits, also those a reader of the double does not give back).
    const auto w = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::scientific);
    if (!ReadDecimal(QByteArrayView(buffer, w.ptr - buffer), back) || !(back == text))
        return std::nullopt;
    // A whole number past 2^53 may share its shortest digits with a neighbour the double holds
    // (18262276632971910 reads back as 18262276632971912): such numbers stay text, all of them.
    if (text.Exponent >= 0 && std::fabs(d) > 9007199254740992.0)
        return std::nullopt;
    return d;
}

namespace {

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

TSpreadCell TSpreadCellReader::Number(const QVariant &Value, bool FormatText)
{
    TSpreadCell cell;
    if (Value.isNull())
        return cell;
    double d = 0;
    bool ok = false;
    if (IsNumberType(Value)) {
        d = Value.toDouble();
        ok = std::isfinite(d);
        // A whole number whose digits the double does not give back lands as text.
        if (Value.typeId() == QMetaType::LongLong)
            ok = ExactDecimalDouble(QByteArray::number(Value.toLongLong())).has_value();
        else if (Value.typeId() == QMetaType::ULongLong)
            ok = ExactDecimalDouble(QByteArray::number(Value.toULongLong())).has_value();
    } else if (Value.typeId() == QMetaType::QString) {
        // An exact decimal: a number when the double gives back the same digits, text
        // otherwise. Its own digits have a point; a display format's text has the program's
        // decimal separator, where a point would be a thousands separator.
        QString t = Value.toString().trimmed();
        bool foreignPoint = false;
        if (FormatText) {
            foreignPoint = FSettings.DecimalSeparator != u'.' && t.contains(u'.');
            t.replace(FSettings.DecimalSeparator, u'.');
        }
        const std::optional<double> exact =
            foreignPoint ? std::nullopt : ExactDecimalDouble(t.toLatin1());
        ok = exact.has_value();
        d = exact.value_or(0);
    }
    if (!ok)
        return Text(ExportValueText(Value), TSheetFormat::General);
    cell.Value = TSheetValue::Number(d);
    if (FillShown)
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
    } else if (Value.typeId() == QMetaType::QString) {
        // A time stamp finer than milliseconds arrives as text: the serial keeps the fraction.
        QTime whole;
        double fraction = 0;
        date = QDate();
        ParseFineStamp(Value.toString(), date, whole, fraction);
        if (date.isValid() && whole.isValid() && date >= QDate(1900, 1, 1)) {
            const double seconds = whole.msecsSinceStartOfDay() / 1000 + fraction;
            cell.Value = TSheetValue::Date(
                LastInstantCapped(date, DateSerial(date, QTime(0, 0)) + seconds / 86400.0));
            cell.Format = TSheetFormat::DateTime;
            if (FillShown)
                cell.Shown =
                    FormatDateTime(FSettings.ShortDateFormat + u' ' + FSettings.LongTimeFormat,
                                   QDateTime(date, whole), FSettings);
            return cell;
        }
    }
    // A value that is no date (a server's text for what no date type holds) stays as it came.
    if (!date.isValid())
        return Text(ExportValueText(Value), TSheetFormat::General);
    // No workbook counts days before 1900 or after 9999.
    if (date < QDate(1900, 1, 1) || date > QDate(9999, 12, 31))
        return Shown(Col, Row);
    // The column's kind decides, not the value: a time stamp at midnight keeps its time.
    const bool hasTime = Value.typeId() == QMetaType::QDateTime;
    cell.Value = TSheetValue::Date(LastInstantCapped(date, DateSerial(date, time)));
    cell.Format = hasTime ? TSheetFormat::DateTime : TSheetFormat::Date;
    if (!FillShown)
        return cell;
    const QString format = hasTime ? FSettings.ShortDateFormat + u' ' + FSettings.LongTimeFormat
                                   : FSettings.ShortDateFormat;
    cell.Shown =
        FormatDateTime(format, QDateTime(date, time.isValid() ? time : QTime(0, 0)), FSettings);
    return cell;
}

TSpreadCell TSpreadCellReader::Read(int Col, int Row, TKVInterfaceDataType Kind)
{
    if (Kind == idtString || FGrid.IsTransposed()) {
        const QVariant shown = FGrid.GetCellData(Col, Row, true);
        // A null is an empty cell whatever the setting; an empty text is one only when asked.
        if (shown.isNull())
            return TSpreadCell{{}, TSheetFormat::Text, {}};
        return Text(ExportValueText(shown), TSheetFormat::Text);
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
        return Number(value, FGrid.HasDisplayFormat(Col));
    case idtDate:
        return DateValue(value, Col, Row);
    default:
        break;
    }
    // Any other kind: the value as it is, in a text-formatted cell.
    if (value.isNull())
        return TSpreadCell{{}, TSheetFormat::Text, {}};
    TSpreadCell cell = IsNumberType(value) ? Number(value)
                       : IsDateType(value) ? DateValue(value, Col, Row)
                                           : Text(ExportValueText(value), TSheetFormat::Text);
    cell.Format = cell.Value.kind == TSheetValue::Kind::Date ? cell.Format : TSheetFormat::Text;
    return cell;
}
