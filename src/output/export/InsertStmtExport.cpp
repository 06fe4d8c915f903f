#include "InsertStmtExport.h"

#include "foundation/strings/FloatText.h"
#include "resultgrid/gridmgr/DataGridInterface.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numeric>

QString TInsertStmtExport::QuoteString(const QString &Text, TSqlLiteralStyle Style)
{
    return InsertValueLiterals::Text(Text, Style);
}

namespace {
// A double as the server reads back the same value: the shortest digits that do (for a
// single-precision column, those the server turns back into the same single), and the
// server's own words for what has no digits.
QString DoubleText(double d, TSqlLiteralStyle Style, bool Single)
{
    if (std::isnan(d))
        return QStringLiteral("'NaN'");
    if (std::isinf(d)) {
        if (Style == TSqlLiteralStyle::PostgreSQL)
            return d > 0 ? QStringLiteral("'Infinity'") : QStringLiteral("'-Infinity'");
        // A literal past the range reads as infinity where a column can hold one (SQLite).
        return d > 0 ? QStringLiteral("9e999") : QStringLiteral("-9e999");
    }
    if (d == 0 && std::signbit(d)) {
        // A bare -0 is the integer 0 negated: the zero would lose its sign.
        return Style == TSqlLiteralStyle::PostgreSQL ? QStringLiteral("'-0'")
                                                     : QStringLiteral("-0e0");
    }
    return Single ? FloatText::Single(float(d)) : FloatText::Shortest(d);
}

// A time stamp as the server holds it: its date and wall-clock time as they are, never through
// the desktop's time zone (where a time in a daylight-saving gap does not exist).
QString StampText(const QDateTime &d)
{
    const QTime t = d.time();
    return d.date().toString(Qt::ISODate) + u' ' +
           t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
}

// A cell value as the text inside its literal.
QString ValueText(const QVariant &v)
{
    return v.typeId() == QMetaType::QDateTime ? StampText(v.toDateTime()) : ExportValueText(v);
}

QString BoolText(bool b, TSqlLiteralStyle Style)
{
    if (Style == TSqlLiteralStyle::PostgreSQL || Style == TSqlLiteralStyle::Firebird)
        return b ? QStringLiteral("true") : QStringLiteral("false");
    // MySQL's and SQLite's Booleans are the numbers 1 and 0.
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// "+hh:mm" (or "-hh:mm", with ":ss" where the zone's offset had seconds then) of Zone at the
// wall-clock time Local.
QString OffsetText(const QDateTime &Local, const QTimeZone &Zone)
{
    const int offset = Zone.offsetFromUtc(QDateTime(Local.date(), Local.time(), Zone));
    const int seconds = std::abs(offset);
    QString text = QStringLiteral("%1%2:%3")
                       .arg(QChar(offset < 0 ? u'-' : u'+'))
                       .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                       .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'));
    if (seconds % 60)
        text += QStringLiteral(":%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return text;
}

// A time stamp of a zoned column with its offset; other texts (infinity, BC) as they are.
QString ZonedText(const QVariant &v, const QTimeZone &Zone)
{
    QDateTime local;
    QString text;
    if (v.typeId() == QMetaType::QDateTime) {
        local = v.toDateTime();
        text = StampText(local);
    } else {
        // Microseconds arrive as text: "2024-01-02 03:04:05.123456".
        text = v.toString();
        static const QRegularExpression stamp(
            QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}) (\\d{2}:\\d{2}:\\d{2})(\\.\\d+)?$"));
        const QRegularExpressionMatch m = stamp.match(text);
        if (!m.hasMatch())
            return text;
        local = QDateTime(QDate::fromString(m.captured(1), Qt::ISODate),
                          QTime::fromString(m.captured(2), Qt::ISODate));
    }
    if (!local.isValid())
        return text;
    return text + OffsetText(local, Zone);
}

// A number as SQL reads it: "." as decimal mark, no grouping, no exponent loss.
QString NumberText(const QVariant &v, TSqlLiteralStyle Style, bool Single)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return DoubleText(v.toDouble(), Style, Single || v.typeId() == QMetaType::Float);
    case QMetaType::Bool:
        return BoolText(v.toBool(), Style);
    case QMetaType::QString: {
        QString t = v.toString();
        if (QLocale().decimalPoint() == u",") {
            const qsizetype comma = t.indexOf(u',');
            if (comma >= 0)
                t[comma] = u'.';
        }
        return t;
    }
    default:
        return ExportValueText(v);
    }
}
bool IsDigits(const QString &Text)
{
    return !Text.isEmpty() &&
           std::all_of(Text.begin(), Text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Firebird takes statements of up to 10 MB; a UTF-16 unit is at most three bytes of UTF-8.
constexpr qsizetype kFirebirdStatementUnits = 3000000;
// Where a row's later statements find the row its INSERT wrote.
const QString kFirebirdRowKey =
    QStringLiteral("rdb$get_context('USER_TRANSACTION', 'TAVRIMOOR_ROW')");

qsizetype PartsSize(const QStringList &Parts)
{
    qsizetype n = 40 * Parts.size(); // " || ", a cast and a group's brackets a part
    for (const QString &p : Parts)
        n += p.size();
    return n;
}
} // namespace

QStringList TInsertStmtExport::ValueParts(int Col, int Row, const QString &NullKeyword,
                                          bool &Binary)
{
    Binary = false;
    bool doQuoting = true;
    FGrid->GetInsertStmtText(Col, Row, doQuoting); // clears doQuoting for numeric columns
    QVariant v = RawValue ? RawValue(Col, Row) : FGrid->GetCellData(Col, Row, false);
    if (v.isNull())
        return {NullKeyword};
    if (IsoTimeText && v.typeId() == QMetaType::QString) {
        const QString text = v.toString();
        const QString iso = text.isEmpty() ? QString() : IsoTimeText(Col, text);
        if (!text.isEmpty() && iso.isEmpty())
            throw EExportError(
                QStringLiteral("Row %1, column %2 holds the date or time \"%3\", which the "
                               "session's DateStyle shows in a form that names no single "
                               "value. Run the query under DateStyle ISO and export again.")
                    .arg(Row)
                    .arg(Col)
                    .arg(text));
        if (!text.isEmpty())
            v = iso;
    }
    if (const char cls = ValueClass ? ValueClass(Col, Row) : 0) {
        const QStringList parts = ClassParts(cls, v, Col, Row, Binary);
        if (!parts.isEmpty())
            return parts;
    }
    if (IsBinaryColumn && IsBinaryColumn(Col)) {
        Binary = true;
        const QString hex = v.typeId() == QMetaType::QByteArray
                                ? QString::fromLatin1(v.toByteArray().toHex().toUpper())
                                : v.toString();
        return InsertValueLiterals::ByteParts(hex, LiteralStyle);
    }
    if (IsBitColumn && IsBitColumn(Col) && v.typeId() != QMetaType::Bool) {
        const QString digits = ExportValueText(v);
        if (IsDigits(digits))
            return {digits};
    }
    const bool single = IsSingleColumn && IsSingleColumn(Col);
    if (!doQuoting)
        return {NumberText(v, LiteralStyle, single)};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return {NumberText(v, LiteralStyle, single)};
    default:
        break;
    }
    const QString text = IsZonedColumn && IsZonedColumn(Col) ? ZonedText(v, SessionZone)
                                                              : ValueText(v);
    return EncodableTextParts(text, Col, Row);
}

QStringList TInsertStmtExport::EncodableTextParts(const QString &Text, int Col, int Row) const
{
    // What is written is the literal, not the text: bytes written as hex need no code page.
    const QStringList parts = InsertValueLiterals::TextParts(Text, LiteralStyle);
    for (const QString &part : parts)
        CheckEncodable(part, Col, Row);
    return parts;
}

QStringList TInsertStmtExport::ClassParts(char Class, const QVariant &Value, int Col, int Row,
                                          bool &Binary)
{
    const bool bytes = Value.typeId() == QMetaType::QByteArray;
    // A column of bytes hands every value over as its bytes: a text or number in it as the
    // bytes of its text.
    const QString text = bytes ? QString::fromUtf8(Value.toByteArray()) : QString();
    switch (Class) {
    case 'i': {
        if (Value.typeId() == QMetaType::Double) {
            const double d = Value.toDouble();
            if (d == std::trunc(d) && std::abs(d) < 9.3e18)
                return {QString::number(qint64(d))};
            return {};
        }
        const QString digits = bytes ? text : ExportValueText(Value);
        static const QRegularExpression integer(QStringLiteral("^-?[0-9]+$"));
        return integer.match(digits).hasMatch() ? QStringList{digits} : QStringList{};
    }
    case 'r': {
        bool ok = true;
        const bool single = Value.typeId() == QMetaType::Float;
        const bool number = single || Value.typeId() == QMetaType::Double;
        const double d = number  ? Value.toDouble()
                         : bytes ? text.toDouble(&ok)
                                 : ExportValueText(Value).toDouble(&ok);
        if (!ok) { // the driver's words for the infinities
            const QString word = bytes ? text : Value.toString();
            if (word != u"Inf" && word != u"-Inf")
                return {};
            return {DoubleText(word.startsWith(u'-') ? -HUGE_VAL : HUGE_VAL, LiteralStyle, false)};
        }
        QString t = DoubleText(d, LiteralStyle, single);
        // Digits alone would be read as an integer.
        if (std::isfinite(d) && !t.contains(u'.') && !t.contains(u'e'))
            t += QStringLiteral(".0");
        return {t};
    }
    case 't': {
        const QString value = bytes ? text : ValueText(Value);
        return EncodableTextParts(value, Col, Row);
    }
    case 'b': {
        QString hex;
        if (bytes) {
            hex = QString::fromLatin1(Value.toByteArray().toHex().toUpper());
        } else {
            // Read as text, SQLite's driver writes a blob as its literal: X'..'.
            static const QRegularExpression literal(QStringLiteral("^X'((?:[0-9A-F]{2})*)'$"));
            const QRegularExpressionMatch m = literal.match(Value.toString());
            if (!m.hasMatch())
                return {};
            hex = m.captured(1);
        }
        Binary = true;
        return InsertValueLiterals::ByteParts(hex, LiteralStyle);
    }
    default:
        return {};
    }
}

void TInsertStmtExport::WriteRow(const QString &TableName, const QStringList &Names,
                                 const QString &ColumnList, const QList<QStringList> &Values,
                                 const QList<bool> &Binary)
{
    const bool upper = UppercaseKeywords;
    const QString insert = upper ? QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 : QStringLiteral("insert into %1 (%2) values (%3)");
    const qsizetype n = Values.size();
    QList<qsizetype> sizes(n);
    qsizetype total = insert.size() + TableName.size() + ColumnList.size() + 200;
    for (qsizetype i = 0; i < n; ++i)
        total += sizes[i] = PartsSize(Values[i]);
    // Values too long for one statement: the longest go in with their first part only.
    QList<bool> later(n, false);
    if (LiteralStyle == TSqlLiteralStyle::Firebird && total > kFirebirdStatementUnits) {
        QList<qsizetype> order(n);
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](qsizetype a, qsizetype b) { return sizes[a] > sizes[b]; });
        for (qsizetype i : order) {
            if (total <= kFirebirdStatementUnits)
                break;
            if (Values[i].size() < 2)
                continue;
            later[i] = true;
            total -= sizes[i] - Values[i].first().size();
        }
    }
    QStringList values;
    for (qsizetype i = 0; i < n; ++i)
        values << (later[i] ? Values[i].first()
                            : InsertValueLiterals::Join(Values[i], LiteralStyle, Binary[i]));
    QString statement = insert.arg(TableName, ColumnList, values.join(u','));
    if (!later.contains(true)) {
        WriteText(statement + u';', true);
        return;
    }
    const QString keep = QStringLiteral("rdb$set_context('USER_TRANSACTION', 'TAVRIMOOR_ROW', "
                                        "rdb$db_key)");
    WriteText(statement + (upper ? QStringLiteral(" RETURNING ") : QStringLiteral(" returning ")) +
                  keep + u';',
              true);
    const QString update = upper ? QStringLiteral("UPDATE %1 SET %2 = %2 || %3 WHERE "
                                                  "RDB$DB_KEY = %4;")
                                 : QStringLiteral("update %1 set %2 = %2 || %3 where "
                                                  "rdb$db_key = %4;");
    for (qsizetype i = 0; i < n; ++i) {
        if (!later[i])
            continue;
        QStringList batch;
        qsizetype size = 0;
        const auto flush = [&] {
            if (!batch.isEmpty())
                WriteText(update.arg(TableName, Names[i],
                                     InsertValueLiterals::Concat(
                                         InsertValueLiterals::AsLargeObjects(batch, Binary[i]),
                                         LiteralStyle),
                                     kFirebirdRowKey),
                          true);
            batch.clear();
            size = 0;
        };
        for (qsizetype p = 1; p < Values[i].size(); ++p) {
            if (size + Values[i][p].size() > kFirebirdStatementUnits)
                flush();
            batch << Values[i][p];
            size += Values[i][p].size() + 40; // " || ", a cast and a group's brackets
        }
        flush();
    }
}

QString TInsertStmtExport::ScriptTimeZone(const QList<int> &Cols) const
{
    if (!TimestampZone)
        return QString();
    // A named zone's repeated hour shows two instants alike, and another server may not know
    // the name: only an offset reads back the same everywhere.
    static const QRegularExpression offset(QStringLiteral("^[+-]\\d{1,2}:\\d{2}$"));
    QString zone;
    for (int c : Cols) {
        const std::optional<QString> z = TimestampZone(c);
        if (!z)
            continue;
        if (offset.match(*z).hasMatch() && (zone.isEmpty() || zone == *z)) {
            zone = *z;
            continue;
        }
        if (z->isEmpty())
            throw EExportError(
                QStringLiteral("Column %1 holds time stamps whose time zone is not known here, "
                               "so their texts cannot be replayed exactly: the query may call a "
                               "stored function, which may change the session's zone while the "
                               "rows are read, or the server does not report the zone "
                               "(session_track_system_variables without time_zone). Export the "
                               "rows of a query that calls no stored function (a name before "
                               "\"(\" that the server does not build in), in a session that "
                               "reports its zone (SET session_track_system_variables = DEFAULT "
                               "restores the server's list, which holds time_zone unless set "
                               "otherwise).")
                    .arg(FGrid->GetFieldName(c)));
        throw EExportError(
            QStringLiteral("Column %1 holds TIMESTAMP values shown in the session's time zone "
                           "%2, in which their texts cannot be replayed exactly. Run the query "
                           "after SET time_zone = '+00:00' and export again.")
                .arg(FGrid->GetFieldName(c), *z));
    }
    return zone;
}

void TInsertStmtExport::Execute(const QString &Filename, const QString &TableName)
{
    const QList<int> cols = ExportColumns();
    const QString zone = ScriptTimeZone(cols);
    OpenWriter(Filename, false);
    try {
        WritePreamble();
        QString nullKeyword =
            UseDefaultForNullFields ? QStringLiteral("default") : QStringLiteral("null");
        if (UppercaseKeywords)
            nullKeyword = nullKeyword.toUpper();
        const auto keywords = [this](const char *Text) {
            const QString t = QString::fromLatin1(Text);
            return UppercaseKeywords ? t.toUpper() : t;
        };
        // The time stamps are written in zone: the replaying session reads them in it, and
        // keeps its own for after the script.
        if (!zone.isEmpty()) {
            WriteText(keywords("set @old_time_zone=@@time_zone;"), true);
            WriteText(keywords("set time_zone=") + QuoteString(zone, LiteralStyle) + u';', true);
        }
        QStringList names;
        for (int c : cols) {
            const QString name = FGrid->GetFieldName(c);
            names.append(QuoteColumnName ? QuoteColumnName(name) : name);
        }
        const QString columnList = names.join(u',');
        CheckEncodable(columnList + TableName, 0, 0);
        QList<QStringList> values;
        QList<bool> binary;
        ForEachRow([&](int row) {
            values.clear();
            binary.clear();
            for (int c : cols) {
                bool bytes = false;
                values.append(ValueParts(c, row, nullKeyword, bytes));
                binary.append(bytes);
            }
            WriteRow(TableName, names, columnList, values, binary);
        });
        if (!zone.isEmpty())
            WriteText(keywords("set time_zone=@old_time_zone;"), true);
        CommitWriter();
    } catch (...) {
        CloseWriter();
        throw;
    }
}
