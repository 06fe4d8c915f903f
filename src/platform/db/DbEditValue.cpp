#include "DbEditValue.h"

#include <QRegularExpression>

#include <charconv>
#include <cstdlib>
#include <limits>

namespace DbEditValue {

namespace {
// Decimal digits only: a BIT column's number.
QVariant BitNumber(const QVariant &value)
{
    const QByteArray t = value.toString().trimmed().toLatin1();
    quint64 n = 0;
    const char *end = t.constData() + t.size();
    const auto [p, ec] = std::from_chars(t.constData(), end, n);
    if (t.isEmpty() || ec != std::errc() || p != end)
        return value;
    return QVariant::fromValue<qulonglong>(n);
}
} // namespace

QVariant SqliteLiteral(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return value;
    // The words the grid shows for a real's infinities: its own copy pastes back as the real.
    const QString text = value.toString().trimmed();
    if (text == QLatin1String("Inf") || text == QLatin1String("+Inf"))
        return std::numeric_limits<double>::infinity();
    if (text == QLatin1String("-Inf"))
        return -std::numeric_limits<double>::infinity();
    return value;
}

bool IsSqliteNumber(const QString &text)
{
    // SQLite's blanks; signs each followed by blanks; the literal; blanks.
    static const QRegularExpression number(
        QStringLiteral("^[ \\t\\n\\f\\r]*(?:(?:\\+|-(?!-))[ \\t\\n\\f\\r]*)*"
                       "(?:0[xX][0-9a-fA-F]+|(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?)"
                       "[ \\t\\n\\f\\r]*\\z"));
    return number.match(text).hasMatch();
}

TSqliteKey SqliteKeyInClass(char cls, const QVariant &value)
{
    const bool text = value.typeId() == QMetaType::QString;
    const QString t = value.toString();
    bool ok = false;
    switch (cls) {
    case 'i': {
        const qlonglong i = t.toLongLong(&ok);
        if (ok && (!text || QString::number(i) == t))
            return {i, "integer"};
        break;
    }
    case 'r': {
        if (value.typeId() == QMetaType::Double)
            return {value, "real"};
        // The shortest text that reads back as the double, or the words for the infinities.
        if (t == QLatin1String("Inf") || t == QLatin1String("-Inf"))
            return {t[0] == u'-' ? -std::numeric_limits<double>::infinity()
                                 : std::numeric_limits<double>::infinity(),
                    "real"};
        const double d = t.toDouble(&ok);
        if (ok && text)
            return {d, "real"};
        break;
    }
    case 't':
        if (text)
            return {value, "text"};
        // (read as bytes from a BLOB column: SQLite's text is UTF-8)
        if (value.typeId() == QMetaType::QByteArray) {
            const QByteArray bytes = value.toByteArray();
            const QString decoded = QString::fromUtf8(bytes);
            if (decoded.toUtf8() == bytes)
                return {decoded, "text"};
        }
        break;
    case 'b': {
        if (value.typeId() == QMetaType::QByteArray)
            return {value, "blob"};
        static const QRegularExpression literal(QStringLiteral("^X'((?:[0-9A-F]{2})*)'$"));
        if (const auto m = literal.match(t); text && m.hasMatch())
            return {QByteArray::fromHex(m.captured(1).toLatin1()), "blob"};
        break;
    }
    default:
        break;
    }
    return {};
}

QVariant ForColumn(TServer server, const TDbColumnDesc &column, const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return value;
    switch (server) {
    case TServer::Sqlite:
        // A text-affinity column keeps the typed text.
        if (IsTextFieldType(column.DataType) && !column.AnyClass)
            return value;
        return SqliteLiteral(value);
    case TServer::Mysql:
        if (column.TypeName.compare(QLatin1String("BIT"), Qt::CaseInsensitive) == 0)
            return BitNumber(value);
        return value;
    case TServer::Other:
        break;
    }
    return value;
}

} // namespace DbEditValue
