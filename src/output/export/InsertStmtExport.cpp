#include "InsertStmtExport.h"

#include "resultgrid/gridmgr/DataGridInterface.h"

#include <QLocale>

QString TInsertStmtExport::QuoteString(const QString &Text, TSqlLiteralStyle Style)
{
    QString body = Text;
    const bool backslash = Text.contains(u'\\');
    if (backslash && Style != TSqlLiteralStyle::Standard)
        body.replace(u'\\', QStringLiteral("\\\\"));
    body.replace(u'\'', QStringLiteral("''"));
    const QString prefix =
        Style == TSqlLiteralStyle::PostgreSQL && backslash ? QStringLiteral("E") : QString();
    return prefix + u'\'' + body + u'\'';
}

namespace {
// A number as SQL reads it: "." as decimal mark, no grouping, no exponent loss.
QString NumberText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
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
    if (!doQuoting)
        return NumberText(v);
    QString text;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        text = NumberText(v);
    else
        text = ExportValueText(v);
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
