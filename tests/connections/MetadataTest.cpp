/*
 * Checks the metadata objects without a database: the texts they show for types, keys and
 * parameters, how they split full names, and how they fill themselves from metadata rows. For
 * loading, a fake source is given its answers first and then handed to the object's load method.
 * It builds a data set for each request and records the arguments, so a test can check both what
 * was asked and what the object made of the answer.
 */
#include "connections/metadata/DBSProcInfo.h"
#include "connections/metadata/DBTableInfo.h"

#include "platform/db/DbDataSet.h"

#include <gtest/gtest.h>

#include <map>

TEST(Metadata, ColumnTypeTexts)
{
    struct Case
    {
        const char *typeName;
        TZSQLType sqlType;
        int size, decimals, radix;
        const char *expected;
    };
    // The type name is shown in lower case, and an empty one is replaced by a generic name marked
    // " *". Decimals show size and scale, leaving out a zero scale: 12 and 0 give "numeric(12)".
    // With size 0, scale 2 and radix 10 the text is still "number(10,2)". Timestamps use the
    // decimal digits, not the size: 26 and 6 give "timestamp(6)". A name that already has its
    // length, such as "VARCHAR2(20 CHAR)", gets no second one, and integers show none.
    const Case cases[] = {
        {"NUMBER", stBigDecimal, 10, 2, 10, "number(10,2)"},
        {"NUMBER", stBigDecimal, 0, 2, 10, "number(10,2)"},
        {"NUMBER", stBigDecimal, 0, 0, 0, "number"},
        {"numeric", stBigDecimal, 12, 0, 10, "numeric(12)"},
        {"Decimal", stBigDecimal, 5, 3, 0, "decimal(5,3)"},
        {"VARCHAR", stString, 40, 0, 0, "varchar(40)"},
        {"nchar", stUnicodeString, 3, 0, 0, "nchar(3)"},
        {"VARCHAR2(20 CHAR)", stString, 20, 0, 0, "varchar2(20 char)"},
        {"timestamp", stTimestamp, 26, 6, 0, "timestamp(6)"},
        {"timestamp with timezone", stTimestamp, 0, 3, 0, "timestamptz(3)"},
        {"int4", stInteger, 10, 0, 10, "int4"},
        {"", stUnicodeString, 40, 0, 0, "varchar(40) *"},
        {"", stString, 8, 0, 0, "varchar(8) *"},
        {"", stInteger, 10, 0, 0, "integer *"},
        {"", stSmallint, 0, 0, 0, "small *"},
        {"", stULong, 0, 0, 0, "unsignedlong *"},
        {"", stResultSet, 0, 0, 0, "resultset *"},
    };
    for (const Case &c : cases) {
        TDBColumnInfo column;
        column.DatatypeName = QString::fromLatin1(c.typeName);
        column.ZSQLType = c.sqlType;
        column.ColSize = c.size;
        column.ColDecDigits = c.decimals;
        column.ColNumPrec = c.radix;
        EXPECT_EQ(column.GetDatatypeAsString(), QString::fromLatin1(c.expected)) << c.typeName;
    }
}

TEST(Metadata, KeyNullableAndParameterTexts)
{
    TDBColumnInfo column;
    // A new column is outside the key and not nullable until told otherwise.
    EXPECT_EQ(column.GetPKOrdAsString(), "");
    column.PKOrdNum = 2;
    EXPECT_EQ(column.GetPKOrdAsString(), "P2");
    EXPECT_EQ(column.GetNullableAsString(), "No");
    column.Nullable = true;
    EXPECT_EQ(column.GetNullableAsString(), "Yes");

    struct Case
    {
        const char *typeName;
        TZSQLType sqlType;
        int length, precision, scale;
        const char *expected;
    };
    // Parameter texts differ from column texts: the type name keeps its case, as in
    // "NVARCHAR2(5)", and a generic name has no length, so a string of 40 is "varchar *" where a
    // column shows "varchar(40) *". Strings use the length, decimals the precision and scale; the
    // integer's length 4 and precision 10 are not shown.
    const Case cases[] = {
        {"varchar", stString, 20, 0, 0, "varchar(20)"},
        {"NVARCHAR2", stUnicodeString, 5, 0, 0, "NVARCHAR2(5)"},
        {"numeric", stBigDecimal, 0, 10, 2, "numeric(10,2)"},
        {"NUMBER", stBigDecimal, 0, 8, 0, "NUMBER(8)"},
        {"NUMBER", stBigDecimal, 0, 0, 0, "NUMBER"},
        {"int4", stInteger, 4, 10, 0, "int4"},
        {"", stUnicodeString, 40, 0, 0, "varchar *"},
        {"", stTimestamp, 0, 0, 0, "TimeStamp *"},
        {"", stGUID, 0, 0, 0, "GUID *"},
    };
    for (const Case &c : cases) {
        TDBSProcParamInfo param;
        param.DatatypeName = QString::fromLatin1(c.typeName);
        param.ZSQLType = c.sqlType;
        param.Length = c.length;
        param.Precision = c.precision;
        param.Scale = c.scale;
        EXPECT_EQ(param.GetDataTypeAsString(), QString::fromLatin1(c.expected)) << c.typeName;
    }

    EXPECT_EQ(GetProcColumnTypeName(pctUnknown), "Unknown");
    EXPECT_EQ(GetProcColumnTypeName(pctInOut), "InOut");
    EXPECT_EQ(GetProcColumnTypeName(pctReturn), "Result");
    EXPECT_EQ(GetProcColumnTypeName(pctResultSet), "ResultSet");
    EXPECT_EQ(ZSQLTypeFromFieldType(ftWideString), stUnicodeString);
    EXPECT_EQ(ZSQLTypeFromFieldType(ftLargeint), stLong);
    EXPECT_EQ(ZSQLTypeFromFieldType(ftFMTBcd), stBigDecimal);
    // A number that is no known field type maps to the unknown type instead of failing.
    EXPECT_EQ(ZSQLTypeFromFieldType(-3), stUnknown);
}

TEST(Metadata, ObjectsFromFullNames)
{
    struct Case
    {
        const char *fullName;
        const char *schema;
        const char *name;
    };
    // The last part is the name and the one before it the schema; a leading third part is dropped,
    // so "db.s.t" leaves the catalog empty. Dots inside quotes do not split, and a doubled quote
    // stands for one. A trailing dot gives a schema with an empty name.
    const Case cases[] = {
        {"t", "", "t"},       {"s.t", "s", "t"},
        {"db.s.t", "s", "t"}, {"\"my.schema\".\"a \"\"b\"\"\"", "my.schema", "a \"b\""},
        {"s.", "s", ""},      {"", "", ""},
    };
    for (const Case &c : cases) {
        const TDBTableInfo table(QString::fromUtf8(c.fullName));
        EXPECT_EQ(table.Catalog(), "") << c.fullName;
        EXPECT_EQ(table.Schema(), QString::fromUtf8(c.schema)) << c.fullName;
        EXPECT_EQ(table.Name(), QString::fromUtf8(c.name)) << c.fullName;
    }
    // Given as separate arguments, the catalog is kept, unlike the one in a full name.
    const TDBSProcInfo proc(QStringLiteral("c"), QStringLiteral("s"), QStringLiteral("p"));
    EXPECT_EQ(proc.Catalog(), "c");
    EXPECT_EQ(proc.Schema(), "s");
    EXPECT_EQ(proc.Name(), "p");
}

namespace {

// In-memory metadata answers, with the arguments each request came with.
class TFakeMetadata
{
public:
    // Replaces any earlier answer of the same kind. The values of each row must stand in the order
    // of `columns`, because they are matched by position only.
    void Set(TDbMetadataKind kind, const QStringList &columns, const QList<QVariantList> &rows)
    {
        m_answers[kind] = {columns, rows};
    }
    TMetadataSource Source()
    {
        // The function holds a pointer to this object, so the fake must outlive the source it
        // hands out.
        return [this](TDbMetadataKind kind, const TDbMetadataArgs &args) {
            Requests[kind] = args;
            auto ds = std::make_unique<TDbDataSet>();
            // A kind that was never set gets an empty answer here, which becomes a data set with
            // no columns and no rows.
            const auto &answer = m_answers[kind];
            QVector<TDbColumnDesc> columns;
            for (const QString &name : answer.first) {
                TDbColumnDesc desc;
                desc.Name = name;
                // Fields not named here become text, including sizes and precisions, so the loader
                // has to get those numbers from text fields.
                desc.DataType = name == "NON_UNIQUE" ? ftBoolean : ftWideString;
                if (name == "KEY_SEQ" || name == "ORDINAL_POSITION" || name == "DATA_TYPE" ||
                    name == "COLUMN_TYPE")
                    desc.DataType = ftInteger;
                columns << desc;
            }
            // The columns must exist before records can be appended to them.
            ds->SetupColumns(columns);
            for (const QVariantList &row : answer.second)
                ds->AppendRecord(QVector<QVariant>(row.begin(), row.end()));
            return ds;
        };
    }
    // Holds the last arguments for each kind. Looking a kind up with [] adds an entry, so a count
    // of the requests is only meaningful before such lookups.
    std::map<TDbMetadataKind, TDbMetadataArgs> Requests;

private:
    std::map<TDbMetadataKind, std::pair<QStringList, QList<QVariantList>>> m_answers;
};

// The column rows in the tests below are written in this order; changing it means changing them
// too.
const QStringList ColumnFields = {
    "COLUMN_NAME",    "ORDINAL_POSITION", "DATA_TYPE",   "TYPE_NAME",  "COLUMN_SIZE",
    "DECIMAL_DIGITS", "NUM_PREC_RADIX",   "IS_NULLABLE", "COLUMN_DEF", "REMARKS"};

} // namespace

TEST(Metadata, TableLoadsColumnsKeyAndUniqueIndexes)
{
    TFakeMetadata meta;
    meta.Set(TDbMetadataKind::Columns, ColumnFields,
             {{"id", 1, int(ftInteger), "int4", 10, 0, 10, "NO", "", ""},
              {"code", 2, int(ftWideString), "varchar", 20, 0, 0, "YES", "'x'", ""},
              {"part", 3, int(ftInteger), "int4", 10, 0, 10, "NO", "", "the part"}});
    // The key rows are out of order on purpose: the place comes from KEY_SEQ, not from the row's
    // position. The third names a column the table does not have and must be passed over.
    meta.Set(TDbMetadataKind::PrimaryKeys, {"COLUMN_NAME", "KEY_SEQ"},
             {{"part", 2}, {"id", 1}, {"gone", 3}});
    // There is one row per index column, so the two "u_pair" rows have to be gathered into one
    // index: three rows, two indexes.
    meta.Set(
        TDbMetadataKind::IndexInfo, {"NON_UNIQUE", "INDEX_NAME", "ORDINAL_POSITION", "COLUMN_NAME"},
        {{false, "u_code", 1, "code"}, {false, "u_pair", 1, "id"}, {false, "u_pair", 2, "part"}});

    // The schema and table names contain LIKE wildcards, to show that they reach the source
    // unchanged, neither escaped nor expanded.
    TDBTableInfo table(QStringLiteral("cat"), QStringLiteral("s_1"), QStringLiteral("t%"));
    ASSERT_TRUE(table.LoadFromDB(meta.Source(), TZTableOptions(toPrimaryKey) | toIndexes));

    const TDbMetadataArgs &args = meta.Requests[TDbMetadataKind::Columns];
    EXPECT_EQ(args.Catalog, "cat");
    EXPECT_EQ(args.Schema, "s_1");
    EXPECT_EQ(args.Table, "t%");
    EXPECT_TRUE(meta.Requests[TDbMetadataKind::IndexInfo].UniqueOnly);

    ASSERT_EQ(table.Columns.Count(), 3);
    const TDBColumnInfo *code = table.Columns.Find("code");
    ASSERT_TRUE(code);
    EXPECT_EQ(code->ColumnID, 2);
    EXPECT_EQ(code->ZSQLType, stUnicodeString);
    EXPECT_EQ(code->GetDatatypeAsString(), "varchar(20)");
    EXPECT_TRUE(code->Nullable);
    EXPECT_EQ(code->DefaultVal, "'x'");
    // Zero marks a column outside the primary key.
    EXPECT_EQ(code->PKOrdNum, 0);
    EXPECT_EQ(table.Columns.Find("part")->PKOrdNum, 2);
    EXPECT_EQ(table.Columns.Find("id")->PKOrdNum, 1);
    EXPECT_FALSE(table.Columns.Find("id")->Nullable);
    EXPECT_TRUE(table.HasPrimaryKey);
    // One column is enough to set each flag: only "code" has a default and only "part" has a
    // remark.
    EXPECT_TRUE(table.HasColumnDefaults);
    EXPECT_TRUE(table.HasColumnComments);

    ASSERT_EQ(table.Indexes.Count(), 2);
    const TDBIndexInfo *pair = table.Indexes.Find("u_pair");
    ASSERT_TRUE(pair);
    EXPECT_TRUE(pair->UniqueFlag);
    EXPECT_EQ(pair->TableName, "t%");
    ASSERT_EQ(pair->Columns.Count(), 2);
    // This is the place within the index; in the table itself "part" is column 3.
    EXPECT_EQ(pair->Columns.Find("part")->ColumnID, 2);

    // Without the options neither the key nor the indexes are asked for.
    TFakeMetadata plain;
    plain.Set(TDbMetadataKind::Columns, ColumnFields, {});
    TDBTableInfo bare(QStringLiteral("t"));
    bare.LoadFromDB(plain.Source(), {});
    EXPECT_EQ(plain.Requests.size(), 1u);
    EXPECT_FALSE(bare.HasPrimaryKey);
}

TEST(Metadata, DuplicateColumnFailsAndKeepsWhatWasLoaded)
{
    TFakeMetadata meta;
    meta.Set(TDbMetadataKind::Columns, ColumnFields,
             {{"a", 1, int(ftInteger), "int4", 10, 0, 10, "NO", "", ""},
              {"a", 2, int(ftInteger), "int4", 10, 0, 10, "NO", "", ""}});
    TDBTableInfo table(QStringLiteral("t"));
    EXPECT_THROW(table.LoadFromDB(meta.Source(), toPrimaryKey), EDuplicateKey);
    // Columns are keyed by name, so the second "a" raises the error. The load is not undone: the
    // first column stays in the list.
    EXPECT_EQ(table.Columns.Count(), 1);
}

// The answer has no position field, so the key follows the order of the rows: "0" for the result,
// "1" for a, "2" for b. Names could not serve as keys here, since the result's name is empty.
TEST(Metadata, ProcedureParametersAreKeyedByPosition)
{
    TFakeMetadata meta;
    meta.Set(TDbMetadataKind::ProcedureColumns,
             {"COLUMN_NAME", "COLUMN_TYPE", "DATA_TYPE", "TYPE_NAME", "PRECISION", "LENGTH",
              "SCALE", "RADIX", "NULLABLE", "REMARKS"},
             {{"", int(pctReturn), int(ftInteger), "int4", 10, 4, 0, 10, 1, ""},
              {"a", int(pctIn), int(ftWideString), "varchar", 0, 20, 0, 0, 1, ""},
              {"b", int(pctInOut), int(ftFMTBcd), "numeric", 10, 0, 2, 10, 1, ""}});
    TDBSProcInfo proc(QStringLiteral("cat"), QStringLiteral("s"), QStringLiteral("p_1"));
    ASSERT_TRUE(proc.LoadFromDB(meta.Source()));

    const TDbMetadataArgs &args = meta.Requests[TDbMetadataKind::ProcedureColumns];
    EXPECT_EQ(args.Catalog, "") << "the catalog is not passed";
    EXPECT_EQ(args.Schema, "s");
    EXPECT_EQ(args.Procedure, "p_1");
    ASSERT_EQ(proc.Params.Count(), 3);
    EXPECT_EQ(proc.Params.Find("0")->ParamType, pctReturn);
    EXPECT_EQ(proc.Params.Find("1")->Name, "a");
    EXPECT_EQ(proc.Params.Find("1")->ParamID, 1);
    // The string takes its 20 from LENGTH, while the numeric takes 10 and 2 from PRECISION and
    // SCALE.
    EXPECT_EQ(proc.Params.Find("1")->GetDataTypeAsString(), "varchar(20)");
    EXPECT_EQ(proc.Params.Find("2")->GetDataTypeAsString(), "numeric(10,2)");
    EXPECT_EQ(proc.Params.Find("2")->ParamType, pctInOut);
}
