/*
 * Holds stateless helpers for database sessions: reading the first words of a statement, building
 * data sets in memory, draining cursors and laying out metadata results. AsksToCommit and
 * OnlyReads judge a statement by FirstWord, which is LeadingWords cut to one word, while
 * CompoundResultReason asks TDbStatementNames, which looks through the whole text. MetadataColumns
 * gives the columns of a metadata result and ProcedureColumnRow a row for one of its kinds,
 * matched by position alone, so the two must change together. MakeSet turns such columns and rows
 * into a TDbDataSet.
 */
#include "DbSessionSupport.h"
#include "DbStatementNames.h"

#include "DbBufferedCursor.h"
#include "DbDataSet.h"

namespace {
// A metadata result column.
TDbColumnDesc Col(const char *name, TFieldType type)
{
    TDbColumnDesc d;
    d.Name = QString::fromLatin1(name);
    d.DataType = type;
    return d;
}
} // namespace

namespace DbSessionSupport {

QStringList LeadingWords(const QString &sql, int count)
{
    QStringList words;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (words.size() < count) {
        // Blanks and comments may follow one another in any order, so the loop is left only when
        // no comment starts after the blanks.
        for (;;) { // skip blanks and comments
            while (i < n && sql[i].isSpace())
                ++i;
            // Past the end of the text mid() gives an empty string, which matches neither comment
            // mark, so no bounds check is needed.
            if (sql.mid(i, 2) == QLatin1String("--")) {
                const qsizetype e = sql.indexOf(QLatin1Char('\n'), i);
                i = e < 0 ? n : e + 1;
            } else if (sql.mid(i, 2) == QLatin1String("/*")) {
                const qsizetype e = sql.indexOf(QLatin1String("*/"), i + 2);
                i = e < 0 ? n : e + 2;
            } else {
                break;
            }
        }
        qsizetype j = i;
        while (j < n && sql[j].isLetter())
            ++j;
        // An empty run means the text has ended or something other than a word follows, such as
        // "(" or a digit. Without this exit, empty words would fill the list up to count.
        if (j == i)
            break;
        words.append(sql.mid(i, j - i).toUpper());
        i = j;
    }
    return words;
}

QString FirstWord(const QString &sql)
{
    // value(0) gives an empty string for an empty list, where at(0) would be out of range.
    return LeadingWords(sql, 1).value(0);
}

bool AsksToCommit(const QString &sql)
{
    // Only the first word counts, so "COMMIT WORK" and "end transaction" match as well.
    const QString word = FirstWord(sql);
    return word == QLatin1String("COMMIT") || word == QLatin1String("END");
}

// A statement not recognised counts as one that may write: "WITH ..." is not in the list, and
// "(SELECT 1)" has no first word because of its parenthesis.
bool OnlyReads(const QString &sql)
{
    static const QStringList reading = {QStringLiteral("SELECT"), QStringLiteral("SHOW"),
                                        QStringLiteral("DESC"),   QStringLiteral("DESCRIBE"),
                                        QStringLiteral("VALUES"), QStringLiteral("TABLE")};
    return reading.contains(FirstWord(sql));
}

TDbBoundValue Text(const QString &s)
{
    TDbBoundValue v;
    v.Value = s;
    return v;
}

std::unique_ptr<TDbDataSet> MakeSet(const QVector<TDbColumnDesc> &cols,
                                    const QVector<QVector<QVariant>> &rows)
{
    auto ds = std::make_unique<TDbDataSet>();
    ds->SetupColumns(cols);
    for (const auto &r : rows)
        ds->AppendRecord(r);
    // Comes after the last append, since the caller expects to start on the first row.
    ds->First();
    return ds;
}

QVector<QVector<QVariant>> ReadAndClose(IDbCursor &cursor, QVector<TDbColumnDesc> *columns)
{
    // Taken before the rows are read; afterwards only the time zones are brought up to date.
    if (columns)
        *columns = cursor.Columns();
    QVector<QVector<QVariant>> rows = TDbBufferedCursor::ReadAll(cursor);
    // The zone a column's time stamps turned out to be shown in is known once every row is
    // read (a stored function may have changed it).
    if (columns)
        for (int i = 0; i < columns->size() && i < cursor.Columns().size(); ++i)
            (*columns)[i].TimeZone = cursor.Columns()[i].TimeZone;
    // Closed only now because the loop above still asks the cursor for its columns.
    cursor.Close();
    return rows;
}

QString CompoundResultReason(const QString &sql)
{
    // The words are looked for in the raw text, so one inside a string or a comment also yields
    // the reason. The check leans toward calling a result read-only.
    if (!TDbStatementNames::IsCompound(sql))
        return {};
    return QStringLiteral("The result cannot be modified: it joins SELECTs by UNION, INTERSECT "
                          "or EXCEPT, and the server describes its columns by the first SELECT "
                          "alone.");
}

// The order of the columns is part of the contract, as rows are filled by position. A kind that no
// case handles gives an empty list.
QVector<TDbColumnDesc> MetadataColumns(TDbMetadataKind kind)
{
    switch (kind) {
    case TDbMetadataKind::Catalogs:
        return {Col("TABLE_CAT", ftWideString)};
    case TDbMetadataKind::Schemas:
        return {Col("TABLE_SCHEM", ftWideString), Col("TABLE_CATALOG", ftWideString)};
    case TDbMetadataKind::TableTypes:
        return {Col("TABLE_TYPE", ftWideString)};
    case TDbMetadataKind::Tables:
        return {Col("TABLE_CAT", ftWideString), Col("TABLE_SCHEM", ftWideString),
                Col("TABLE_NAME", ftWideString), Col("TABLE_TYPE", ftWideString),
                Col("REMARKS", ftWideString)};
    case TDbMetadataKind::Columns:
        return {Col("TABLE_CAT", ftWideString),   Col("TABLE_SCHEM", ftWideString),
                Col("TABLE_NAME", ftWideString),  Col("COLUMN_NAME", ftWideString),
                Col("DATA_TYPE", ftInteger),      Col("TYPE_NAME", ftWideString),
                Col("COLUMN_SIZE", ftInteger),    Col("BUFFER_LENGTH", ftInteger),
                Col("DECIMAL_DIGITS", ftInteger), Col("NUM_PREC_RADIX", ftInteger),
                Col("NULLABLE", ftInteger),       Col("REMARKS", ftWideString),
                Col("COLUMN_DEF", ftWideString),  Col("ORDINAL_POSITION", ftInteger),
                Col("IS_NULLABLE", ftWideString)};
    case TDbMetadataKind::PrimaryKeys:
        return {Col("TABLE_CAT", ftWideString),  Col("TABLE_SCHEM", ftWideString),
                Col("TABLE_NAME", ftWideString), Col("COLUMN_NAME", ftWideString),
                Col("KEY_SEQ", ftInteger),       Col("PK_NAME", ftWideString)};
    case TDbMetadataKind::IndexInfo:
        return {Col("TABLE_CAT", ftWideString),
                Col("TABLE_SCHEM", ftWideString),
                Col("TABLE_NAME", ftWideString),
                Col("NON_UNIQUE", ftBoolean),
                Col("INDEX_QUALIFIER", ftWideString),
                Col("INDEX_NAME", ftWideString),
                Col("TYPE", ftInteger),
                Col("ORDINAL_POSITION", ftInteger),
                Col("COLUMN_NAME", ftWideString),
                Col("ASC_OR_DESC", ftWideString),
                Col("CARDINALITY", ftLargeint),
                Col("PAGES", ftLargeint),
                Col("FILTER_CONDITION", ftWideString)};
    case TDbMetadataKind::Procedures:
        return {Col("PROCEDURE_CAT", ftWideString), Col("PROCEDURE_SCHEM", ftWideString),
                Col("PROCEDURE_NAME", ftWideString), Col("REMARKS", ftWideString),
                Col("PROCEDURE_TYPE", ftInteger)};
    case TDbMetadataKind::ProcedureColumns:
        return {Col("PROCEDURE_CAT", ftWideString),
                Col("PROCEDURE_SCHEM", ftWideString),
                Col("PROCEDURE_NAME", ftWideString),
                Col("COLUMN_NAME", ftWideString),
                Col("COLUMN_TYPE", ftInteger),
                Col("DATA_TYPE", ftInteger),
                Col("TYPE_NAME", ftWideString),
                Col("PRECISION", ftInteger),
                Col("LENGTH", ftInteger),
                Col("SCALE", ftInteger),
                Col("RADIX", ftInteger),
                Col("NULLABLE", ftInteger),
                Col("REMARKS", ftWideString)};
    }
    return {};
}

QVector<QVariant> ProcedureColumnRow(const QVariant &catalog, const QVariant &schema,
                                     const QString &procedure, const TDbProcParamDesc &d,
                                     bool outputsAreRows)
{
    // An output parameter is the one direction that depends on outputsAreRows. Any direction not
    // named here is reported as pctIn.
    const TProcedureColumnType ct = d.Direction == ptResult ? pctReturn
                                    : d.Direction == ptOutput
                                        ? (outputsAreRows ? pctResultSet : pctOut)
                                    : d.Direction == ptInputOutput ? pctInOut
                                                                   : pctIn;
    // Thirteen values in the order of the ProcedureColumns case of MetadataColumns. The radix is
    // 10 for numeric types and 0 for others, NULLABLE is 1 for every parameter, and REMARKS stays
    // null.
    return {catalog,
            schema,
            procedure,
            d.Name,
            int(ct),
            int(d.DataType),
            d.TypeName,
            d.Precision,
            d.Length,
            d.Scale,
            IsNumericFieldType(d.DataType) ? 10 : 0,
            1,
            QVariant()};
}

QString StalledLinkMessage()
{
    return QStringLiteral("The server's answer could not be read: the server had sent all of it "
                          "while the program still waited for more, so the connection to it "
                          "was closed (connection lost).");
}

QString UnreadableAnswerNote()
{
    // Begins with a blank because it is appended to the client's own error text.
    return QStringLiteral(" The server's answer could not be read, so the connection to it was "
                          "closed (connection lost).");
}

} // namespace DbSessionSupport
