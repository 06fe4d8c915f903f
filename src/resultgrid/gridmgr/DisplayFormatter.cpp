/*
 * Chooses how a field's value is formatted from the type the variant holds, and for strings from
 * the field's type as well. Numbers go to the float or decimal formatter and dates and times to
 * FormatDateTime, while other values keep their plain text. InstallDisplayFormatter has to run
 * before fields can use this function as their hook.
 */
#include "DisplayFormatter.h"

#include "DateTimeFormat.h"
#include "FloatFormat.h"
#include "platform/db/DbField.h"
#include "platform/db/DbTimeText.h"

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
        // Passed on as text because FormatFloat keeps only 15 significant digits: 9007199254740993
        // would end in 0 instead of 3.
        return FormatDecimalText(format, QString::number(value.toLongLong()));
    case QMetaType::ULongLong:
        return FormatDecimalText(format, QString::number(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return FormatFloat(format, value.toDouble());
    case QMetaType::QDate:
        return FormatDateTime(format, QDateTime(value.toDate(), QTime(0, 0)));
    case QMetaType::QTime:
        // A time alone gets the zero date, as TryStrToDateTime does when it reads one.
        return FormatDateTime(format, QDateTime(QDate(1899, 12, 30), value.toTime()));
    case QMetaType::QDateTime:
        return FormatDateTime(format, value.toDateTime());
    case QMetaType::QString: {
        const QString text = value.toString();
        if (field.IsNumeric())
            return FormatDecimalText(format, text); // exact decimal text
        if (IsDateTimeType(field.DataType())) {
            // Microseconds or a value no Qt type holds: formatted when it reads as one (cut
            // to the milliseconds a format can show, never rounded into the next second),
            // else shown exactly as the server wrote it.
            const TDbStorage storage = StorageForFieldType(field.DataType());
            const QByteArray utf8 = text.toUtf8();
            const DbTimeText::TReading r = DbTimeText::Read(storage, utf8.constData(), utf8.size());
            if (r.Typed && storage == TDbStorage::Time)
                return FormatDateTime(
                    format, QDateTime(QDate(1899, 12, 30),
                                      QTime::fromMSecsSinceStartOfDay(int(r.Key / 1000))));
            // The doubled remainder cuts downwards for keys below zero too: 1234567 becomes
            // 1234000 and -1 becomes -1000. A plain remainder would turn -1 into 0, which is a
            // later moment.
            if (r.Typed && storage == TDbStorage::DateTime)
                return FormatDateTime(
                    format, TDbRowStore::DateTimeFromUsecs(r.Key - ((r.Key % 1000) + 1000) % 1000));
            if (r.Typed && storage == TDbStorage::Date)
                return FormatDateTime(
                    format, QDateTime(TDbRowStore::DateFromDays(int32_t(r.Key)), QTime(0, 0)));
        }
        return text;
    }
    default:
        return value.toString();
    }
}

void InstallDisplayFormatter()
{
    // The initialiser of a local static runs once, even when several threads arrive together.
    static const bool installed = [] {
        TDbField::SetDisplayFormatter(&FormatFieldValue);
        return true;
    }();
    (void)installed;
}
