/*
 * Reads, formats and writes the values of one data set column, keeping none of them itself:
 * readings go to the data set by column index and edits go back through its SetEditValue. Every
 * text reading except exact dates and hook-formatted values ends in ValueText, which picks the
 * display or edit formats of the data set. Writing runs the other way, through ConvertTo, which
 * brings a value to the column's storage class or throws. Dates and times may travel as server
 * text when no Qt type holds them exactly, so both directions first try DbTimeText on such text.
 * One display hook is shared by all fields.
 */
#include "DbField.h"

#include "DbDataSet.h"
#include "DbError.h"
#include "DbLocalePatterns.h"
#include "DbTextParse.h"
#include "DbTimeText.h"
#include "platform/DoubleText.h"

#include <QFile>
#include <QLocale>
#include <QUuid>

#include <cmath>

namespace {
// The single slot for the display hook, returned by reference so that SetDisplayFormatter assigns
// to it and DisplayTextOf calls it. As a function's static it is built on first use, whatever
// order other files' statics start in.
TDbField::TDisplayFormatter &Formatter()
{
    static TDbField::TDisplayFormatter formatter;
    return formatter;
}

// A given format is applied as it stands and decides about fractions itself. Without one, 250 ms
// gives ".25" when trimming and ".250" when not, and 0 ms gives nothing or ".000". The trimming
// loop always stops at a digit, because it runs only when the milliseconds are not zero.
QString TimeText(const QTime &t, const QString &format, bool trim)
{
    if (!format.isEmpty())
        return t.toString(format);
    QString s = t.toString(QStringLiteral("hh:mm:ss"));
    if (t.msec() != 0 || !trim) {
        QString frac = QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0'));
        if (trim)
            while (frac.endsWith(QLatin1Char('0')))
                frac.chop(1);
        s += QLatin1Char('.') + frac;
    }
    return s;
}

// Columns of these storages may hold a QString in place of a Qt date or time, so callers test the
// storage as well as the value's type before reading the text as a time.
bool IsTimeStorage(TDbStorage s)
{
    return s == TDbStorage::Date || s == TDbStorage::Time || s == TDbStorage::DateTime;
}

// A date or time value that came as text: microseconds past whole milliseconds, or a value
// no Qt type holds (kept as the server wrote it).
DbTimeText::TReading ReadTimeText(TFieldType type, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return DbTimeText::Read(StorageForFieldType(type), utf8.constData(), utf8.size());
}

// The Qt value of a typed reading, to the millisecond.
QVariant QtTimeValue(TDbStorage storage, int64_t key)
{
    // The key's unit depends on the storage: days for a date, microseconds for the other two.
    switch (storage) {
    case TDbStorage::Date:
        return TDbRowStore::DateFromDays(int32_t(key));
    case TDbStorage::Time:
        return QTime::fromMSecsSinceStartOfDay(int(key / 1000));
    default:
        // Rounds down to the millisecond on both sides of zero, where a plain division would round
        // negative keys up. Key 1500 gives 1000; key -1 has the remainder 999 after the correction
        // and gives -1000, so the instant never moves forward.
        return TDbRowStore::DateTimeFromUsecs(key - (key % 1000 + 1000) % 1000);
    }
}

// The fraction of a second as the time texts write it: ".5", ".000001"; empty for none.
QString FractionText(int64_t usecs)
{
    if (usecs == 0)
        return QString();
    // Padding to six digits keeps the place value: 1200 microseconds becomes "001200" and then
    // ".0012". Zero has already returned, so trimming cannot eat every digit.
    QString digits = QStringLiteral("%1").arg(usecs, 6, 10, QLatin1Char('0'));
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    return QLatin1Char('.') + digits;
}

// A Qt pattern applied to a date and a time of day, the stored fraction (microseconds)
// written right after the seconds when the pattern has seconds and no fraction of its own.
QString PatternText(const QString &pattern, const QDate &date, int64_t usecsOfDay)
{
    // QTime holds milliseconds only, so the digits below them are lost here; the fraction is
    // therefore taken from usecsOfDay further down and not from this time.
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(usecsOfDay / 1000));
    auto apply = [&](const QString &part) {
        // In UTC: a wall-clock time in a daylight-saving gap stays as it is.
        return date.isValid() ? QDateTime(date, time, Qt::UTC).toString(part) : time.toString(part);
    };
    // Finds the end of the first run of "s" and whether a "z" occurs. Quoted stretches are
    // skipped, since an "s" or "z" inside them is literal text; an unclosed quote ends the search.
    qsizetype secondsEnd = -1;
    bool hasFraction = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            const qsizetype end = pattern.indexOf(QLatin1Char('\''), i + 1);
            if (end < 0)
                break;
            i = end;
        } else if (c == QLatin1Char('z')) {
            hasFraction = true;
        } else if (c == QLatin1Char('s') && secondsEnd < 0) {
            secondsEnd = i + 1;
            while (secondsEnd < pattern.size() && pattern.at(secondsEnd) == QLatin1Char('s'))
                ++secondsEnd;
        }
    }
    if (secondsEnd < 0 || hasFraction)
        return apply(pattern);
    const QString fraction = FractionText(usecsOfDay % 1000000);
    if (fraction.isEmpty())
        return apply(pattern);
    // One pattern (its hours stay 12-hour before an am/pm marker), the fraction put in after.
    const QChar mark(0xFDD0); // a noncharacter: in no pattern and no locale's text
    // The quoted mark passes through the formatting untouched and is then replaced. With half a
    // second, "hh:mm:ss AP" is formatted with the mark after "ss" and ends as "02:05:09.5 PM".
    // Formatting the two halves separately would lose the marker that makes "hh" a 12-hour field.
    QString text = apply(pattern.left(secondsEnd) + QLatin1Char('\'') + mark + QLatin1Char('\'') +
                         pattern.mid(secondsEnd));
    return text.replace(mark, fraction);
}

// The LL suffixes matter: the product, 86,400,000,000, does not fit in 32 bits.
constexpr int64_t kMicrosecondsPerDay = 86400LL * 1000000LL;

// Whether a format is the program's default (the locale's time pattern), which shows the
// stored fraction of a second; a format the user chose shows what it asks for.
bool ShowsStoredFraction(const QString &fmt, TDbStorage storage)
{
    if (fmt.isEmpty())
        return false;
    // The locale's pattern is kept per thread and rebuilt when the default locale's name changes,
    // because this runs for each time value formatted and needs no lock this way.
    thread_local QString localeName, timePattern;
    const QLocale locale;
    if (locale.name() != localeName || timePattern.isEmpty()) {
        localeName = locale.name();
        timePattern = DbLocalePatterns::Time(locale);
    }
    if (storage == TDbStorage::Time)
        return fmt == timePattern;
    // A date-time format counts as the default when it ends in a space and the locale's time
    // pattern, whatever its date part: "dd.MM.yyyy HH:mm:ss" matches the pattern "HH:mm:ss". The
    // size test comes first, so that the index of the space cannot go below zero.
    return storage == TDbStorage::DateTime && fmt.size() > timePattern.size() &&
           fmt.endsWith(timePattern) && fmt.at(fmt.size() - timePattern.size() - 1) == u' ';
}

// Works in two steps. Text in a date or time column is either returned straight away or replaced
// by a Qt value, and the switch then formats by the type the value actually has, not by the
// column's type. The display flag only chooses between the display and the edit formats.
QString ValueText(const TDbField &f, const QVariant &value, bool display)
{
    if (!value.isValid() || value.isNull())
        return QString();
    const TDbFormatSettings &fs = f.DataSet()->FormatSettings();
    QVariant v = value;
    const TDbStorage storage = StorageForFieldType(f.DataType());
    if (v.typeId() == QMetaType::QString && IsTimeStorage(storage)) {
        const DbTimeText::TReading r = ReadTimeText(f.DataType(), v.toString());
        if (!r.Typed)
            return v.toString(); // exactly as the server wrote it
        // Microseconds: in full without a format or with the default one; a chosen format shows
        // what it asks for.
        const QString &fmt = storage == TDbStorage::Time
                                 ? (display ? fs.DisplayTimeFormat : fs.EditTimeFormat)
                                 : (display ? fs.DisplayDateTimeFormat : fs.EditDateTimeFormat);
        if (storage == TDbStorage::Time && ShowsStoredFraction(fmt, storage))
            return PatternText(fmt, QDate(), r.Key);
        if (storage == TDbStorage::DateTime && ShowsStoredFraction(fmt, storage)) {
            // Division rounded down, so that the time of day left over is never negative. Key -1
            // gives day -1 and 86,399,999,999 microseconds, the last microsecond of the day
            // before; plain division would give day 0 and a time of -1.
            const int64_t days = r.Key >= 0 ? r.Key / kMicrosecondsPerDay
                                            : -((-r.Key + kMicrosecondsPerDay - 1) / kMicrosecondsPerDay);
            return PatternText(fmt, TDbRowStore::DateFromDays(int32_t(days)),
                               r.Key - days * kMicrosecondsPerDay);
        }
        // A date, or a time with a chosen format, goes on to the switch as a Qt value cut to the
        // millisecond. With no format the two branches below write the microseconds out from the
        // key instead.
        if (storage == TDbStorage::Date || !fmt.isEmpty())
            v = QtTimeValue(storage, r.Key);
        else if (storage == TDbStorage::Time)
            return DbTimeText::TimeText(r.Key, fs.TrimFractionZeros);
        else
            return DbTimeText::DateTimeText(r.Key, fs.TrimFractionZeros);
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
        // Narrowed back to float first: a single 0.1 held as a double is 0.10000000149..., and
        // those extra digits are not part of the value.
        return f.IsSingle() ? SingleGeneralText(float(v.toDouble()))
                            : DoubleGeneralText(v.toDouble());
    case QMetaType::Float:
        return SingleGeneralText(v.toFloat());
    case QMetaType::QDate: {
        const QString &fmt = display ? fs.DisplayDateFormat : fs.EditDateFormat;
        return v.toDate().toString(fmt.isEmpty() ? QStringLiteral("yyyy-MM-dd") : fmt);
    }
    case QMetaType::QTime: {
        const QString &fmt = display ? fs.DisplayTimeFormat : fs.EditTimeFormat;
        if (ShowsStoredFraction(fmt, TDbStorage::Time))
            return PatternText(fmt, QDate(), int64_t(v.toTime().msecsSinceStartOfDay()) * 1000);
        return TimeText(v.toTime(), fmt, fs.TrimFractionZeros);
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        const QString &fmt = display ? fs.DisplayDateTimeFormat : fs.EditDateTimeFormat;
        if (ShowsStoredFraction(fmt, TDbStorage::DateTime))
            return PatternText(fmt, dt.date(), int64_t(dt.time().msecsSinceStartOfDay()) * 1000);
        // In UTC: a wall-clock time in a daylight-saving gap stays as it is.
        if (!fmt.isEmpty())
            return QDateTime(dt.date(), dt.time(), Qt::UTC).toString(fmt);
        return dt.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
               TimeText(dt.time(), QString(), fs.TrimFractionZeros);
    }
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray());
    default:
        return v.toString();
    }
}

// Being noreturn, it lets callers end a switch case or a branch with this call and no return after
// it.
[[noreturn]] void BadValue(const QString &text, TFieldType type)
{
    throw EConvertError(
        QStringLiteral("'%1' is not a valid %2 value.").arg(text, FieldTypeName(type)));
}

// Tries fixed forms first, then ISO 8601, then the locale's short form, so an unambiguous text
// never depends on the locale. "2024-03-05 14:30" fails the forms with seconds and matches the
// fifth; a date alone means midnight. The result may be invalid, which callers must check.
QDateTime ParseDateTime(const QString &text)
{
    const QString t = text.trimmed();
    for (const char *fmt :
         {"yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-dd hh:mm:ss", "yyyy-MM-ddThh:mm:ss.zzz",
          "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd hh:mm", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(fmt));
        if (dt.isValid())
            return dt;
    }
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QLocale().toDateTime(t, QLocale::ShortFormat);
    return dt;
}
} // namespace

TDbField::TDbField(TDbDataSet *dataSet, int index, TDbColumnDesc desc)
    : m_dataSet(dataSet), m_index(index), m_desc(std::move(desc))
{}

bool TDbField::IsBlob() const
{
    return IsLargeObjectFieldType(m_desc.DataType);
}
bool TDbField::IsNumeric() const
{
    return IsNumericFieldType(m_desc.DataType);
}

Qt::Alignment TDbField::Alignment() const
{
    if (IsNumeric())
        return Qt::AlignRight;
    if (m_desc.DataType == ftBoolean)
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

bool TDbField::IsNull() const
{
    return m_dataSet->CurrentIsNull(m_index);
}
// Nothing is cached here: the answer follows the data set's current record, so it changes when the
// record does.
QVariant TDbField::Value() const
{
    return m_dataSet->CurrentValue(m_index);
}
QString TDbField::AsString() const
{
    return ValueText(*this, Value(), false);
}
int TDbField::AsInteger() const
{
    return int(AsLargeInt());
}

qint64 TDbField::AsLargeInt() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0;
    bool ok = false;
    const qint64 r = v.toLongLong(&ok);
    if (!ok) {
        // Text that is a number but no integer, such as "2.75", arrives here and is cut toward
        // zero, giving 2. Null has already returned 0, so only IsNull tells it from a real zero.
        const double d = v.toDouble(&ok);
        if (!ok)
            BadValue(v.toString(), ftLargeint);
        return qint64(d);
    }
    return r;
}

double TDbField::AsFloat() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        BadValue(v.toString(), ftFloat);
    return d;
}

bool TDbField::AsBoolean() const
{
    const QVariant v = Value();
    return !v.isNull() && v.toBool();
}

QDateTime TDbField::AsDateTime() const
{
    const QVariant v = Value();
    if (v.isNull())
        return QDateTime();
    if (v.typeId() == QMetaType::QString && IsTimeStorage(StorageForFieldType(DataType()))) {
        // Whole milliseconds of a value with microseconds; none for a value outside the
        // calendar (infinity, BC).
        const DbTimeText::TReading r = ReadTimeText(DataType(), v.toString());
        if (!r.Typed)
            return QDateTime();
        const QVariant t = QtTimeValue(StorageForFieldType(DataType()), r.Key);
        // A time without a date is put on the same fixed day as in the QTime branch below, so a
        // column gives comparable results whether its value came as text or as a QTime.
        if (t.typeId() == QMetaType::QTime)
            return QDateTime(QDate(1899, 12, 30), t.toTime());
        return t.toDateTime();
    }
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    return v.toDateTime();
}

QByteArray TDbField::AsBytes() const
{
    return AsBytesOf(Value());
}

QByteArray TDbField::AsBytesOf(const QVariant &v) const
{
    if (v.isNull())
        return QByteArray();
    if (v.typeId() == QMetaType::QString)
        return v.toString().toUtf8();
    return v.toByteArray();
}

QString TDbField::DisplayText() const
{
    return DisplayTextOf(Value(), m_displayFormat);
}

QString TDbField::DisplayTextOf(const QVariant &v, const QString &format) const
{
    if (v.isNull())
        return QString();
    // The hook is tested before the call, since calling an empty std::function throws. It never
    // sees a null from here, because null has already given an empty text.
    if (!format.isEmpty() && Formatter())
        return Formatter()(*this, v, format);
    return ValueText(*this, v, true);
}

bool TDbField::IsNullAt(int recNo) const
{
    return m_dataSet->StoredIsNull(recNo, m_index);
}

QVariant TDbField::ValueAt(int recNo) const
{
    return m_dataSet->StoredValue(recNo, m_index);
}

QString TDbField::AsStringOf(const QVariant &value) const
{
    return ValueText(*this, value, false);
}

QString TDbField::ExactTextOf(const QVariant &v) const
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return DbTimeText::TimeText(int64_t(v.toTime().msecsSinceStartOfDay()) * 1000);
    case QMetaType::QDateTime:
        return DbTimeText::DateTimeText(TDbRowStore::UsecsFromDateTime(v.toDateTime()));
    // Returned before AsStringOf can see it: that would apply the edit format, which may leave out
    // the microseconds this text was kept for.
    case QMetaType::QString:
        if (IsTimeStorage(StorageForFieldType(DataType())))
            return v.toString();
        break;
    default:
        break;
    }
    return AsStringOf(v);
}

void TDbField::Clear()
{
    m_dataSet->SetEditValue(m_index, QVariant());
}

void TDbField::SetValue(const QVariant &value)
{
    // Conversion comes first, so a value that is refused throws before the data set's edit value
    // is touched.
    m_dataSet->SetEditValue(m_index, ConvertTo(m_desc.DataType, value));
}

void TDbField::SetAsString(const QString &text)
{
    SetValue(text);
}

void TDbField::SetAsDateTime(const QDateTime &value)
{
    SetValue(value);
}

void TDbField::SetAsTypedText(const QString &text)
{
    const TDbStorage storage = StorageForFieldType(m_desc.DataType);
    // True and False, the words the grid shows, are the value itself; any other text (yes, 1,
    // t) is the server's to read or refuse, as in its client's UPDATE.
    const bool truthWord = text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                           text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
    // The two cases sent through SetValue cannot fail in ConvertTo: both words are ones it knows,
    // and bytes take any text as UTF-8. A null QString is replaced by an empty one on either path,
    // so the field receives an empty text and not a null.
    if ((storage == TDbStorage::Bool && truthWord) || storage == TDbStorage::Bytes)
        SetValue(text.isNull() ? QStringLiteral("") : text);
    else
        m_dataSet->SetEditValue(m_index, text.isNull() ? QStringLiteral("") : text);
}

void TDbField::LoadFromFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    const QByteArray data = f.readAll();
    // Text columns take the file as UTF-8; for the others the bytes are handed to ConvertTo
    // undecoded. The whole file is held in memory.
    if (IsTextFieldType(m_desc.DataType))
        SetValue(QString::fromUtf8(data));
    else
        SetValue(data);
}

void TDbField::SetDisplayFormatter(TDisplayFormatter formatter)
{
    // Replaces the hook for every field at once; an empty function removes it, and DisplayTextOf
    // then falls back to the default text.
    Formatter() = std::move(formatter);
}

QVariant TDbField::ConvertTo(TFieldType type, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    const bool fromText = value.typeId() == QMetaType::QString;
    // The trimmed copy serves for parsing. Error messages, plain text and bytes use the value
    // itself, where blanks belong to the data.
    const QString text = fromText ? value.toString().trimmed() : QString();
    bool ok = true;
    const TDbStorage storage = StorageForFieldType(type);
    if (fromText && IsTimeStorage(storage)) {
        // The text forms the servers write: a value the Qt types hold exactly becomes one;
        // microseconds and values outside the calendar (infinity, BC, durations) stay text
        // for the server to read.
        const DbTimeText::TReading r = ReadTimeText(type, text);
        if (r.Known) {
            // The remainder test applies to microsecond keys only; a date's key counts days, so it
            // is exempt. "12:00:00.250" becomes a QTime, while "12:00:00.123456" leaves a
            // remainder of 456 and stays text. Text that is not known falls through to the
            // locale's forms below.
            if (r.Typed && (storage == TDbStorage::Date || r.Key % 1000 == 0))
                return QtTimeValue(storage, r.Key);
            return text;
        }
    }
    switch (storage) {
    case TDbStorage::Bool: {
        if (!fromText)
            return value.toBool();
        const QString t = text.toLower();
        if (t == QLatin1String("true") || t == QLatin1String("t") || t == QLatin1String("1") ||
            t == QLatin1String("yes") || t == QLatin1String("y") || t == QLatin1String("on"))
            return true;
        if (t == QLatin1String("false") || t == QLatin1String("f") || t == QLatin1String("0") ||
            t == QLatin1String("no") || t == QLatin1String("n") || t == QLatin1String("off"))
            return false;
        BadValue(value.toString(), type);
    }
    case TDbStorage::Int32: {
        // Text outside the 32-bit range, such as "2147483648", fails here and throws; it is not
        // wrapped.
        const int v = fromText ? text.toInt(&ok) : value.toInt(&ok);
        if (!ok)
            BadValue(value.toString(), type);
        return v;
    }
    case TDbStorage::Int64: {
        const qlonglong v = fromText ? text.toLongLong(&ok) : value.toLongLong(&ok);
        if (!ok)
            BadValue(value.toString(), type);
        return v;
    }
    case TDbStorage::Double: {
        // A whole number past 2^53, where doubles skip integers, goes as the integer it is:
        // the server turns it into the column's type as it would the same literal (SQLite
        // keeps it whole in a NUMERIC column).
        constexpr qlonglong exactDoubles = qlonglong(1) << 53;
        if (fromText) {
            const qlonglong whole = text.toLongLong(&ok);
            // "9007199254740993" would become 9007199254740992 as a double, so it is returned as a
            // qlonglong; callers must expect that type from a floating-point column. A text such
            // as "1.5" fails the integer reading, and the next conversion sets ok afresh.
            if (ok && (whole > exactDoubles || whole < -exactDoubles))
                return whole;
        }
        double v = fromText ? text.toDouble(&ok) : value.toDouble(&ok);
        // The locale is asked only after the C notation fails: "1,5" is read where the comma is
        // the decimal sign, but "1.234" is always 1.234, even where the point groups thousands.
        if (!ok && fromText)
            v = QLocale().toDouble(text, &ok);
        if (!ok)
            BadValue(value.toString(), type);
        return v;
    }
    case TDbStorage::Date: {
        if (value.typeId() == QMetaType::QDate)
            return value;
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().date();
        // A value that is neither a date nor text leaves the trimmed text empty, which no form
        // accepts, so it ends in the same error.
        const QDateTime dt = ParseDateTime(text);
        if (!dt.isValid())
            BadValue(value.toString(), type);
        return dt.date();
    }
    case TDbStorage::Time: {
        if (value.typeId() == QMetaType::QTime)
            return value;
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().time();
        QTime t = QTime::fromString(text, Qt::ISODateWithMs);
        if (!t.isValid())
            t = QLocale().toTime(text, QLocale::ShortFormat);
        if (!t.isValid())
            BadValue(value.toString(), type);
        return t;
    }
    case TDbStorage::DateTime: {
        if (value.typeId() == QMetaType::QDateTime)
            return value;
        if (value.typeId() == QMetaType::QDate)
            return QDateTime(value.toDate(), QTime(0, 0));
        const QDateTime dt = ParseDateTime(text);
        if (!dt.isValid())
            BadValue(value.toString(), type);
        return dt;
    }
    case TDbStorage::Text:
        if (type == ftFMTBcd || type == ftBCD) {
            // Exact decimal text, checked in the C notation ("NaN" and "Infinity" included),
            // and sent as it is, however many digits it has.
            const QString t = fromText ? text : value.toString();
            const QByteArray latin = t.toLatin1();
            if (!DbTextParse::IsNumberText(latin.constData(), latin.size()))
                BadValue(value.toString(), type);
            return t;
        }
        // A check only: the GUID goes on in the spelling it was given, not rewritten in QUuid's
        // form.
        if (type == ftGuid && fromText && QUuid::fromString(text).isNull())
            BadValue(value.toString(), type);
        if (value.typeId() == QMetaType::QByteArray)
            return QString::fromUtf8(value.toByteArray());
        return value.toString();
    case TDbStorage::Bytes:
        if (fromText)
            return value.toString().toUtf8();
        return value.toByteArray();
    }
    return value;
}

// The caller must pass a valid sendAs, which is written in every case, and must send the parameter
// with that type rather than its own. Values that are not text, nulls among them, take ConvertTo's
// path and leave the type as asked.
QVariant TDbField::ParamValue(TFieldType type, const QVariant &value, TFieldType *sendAs)
{
    *sendAs = type;
    const bool floating =
        type == ftFloat || type == ftSingle || type == ftExtended || type == ftCurrency;
    if (!floating || value.typeId() != QMetaType::QString)
        return ConvertTo(type, value);
    const QString text = value.toString().trimmed();
    const QByteArray latin = text.toLatin1();
    double d = 0;
    // The parsed double serves only to refuse what is no finite number, "NaN" and "Infinity"
    // included; it is then dropped. "0.12345678901234567890" is thus sent with all its digits,
    // where a double keeps about 17.
    if (!DbTextParse::ParseDouble(latin.constData(), latin.size(), d) || !std::isfinite(d))
        BadValue(value.toString(), type);
    *sendAs = ftFMTBcd;
    return text;
}
