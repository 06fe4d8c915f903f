#include "DisplayFormatter.h"

#include "DateTimeFormat.h"
#include "FloatFormat.h"
#include "platform/db/DbField.h"

namespace {
bool IsDateTimeType(TFieldType t)
{
    return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp || t == ftOraTimeStamp;
}
} // namespace

QString FormatFieldValue(const TDbField &field, const QVariant &value, const QString &format)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return FormatFloat(format, value.toDouble());
    case QMetaType::LongLong:
        return FormatDecimalText(format, QString::number(value.toLongLong()));
    case QMetaType::ULongLong:
        return FormatDecimalText(format, QString::number(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return FormatFloat(format, value.toDouble());
    case QMetaType::QDate:
        return FormatDateTime(format, QDateTime(value.toDate(), QTime(0, 0)));
    case QMetaType::QTime:
        return FormatDateTime(format, QDateTime(QDate(1899, 12, 30), value.toTime()));
    case QMetaType::QDateTime:
        return FormatDateTime(format, value.toDateTime());
    case QMetaType::QString: {
        const QString text = value.toString();
        if (field.IsNumeric())
            return FormatDecimalText(format, text); // exact decimal text
        if (IsDateTimeType(field.DataType())) {
            // Microseconds or a value no Qt type holds: formatted when it reads as one,
            // else shown exactly as the server wrote it.
            QString iso = text;
            if (iso.size() > 10 && iso.at(10) == QLatin1Char(' '))
                iso[10] = QLatin1Char('T');
            const QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs);
            if (dt.isValid())
                return FormatDateTime(format, dt);
            const QTime t = QTime::fromString(text, Qt::ISODateWithMs);
            if (t.isValid())
                return FormatDateTime(format, QDateTime(QDate(1899, 12, 30), t));
        }
        return text;
    }
    default:
        return value.toString();
    }
}

void InstallDisplayFormatter()
{
    static const bool installed = [] {
        TDbField::SetDisplayFormatter(&FormatFieldValue);
        return true;
    }();
    (void)installed;
}
