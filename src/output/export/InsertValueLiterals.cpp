#include "InsertValueLiterals.h"

#include "platform/KeptBytesUtf8.h"

#include <algorithm>

namespace {
// Firebird reads a literal of at most 64 KB; a part of this many UTF-16 units stays under
// 24 KB in UTF-8 (a unit is at most three bytes).
constexpr qsizetype kFirebirdTextPart = 8000;
// Hexadecimal digits of 16,000 bytes.
constexpr qsizetype kFirebirdHexPart = 32000;

bool IsRawUnsafe(QChar c)
{
    return c == u'\r' || c == u'\n' || c == QChar(u'\0');
}

// MySQL reads a backslash in a literal as an escape or as itself, by the session's sql_mode:
// it never stands in one.
bool IsMysqlUnsafe(QChar c)
{
    return IsRawUnsafe(c) || c == u'\\';
}

QString Quoted(QString Body)
{
    Body.replace(u'\'', QStringLiteral("''"));
    return u'\'' + Body + u'\'';
}

// The characters of Codes as the server's character function.
QString CharCall(const QList<int> &Codes, TSqlLiteralStyle Style)
{
    QStringList numbers;
    for (int c : Codes)
        numbers << QString::number(c);
    switch (Style) {
    case TSqlLiteralStyle::MySQL:
        // A bare char() gives bytes, which would be read in the column's character set.
        return QStringLiteral("char(%1 using utf8mb4)").arg(numbers.join(u','));
    default:
        return QStringLiteral("char(%1)").arg(numbers.join(u','));
    }
}

// Terms concatenated as Style does, in groups of a few: a long chain is an expression as
// deep as it is long, past the depth a server parses (SQLite) or survives (Firebird).
QString Grouped(QStringList Terms, TSqlLiteralStyle Style)
{
    constexpr qsizetype kGroup = 16;
    const bool call = Style == TSqlLiteralStyle::MySQL;
    const auto joined = [call](const QStringList &t) {
        return call ? QStringLiteral("concat(%1)").arg(t.join(QStringLiteral(", ")))
                    : t.join(QStringLiteral(" || "));
    };
    while (Terms.size() > kGroup) {
        QStringList groups;
        for (qsizetype i = 0; i < Terms.size(); i += kGroup) {
            const QStringList group = Terms.mid(i, kGroup);
            groups << (group.size() == 1 ? group.first()
                       : call            ? joined(group)
                                         : u'(' + joined(group) + u')');
        }
        Terms = groups;
    }
    return Terms.size() == 1 ? Terms.first() : joined(Terms);
}

// Literal runs and character functions, concatenated as Style does.
QString Concatenated(const QString &Value, TSqlLiteralStyle Style)
{
    QStringList parts;
    QString run;
    QList<int> codes;
    const auto flush = [&] {
        if (!run.isEmpty())
            parts << Quoted(run);
        if (!codes.isEmpty())
            parts << CharCall(codes, Style);
        run.clear();
        codes.clear();
    };
    const auto unsafe = Style == TSqlLiteralStyle::MySQL ? IsMysqlUnsafe : IsRawUnsafe;
    for (QChar c : Value) {
        if (unsafe(c)) {
            if (!run.isEmpty())
                flush();
            codes << c.unicode();
        } else {
            if (!codes.isEmpty())
                flush();
            run += c;
        }
    }
    flush();
    if (parts.isEmpty())
        return QStringLiteral("''");
    return Grouped(parts, Style);
}
} // namespace

namespace InsertValueLiterals {

QString Text(const QString &Value, TSqlLiteralStyle Style)
{
    switch (Style) {
    case TSqlLiteralStyle::PostgreSQL: {
        // psql keeps line breaks inside a literal; a text holds no NUL there.
        if (!Value.contains(u'\\'))
            return Quoted(Value);
        QString body = Value;
        body.replace(u'\\', QStringLiteral("\\\\"));
        return u'E' + Quoted(body);
    }
    case TSqlLiteralStyle::MySQL:
        if (std::none_of(Value.begin(), Value.end(), IsMysqlUnsafe))
            return Quoted(Value);
        return Concatenated(Value, Style);
    case TSqlLiteralStyle::Firebird:
        // Bytes a NONE column holds that are no UTF-8: as those bytes, which a NONE column
        // takes as they are in any connection character set.
        if (KeptBytesUtf8::HoldsKeptBytes(Value))
            return QStringLiteral("x'%1'").arg(
                QString::fromLatin1(KeptBytesUtf8::Encode(Value).toHex().toUpper()));
        // A text with such characters as the bytes of its UTF-8: one flat literal, which the
        // server reads far faster than a chain of ascii_char() calls, in any connection
        // character set.
        if (std::any_of(Value.begin(), Value.end(), IsRawUnsafe))
            return QStringLiteral("_utf8 x'%1'")
                .arg(QString::fromLatin1(Value.toUtf8().toHex().toUpper()));
        return Quoted(Value);
    default:
        return Concatenated(Value, Style);
    }
}

QStringList TextParts(const QString &Value, TSqlLiteralStyle Style)
{
    if (Style != TSqlLiteralStyle::Firebird || Value.size() <= kFirebirdTextPart)
        return {Text(Value, Style)};
    QStringList parts;
    for (qsizetype at = 0; at < Value.size();) {
        qsizetype n = std::min(kFirebirdTextPart, Value.size() - at);
        if (at + n < Value.size() && Value.at(at + n - 1).isHighSurrogate())
            --n; // a character is never cut in two
        parts << Text(Value.mid(at, n), Style);
        at += n;
    }
    return parts;
}

QStringList ByteParts(const QString &Hex, TSqlLiteralStyle Style)
{
    if (Style == TSqlLiteralStyle::PostgreSQL)
        return {QStringLiteral("decode('%1', 'hex')").arg(Hex)};
    if (Style != TSqlLiteralStyle::Firebird || Hex.size() <= kFirebirdHexPart)
        return {QStringLiteral("X'%1'").arg(Hex)};
    QStringList parts;
    for (qsizetype at = 0; at < Hex.size(); at += kFirebirdHexPart)
        parts << QStringLiteral("X'%1'").arg(Hex.mid(at, kFirebirdHexPart));
    return parts;
}

QString Join(const QStringList &Parts, TSqlLiteralStyle Style, bool Binary)
{
    if (Parts.size() == 1)
        return Parts.first();
    return Concat(AsLargeObjects(Parts, Binary), Style);
}

QStringList AsLargeObjects(const QStringList &Parts, bool Binary)
{
    // Each part a large object: strings alone may not grow past 64 KB together.
    const QString cast = Binary ? QStringLiteral("cast(%1 as blob sub_type binary)")
                                : QStringLiteral("cast(%1 as blob sub_type text)");
    QStringList objects;
    for (const QString &p : Parts)
        objects << cast.arg(p);
    return objects;
}

QString Concat(const QStringList &Terms, TSqlLiteralStyle Style)
{
    return Grouped(Terms, Style);
}

} // namespace InsertValueLiterals
