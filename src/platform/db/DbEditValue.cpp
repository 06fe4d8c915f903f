#include "DbEditValue.h"

#include <QRegularExpression>

#include <charconv>
#include <cstdlib>
#include <limits>

namespace DbEditValue {

namespace {
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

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
    const QString text = value.toString();
    for (QChar c : text)
        if (c.unicode() > 0x7f)
            return value;
    QByteArray t = text.toLatin1();
    qsizetype a = 0, b = t.size();
    while (a < b && IsBlank(t[a]))
        ++a;
    while (b > a && IsBlank(t[b - 1]))
        --b;
    t = t.mid(a, b - a);
    bool negative = false;
    QByteArray body = t;
    if (!body.isEmpty() && (body[0] == '+' || body[0] == '-')) {
        negative = body[0] == '-';
        body.remove(0, 1);
    }
    static const QRegularExpression hex(QStringLiteral("^0[xX]([0-9a-fA-F]+)$"));
    static const QRegularExpression number(
        QStringLiteral("^(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    const QString bodyText = QString::fromLatin1(body);
    // The words the grid shows for a real's infinities: its own copy pastes back as the real.
    if (bodyText == QLatin1String("Inf"))
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    if (const auto m = hex.match(bodyText); m.hasMatch()) {
        // Up to 64 bits, read as a two's complement integer; the client refuses more.
        QByteArray digits = m.captured(1).toLatin1();
        while (digits.size() > 1 && digits[0] == '0')
            digits.remove(0, 1);
        quint64 u = 0;
        if (digits.size() > 16 ||
            std::from_chars(digits.constData(), digits.constData() + digits.size(), u, 16).ec !=
                std::errc())
            return value;
        if (negative)
            u = 0 - u;
        return qlonglong(u);
    }
    if (!number.match(bodyText).hasMatch())
        return value;
    const QByteArray signedBody = negative ? '-' + body : body;
    const char *begin = signedBody.constData(), *end = begin + signedBody.size();
    if (!body.contains('.') && !body.contains('e') && !body.contains('E')) {
        qint64 i = 0;
        const auto [p, ec] = std::from_chars(begin, end, i);
        if (ec == std::errc() && p == end)
            return i;
    }
    // strtod in the process's C numeric locale: past a double's range it gives infinity, below
    // it zero, as SQLite's own reading does.
    return std::strtod(signedBody.constData(), nullptr);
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
