/*
 * Turns the typed text of a date or time bind value into a QVariant. KindOf first reduces the data
 * type to a kind, and Parse then reads the text by that kind, with the connection's pattern or the
 * ISO forms. Text that does not read gives an invalid QVariant, not an exception, so the caller
 * has to test the result.
 */
#include "BindDateTime.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace BindDateTime {

TKind KindOf(TFieldType Type)
{
    switch (Type) {
    case ftDate:
        return TKind::Date;
    case ftTime:
        return TKind::Time;
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp:
        return TKind::DateTime;
    default:
        return TKind::None;
    }
}

namespace {

QDateTime IsoDateTime(const QString &t)
{
    // A pattern must fit the whole text, so "2024-05-01 10:30" fails the first two and is read by
    // the third.
    for (const char *fmt : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(fmt));
        if (dt.isValid())
            return dt;
    }
    // The blank-separated forms are done with; this reads the form with a "T" between date and
    // time.
    return QDateTime::fromString(t, Qt::ISODateWithMs);
}

} // namespace

QVariant Parse(TKind Kind, const QString &Text, const QString &QtPattern)
{
    const bool iso = QtPattern.isEmpty();
    switch (Kind) {
    case TKind::Date: {
        const QDate d =
            iso ? QDate::fromString(Text, Qt::ISODate) : QDate::fromString(Text, QtPattern);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case TKind::Time: {
        const QTime t =
            iso ? QTime::fromString(Text, Qt::ISODateWithMs) : QTime::fromString(Text, QtPattern);
        return t.isValid() ? QVariant(t) : QVariant();
    }
    case TKind::DateTime: {
        const QDateTime dt = iso ? IsoDateTime(Text) : QDateTime::fromString(Text, QtPattern);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case TKind::None:
        break;
    }
    return QVariant();
}

} // namespace BindDateTime
