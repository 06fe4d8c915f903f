#include "InsertStmtExport.h"

#include "foundation/strings/FloatText.h"
#include "resultgrid/gridmgr/DataGridInterface.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

QString TInsertStmtExport::QuoteString(const QString &Text, TSqlLiteralStyle Style)
{
    QString body = Text;
    const bool backslash = Text.contains(u'\\');
    if (backslash && (Style == TSqlLiteralStyle::MySQL || Style == TSqlLiteralStyle::PostgreSQL))
        body.replace(u'\\', QStringLiteral("\\\\"));
    body.replace(u'\'', QStringLiteral("''"));
    const QString prefix =
        Style == TSqlLiteralStyle::PostgreSQL && backslash ? QStringLiteral("E") : QString();
    return prefix + u'\'' + body + u'\'';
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
    return Single ? FloatText::Single(float(d)) : FloatText::Shortest(d);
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
        text = ExportValueText(v);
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
} // namespace

QString TInsertStmtExport::ValueText(int Col, int Row, const QString &NullKeyword)
{
    bool doQuoting = true;
    FGrid->GetInsertStmtText(Col, Row, doQuoting); // clears doQuoting for numeric columns
    const QVariant v = RawValue ? RawValue(Col, Row) : FGrid->GetCellData(Col, Row, false);
    if (v.isNull())
        return NullKeyword;
    if (IsBinaryColumn && IsBinaryColumn(Col)) {
        const QString hex = v.typeId() == QMetaType::QByteArray
                                ? QString::fromLatin1(v.toByteArray().toHex().toUpper())
                                : v.toString();
        if (LiteralStyle == TSqlLiteralStyle::PostgreSQL)
            return QStringLiteral("decode('%1', 'hex')").arg(hex);
        return QStringLiteral("X'%1'").arg(hex);
    }
    const bool single = IsSingleColumn && IsSingleColumn(Col);
    if (!doQuoting)
        return NumberText(v, LiteralStyle, single);
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return NumberText(v, LiteralStyle, single);
    default:
        break;
    }
    const QString text = IsZonedColumn && IsZonedColumn(Col) ? ZonedText(v, SessionZone)
                                                              : ExportValueText(v);
    CheckEncodable(text, Col, Row);
    return QuoteString(text, LiteralStyle);
}

void TInsertStmtExport::Execute(const QString &Filename, const QString &TableName)
{
    OpenWriter(Filename, false);
    try {
        WritePreamble();
        QString nullKeyword =
            UseDefaultForNullFields ? QStringLiteral("default") : QStringLiteral("null");
        QString format = QStringLiteral("insert into %1 (%2) values (%3);");
        if (UppercaseKeywords) {
            nullKeyword = nullKeyword.toUpper();
            format = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);");
        }
        const QList<int> cols = ExportColumns();
        QStringList names;
        for (int c : cols) {
            const QString name = FGrid->GetFieldName(c);
            names.append(QuoteColumnName ? QuoteColumnName(name) : name);
        }
        const QString columnList = names.join(u',');
        CheckEncodable(columnList + TableName, 0, 0);
        QStringList values;
        ForEachRow([&](int row) {
            values.clear();
            for (int c : cols)
                values.append(ValueText(c, row, nullKeyword));
            WriteText(format.arg(TableName, columnList, values.join(u',')), true);
        });
        CommitWriter();
    } catch (...) {
        CloseWriter();
        throw;
    }
}
