// SQLite through its ODBC driver on real files: exact values, stops, locks, file names and
// connect strings; psqlODBC where the same rule applies (TAVRIMOOR_TEST_PG).
#include "DbTestBackends.h"

#include "platform/db/DbField.h"
#include "platform/db/DbTypes.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace DbTest;

namespace {

QString SqliteText(const QString &file, const QString &extra = QString())
{
    return QStringLiteral("DRIVER=SQLite3;Database=%1").arg(file) + extra;
}

std::unique_ptr<TDbConnection> Open(const QString &database, const QString &user = QString(),
                                    const QString &password = QString())
{
    auto conn = std::make_unique<TDbConnection>();
    TDbConnectionProperties p;
    p.Protocol = QStringLiteral("odbc_w");
    p.Database = database;
    p.User = user;
    p.Password = password;
    conn->SetProperties(p);
    conn->Connect();
    return conn;
}

QString ConnectError(const QString &database, const QString &user = QString(),
                     const QString &password = QString())
{
    try {
        Open(database, user, password);
    } catch (const EDbError &e) {
        return e.Message();
    }
    return QString();
}

std::unique_ptr<TDbQuery> Query(TDbConnection &conn, const QString &sql)
{
    auto q = std::make_unique<TDbQuery>(&conn);
    q->SetParamCheck(false);
    q->SetSQL(sql);
    return q;
}

class DbOdbcSqlite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("test.db"));
        conn = Open(SqliteText(file));
    }
    QTemporaryDir dir;
    QString file;
    std::unique_ptr<TDbConnection> conn;
};

// Values read by the declared type of their column; what does not convert exactly stays the
// text SQLite holds (never null, never rounded or cut).
TEST_F(DbOdbcSqlite, ValuesAreExactOrKeptAsText)
{
    struct TCase
    {
        const char *declared;
        const char *literal;
        bool typed; // false: the column comes as text
        const char *text;
    } cases[] = {
        {"integer", "2147483648", true, "2147483648"},
        {"integer", "1700000000123", true, "1700000000123"},
        {"integer", "-9223372036854775808", true, "-9223372036854775808"},
        {"integer", "'abc'", false, "abc"},
        {"integer", "1.5", false, "1.5"},
        {"real", "1.5", true, "1.5"},
        {"real", "'n/a'", false, "n/a"},
        {"date", "'2024-02-29'", true, nullptr},
        {"date", "'2024-02-30'", false, "2024-02-30"},
        {"date", "1700000000", false, "1700000000"},
        {"datetime", "'2024-01-01 10:00:00+02:00'", false, "2024-01-01 10:00:00+02:00"},
        {"datetime", "'2024-01-01 10:00:00.123'", true, nullptr},
        {"datetime", "'yesterday'", false, "yesterday"},
        {"time", "'13:14:15.250'", true, nullptr},
        {"time", "'25:00:00'", false, "25:00:00"},
    };
    int n = 0;
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.declared) + " " + c.literal);
        const QString t = QStringLiteral("v%1").arg(n++);
        conn->ExecuteDirect(
            QStringLiteral("CREATE TABLE %1 (v %2)").arg(t, QLatin1String(c.declared)));
        conn->ExecuteDirect(
            QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(t, QLatin1String(c.literal)));
        auto q = Query(*conn, QStringLiteral("SELECT v FROM ") + t);
        q->Open();
        ASSERT_FALSE(q->Fields(0)->IsNull());
        EXPECT_EQ(!IsTextFieldType(q->Fields(0)->DataType()), c.typed)
            << FieldTypeName(q->Fields(0)->DataType()).toStdString();
        if (c.text) {
            EXPECT_EQ(q->Fields(0)->AsString(), QLatin1String(c.text));
        }
    }
    auto q = Query(*conn, QStringLiteral("SELECT v FROM v1"));
    q->Open();
    EXPECT_EQ(q->Fields(0)->AsLargeInt(), 1700000000123LL);
}

// A column holding values of several kinds turns into text as a whole, keeping the values read
// before the first that did not fit; an expression without declared type is typed by its value.
TEST_F(DbOdbcSqlite, MixedColumnBecomesTextKeepingEveryValue)
{
    conn->ExecuteDirect(
        QStringLiteral("CREATE TABLE m (k integer primary key, v integer, d date)"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO m VALUES (1, 2147483648, '2024-01-02'), "
                                       "(2, NULL, NULL), (3, 'x', '2024-13-01'), (4, -7, "
                                       "'2024-01-03')"));
    auto q = Query(*conn, QStringLiteral("SELECT v, d FROM m ORDER BY k"));
    q->Open();
    ASSERT_EQ(q->RecordCount(), 4);
    EXPECT_TRUE(IsTextFieldType(q->Fields(0)->DataType()));
    EXPECT_TRUE(IsTextFieldType(q->Fields(1)->DataType()));
    QStringList v, d;
    for (q->First(); !q->Eof(); q->Next()) {
        v << (q->Fields(0)->IsNull() ? QStringLiteral("<null>") : q->Fields(0)->AsString());
        d << (q->Fields(1)->IsNull() ? QStringLiteral("<null>") : q->Fields(1)->AsString());
    }
    EXPECT_EQ(v.join(','), QStringLiteral("2147483648,<null>,x,-7"));
    EXPECT_EQ(d.join(','), QStringLiteral("2024-01-02,<null>,2024-13-01,2024-01-03"));

    auto c = Query(*conn, QStringLiteral("SELECT count(*), sum(k) * 0.5, 'a' || k FROM m"));
    c->Open();
    EXPECT_TRUE(IsIntegerFieldType(c->Fields(0)->DataType()))
        << FieldTypeName(c->Fields(0)->DataType()).toStdString();
    EXPECT_EQ(c->Fields(0)->AsInteger(), 4);
    EXPECT_EQ(c->Fields(1)->DataType(), ftFloat);
    EXPECT_EQ(c->Fields(1)->AsFloat(), 5.0);
    EXPECT_TRUE(IsTextFieldType(c->Fields(2)->DataType()));
}

// A user who turned 64-bit integers off still gets every integer exactly.
TEST(DbOdbcSqliteFile, IntegersAreReadWideEvenWithoutBigInt)
{
    QTemporaryDir dir;
    auto conn = Open(SqliteText(dir.filePath(QStringLiteral("b.db")), QStringLiteral(";BigInt=0")));
    conn->ExecuteDirect(QStringLiteral("CREATE TABLE t (k integer primary key, v integer)"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO t VALUES (1, 5), (2, 2147483648)"));
    auto q = Query(*conn, QStringLiteral("SELECT v FROM t ORDER BY k"));
    q->Open();
    q->Last();
    EXPECT_EQ(q->Fields(0)->AsLargeInt(), 2147483648LL);
    q->First();
    EXPECT_EQ(q->Fields(0)->AsLargeInt(), 5);
}

// Written values: a text holding U+0000 would be cut by the driver, so it is refused; a time
// keeps its fraction of a second.
TEST_F(DbOdbcSqlite, WrittenTextAndTimesAreKeptWhole)
{
    conn->ExecuteDirect(QStringLiteral("CREATE TABLE w (k integer primary key, s text, t time)"));
    TDbQuery ins(conn.get());
    ins.SetSQL(QStringLiteral("INSERT INTO w (k, s, t) VALUES (:k, :s, :t)"));
    ins.Params().ParamByName(QStringLiteral("k")).SetValue(1);
    ins.Params().ParamByName(QStringLiteral("s")).SetValue(QString::fromUtf16(u"a\0b", 3));
    ins.Params().ParamByName(QStringLiteral("t")).SetValue(QTime(1, 2, 3));
    try {
        ins.ExecSQL();
        ADD_FAILURE() << "a text with U+0000 was accepted";
    } catch (const EDbError &e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("U+0000"))) << e.Message().toStdString();
    }
    ins.Params().ParamByName(QStringLiteral("s")).SetValue(QStringLiteral("ab"));
    ins.Params().ParamByName(QStringLiteral("t")).SetValue(QTime(13, 14, 15, 250));
    ins.ExecSQL();
    auto q = Query(*conn, QStringLiteral("SELECT count(*), max(t), max(s) FROM w"));
    q->Open();
    EXPECT_EQ(q->Fields(0)->AsInteger(), 1);
    EXPECT_EQ(q->Fields(1)->AsString(), QStringLiteral("13:14:15.250"));
    auto t = Query(*conn, QStringLiteral("SELECT t FROM w"));
    t->Open();
    EXPECT_EQ(t->Fields(0)->DataType(), ftTime);
    EXPECT_EQ(t->Fields(0)->Value().toTime(), QTime(13, 14, 15, 250));
}

// Names outside ASCII reach the driver as UTF-8: an existing file is opened, not a new one
// with a mangled name, and SQL text keeps its characters.
TEST(DbOdbcSqliteFile, NonAsciiFileNamesAndSqlText)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("\u00fcn\u00ef"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString plain = dir.filePath(QStringLiteral("plain.db"));
    {
        auto c = Open(SqliteText(plain));
        c->ExecuteDirect(QStringLiteral("CREATE TABLE marker (m text)"));
        c->ExecuteDirect(QStringLiteral("INSERT INTO marker VALUES ('here')"));
    }
    const QString euro = folder + QStringLiteral("/\u20ac.db");
    ASSERT_TRUE(QFile::rename(plain, euro));
    auto conn = Open(SqliteText(euro));
    auto q =
        Query(*conn, QStringLiteral("SELECT m, '\U0001F600 gr\u00f6\u00dfe' AS \"gr\u00f6\u00dfe\" "
                                    "FROM marker"));
    q->Open();
    EXPECT_EQ(q->Fields(0)->AsString(), QStringLiteral("here"));
    EXPECT_EQ(q->Fields(1)->AsString(), QStringLiteral("\U0001F600 gr\u00f6\u00dfe"));
    EXPECT_EQ(q->Fields(1)->FieldName(), QStringLiteral("gr\u00f6\u00dfe"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("\u20ac.db")});
}

// Opening: no file named after the connect text for an empty Database=; a missing folder is
// named with the reason.
TEST(DbOdbcSqliteFile, UnusableFileNamesAreExplained)
{
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QString empty = ConnectError(QStringLiteral("DRIVER=SQLite3;Database="));
    const QString none = ConnectError(QStringLiteral("DRIVER=SQLite3"));
    const QStringList created = QDir(dir.path()).entryList(QDir::Files);
    QDir::setCurrent(before);
    EXPECT_TRUE(empty.contains(QLatin1String("Database="))) << empty.toStdString();
    EXPECT_TRUE(none.contains(QLatin1String("Database="))) << none.toStdString();
    EXPECT_TRUE(created.isEmpty()) << created.join(' ').toStdString();

    const QString missing = dir.filePath(QStringLiteral("nope"));
    const QString error = ConnectError(SqliteText(missing + QStringLiteral("/x.db")));
    EXPECT_TRUE(error.contains(missing + QStringLiteral("/x.db"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String("does not exist"))) << error.toStdString();
}

// A user name or password must not add attributes to the connect string (a LoadExt= would
// load a chosen library).
TEST(DbOdbcSqliteFile, LoginValuesCannotAddConnectAttributes)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("loaded"));
    const QString text = SqliteText(dir.filePath(QStringLiteral("i.db")));
    const QString evil = QStringLiteral("a};LoadExt=%1;b={").arg(marker);
    for (const auto &[user, password] :
         {std::pair{evil, QString()}, std::pair{QStringLiteral("u"), evil},
          std::pair{QStringLiteral("a;LoadExt=x"), QString()}}) {
        const QString error = ConnectError(text, user, password);
        EXPECT_TRUE(error.contains(QLatin1String("must not contain"))) << error.toStdString();
    }
    // (A text with "=" is a connect string the user wrote; without, it names a data source.)
    const QString dsn = ConnectError(QStringLiteral("tvm}x;y"));
    EXPECT_TRUE(dsn.contains(QLatin1String("must not contain"))) << dsn.toStdString();
    // Plain values still log in.
    EXPECT_TRUE(ConnectError(text, QStringLiteral("me=you"), QStringLiteral("p w")).isEmpty());
}

// A stop during a fetch ends it with "cancelled" (never a partial result reported as complete,
// never SQLCancel on the statement being fetched); a stop during execution interrupts it.
TEST_F(DbOdbcSqlite, StopDuringFetchReportsCancelled)
{
    const QString sql = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                       "FROM c WHERE x < 300000) SELECT x, 'row ' || x FROM c");
    int cancelled = 0, complete = 0;
    for (int i = 0; i < 20; ++i) {
        auto q = Query(*conn, sql);
        std::atomic<bool> started{false};
        q->SetRowHook([&](int n) {
            if (n == 100)
                started = true;
            return true;
        });
        QString error;
        std::thread worker([&] {
            try {
                q->Open();
            } catch (const EDbError &e) {
                error = e.Message();
            }
        });
        while (!started)
            QThread::usleep(100);
        QThread::usleep(1000 * (i % 5));
        conn->AbortOperation();
        worker.join();
        if (error.isEmpty()) {
            EXPECT_EQ(q->RecordCount(), 300000) << "a partial result came without an error";
            ++complete;
        } else {
            EXPECT_TRUE(error.contains(QLatin1String("cancelled"))) << error.toStdString();
            ++cancelled;
        }
    }
    EXPECT_GT(cancelled, 0);
    // A stop reaches only the statement it was meant for: the next calls run.
    auto stopped = Query(*conn, sql);
    stopped->SetRowHook([&](int n) {
        if (n == 100)
            conn->AbortOperation();
        return true;
    });
    EXPECT_THROW(stopped->Open(), EDbError);
    EXPECT_NO_THROW(conn->GetTableNames(QString(), QStringLiteral("%")));
    auto q = Query(*conn, QStringLiteral("SELECT 7"));
    q->Open();
    EXPECT_EQ(q->Fields(0)->AsInteger(), 7);
}

// Another process's lock: the statement waits while the lock lasts and goes on after it; Stop
// ends the wait; with the user's own Timeout= the error names the locked file.
TEST_F(DbOdbcSqlite, LockedFileWaitsStopsAndNamesTheFile)
{
    conn->ExecuteDirect(QStringLiteral("CREATE TABLE l (v integer)"));
    auto locker = Open(SqliteText(file));
    locker->SetAutoCommit(false);
    locker->ExecuteDirect(QStringLiteral("INSERT INTO l VALUES (1)"));
    locker->ExecuteDirect(QStringLiteral("UPDATE l SET v = 2")); // holds the write lock

    // Waits, then succeeds once the lock is gone.
    QString error = QStringLiteral("not run");
    std::thread writer([&] {
        try {
            conn->ExecuteDirect(QStringLiteral("INSERT INTO l VALUES (3)"));
            error.clear();
        } catch (const EDbError &e) {
            error = e.Message();
        }
    });
    QThread::msleep(1500);
    locker->Commit();
    writer.join();
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();

    // Stop ends the wait.
    locker->ExecuteDirect(QStringLiteral("UPDATE l SET v = 4"));
    QElapsedTimer timer;
    timer.start();
    error = QStringLiteral("not run");
    std::atomic<bool> done{false};
    std::thread stopped([&] {
        try {
            conn->ExecuteDirect(QStringLiteral("INSERT INTO l VALUES (5)"));
            error.clear();
        } catch (const EDbError &e) {
            error = e.Message();
        }
        done = true;
    });
    QThread::msleep(300);
    conn->AbortOperation();
    while (!done && timer.elapsed() < 30000)
        QThread::msleep(10);
    const qint64 elapsed = timer.elapsed();
    stopped.join();
    EXPECT_LT(elapsed, 30000);
    EXPECT_TRUE(error.contains(QLatin1String("cancelled"))) << error.toStdString();

    auto own = Open(SqliteText(file, QStringLiteral(";Timeout=200")));
    try {
        own->ExecuteDirect(QStringLiteral("INSERT INTO l VALUES (6)"));
        ADD_FAILURE() << "the locked file was written";
    } catch (const EDbError &e) {
        EXPECT_TRUE(e.Message().contains(file)) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QLatin1String("locked"))) << e.Message().toStdString();
    }
    locker->Rollback();
}

// A connect that waits for another process's exclusive lock ends at Stop, and the connection
// is not left half open.
TEST_F(DbOdbcSqlite, StopEndsAConnectWaitingForALock)
{
    conn->ExecuteDirect(QStringLiteral("CREATE TABLE x (v integer)"));
    conn->SetAutoCommit(false);
    conn->ExecuteDirect(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO x VALUES (1)"));
    conn->Commit(); // the exclusive lock stays until the session ends

    TDbConnection waiting;
    TDbConnectionProperties p;
    p.Protocol = QStringLiteral("odbc_w");
    p.Database = SqliteText(file);
    waiting.SetProperties(p);
    QString error = QStringLiteral("not run");
    std::atomic<bool> done{false};
    std::thread connecting([&] {
        try {
            waiting.Connect();
            auto q = Query(waiting, QStringLiteral("SELECT count(*) FROM x"));
            q->Open();
            error.clear();
        } catch (const EDbError &e) {
            error = e.Message();
        }
        done = true;
    });
    QElapsedTimer timer;
    timer.start();
    QThread::msleep(500);
    while (!done && timer.elapsed() < 30000) {
        waiting.AbortOperation();
        QThread::msleep(100);
    }
    connecting.join();
    EXPECT_LT(timer.elapsed(), 30000);
    EXPECT_TRUE(error.contains(QLatin1String("cancelled"))) << error.toStdString();
}

// A text of 10 MB (multi-byte characters across every piece boundary) comes back whole.
TEST_F(DbOdbcSqlite, LongTextComesBackWhole)
{
    conn->ExecuteDirect(QStringLiteral("CREATE TABLE big (s text, b blob)"));
    QString text;
    for (int i = 0; text.size() < 10 * 1000 * 1000; ++i)
        text += QStringLiteral("\u00e9\u20ac%1 ").arg(i);
    QByteArray bytes(3 * 1000 * 1000 + 7, 'x');
    bytes[0] = 0;
    TDbQuery ins(conn.get());
    ins.SetSQL(QStringLiteral("INSERT INTO big VALUES (:s, :b)"));
    ins.Params().ParamByName(QStringLiteral("s")).SetValue(text);
    ins.Params().ParamByName(QStringLiteral("b")).SetValue(bytes);
    ins.ExecSQL();
    auto q = Query(*conn, QStringLiteral("SELECT s, b FROM big"));
    q->Open();
    EXPECT_TRUE(q->Fields(0)->AsString() == text);
    EXPECT_TRUE(q->Fields(1)->AsBytes() == bytes);
}

// Reaching SQLite through a data source gives it the same settings as a connect text naming
// the driver (step mode, 64-bit integers). The driver manager keeps the places of its .ini
// files for the process, so the check runs in a child process with its own.
TEST(DbOdbcSqliteFile, DataSourceGetsStepModeAndBigInt)
{
    if (qEnvironmentVariableIsSet("TVM_ODBC_DSN_CHILD")) {
        auto conn = Open(QStringLiteral("tvm_sqlite_dsn"));
        conn->ExecuteDirect(QStringLiteral("CREATE TABLE t (v integer)"));
        conn->ExecuteDirect(QStringLiteral("INSERT INTO t VALUES (2147483648)"));
        auto q = Query(*conn, QStringLiteral("SELECT v FROM t"));
        q->Open();
        EXPECT_EQ(q->Fields(0)->AsLargeInt(), 2147483648LL);
        // Only in step mode does a result hand over its first rows before a later row fails.
        auto s =
            Query(*conn, QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                        "FROM c WHERE x < 200000) SELECT x, CASE WHEN x = 200000 "
                                        "THEN abs(-9223372036854775807 - 1) END FROM c"));
        s->SetRowHook([](int n) { return n < 10; });
        EXPECT_NO_THROW(s->Open());
        EXPECT_EQ(s->RecordCount(), 10);
        return;
    }
    if (!QFile::exists(QStringLiteral("/etc/odbcinst.ini")))
        GTEST_SKIP() << "no /etc/odbcinst.ini naming the SQLite3 driver";
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(QStringLiteral("/etc/odbcinst.ini"),
                            dir.filePath(QStringLiteral("odbcinst.ini"))));
    QFile ini(dir.filePath(QStringLiteral("odbc.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[tvm_sqlite_dsn]\nDriver=SQLite3\nDatabase=%1\n")
                  .arg(dir.filePath(QStringLiteral("dsn.db")))
                  .toUtf8());
    ini.close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TVM_ODBC_DSN_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("ODBCINI"), ini.fileName());
    env.insert(QStringLiteral("ODBCSYSINI"), dir.path());
    if (TestSupport::addressSanitizer) {
        // unixODBC's odbcinst keeps a cache of the ini entries it read for a data source and
        // never frees it; its library is unloaded before exit, so no suppression can name it.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    }
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=DbOdbcSqliteFile.DataSourceGetsStepModeAndBigInt")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("[  PASSED  ] 1 test"))) << out.toStdString();
}

// psqlODBC reads through a cursor, so a result is not read whole before its first row.
TEST(DbOdbcPostgres, ResultsAreReadThroughACursor)
{
    QTemporaryDir dir;
    QString skip;
    const TDbConnectionProperties props = Properties(Kind::OdbcPg, dir, &skip);
    if (!skip.isEmpty())
        GTEST_SKIP() << skip.toStdString();
    TDbConnection conn;
    conn.SetProperties(props);
    conn.Connect();
    TDbConnection watcher;
    watcher.SetProperties(Properties(Kind::Pg, dir, &skip));
    watcher.Connect();
    auto pid = Query(conn, QStringLiteral("SELECT pg_backend_pid()"));
    pid->Open();
    const qlonglong id = pid->Fields(0)->AsLargeInt();
    QString seen;
    auto q = Query(conn, QStringLiteral("SELECT g FROM generate_series(1, 5000000) g"));
    q->SetRowHook([&](int n) {
        if (n == 5) {
            auto a = Query(watcher, QStringLiteral("SELECT query FROM pg_stat_activity WHERE "
                                                   "pid = %1")
                                        .arg(id));
            a->Open();
            seen = a->Fields(0)->AsString();
        }
        return n < 10;
    });
    q->Open();
    EXPECT_EQ(q->RecordCount(), 10);
    EXPECT_TRUE(seen.contains(QLatin1String("fetch"), Qt::CaseInsensitive) ||
                seen.contains(QLatin1String("declare"), Qt::CaseInsensitive))
        << seen.toStdString();

    // The long text rule holds here too.
    QString text(3 * 1000 * 1000, QChar(0x00e9));
    TDbQuery echo(&conn);
    echo.SetSQL(QStringLiteral("SELECT CAST(:t AS text)"));
    echo.Params().ParamByName(QStringLiteral("t")).SetValue(text);
    echo.Open();
    EXPECT_TRUE(echo.Fields(0)->AsString() == text);
}

} // namespace
