/*
 * Checks metadata loading against real databases, one SQLite file through ODBC and one PostgreSQL
 * server. Setup statements run directly on the fixture's connection, then each request is queued
 * on the manager and the test pumps events until the result is delivered. Depending on the kind of
 * request, the answer comes back as a result set, an info object or database information. Requests
 * run one at a time, so the test's direct use of the connection comes between them.
 */
#include "QueryManagerDbSupport.h"
#include "QueryManagerFake.h"

#include "connections/metadata/DBSProcInfo.h"
#include "connections/metadata/DBTableInfo.h"
#include "platform/db/DbDataSet.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

// Runs one metadata request through the worker and returns its result.
TTaskResultMetaData Request(TQueryManager &manager, TKvMetaType kind, const QString &cat,
                            const QString &schema, const QString &name)
{
    QObject context;
    std::optional<TTaskResultMetaData> result;
    manager.QueueMetaData(
        kind, cat, schema, name,
        TMetaDataDoneMethod(&context, [&](TTaskResultMetaData &r) { result = r; }), nullptr);
    // The callback writes to a local variable, so the function has to wait here until it has run.
    // The result is delivered through events, which is why the wait pumps them instead of
    // blocking.
    EXPECT_TRUE(ProcessEventsUntil([&] { return result.has_value(); }));
    // After a timeout the optional is empty; a default result lets the caller's own checks report
    // the failure.
    return result.value_or(TTaskResultMetaData());
}

// Reads one field of each row as text, in row order. It rewinds first, so it works wherever the
// cursor stands, and it leaves the cursor at the end; no rows give an empty list.
QStringList Column(TDbDataSet &ds, const QString &field)
{
    QStringList values;
    for (ds.First(); !ds.Eof(); ds.Next())
        values << ds.FieldByName(field)->AsString();
    return values;
}

} // namespace

TEST(MetadataDb, SqliteTableDetails)
{
    QTemporaryDir dir;
    // The directory is declared before the fixture and so destroyed after it: the connection is
    // gone before the database file is removed.
    TDbWorkerFixture f(SqliteTestProperties(dir.filePath("meta.db")));
    if (!f.Error.isEmpty())
        GTEST_SKIP() << "SQLite through ODBC cannot be opened: " << f.Error.toStdString();
    TDbConnection &conn = f.Connection();
    conn.ExecuteDirect("CREATE TABLE a_b (id INTEGER NOT NULL, part INTEGER NOT NULL, "
                       "code VARCHAR(20) NOT NULL, note VARCHAR(30) DEFAULT 'x', "
                       "PRIMARY KEY (id, part))");
    conn.ExecuteDirect("CREATE UNIQUE INDEX a_b_code ON a_b (code)");
    // In an SQL LIKE pattern "_" stands for any one character, so "a_b" taken as a pattern would
    // also match "axb" and bring in a fifth column.
    conn.ExecuteDirect("CREATE TABLE axb (other INTEGER)");

    TTaskResultMetaData r = Request(f.Manager, zolTableInfo, "", "", "a_b");
    ASSERT_TRUE(r.ErrorMessage.isEmpty()) << r.ErrorMessage.toStdString();
    // The pointer is borrowed from the result, so it must not be used once `r` is assigned again
    // below.
    auto *table = dynamic_cast<TDBTableInfo *>(r.ObjectInfo.get());
    ASSERT_TRUE(table);
    EXPECT_EQ(table->Name(), "a_b");
    EXPECT_EQ(table->Columns.Count(), 4) << "the name is exact: axb's column is not there";
    ASSERT_TRUE(table->Columns.Find("part"));
    // The key text is "P" and the place within the key counted from 1; "code" is outside the key
    // and gives an empty text.
    EXPECT_EQ(table->Columns.Find("part")->GetPKOrdAsString(), "P2");
    EXPECT_EQ(table->Columns.Find("id")->GetPKOrdAsString(), "P1");
    EXPECT_EQ(table->Columns.Find("code")->GetPKOrdAsString(), "");
    EXPECT_EQ(table->Columns.Find("code")->GetNullableAsString(), "No");
    EXPECT_EQ(table->Columns.Find("code")->GetDatatypeAsString(), "varchar(20)");
    EXPECT_EQ(table->Columns.Find("note")->ColumnID, 4);
    EXPECT_TRUE(table->HasPrimaryKey);
    EXPECT_TRUE(table->HasColumnDefaults);
    EXPECT_EQ(table->Indexes.Count(), 0) << "the request loads the primary key only";

    TDBTableInfo withIndexes(QStringLiteral("a_b"));
    // Loads on the test's own thread with the index option added, which is possible because no
    // queued request is pending.
    ASSERT_TRUE(withIndexes.LoadFromDB(&conn, TZTableOptions(toPrimaryKey) | toIndexes));
    const TDBIndexInfo *index = withIndexes.Indexes.Find("a_b_code");
    ASSERT_TRUE(index);
    EXPECT_TRUE(index->UniqueFlag);
    EXPECT_TRUE(index->Columns.ContainsKey("code"));

    // The reported time is milliseconds of the request itself: never more than the test saw
    // pass around it (a wrong unit or an unset stopwatch would exceed it).
    QElapsedTimer wall;
    wall.start();
    r = Request(f.Manager, zolTables, "", "", "");
    const qint64 wallMs = wall.elapsed();
    ASSERT_TRUE(r.ResultSet) << r.ErrorMessage.toStdString();
    // Empty catalog, schema and name set no filter, so both tables must be listed.
    const QStringList tables = Column(*r.ResultSet, "TABLE_NAME");
    EXPECT_TRUE(tables.contains("a_b"));
    EXPECT_TRUE(tables.contains("axb"));
    EXPECT_GE(r.ElapsedTime, 0);
    EXPECT_LE(r.ElapsedTime, wallMs);

    r = Request(f.Manager, zolDatabaseInfo, "", "", "");
    ASSERT_TRUE(r.DBInfo.has_value());

    // An unknown table still yields an info object; only its empty column list shows that nothing
    // was found.
    r = Request(f.Manager, zolTableInfo, "", "", "no_such_table");
    ASSERT_TRUE(r.ObjectInfo);
    EXPECT_EQ(dynamic_cast<TDBTableInfo &>(*r.ObjectInfo).Columns.Count(), 0);
}

TEST(MetadataDb, PostgresSchemasTablesAndProcedures)
{
    // Without settings the test is skipped, but once a server is given, failing to connect to it
    // is a test failure.
    const auto props = PgTestProperties();
    if (!props)
        GTEST_SKIP() << "TAVRIMOOR_TEST_PG is not set";
    TDbWorkerFixture f(*props);
    ASSERT_TRUE(f.Error.isEmpty()) << f.Error.toStdString();
    TDbConnection &conn = f.Connection();

    // Two schemas whose names differ only where the first has "_": a name is never a pattern.
    const QString base = UniqueTestName("tvm");
    const QString exact = base + "_s";
    // As a LIKE pattern the first name, ending in "_s", would also match this one, ending in "xs".
    const QString lookalike = base + "xs";
    // The names go into the statements unquoted, and PostgreSQL folds those to lower case; the
    // lower-case test name therefore matches the catalog exactly.
    for (const QString &schema : {exact, lookalike})
        conn.ExecuteDirect(QStringLiteral("CREATE SCHEMA %1").arg(schema));
    conn.ExecuteDirect(QStringLiteral("CREATE TABLE %1.t1 (id integer PRIMARY KEY, "
                                      "amount numeric(10,2) DEFAULT 0, name varchar(40))")
                           .arg(exact));
    conn.ExecuteDirect(QStringLiteral("COMMENT ON COLUMN %1.t1.name IS 'the name'").arg(exact));
    conn.ExecuteDirect(QStringLiteral("CREATE TABLE %1.t2 (id integer)").arg(lookalike));
    conn.ExecuteDirect(QStringLiteral("CREATE FUNCTION %1.f(a varchar, b numeric) RETURNS integer "
                                      "LANGUAGE sql AS 'SELECT 1'")
                           .arg(exact));

    TTaskResultMetaData r = Request(f.Manager, zolSchemas, "", "", "");
    ASSERT_TRUE(r.ResultSet) << r.ErrorMessage.toStdString();
    EXPECT_TRUE(Column(*r.ResultSet, "TABLE_SCHEM").contains(exact));

    r = Request(f.Manager, zolTables, "", exact, "");
    ASSERT_TRUE(r.ResultSet) << r.ErrorMessage.toStdString();
    // The whole list is compared: a schema taken as a pattern would add "t2" from the lookalike.
    EXPECT_EQ(Column(*r.ResultSet, "TABLE_NAME"), QStringList({"t1"}));

    r = Request(f.Manager, zolTableInfo, "", exact, "t1");
    ASSERT_TRUE(r.ErrorMessage.isEmpty()) << r.ErrorMessage.toStdString();
    auto &table = dynamic_cast<TDBTableInfo &>(*r.ObjectInfo);
    ASSERT_EQ(table.Columns.Count(), 3);
    EXPECT_EQ(table.Columns.Find("id")->GetPKOrdAsString(), "P1");
    EXPECT_EQ(table.Columns.Find("amount")->GetDatatypeAsString(), "numeric(10,2)");
    EXPECT_EQ(table.Columns.Find("name")->GetDatatypeAsString(), "varchar(40)");
    EXPECT_EQ(table.Columns.Find("name")->Comment, "the name");
    EXPECT_TRUE(table.HasColumnComments);
    EXPECT_TRUE(table.HasColumnDefaults);

    r = Request(f.Manager, zolSProcs, "", exact, "");
    ASSERT_TRUE(r.ResultSet) << r.ErrorMessage.toStdString();
    EXPECT_EQ(Column(*r.ResultSet, "PROCEDURE_NAME"), QStringList({"f"}));

    r = Request(f.Manager, zolSProcInfo, "", exact, "f");
    ASSERT_TRUE(r.ErrorMessage.isEmpty()) << r.ErrorMessage.toStdString();
    auto &proc = dynamic_cast<TDBSProcInfo &>(*r.ObjectInfo);
    // The function's result counts as a parameter at position 0, followed by its two arguments.
    ASSERT_EQ(proc.Params.Count(), 3);
    EXPECT_EQ(proc.Params.Find("0")->ParamType, pctReturn);
    EXPECT_EQ(proc.Params.Find("1")->Name, "a");
    EXPECT_EQ(proc.Params.Find("1")->ParamType, pctIn);
    EXPECT_EQ(proc.Params.Find("2")->Name, "b");

    // A quote in a name reaches the server only as a bound value.
    r = Request(f.Manager, zolTableInfo, "", exact, "t1' OR '1'='1");
    EXPECT_TRUE(r.ErrorMessage.isEmpty()) << r.ErrorMessage.toStdString();
    // Put into the statement text, the quote would end the literal and change the condition. As a
    // value it is just the name of a table that does not exist: no error, no columns.
    EXPECT_EQ(dynamic_cast<TDBTableInfo &>(*r.ObjectInfo).Columns.Count(), 0);

    // CASCADE is needed because the schemas still hold the tables and the function.
    for (const QString &schema : {exact, lookalike})
        conn.ExecuteDirect(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema));
}
