#include "DbField.h"

#include "DbDataSet.h"
#include "DbError.h"

#include <QFile>
#include <QLocale>
#include <QUuid>

namespace {
TDbField::TDisplayFormatter &Formatter()
{
    static TDbField::TDisplayFormatter formatter;
    return formatter;
}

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

QString ValueText(const TDbField &f, const QVariant &v, bool display)
{
    if (!v.isValid() || v.isNull())
        return QString();
    const TDbFormatSettings &fs = f.DataSet()->FormatSettings();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDate: {
        const QString &fmt = display ? fs.DisplayDateFormat : fs.EditDateFormat;
        return v.toDate().toString(fmt.isEmpty() ? QStringLiteral("yyyy-MM-dd") : fmt);
    }
    case QMetaType::QTime:
        return TimeText(v.toTime(), display ? fs.DisplayTimeFormat : fs.EditTimeFormat,
                        fs.TrimFractionZeros);
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        const QString &fmt = display ? fs.DisplayDateTimeFormat : fs.EditDateTimeFormat;
        if (!fmt.isEmpty())
            return dt.toString(fmt);
        return dt.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
               TimeText(dt.time(), QString(), fs.TrimFractionZeros);
    }
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray());
    default:
        return v.toString();
    }
}

[[noreturn]] void BadValue(const QString &text, TFieldType type)
{
    throw EConvertError(
        QStringLiteral("'%1' is not a valid %2 value.").arg(text, FieldTypeName(type)));
}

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
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    return v.toDateTime();
}

QByteArray TDbField::AsBytes() const
{
    const QVariant v = Value();
    if (v.isNull())
        return QByteArray();
    if (v.typeId() == QMetaType::QString)
        return v.toString().toUtf8();
    return v.toByteArray();
}

QString TDbField::DisplayText() const
{
    const QVariant v = Value();
    if (v.isNull())
        return QString();
    if (!m_displayFormat.isEmpty() && Formatter())
        return Formatter()(*this, v, m_displayFormat);
    return ValueText(*this, v, true);
}

void TDbField::Clear()
{
    m_dataSet->SetEditValue(m_index, QVariant());
}

void TDbField::SetValue(const QVariant &value)
{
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

void TDbField::LoadFromFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    const QByteArray data = f.readAll();
    if (IsTextFieldType(m_desc.DataType))
        SetValue(QString::fromUtf8(data));
    else
        SetValue(data);
}

void TDbField::SetDisplayFormatter(TDisplayFormatter formatter)
{
    Formatter() = std::move(formatter);
}

QVariant TDbField::ConvertTo(TFieldType type, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    const bool fromText = value.typeId() == QMetaType::QString;
    const QString text = fromText ? value.toString().trimmed() : QString();
    bool ok = true;
    switch (StorageForFieldType(type)) {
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
        double v = fromText ? text.toDouble(&ok) : value.toDouble(&ok);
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
            const QString t = fromText ? text : value.toString();
            t.toDouble(&ok);
            if (!ok)
                BadValue(value.toString(), type);
            return t;
        }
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
