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
#include <cstring>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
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

struct TRunnerBox;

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
    // Readies Box for runs of the program as another user.
    void PrepareRunner(TRunnerBox &Box);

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

// An export to a file that cannot be made (its folder is a file) is a failed statement: under
// WHENEVER SQLERROR CONTINUE stderr tells it with the system's reason, the statements after it
// run and the status stays 0.
TEST_P(ProgramScriptFiles, FailedExportUnderContinueIsToldAndTheRunGoesOn)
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
    EXPECT_EQ(run.ExitCode, 0) << said;
    EXPECT_TRUE(run.Errors.contains(QLatin1String("the run goes on")) &&
                run.Errors.contains(notAFolder + QStringLiteral("/out.csv")) &&
                run.Errors.contains(QLatin1String("Not a directory")))
        << said;
    EXPECT_EQ(Rows(), 1) << "the run goes on after the file";
}

// Files that fill a small disk part-way: each says what the system says, in the session's
// language, never "Unknown error" (Qt's own words for a full disk are English only).
TEST_P(ProgramScriptFiles, FilesThatFillTheDiskSayWhy)
{
    TFullDisk disk;
    if (!disk.Mounted())
        GTEST_SKIP() << disk.WhyNot().toStdString();
    const char *locale = "de_DE.UTF-8";
    const QString reason = SystemText(locale, ENOSPC);
    ASSERT_FALSE(reason.isEmpty());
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
        const ProgramRun::TResult run = RunIn(locale, body, "20000");
        ++runs;
        const std::string said = (run.Output + run.Errors).toStdString();
        ASSERT_TRUE(run.Ended) << said;
        // A failed EXPORT is one more failure the CONTINUE run goes past; a spool file that
        // cannot be written ends the run.
        EXPECT_EQ(run.ExitCode, command.startsWith(QLatin1String("SPOOL")) ? 1 : 0) << said;
        EXPECT_TRUE(run.Errors.contains(file) && run.Errors.contains(reason)) << said;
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
        EXPECT_EQ(run.ExitCode, 0) << said;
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

// Templates whose sheet nests its elements past reason, says it unpacks to gigabytes, or lists
// its rows out of order, are refused with a message; the program stays up.
TEST_P(ProgramScriptFiles, TemplatesNestedTooDeepOrTooLargeAreRefused)
{
    const QDir work(dir.path());
    const QString deep = work.filePath(QStringLiteral("deep.xlsx"));
    const QString huge = work.filePath(QStringLiteral("huge.xlsx"));
    const QString unordered = work.filePath(QStringLiteral("unordered.xlsx"));
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral(TAVRIMOOR_SOURCE_DIR "/tests/app/bad_templates.py"), deep, huge,
                  unordered});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const struct
    {
        QString Template;
        const char *Says;
    } cases[] = {{deep, "elements are nested more than 256 deep"},
                 {huge, "its part xl/worksheets/sheet1.xml unpacks to more than 1024 MB"},
                 // Merged in one pass, the written rows would follow row 7 and come again.
                 {unordered, "rows are out of order (row 1 follows row 7)"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Says);
        const QString target = work.filePath(QStringLiteral("filled.xlsx"));
        const ProgramRun::TResult run = RunIgnoringErrors(
            QStringLiteral("EXPORT EXCELFILE '%1' '%2' Data;").arg(c.Template, target), 3);
        const std::string said = (run.Output + run.Errors).toStdString();
        ASSERT_TRUE(run.Ended) << said;
        EXPECT_EQ(run.Status, QProcess::NormalExit) << said;
        EXPECT_EQ(run.ExitCode, 0) << said;
        EXPECT_TRUE(run.Errors.contains(QLatin1String(c.Says))) << said;
        EXPECT_FALSE(QFile::exists(target));
    }
    EXPECT_EQ(Rows(), 3) << "the runs go on after the export";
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

// The export command for a file of the given kind ("csv", "tab", "html", "xml", "xlsx", "xls").
QString ExportTo(const QString &Kind, const QString &File)
{
    if (Kind.startsWith(QLatin1String("xls")))
        return QStringLiteral("EXPORT EXCELFILE NONE '%1' Data;").arg(File);
    return QStringLiteral("EXPORT %1 '%2';").arg(Kind.toUpper(), File);
}

QByteArray FileBytes(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(cannot be read)");
}

void WriteBytes(const QString &Path, const QByteArray &Bytes)
{
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Bytes);
}

mode_t FileType(const QString &Path)
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(Path).constData(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

// Names that are no plain file are written into as they are, never replaced: a FIFO's reader
// gets the whole export and the full device fails it with "No space left on device", and both
// stay what they were; a reader that leaves early fails the export (EPIPE), not the program.
// A hard-linked file is replaced under the name exported to; its other name keeps the old file.
TEST_P(ProgramScriptFiles, DevicesFifosAndHardLinksStayWhatTheyAre)
{
    if (B().kind != Kind::OdbcSqlite)
        GTEST_SKIP() << "the file side is the same on every server";
    const QDir work(dir.path());
    const QDir out(work.filePath(QStringLiteral("out")));
    ASSERT_TRUE(QDir().mkpath(out.path()));
    const auto make = [](const QString &Path, mode_t Type, dev_t Device) {
        return ::mknod(QFile::encodeName(Path).constData(), Type | 0666, Device) == 0;
    };
    QString body;
    std::vector<std::unique_ptr<QProcess>> readers;
    const QStringList kinds = {"csv", "html", "xml", "xlsx", "xls"};
    for (const QString &kind : kinds) {
        const QString pipe = out.filePath(QStringLiteral("pipe.") + kind);
        ASSERT_TRUE(make(pipe, S_IFIFO, 0));
        auto &reader = readers.emplace_back(std::make_unique<QProcess>());
        reader->setStandardOutputFile(work.filePath(QStringLiteral("read.") + kind));
        reader->start(QStringLiteral("cat"), {pipe});
        ASSERT_TRUE(reader->waitForStarted(30000));
        body += ExportTo(kind, pipe) + u'\n' +
                ExportTo(kind, work.filePath(QStringLiteral("plain.") + kind)) + u'\n';
    }
    const QString linked = out.filePath(QStringLiteral("linked.csv"));
    const QString other = work.filePath(QStringLiteral("other-name.csv"));
    WriteBytes(linked, "old");
    ASSERT_TRUE(
        ::link(QFile::encodeName(linked).constData(), QFile::encodeName(other).constData()) == 0);
    body += ExportTo(QStringLiteral("csv"), linked) + u'\n';
    const ProgramRun::TResult run = RunIgnoringErrors(body, 20000);
    const std::string said = (run.Output + run.Errors).toStdString();
    for (auto &reader : readers)
        reader->waitForFinished(60000);
    ASSERT_TRUE(run.Ended) << said;
    EXPECT_EQ(run.ExitCode, 0) << said;
    for (const QString &kind : kinds) {
        SCOPED_TRACE(kind.toStdString());
        EXPECT_EQ(FileType(out.filePath(QStringLiteral("pipe.") + kind)), S_IFIFO);
        const QString read = work.filePath(QStringLiteral("read.") + kind);
        if (kind.startsWith(QLatin1String("xls"))) {
            READ_WORKBOOK_OR_SKIP(book, read);
            EXPECT_EQ(book.Sheet(QStringLiteral("Data")).Rows, 20001);
        } else {
            EXPECT_EQ(FileBytes(read), FileBytes(work.filePath(QStringLiteral("plain.") + kind)));
        }
    }
    EXPECT_TRUE(FileBytes(linked).startsWith("x\r\n1\r\n"))
        << FileBytes(linked).left(20).toStdString();
    EXPECT_EQ(FileBytes(other), "old");

    // One run each: only a run's first failure reaches stderr. The system's full device (1, 7)
    // is made here: the test must never replace the real one.
    const bool devices = make(out.filePath(QStringLiteral("probe")), S_IFCHR, makedev(1, 7));
    const QString early = out.filePath(QStringLiteral("early.csv"));
    ASSERT_TRUE(make(early, S_IFIFO, 0));
    QStringList failing = {early};
    for (const QString &kind : kinds)
        if (devices) {
            failing << out.filePath(QStringLiteral("full.") + kind);
            ASSERT_TRUE(make(failing.last(), S_IFCHR, makedev(1, 7)));
        }
    for (const QString &target : failing) {
        SCOPED_TRACE(target.toStdString());
        QProcess head;
        if (target == early) {
            head.setStandardOutputFile(QProcess::nullDevice());
            head.start(QStringLiteral("head"), {QStringLiteral("-c"), QStringLiteral("1"), early});
            ASSERT_TRUE(head.waitForStarted(30000));
        }
        const mode_t type = FileType(target);
        const ProgramRun::TResult failed =
            RunIgnoringErrors(ExportTo(QFileInfo(target).suffix(), target), 20000);
        head.waitForFinished(60000);
        const std::string told = (failed.Output + failed.Errors).toStdString();
        ASSERT_TRUE(failed.Ended) << told;
        EXPECT_EQ(failed.Status, QProcess::NormalExit) << told;
        EXPECT_EQ(failed.ExitCode, 0) << told;
        const QString reason = target == early ? QStringLiteral("Broken pipe")
                                               : QStringLiteral("No space left on device");
        const qsizetype at = failed.Errors.indexOf(target);
        EXPECT_TRUE(at >= 0 && failed.Errors.indexOf(reason, at) > at) << told;
        EXPECT_EQ(FileType(target), type);
    }
    EXPECT_EQ(Rows(), 1 + failing.size()) << "every run goes on after the files";
}

// A file a SPOOL is writing is no export's target, in the same run or from another program: the
// export is refused as a second SPOOL is, and the spool file keeps all its text.
TEST_P(ProgramScriptFiles, AFileBeingSpooledIsNoExportTarget)
{
    if (B().kind != Kind::OdbcSqlite)
        GTEST_SKIP() << "the file side is the same on every server";
    const QDir work(dir.path());
    const QString templ = work.filePath(QStringLiteral("template.xlsx"));
    ASSERT_EQ(RunIgnoringErrors(ExportTo(QStringLiteral("xlsx"), templ), 3).ExitCode, 0);
    // One run each: only a run's first failure reaches stderr.
    const QString xlsx = work.filePath(QStringLiteral("same.xlsx"));
    const QString xls = work.filePath(QStringLiteral("same.xls"));
    QList<QPair<QString, QString>> runs; // spool file, export
    for (const QString &kind : QStringList{"csv", "tab", "html", "xml", "xlsx"})
        runs.append({xlsx, ExportTo(kind, xlsx)});
    runs.append({xlsx, QStringLiteral("EXPORT EXCELFILE '%1' '%2' Data;").arg(templ, xlsx)});
    runs.append({xls, ExportTo(QStringLiteral("xls"), xls)});
    for (const auto &[spool, command] : runs) {
        SCOPED_TRACE(command.toStdString());
        const ProgramRun::TResult run = RunIgnoringErrors(
            QStringLiteral("SPOOL '%1';\nselect 1 as spooled;\n%2\nselect 2 as later;\nSPOOL OFF;")
                .arg(spool, command),
            3);
        const std::string said = (run.Output + run.Errors).toStdString();
        ASSERT_TRUE(run.Ended) << said;
        EXPECT_EQ(run.ExitCode, 0) << said;
        EXPECT_TRUE(run.Errors.contains(spool + QStringLiteral(" is in use by another writer")))
            << said;
        // Every line the spool file got, the one after the export too, and nothing else.
        const QString spooled = QString::fromUtf8(FileBytes(spool));
        EXPECT_TRUE(spooled.contains(QLatin1String("spooled")) &&
                    spooled.contains(QLatin1String("-------")) &&
                    spooled.contains(QLatin1String("later")) && !spooled.contains(u'<') &&
                    !spooled.startsWith(QLatin1String("PK")))
            << spooled.toStdString();
    }
    EXPECT_EQ(Rows(), 1 + runs.size()) << "every run goes on after the export";
}

// The same from a second program while the first one spools: it waits on a lock this test holds
// on the server, so the second run surely meets the spool file open.
TEST_P(ProgramScriptFiles, AFileAnotherRunSpoolsIsNoExportTarget)
{
    if (B().kind != Kind::Pg)
        GTEST_SKIP() << "waits on a PostgreSQL advisory lock; the file side is the same everywhere";
    const QDir work(dir.path());
    const QString same = work.filePath(QStringLiteral("same.lst"));
    const QString lock = QStringLiteral("4711%1").arg(::getpid() % 10000);
    ASSERT_EQ(
        DbTest::FirstColumn(conn, QStringLiteral("select 1 from (select "
                                                 "pg_try_advisory_lock(%1) as got) s where got")
                                      .arg(lock)),
        QStringList{QStringLiteral("1")});
    const QString first = work.filePath(QStringLiteral("first.sql"));
    WriteBytes(first, QStringLiteral("SPOOL '%1';\nselect 1 as first_run;\n"
                                     "select pg_advisory_lock(%2) is null as waited;\n"
                                     "select 2 as first_again;\nSPOOL OFF;\n")
                          .arg(same, lock)
                          .toUtf8());
    ProgramRun::THome home;
    QProcess program;
    program.setProcessEnvironment(home.Env);
    program.setWorkingDirectory(home.Path());
    program.start(ProgramRun::ProgramPath(), {QStringLiteral("-u:") + key,
                                              QStringLiteral("-a:") + first, QStringLiteral("-x")});
    ASSERT_TRUE(program.waitForStarted(30000));
    QElapsedTimer waited;
    waited.start();
    while (!FileBytes(same).contains("first_run") && program.state() == QProcess::Running &&
           waited.elapsed() < ProgramRun::kRunBoundMs)
        QThread::msleep(20);
    const ProgramRun::TResult second = RunIgnoringErrors(ExportTo(QStringLiteral("csv"), same), 3);
    const QByteArray during = FileBytes(same);
    DbTest::FirstColumn(conn, QStringLiteral("select pg_advisory_unlock(%1)").arg(lock));
    ASSERT_TRUE(program.waitForFinished(ProgramRun::kRunBoundMs));
    const std::string said = (second.Output + second.Errors).toStdString();
    ASSERT_TRUE(second.Ended) << said;
    EXPECT_EQ(second.ExitCode, 0) << said;
    EXPECT_TRUE(second.Errors.contains(same + QStringLiteral(" is in use by another writer")))
        << said;
    EXPECT_TRUE(during.contains("first_run")) << during.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    const QByteArray spooled = FileBytes(same);
    EXPECT_TRUE(spooled.contains("first_run") && spooled.contains("first_again"))
        << spooled.toStdString();
}

// Names of 249 to 255 bytes are written over in every text format: the temporary file's name
// must not be longer than the folder takes.
TEST_P(ProgramScriptFiles, LongNamesAreWrittenOverInEveryTextFormat)
{
    if (B().kind != Kind::OdbcSqlite)
        GTEST_SKIP() << "the file side is the same on every server";
    const QDir out(QDir(dir.path()).filePath(QStringLiteral("out")));
    ASSERT_TRUE(QDir().mkpath(out.path()));
    QStringList files;
    QString body;
    char letter = 'a';
    for (const int bytes : {249, 252, 255})
        for (const QString &kind : QStringList{"csv", "tab", "html", "xml"}) {
            const QString file =
                out.filePath(QString(bytes - 4, QLatin1Char(letter++)) + u'.' + kind.left(3));
            files << file;
            body += ExportTo(kind, file) + u'\n' + ExportTo(kind, file) + u'\n';
        }
    const ProgramRun::TResult run = RunIgnoringErrors(body, 3);
    const std::string said = (run.Output + run.Errors).toStdString();
    ASSERT_TRUE(run.Ended) << said;
    EXPECT_EQ(run.ExitCode, 0) << said;
    for (const QString &file : files)
        EXPECT_TRUE(FileBytes(file).contains("3")) << file.toStdString();
    EXPECT_EQ(Names(out.path()).size(), files.size()) << Names(out.path()).join(u' ').toStdString();
}

// A template export killed while it packs the workbook leaves nothing beside its target, and no
// file it makes there meanwhile is readable by more users than the target.
TEST_P(ProgramScriptFiles, AKilledTemplateExportLeavesNothingBehind)
{
    if (B().kind != Kind::OdbcSqlite)
        GTEST_SKIP() << "the file side is the same on every server";
    const QDir work(dir.path());
    const QString out = work.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    const QString templ = work.filePath(QStringLiteral("template.xlsx"));
    ASSERT_EQ(RunIgnoringErrors(ExportTo(QStringLiteral("xlsx"), templ), 3).ExitCode, 0);
    const QString target = out + QStringLiteral("/big.xlsx");
    WriteBytes(target, "old workbook");
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QString script =
        Script(QStringLiteral("EXPORT EXCELFILE '%1' '%2' Data;").arg(templ, target), "300000");
    ProgramRun::THome home;
    QProcess program;
    program.setProcessEnvironment(home.Env);
    program.setWorkingDirectory(home.Path());
    program.start(
        ProgramRun::ProgramPath(),
        {QStringLiteral("-u:") + key, QStringLiteral("-a:") + script, QStringLiteral("-x")});
    ASSERT_TRUE(program.waitForStarted(30000));
    bool packing = false;
    QStringList exposed;
    QElapsedTimer waited;
    waited.start();
    while (!packing && program.state() == QProcess::Running &&
           waited.elapsed() < ProgramRun::kRunBoundMs) {
        packing = !LargeFilesIn(out, program.processId(), 64 * 1024).isEmpty();
        for (const QString &name : Names(out)) {
            struct stat info
            {
            };
            if (::stat(QFile::encodeName(out + u'/' + name).constData(), &info) == 0 &&
                (info.st_mode & 077) != 0 && !exposed.contains(name))
                exposed << name;
        }
        QThread::msleep(2);
    }
    program.kill();
    program.waitForFinished(30000);
    ASSERT_TRUE(packing) << "the export was not seen packing: "
                         << program.readAllStandardError().toStdString();
    EXPECT_EQ(Names(out), QStringList{QStringLiteral("big.xlsx")});
    EXPECT_EQ(FileBytes(target), "old workbook");
    EXPECT_EQ(exposed, QStringList());
}

// Past a file-size limit (ulimit -f) every export and spool fails its write with the system's
// reason (EFBIG), the program going on to its end; the old files stay as they were.
TEST_P(ProgramScriptFiles, AFileSizeLimitFailsTheWriteWithItsReason)
{
    if (B().kind != Kind::OdbcSqlite)
        GTEST_SKIP() << "the file side is the same on every server";
    const QDir work(dir.path());
    const QString templ = work.filePath(QStringLiteral("template.xlsx"));
    ASSERT_EQ(RunIgnoringErrors(ExportTo(QStringLiteral("xlsx"), templ), 3).ExitCode, 0);
    // One run each: only a run's first failure reaches stderr.
    QList<QPair<QString, QString>> runs; // file, script body
    for (const QString &kind : QStringList{"csv", "html", "xml", "xlsx", "xls"}) {
        const QString file = work.filePath(QStringLiteral("big.") + kind);
        runs.append({file, ExportTo(kind, file)});
    }
    const QString templated = work.filePath(QStringLiteral("templated.xlsx"));
    runs.append(
        {templated, QStringLiteral("EXPORT EXCELFILE '%1' '%2' Data;").arg(templ, templated)});
    const QString spool = work.filePath(QStringLiteral("big.lst"));
    runs.append({spool, QStringLiteral("SPOOL '%1';\n%2;\nSPOOL OFF;")
                            .arg(spool, DbTest::ScriptCounter(B().kind, 20000))});
    for (const auto &[file, body] : runs) {
        SCOPED_TRACE(file.toStdString());
        WriteBytes(file, "old");
        // The program as a shell starts it under the limit; SIGXFSZ keeps its default action.
        ProgramRun::THome home;
        QProcess program;
        program.setProcessEnvironment(home.Env);
        program.setWorkingDirectory(home.Path());
        program.start(QStringLiteral("prlimit"),
                      {QStringLiteral("--fsize=65536"), ProgramRun::ProgramPath(),
                       QStringLiteral("-u:") + key,
                       QStringLiteral("-a:") + Script(body, QStringLiteral("20000")),
                       QStringLiteral("-x")});
        ASSERT_TRUE(program.waitForStarted(30000));
        ASSERT_TRUE(program.waitForFinished(ProgramRun::kRunBoundMs));
        const QString errors = QString::fromUtf8(program.readAllStandardError());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        // An EXPORT that fails is one more failure the CONTINUE run goes past; a spool file
        // that cannot be written ends the run.
        EXPECT_EQ(program.exitCode(), file == spool ? 1 : 0) << errors.toStdString();
        // Workbooks may name the temporary file their rows wait in.
        EXPECT_TRUE(errors.contains(QLatin1String("File too large")) &&
                    (file.endsWith(QLatin1String("xlsx")) || file.endsWith(QLatin1String("xls")) ||
                     errors.contains(file)))
            << errors.toStdString();
        EXPECT_FALSE(errors.contains(QLatin1String("Unknown error"))) << errors.toStdString();
        if (file != spool) {
            EXPECT_EQ(FileBytes(file), "old");
        }
    }
    EXPECT_EQ(Rows(), 1 + runs.size()) << "every run goes on after the file";
}

// The user nobody, whom a run as root hands its files to.
constexpr uid_t kNobody = 65534;

// Gives Path and all below it to the user the program runs as (when the test runs as root).
void GiveToRunner(const QString &Path)
{
    if (::geteuid() != 0)
        return;
    EXPECT_EQ(::chown(QFile::encodeName(Path).constData(), kNobody, kNobody), 0);
    QDirIterator below(Path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (below.hasNext())
        EXPECT_EQ(::lchown(QFile::encodeName(below.next()).constData(), kNobody, kNobody), 0);
}

mode_t Mode(const QString &Path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(Path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A file's extended attribute as another program reads it, in hex; "-" when it has none.
QString Attribute(const QString &Path, const char *Name)
{
    QProcess p;
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import os, sys\ntry: sys.stdout.write(os.getxattr(sys.argv[1], "
                            "sys.argv[2]).hex())\nexcept OSError: sys.stdout.write('-')"),
             Path, QLatin1String(Name)});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A folder of the test's own with a copy of the settings, where the program runs as another
// user (nobody, when the test runs as root), and what that user reads: the login's database
// and a template workbook.
struct TRunnerBox
{
    QTemporaryDir box;
    ProgramRun::THome home;
    QString out;
    QString templ;
};

// The program runs Body after a one-row result in Box, as the runner with Identity's setpriv
// switches (as the test's own user when it is not root); its exit code and standard error.
QPair<int, QString> RunAs(const QString &Key, TRunnerBox &Box, const QString &Body,
                          const QStringList &Identity)
{
    const QString script = QDir(Box.box.path()).filePath(QStringLiteral("run.sql"));
    WriteBytes(script, ("select 1 as n;\n" + Body + u'\n').toUtf8());
    QStringList arguments = {ProgramRun::ProgramPath(), QStringLiteral("-u:") + Key,
                             QStringLiteral("-a:") + script, QStringLiteral("-x")};
    if (::geteuid() == 0)
        arguments = Identity + arguments;
    QProcess program;
    program.setProcessEnvironment(Box.home.Env);
    program.setWorkingDirectory(Box.box.path());
    program.start(::geteuid() == 0 ? QStringLiteral("setpriv") : arguments.takeFirst(), arguments);
    if (!program.waitForStarted(30000) || !program.waitForFinished(ProgramRun::kRunBoundMs))
        return {-1, QStringLiteral("the program did not run to its end")};
    return {program.exitCode(), QString::fromUtf8(program.readAllStandardError())};
}

// The user nobody with no other group.
const QStringList kAsNobody = {QStringLiteral("--reuid=%1").arg(kNobody),
                               QStringLiteral("--regid=%1").arg(kNobody),
                               QStringLiteral("--clear-groups")};

void ProgramScriptFiles::PrepareRunner(TRunnerBox &Box)
{
    const QDir work(dir.path());
    Box.templ = work.filePath(QStringLiteral("template.xlsx"));
    ASSERT_EQ(RunIgnoringErrors(ExportTo(QStringLiteral("xlsx"), Box.templ), 3).ExitCode, 0);
    for (const QString &readable : {work.filePath(QStringLiteral("t.db")), Box.templ})
        ASSERT_TRUE(QFile::setPermissions(readable, QFileDevice::ReadOwner |
                                                        QFileDevice::WriteOwner |
                                                        QFileDevice::ReadOther));
    ASSERT_EQ(::chmod(QFile::encodeName(work.path()).constData(), 0755), 0);
    ASSERT_TRUE(Box.box.isValid());
    const QDir own(Box.box.path());
    ASSERT_TRUE(own.mkpath(QStringLiteral("registry")) && own.mkpath(QStringLiteral("out")));
    const QDir registry(qEnvironmentVariable("TAVRIMOOR_REGISTRY"));
    for (const QString &reg : registry.entryList({QStringLiteral("*.reg")}, QDir::Files))
        ASSERT_TRUE(QFile::copy(registry.filePath(reg), own.filePath("registry/" + reg)));
    Box.home.Env.insert(QStringLiteral("TAVRIMOOR_REGISTRY"),
                        own.filePath(QStringLiteral("registry")));
    Box.out = own.filePath(QStringLiteral("out"));
}

// A file its owner made read-only is refused by every writer, with the system's reason, and
// left as it was, though its folder would let a rename replace it. The program runs as an
// ordinary user, whom the mode binds (root writes any file).
TEST_P(ProgramScriptFiles, FilesTheirOwnersMadeReadOnlyAreRefused)
{
    if (B().kind != Kind::OdbcSqlite)
        GTEST_SKIP() << "the file side is the same on every server";
    TRunnerBox box;
    PrepareRunner(box);
    if (HasFatalFailure())
        return;
    const QString out = box.out;
    const QString spool = out + QStringLiteral("/run.lst");
    const QList<QPair<QString, QString>> runs = {
        {out + QStringLiteral("/run.csv"), ExportTo(QStringLiteral("csv"), out + "/run.csv")},
        {out + QStringLiteral("/run.xlsx"), ExportTo(QStringLiteral("xlsx"), out + "/run.xlsx")},
        {out + QStringLiteral("/templated.xlsx"),
         QStringLiteral("EXPORT EXCELFILE '%1' '%2' Data;").arg(box.templ, out + "/templated.xlsx")},
        {spool, QStringLiteral("SPOOL '%1';\nselect 2 as spooled;\nSPOOL OFF;").arg(spool)},
    };
    QStringList names;
    for (const auto &[file, command] : runs) {
        WriteBytes(file, "old");
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
        names << QFileInfo(file).fileName();
    }
    names.sort();
    GiveToRunner(box.box.path());
    GiveToRunner(box.home.Path());
    for (const auto &[file, command] : runs) {
        SCOPED_TRACE(command.toStdString());
        const auto [exitCode, errors] = RunAs(key, box, command, kAsNobody);
        EXPECT_EQ(exitCode, 1) << errors.toStdString();
        EXPECT_TRUE(errors.contains(file) && errors.contains(QLatin1String("Permission denied")))
            << errors.toStdString();
        EXPECT_EQ(FileBytes(file), "old");
        EXPECT_EQ(Mode(file), 0444);
    }
    EXPECT_EQ(Names(out), names);
}

// "uid:gid" of Path.
QString Owner(const QString &Path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(Path).constData(), &info) != 0)
        return QStringLiteral("(none)");
    return QStringLiteral("%1:%2").arg(info.st_uid).arg(info.st_gid);
}

// Every writer replacing a file keeps its owner and group, as the shell's ">" does when the
// same user writes a twin of it: root over nobody's files; nobody over root's file anyone may
// write (which nobody may not give away, so it is written in place), and over their own file
// of a group they belong to. A new file in a folder the user may not add to is refused in the
// user's own file's name.
TEST_P(ProgramScriptFiles, AReplacedFileKeepsItsOwnerAndGroup)
{
    if (B().kind != Kind::OdbcSqlite)
        GTEST_SKIP() << "the file side is the same on every server";
    if (::geteuid() != 0)
        GTEST_SKIP() << "files of other owners are made by root";
    TRunnerBox box;
    PrepareRunner(box);
    if (HasFatalFailure())
        return;
    GiveToRunner(box.box.path());
    GiveToRunner(box.home.Path());
    constexpr gid_t kStaff = 50;
    struct Case
    {
        const char *what;
        QStringList identity;
        uid_t uid;
        gid_t gid;
        mode_t mode;
    };
    const QStringList asRoot = {QStringLiteral("--reuid=0"), QStringLiteral("--regid=0"),
                                QStringLiteral("--clear-groups")};
    const QStringList asStaff = {QStringLiteral("--reuid=%1").arg(kNobody),
                                 QStringLiteral("--regid=%1").arg(kNobody),
                                 QStringLiteral("--groups=%1").arg(kStaff)};
    const Case cases[] = {
        {"root over nobody's file", asRoot, kNobody, kNobody, 0644},
        {"nobody over root's file", kAsNobody, 0, 0, 0666},
        {"nobody over their own file of the group staff", asStaff, kNobody, kStaff, 0660},
    };
    const QStringList kinds = {"csv", "tab", "html", "xml", "xlsx", "xls", "templated.xlsx"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString body;
        QStringList files;
        for (const QString &kind : kinds) {
            const QString file = box.out + QStringLiteral("/run.") + kind;
            files << file;
            body += (kind.startsWith(QLatin1String("templated"))
                         ? QStringLiteral("EXPORT EXCELFILE '%1' '%2' Data;").arg(box.templ, file)
                         : ExportTo(kind, file)) +
                    u'\n';
            for (const QString &f : {file, file + QStringLiteral(".twin")}) {
                WriteBytes(f, "old");
                ASSERT_EQ(::chown(QFile::encodeName(f).constData(), c.uid, c.gid), 0);
                ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), c.mode), 0);
            }
        }
        const auto [exitCode, errors] = RunAs(key, box, body, c.identity);
        EXPECT_EQ(exitCode, 0) << errors.toStdString();
        QProcess shell;
        shell.start(QStringLiteral("setpriv"),
                    c.identity + QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                                             QStringLiteral("for f; do echo new > \"$f.twin\"; "
                                                            "done"),
                                             QStringLiteral("sh")} +
                        files);
        ASSERT_TRUE(shell.waitForFinished(30000));
        ASSERT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
        for (const QString &file : files) {
            SCOPED_TRACE(file.toStdString());
            EXPECT_EQ(FileBytes(file + QStringLiteral(".twin")), "new\n");
            EXPECT_NE(FileBytes(file), "old");
            EXPECT_EQ(Owner(file), Owner(file + QStringLiteral(".twin")));
            EXPECT_EQ(Owner(file), QStringLiteral("%1:%2").arg(c.uid).arg(c.gid));
            EXPECT_EQ(Mode(file), c.mode);
        }
        // Nothing is left beside them.
        EXPECT_EQ(Names(box.out).size(), 2 * kinds.size()) << Names(box.out).join(u' ').toStdString();
    }

    // A new workbook in a folder nobody may not add to: the refusal names the user's file.
    ASSERT_EQ(::chown(QFile::encodeName(box.out).constData(), 0, 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(box.out).constData(), 0755), 0);
    for (const QString &kind : {QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("csv")}) {
        const QString file = box.out + QStringLiteral("/new.") + kind;
        const auto [exitCode, errors] = RunAs(key, box, ExportTo(kind, file), kAsNobody);
        EXPECT_EQ(exitCode, 1) << errors.toStdString();
        EXPECT_TRUE(errors.contains(file + u':') || errors.contains(file + u'"'))
            << errors.toStdString();
        EXPECT_FALSE(errors.contains(QLatin1String(".tmp-"))) << errors.toStdString();
        EXPECT_FALSE(QFileInfo::exists(file));
    }
}

// A file replaced whole keeps its extended attributes and its access list, as another program
// reads them, where the file system keeps them.
TEST_P(ProgramScriptFiles, AReplacedFileKeepsItsAttributesAndAccessList)
{
    if (B().kind != Kind::OdbcSqlite)
        GTEST_SKIP() << "the file side is the same on every server";
    const QString file = QDir(dir.path()).filePath(QStringLiteral("kept.csv"));
    WriteBytes(file, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    const QByteArray path = QFile::encodeName(file);
    if (::setxattr(path.constData(), "user.tavrimoor", "kept", 4, 0) != 0)
        GTEST_SKIP() << "no user attributes here: " << std::strerror(errno);
    // Owner rw, user 12345 r, group r, mask r, others nothing.
    const uint32_t acl[] = {2,         1 | 6u << 16, 0xFFFFFFFF, 2 | 4u << 16, 12345,
                            4 | 4u << 16, 0xFFFFFFFF, 0x10 | 4u << 16, 0xFFFFFFFF, 0x20,
                            0xFFFFFFFF};
    if (::setxattr(path.constData(), "system.posix_acl_access", acl, sizeof acl, 0) != 0)
        GTEST_SKIP() << "no access lists here: " << std::strerror(errno);
    const QString list = Attribute(file, "system.posix_acl_access");
    ASSERT_NE(list, QStringLiteral("-"));

    const ProgramRun::TResult run = RunIgnoringErrors(ExportTo(QStringLiteral("csv"), file), 3);
    ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    EXPECT_TRUE(FileBytes(file).contains("3")) << FileBytes(file).toStdString();
    EXPECT_EQ(Attribute(file, "user.tavrimoor"), QStringLiteral("6b657074"));
    EXPECT_EQ(Attribute(file, "system.posix_acl_access"), list);
    EXPECT_EQ(Mode(file), 0640);
}

INSTANTIATE_TEST_SUITE_P(Servers, ProgramScriptFiles,
                         testing::ValuesIn(TestSupport::kTestBackends),
                         [](const testing::TestParamInfo<TBackend> &info) {
                             return std::string(info.param.name);
                         });

} // namespace ProgramScriptFiles
