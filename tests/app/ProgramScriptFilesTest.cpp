// Files a "-x" run was to write and did not, through the real program against each test server:
// the run fails whatever the error mode, with the system's reason on stderr, and the statements
// after the failed one still run when errors are ignored. And the workbook files such a run
// writes: where they land, what they leave behind, and the values they hold.
#include "ProgramRun.h"

#include "../output/spreadsheet/WorkbookReadBack.h"
#include "../support/FullDisk.h"
#include "../support/TestLogins.h"
#include "connections/logins/LoginItem.h"
#include "connections/logins/LoginListManager.h"
#include "platform/DbTestBackends.h"
#include "platform/db/DbConnection.h"
#include "platform/registry/Registry.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

// Named: the suites of this folder are built together, where anonymous namespaces meet.
namespace ProgramScriptFiles {

using DbTest::Kind;
using TBackend = TestSupport::TTestBackend;

// Every name in Folder, hidden ones too.
QStringList Names(const QString &Folder)
{
    return QDir(Folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The system's words for Error in a process running under Locale.
QString SystemText(const char *Locale, int Error)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QLatin1String(Locale));
    env.remove(QStringLiteral("LANGUAGE"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import locale, os, sys\nlocale.setlocale(locale.LC_ALL, '')\n"
                            "sys.stdout.buffer.write(os.strerror(%1).encode())")
                 .arg(Error)});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The files of Folder larger than Bytes, by their inode: those with a name and those process
// Pid holds open, with a name or without.
QSet<quint64> LargeFilesIn(const QString &Folder, qint64 Pid, qint64 Bytes)
{
    QSet<quint64> files;
    const auto add = [&](const QString &Path) {
        struct stat info
        {
        };
        if (::stat(QFile::encodeName(Path).constData(), &info) == 0 && info.st_size > Bytes)
            files.insert(quint64(info.st_ino));
    };
    for (const QString &name : Names(Folder))
        add(Folder + u'/' + name);
    const QString fds = QStringLiteral("/proc/%1/fd").arg(Pid);
    for (const QString &fd : Names(fds)) {
        char link[4096];
        const ssize_t n =
            ::readlink(QFile::encodeName(fds + u'/' + fd).constData(), link, sizeof link - 1);
        if (n > 0 && QString::fromLocal8Bit(link, n).startsWith(Folder + u'/'))
            add(fds + u'/' + fd);
    }
    return files;
}

class ProgramScriptFiles : public testing::TestWithParam<TBackend>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        key = DbTest::UniqueName("tvm_files_login");
        TestSupport::TTestLogin login =
            TestSupport::MakeTestLogin(key, B().protocol, B().variable, QDir(dir.path()));
        if (!login.Item)
            GTEST_SKIP() << login.Skip.toStdString();
        login.Item->SetPassword(login.Password);
        TDbConnectionProperties p;
        if (B().kind == Kind::OdbcSqlite) {
            p.Protocol = QStringLiteral("odbc_w");
            p.Database = login.Item->Database;
        } else {
            QString skip;
            p = DbTest::Properties(B().kind, dir, &skip);
        }
        TLoginListManager store;
        store.Load();
        ASSERT_TRUE(store.Add(login.Item.release()));
        conn.SetProperties(p);
        conn.Connect();
        table = DbTest::UniqueName("tvm_files");
        DbTest::Ddl(conn, QStringLiteral("create table %1 (id integer not null)").arg(table));
    }
    void TearDown() override
    {
        if (!table.isEmpty())
            DbTest::RunDrops(conn, {DbTest::DropTable(B().kind, table)},
                             [&](const QString &sql) { DbTest::Ddl(conn, sql); });
    }
    const TBackend &B() const { return GetParam(); }

    qlonglong Rows()
    {
        return DbTest::FirstColumn(conn, QStringLiteral("select count(*) from %1").arg(table))
            .value(0)
            .toLongLong();
    }
    // Writes a script of Body with errors ignored, after a result of Rows rows (the statement
    // Rows names when it is no number); an insert follows it.
    QString Script(const QString &body, const QString &rows)
    {
        const QString path = QDir(dir.path()).filePath(QStringLiteral("files.sql"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bool count = false;
        const int n = rows.toInt(&count);
        f.write((QStringLiteral("WHENEVER SQLERROR CONTINUE;\n%1;\n%2\n"
                                "insert into %3 (id) values (1);\n")
                     .arg(count ? DbTest::ScriptCounter(B().kind, n) : rows, body, table))
                    .toUtf8());
        f.close();
        return path;
    }
    ProgramRun::TResult RunIgnoringErrors(const QString &body, int rows)
    {
        return ProgramRun::RunScript(key, Script(body, QString::number(rows)));
    }
    // The same under a locale of its own.
    ProgramRun::TResult RunIn(const char *locale, const QString &body, const QString &rows)
    {
        ProgramRun::THome home;
        home.Env.insert(QStringLiteral("LC_ALL"), QLatin1String(locale));
        return ProgramRun::Run(home.Env, home.Path(),
                               {QStringLiteral("-u:") + key,
                                QStringLiteral("-a:") + Script(body, rows), QStringLiteral("-x")});
    }

    QTemporaryDir dir;
    QString key;
    QString table;
    TDbConnection conn;
};

// An export to a file that cannot be made (its folder is a file) fails the run, as a spool file
// that cannot be written does, though the statements after it run.
TEST_P(ProgramScriptFiles, FailedExportFailsTheRunWhateverTheErrorMode)
{
    const QString notAFolder = QDir(dir.path()).filePath(QStringLiteral("plain"));
    {
        QFile plain(notAFolder);
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    const ProgramRun::TResult run =
        RunIgnoringErrors(QStringLiteral("EXPORT CSV '%1/out.csv';").arg(notAFolder), 3);
    const std::string said = (run.Output + run.Errors).toStdString();
    ASSERT_TRUE(run.Ended) << said;
    EXPECT_NE(run.ExitCode, 0) << said;
    EXPECT_TRUE(run.Errors.contains(notAFolder + QStringLiteral("/out.csv")) &&
                run.Errors.contains(QLatin1String("Not a directory")))
        << said;
    EXPECT_EQ(Rows(), 1) << "the run goes on after the file";
}

// Files that fill a small disk part-way: each says what the system says, never "Unknown error".
TEST_P(ProgramScriptFiles, FilesThatFillTheDiskSayWhy)
{
    TFullDisk disk;
    if (!disk.Mounted())
        GTEST_SKIP() << disk.WhyNot().toStdString();
    // Some 20000 rows: more than the disk's 64 KB in every format; the spool file gets them
    // from a query of its own.
    const QString rows = DbTest::ScriptCounter(B().kind, 20000);
    const QString commands[] = {"EXPORT CSV '%1';", "EXPORT XML '%1';", "EXPORT HTML '%1';",
                                "SPOOL '%1';\n" + rows + ";\nSPOOL OFF;"};
    int runs = 0;
    for (const QString &command : commands) {
        SCOPED_TRACE(command.toStdString());
        const QString file = disk.FilePath(QStringLiteral("big%1.out").arg(runs));
        const QString body = QString(command).replace(QLatin1String("%1"), file);
        const ProgramRun::TResult run = RunIgnoringErrors(body, 20000);
        ++runs;
        const std::string said = (run.Output + run.Errors).toStdString();
        ASSERT_TRUE(run.Ended) << said;
        EXPECT_NE(run.ExitCode, 0) << said;
        EXPECT_TRUE(run.Errors.contains(file) &&
                    run.Errors.contains(QLatin1String("No space left on device")))
            << said;
        EXPECT_FALSE(run.Errors.contains(QLatin1String("Unknown error"))) << said;
        QFile::remove(file);
    }
    EXPECT_EQ(Rows(), runs) << "every run goes on after the file";
}

// A workbook that fills the disk says the system's reason in the session's language, whether its
// rows were being kept aside or the file was being written; the old file stays and nothing else
// is left.
TEST_P(ProgramScriptFiles, WorkbooksThatFillTheDiskSayWhyInTheSessionsLanguage)
{
    TFullDisk disk;
    if (!disk.Mounted())
        GTEST_SKIP() << disk.WhyNot().toStdString();
    const char *locale = "de_DE.UTF-8";
    const QString reason = SystemText(locale, ENOSPC);
    ASSERT_FALSE(reason.isEmpty());
    for (const char *name : {"big.xlsx", "big.xls"}) {
        SCOPED_TRACE(name);
        const QString file = disk.FilePath(QLatin1String(name));
        {
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old workbook");
        }
        const ProgramRun::TResult run =
            RunIn(locale, QStringLiteral("EXPORT EXCELFILE NONE '%1';").arg(file), "20000");
        const std::string said = (run.Output + run.Errors).toStdString();
        ASSERT_TRUE(run.Ended) << said;
        EXPECT_NE(run.ExitCode, 0) << said;
        EXPECT_TRUE(run.Errors.contains(reason)) << said;
        EXPECT_FALSE(run.Errors.contains(QLatin1String("Unknown error"))) << said;
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "old workbook");
        EXPECT_EQ(Names(disk.FilePath(QString())), QStringList{QLatin1String(name)});
        old.remove();
    }
}

// An export killed while it packs its rows into the workbook leaves nothing beside its target.
TEST_P(ProgramScriptFiles, AKilledWorkbookExportLeavesNothingBehind)
{
    const QString out = QDir(dir.path()).filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    const QString script =
        Script(QStringLiteral("EXPORT EXCELFILE NONE '%1/big.xlsx';").arg(out), "300000");
    ProgramRun::THome home;
    QProcess program;
    program.setProcessEnvironment(home.Env);
    program.setWorkingDirectory(home.Path());
    program.start(
        ProgramRun::ProgramPath(),
        {QStringLiteral("-u:") + key, QStringLiteral("-a:") + script, QStringLiteral("-x")});
    ASSERT_TRUE(program.waitForStarted(30000));
    // Packing: the rows kept aside and the package growing from them, two files at once.
    bool packing = false;
    QElapsedTimer waited;
    waited.start();
    while (!packing && program.state() == QProcess::Running &&
           waited.elapsed() < ProgramRun::kRunBoundMs) {
        packing = LargeFilesIn(out, program.processId(), 64 * 1024).size() >= 2;
        QThread::msleep(2);
    }
    program.kill();
    program.waitForFinished(30000);
    ASSERT_TRUE(packing) << "the export was not seen packing: "
                         << program.readAllStandardError().toStdString();
    EXPECT_EQ(Names(out), QStringList());
}

// Names as long as the file system takes, and links to links to the file, in every workbook
// kind: the named file, or the file at the end of the chain, gets the workbook; the links stay.
TEST_P(ProgramScriptFiles, LongNamesAndLinkChainsGetTheirWorkbooks)
{
    const QDir out(QDir(dir.path()).filePath(QStringLiteral("out")));
    ASSERT_TRUE(QDir().mkpath(out.path()));
    // 255 bytes each, the most a name may have.
    const QString longXlsx = out.filePath(QString(250, u'x') + QStringLiteral(".xlsx"));
    const QString longXls = out.filePath(QString(251, u'y') + QStringLiteral(".xls"));
    const QString longTemplated = out.filePath(QString(250, u't') + QStringLiteral(".xlsx"));
    QString body = QStringLiteral("EXPORT EXCELFILE NONE '%1';\nEXPORT EXCELFILE NONE '%2';\n"
                                  "EXPORT EXCELFILE '%1' '%3';\n")
                       .arg(longXlsx, longXls, longTemplated);
    QStringList reals, links;
    for (const char *kind : {"new.xlsx", "new.xls", "templated.xlsx"}) {
        const QString real = out.filePath(QStringLiteral("real-") + QLatin1String(kind));
        const QString mid = out.filePath(QStringLiteral("mid-") + QLatin1String(kind));
        const QString top = out.filePath(QStringLiteral("top-") + QLatin1String(kind));
        {
            QFile old(real);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        ASSERT_TRUE(QFile::link(QFileInfo(real).fileName(), mid)); // relative, as links often are
        ASSERT_TRUE(QFile::link(mid, top));
        body += QStringLiteral("EXPORT EXCELFILE %1 '%2';\n")
                    .arg(QByteArray(kind).startsWith("templated")
                             ? QLatin1Char('\'') + longXlsx + QLatin1Char('\'')
                             : QStringLiteral("NONE"),
                         top);
        reals << real;
        links << mid << top;
    }
    const ProgramRun::TResult run = RunIgnoringErrors(body, 3);
    const std::string said = (run.Output + run.Errors).toStdString();
    ASSERT_TRUE(run.Ended) << said;
    EXPECT_EQ(run.ExitCode, 0) << said;
    for (const QString &file : QStringList{longXlsx, longXls, longTemplated} + reals) {
        SCOPED_TRACE(file.toStdString());
        READ_WORKBOOK_OR_SKIP(book, file);
        EXPECT_EQ(book.Sheet(QStringLiteral("Sheet1")).Rows, 4);
    }
    for (const QString &link : links)
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << link.toStdString();
    EXPECT_EQ(Names(out.path()).size(), 3 + reals.size() + links.size())
        << Names(out.path()).join(u' ').toStdString();
}

// Templates whose sheet nests its elements past reason, or says it unpacks to gigabytes, are
// refused with a message before anything is inflated or followed; the program stays up.
TEST_P(ProgramScriptFiles, TemplatesNestedTooDeepOrTooLargeAreRefused)
{
    const QDir work(dir.path());
    const QString deep = work.filePath(QStringLiteral("deep.xlsx"));
    const QString huge = work.filePath(QStringLiteral("huge.xlsx"));
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral(TAVRIMOOR_SOURCE_DIR "/tests/app/bad_templates.py"), deep, huge});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const struct
    {
        QString Template;
        const char *Says;
    } cases[] = {{deep, "elements are nested more than 256 deep"},
                 {huge, "its part xl/worksheets/sheet1.xml unpacks to more than 1024 MB"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Says);
        const QString target = work.filePath(QStringLiteral("filled.xlsx"));
        const ProgramRun::TResult run = RunIgnoringErrors(
            QStringLiteral("EXPORT EXCELFILE '%1' '%2' Data;").arg(c.Template, target), 3);
        const std::string said = (run.Output + run.Errors).toStdString();
        ASSERT_TRUE(run.Ended) << said;
        EXPECT_EQ(run.Status, QProcess::NormalExit) << said;
        EXPECT_NE(run.ExitCode, 0) << said;
        EXPECT_TRUE(run.Errors.contains(QLatin1String(c.Says))) << said;
        EXPECT_FALSE(QFile::exists(target));
    }
    EXPECT_EQ(Rows(), 2) << "the runs go on after the export";
}

// An empty text stays an empty text cell and a null an empty cell, in every workbook kind; with
// "UseNullForExcelBlanks" the empty text is an empty cell too.
TEST_P(ProgramScriptFiles, EmptyTextsStayTextsAndNullsStayEmpty)
{
    const QString values = DbTest::UniqueName("tvm_blanks");
    DbTest::Ddl(
        conn,
        QStringLiteral("create table %1 (id integer, e varchar(10), n varchar(10))").arg(values));
    DbTest::Ddl(conn, QStringLiteral("insert into %1 values (1, '', null)").arg(values));
    const QString select = QStringLiteral("select id, e, n from %1").arg(values);
    const QDir work(dir.path());
    const auto file = [&](const char *name) { return work.filePath(QLatin1String(name)); };
    const auto setOption = [](bool on) {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(QStringLiteral("\\Software\\Korvane\\Tavrimoor\\Options"), true));
        r.WriteString(QStringLiteral("UseNullForExcelBlanks"), on ? "1" : "0");
    };
    setOption(true);
    ProgramRun::TResult run = RunIgnoringErrors(
        QStringLiteral("%1;\nEXPORT EXCELFILE NONE '%2' Data;\nEXPORT EXCELFILE NONE '%3' Data;")
            .arg(select, file("on.xlsx"), file("on.xls")),
        1);
    setOption(false);
    EXPECT_EQ(run.ExitCode, 0) << (run.Output + run.Errors).toStdString();
    // The template's cell is empty: the written empty text must fill it.
    run = RunIgnoringErrors(
        QStringLiteral("%1;\nEXPORT EXCELFILE NONE '%2' Data;\nEXPORT EXCELFILE NONE '%3' Data;\n"
                       "EXPORT EXCELFILE '%4' '%5' Data;")
            .arg(select, file("off.xlsx"), file("off.xls"), file("on.xlsx"),
                 file("templated.xlsx")),
        1);
    EXPECT_EQ(run.ExitCode, 0) << (run.Output + run.Errors).toStdString();
    DbTest::RunDrops(conn, {DbTest::DropTable(B().kind, values)},
                     [&](const QString &sql) { DbTest::Ddl(conn, sql); });

    for (const char *name : {"off.xlsx", "off.xls", "templated.xlsx", "on.xlsx", "on.xls"}) {
        SCOPED_TRACE(name);
        READ_WORKBOOK_OR_SKIP(book, file(name));
        const WorkbookReadBack::TSheet &s = book.Sheet(QStringLiteral("Data"));
        EXPECT_EQ(s.Cell(QStringLiteral("A2")).Value.toInt(), 1);
        if (QByteArray(name).startsWith("on")) {
            EXPECT_TRUE(s.Cell(QStringLiteral("B2")).Value.isNull());
        } else {
            EXPECT_EQ(s.Cell(QStringLiteral("B2")).Kind, "s");
            EXPECT_EQ(s.Cell(QStringLiteral("B2")).Value, QString(""));
            EXPECT_FALSE(s.Cell(QStringLiteral("B2")).Value.isNull());
        }
        EXPECT_TRUE(s.Cell(QStringLiteral("C2")).Value.isNull());
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, ProgramScriptFiles,
                         testing::ValuesIn(TestSupport::kTestBackends),
                         [](const testing::TestParamInfo<TBackend> &info) {
                             return std::string(info.param.name);
                         });

} // namespace ProgramScriptFiles
