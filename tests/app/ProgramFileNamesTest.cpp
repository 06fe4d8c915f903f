// File names that are not UTF-8 through the real program: each reaches the system call with
// the bytes the user gave, whether it came on the command line, in a START, a SPOOL or an
// EXPORT. Beside each such file stands a decoy whose name is the UTF-8 reading of those bytes
// (what Qt's own name conversion makes of them); the decoy is never run, read or written.
#include "ProgramRun.h"

#include "../support/TestLogins.h"
#include "connections/logins/LoginItem.h"
#include "platform/DbTestBackends.h"

#include <QFile>
#include <QProcess>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace ProgramFileNames {

// Writes Bytes to the file named by the exact bytes Name.
void WriteNamed(const QByteArray &Name, const QByteArray &Bytes)
{
    const int fd = ::open(Name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << Name.toHex().toStdString();
    ASSERT_EQ(::write(fd, Bytes.constData(), size_t(Bytes.size())), Bytes.size());
    ::close(fd);
}

QByteArray ReadNamed(const QByteArray &Name)
{
    const int fd = ::open(Name.constData(), O_RDONLY);
    if (fd < 0)
        return "<none>";
    QByteArray bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}

// The name Qt's conversion makes of Name: the file a lossy program would reach instead.
QByteArray DecoyOf(const QByteArray &Name)
{
    return QFile::encodeName(QFile::decodeName(Name));
}

struct TNameCase
{
    const char *Label;
    QByteArray Stem; // without folder and extension
};

class ProgramFileNamesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Folder = QFile::encodeName(Dir.path());
        Key = DbTest::UniqueName("tvm_names_login");
        TestSupport::TTestLogin login =
            TestSupport::MakeTestLogin(Key, "ODBC", "", QDir(Dir.path()));
        ASSERT_TRUE(login.Item);
        ASSERT_TRUE(TestSupport::SaveTestLogin(login));
        sqlite("create table t(v text);");
    }

    // QTemporaryDir's own clean-up reaches names by Qt's reading of them: these go by bytes.
    void TearDown() override
    {
        removeByBytes(Folder);
    }
    static void removeByBytes(const QByteArray &Dir)
    {
        if (DIR *d = ::opendir(Dir.constData())) {
            while (const dirent *e = ::readdir(d)) {
                if (e->d_name[0] == '.')
                    continue;
                const QByteArray path = Dir + '/' + e->d_name;
                if (e->d_type == DT_DIR) {
                    removeByBytes(path);
                    ::rmdir(path.constData());
                } else {
                    ::unlink(path.constData());
                }
            }
            ::closedir(d);
        }
    }

    QString sqlite(const QString &Sql)
    {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), Dir.filePath("t.db")});
        p.write(Sql.toUtf8());
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // Runs the program with "-a:" followed by the exact bytes Script (QProcess would pass the
    // name through the same lossy conversion, so a shell hands the bytes over).
    // In the folder named by the exact bytes Cwd, when given.
    ProgramRun::TResult runScript(const QByteArray &Script, const QByteArray &Cwd = {})
    {
        const QByteArray launcher = Folder + "/launch.sh";
        const auto octal = [](const QByteArray &Bytes) {
            QByteArray o;
            for (const char c : Bytes)
                o += "\\" + QByteArray::number(uchar(c), 8).rightJustified(3, '0');
            return o;
        };
        const QByteArray cd = Cwd.isEmpty() ? "" : "cd \"$(printf '" + octal(Cwd) + "')\" && ";
        WriteNamed(launcher, "#!/bin/sh\n" + cd + "exec \"$0\" \"-u:" + Key.toUtf8() +
                                 "\" \"-a:$(printf '" + octal(Script) + "')\" -x\n");
        ProgramRun::THome home;
        ProgramRun::TResult r;
        QProcess program;
        program.setProcessEnvironment(home.Env);
        program.setWorkingDirectory(Dir.path());
        program.setProgram(QStringLiteral("/bin/sh"));
        // "$0" in the launcher is the program.
        program.setArguments({QStringLiteral("-c"),
                              QStringLiteral(". '%1'").arg(QFile::decodeName(launcher)),
                              ProgramRun::ProgramPath()});
        program.start();
        r.Started = program.waitForStarted(30000);
        r.Ended = program.waitForFinished(ProgramRun::kRunBoundMs);
        r.ExitCode = program.exitCode();
        r.Output = QString::fromUtf8(program.readAllStandardOutput());
        r.Errors = QString::fromUtf8(program.readAllStandardError());
        return r;
    }

    // A script, its first line First, that STARTs Base.sql, SPOOLs to Base.out and EXPORTs to
    // Base.csv: each reaches the file of those bytes, none the Decoy's.
    // Workbooks: also a workbook, and a second one that takes the first as its template.
    void ExpectTheFilesOf(const QByteArray &First, const QByteArray &Base, const QByteArray &Decoy,
                          bool Workbooks = false)
    {
        const QByteArray main = Folder + "/main.sql";
        QByteArray text = First + "\nstart " + Base + ".sql;\nspool " + Base +
                          ".out;\nselect v from t;\nspool off;\nselect v from t;\nexport csv '" +
                          Base + ".csv';\n";
        if (Workbooks)
            text += "export excelfile none '" + Base + ".xlsx';\nexport excelfile '" + Base +
                    ".xlsx' '" + Base + "-t.xlsx';\n";
        WriteNamed(main, text);
        const ProgramRun::TResult r = runScript(main);
        ASSERT_TRUE(r.Ended);
        EXPECT_EQ(r.ExitCode, 0) << r.Errors.toStdString();
        EXPECT_EQ(sqlite(QStringLiteral("select hex(group_concat(v)) from t;")),
                  QStringLiteral("6F776E\n"));
        EXPECT_TRUE(ReadNamed(Base + ".out").contains("own"));
        EXPECT_TRUE(ReadNamed(Base + ".csv").contains("own"));
        EXPECT_EQ(ReadNamed(Decoy + ".out"), QByteArray("precious"));
        EXPECT_EQ(ReadNamed(Decoy + ".csv"), QByteArray("precious"));
        if (Workbooks) {
            EXPECT_TRUE(ReadNamed(Base + "-t.xlsx").startsWith("PK"));
            EXPECT_EQ(ReadNamed(Decoy + ".xlsx"), QByteArray("<none>"));
        }
    }

    QTemporaryDir Dir;
    QByteArray Folder;
    QString Key;
};

const TNameCase kNames[] = {
    {"FF", QByteArray("bad\xFF")},
    {"80", QByteArray("x\x80y")},
    {"overlong", QByteArray("ov\xC0\xAFz")},
};

TEST_F(ProgramFileNamesTest, EveryPathReachesTheFileByItsOwnBytes)
{
    for (const TNameCase &c : kNames) {
        SCOPED_TRACE(c.Label);
        sqlite(QStringLiteral("delete from t;"));
        const QByteArray base = Folder + '/' + c.Stem;
        const QByteArray decoyBase = DecoyOf(base);
        ASSERT_NE(base, decoyBase);
        // The UTF-8 comment makes each script read as UTF-8 with its stray bytes kept.
        WriteNamed(base + ".sql", "-- caf\xC3\xA9\ninsert into t values ('own');\n");
        WriteNamed(decoyBase + ".sql", "insert into t values ('decoy');\n");
        WriteNamed(decoyBase + ".out", "precious");
        WriteNamed(decoyBase + ".csv", "precious");

        // -a
        ProgramRun::TResult r = runScript(base + ".sql");
        ASSERT_TRUE(r.Ended);
        EXPECT_EQ(r.ExitCode, 0) << r.Errors.toStdString();
        EXPECT_EQ(sqlite(QStringLiteral("select hex(group_concat(v)) from t;")), QStringLiteral("6F776E\n"));

        // START, SPOOL and EXPORT named in a script's text
        sqlite(QStringLiteral("delete from t;"));
        // The workbook just written serves as the template of the next.
        ExpectTheFilesOf("-- caf\xC3\xA9", base, decoyBase, true);
    }
}

// A relative name is looked up in the current folder by that folder's own bytes: the folder
// the program started in ("-a:main.sql"), one a HOST CD made current, and the one the next
// run starts in; the folder's UTF-8 twin gets nothing and runs nothing.
TEST_F(ProgramFileNamesTest, RelativeNamesResolveInTheCurrentFolderByItsOwnBytes)
{
    const QByteArray own = Folder + "/d\xFF";
    const QByteArray twin = DecoyOf(own);
    ASSERT_NE(own, twin);
    ASSERT_EQ(::mkdir(own.constData(), 0755), 0);
    ASSERT_EQ(::mkdir(twin.constData(), 0755), 0);
    const auto listing = [](const QByteArray &Dir) {
        QByteArrayList names;
        if (DIR *d = ::opendir(Dir.constData())) {
            while (const dirent *e = ::readdir(d))
                if (e->d_name[0] != '.')
                    names << e->d_name;
            ::closedir(d);
        }
        std::sort(names.begin(), names.end());
        return names.join(' ');
    };
    for (const QByteArray &folder : {own, twin}) {
        const QByteArray who = folder == own ? "own" : "decoy";
        WriteNamed(folder + "/main.sql", "-- caf\xC3\xA9\ninsert into t values ('" + who + " main');\n");
        WriteNamed(folder + "/x.sql", "insert into t values ('" + who + " x');\n");
    }
    const QByteArray twinBefore = listing(twin);

    ProgramRun::TResult r = runScript("main.sql", own);
    ASSERT_TRUE(r.Ended);
    EXPECT_EQ(r.ExitCode, 0) << r.Errors.toStdString();
    EXPECT_EQ(sqlite(QStringLiteral("select group_concat(v) from t;")), QStringLiteral("own main\n"));

    sqlite(QStringLiteral("delete from t;"));
    WriteNamed(Folder + "/cd.sql", "-- caf\xC3\xA9\nhost cd " + own +
                                       ";\n@x.sql\nspool out.lst;\nselect v from t;\nspool "
                                       "off;\nexport csv e.csv;\n");
    r = runScript(Folder + "/cd.sql");
    ASSERT_TRUE(r.Ended);
    EXPECT_EQ(r.ExitCode, 0) << r.Errors.toStdString();
    EXPECT_EQ(sqlite(QStringLiteral("select group_concat(v) from t;")), QStringLiteral("own x\n"));
    EXPECT_TRUE(ReadNamed(own + "/out.lst").contains("own x"));
    EXPECT_TRUE(ReadNamed(own + "/e.csv").contains("own x"));

    // The next run starts where the last one ended only if that folder can be named again.
    WriteNamed(Folder + "/next.sql", "spool next.lst;\nselect v from t;\nspool off;\n");
    r = runScript(Folder + "/next.sql");
    ASSERT_TRUE(r.Ended);
    EXPECT_EQ(r.ExitCode, 0) << r.Errors.toStdString();
    EXPECT_EQ(listing(twin).toStdString(), twinBefore.toStdString());
}

// A script read in the ANSI code page names its files by its own bytes: "lat<E9>" is that
// file, never "lat<C3 A9>", whose name is the UTF-8 of the same character.
TEST_F(ProgramFileNamesTest, AnAnsiScriptNamesFilesByItsOwnBytes)
{
    const QByteArray base = Folder + "/lat\xE9";
    const QByteArray twin = Folder + "/lat\xC3\xA9";
    WriteNamed(base + ".sql", "insert into t values ('own');\n");
    WriteNamed(twin + ".sql", "insert into t values ('decoy');\n");
    WriteNamed(twin + ".out", "precious");
    WriteNamed(twin + ".csv", "precious");
    // No UTF-8 sequence in it: the script is read as ANSI.
    ExpectTheFilesOf("-- caf\xE9", base, twin);

    // HOST CD names its folder by the same bytes.
    sqlite(QStringLiteral("delete from t;"));
    ASSERT_EQ(::mkdir(base.constData(), 0755), 0);
    ASSERT_EQ(::mkdir(twin.constData(), 0755), 0);
    WriteNamed(base + "/x.sql", "insert into t values ('own');\n");
    WriteNamed(twin + "/x.sql", "insert into t values ('decoy');\n");
    WriteNamed(Folder + "/cd.sql", "-- caf\xE9\nhost cd " + base + ";\n@x.sql\n");
    const ProgramRun::TResult cd = runScript(Folder + "/cd.sql");
    ASSERT_TRUE(cd.Ended);
    EXPECT_EQ(cd.ExitCode, 0) << cd.Errors.toStdString();
    EXPECT_EQ(sqlite(QStringLiteral("select hex(group_concat(v)) from t;")), QStringLiteral("6F776E\n"));
}

// A quoted START name is read whole by its quoting rules: a quote of the other kind inside it,
// or its own doubled, is part of the name; the file named by what comes before it is not run.
TEST_F(ProgramFileNamesTest, QuotedStartNamesAreTakenWhole)
{
    WriteNamed(Folder + "/q\"dq.sql", "insert into t values ('own');\n");
    WriteNamed(Folder + "/q.sql", "insert into t values ('decoy');\n");
    for (const QByteArray &start : {"start '" + Folder + "/q\"dq.sql';",
                                    "start \"" + Folder + "/q\"\"dq.sql\";"}) {
        SCOPED_TRACE(start.toStdString());
        sqlite(QStringLiteral("delete from t;"));
        WriteNamed(Folder + "/main.sql", start + "\n");
        const ProgramRun::TResult r = runScript(Folder + "/main.sql");
        ASSERT_TRUE(r.Ended);
        EXPECT_EQ(r.ExitCode, 0) << r.Errors.toStdString();
        EXPECT_EQ(sqlite(QStringLiteral("select hex(group_concat(v)) from t;")), QStringLiteral("6F776E\n"));
    }
}

// SPOOL REPLACE writes the encoding asked for whatever the old file's was; APPEND goes on in
// the file's encoding as the editor reads it (UTF-8 with a stray byte stays UTF-8); SET
// ENCODING takes the whole name, in each spelling, or refuses it.
TEST_F(ProgramFileNamesTest, SpoolWritesTheEncodingAskedForOrTheFilesOwn)
{
    const struct
    {
        const char *Label;
        QByteArray Old;      // the file before the run; empty: none
        QByteArray Commands; // before the SELECT, spooling to f.txt
        QByteArray Value;    // what the SELECT returns
        int Status;
        QByteArray Holds;  // bytes the file holds after the run
        QByteArray Starts; // bytes it starts with
    } cases[] = {
        {"REPLACE UTF-16 with ANSI", QByteArray("\xFF\xFEo\0l\0d\0", 8),
         "set encoding ANSI;\nspool f.txt replace;", "caf\xC3\xA9", 0, "caf\xE9", ""},
        {"REPLACE UTF-16 with UTF-8", QByteArray("\xFF\xFEo\0l\0d\0", 8),
         "set encoding UTF-8;\nspool f.txt replace;", "caf\xC3\xA9", 0, "caf\xC3\xA9", ""},
        {"REPLACE ANSI with UTF-8", "caf\xE9\r\n", "set encoding UTF-8;\nspool f.txt replace;",
         "\xE2\x9C\x93", 0, "\xE2\x9C\x93", ""},
        {"APPEND to UTF-8 with a stray byte", "caf\xC3\xA9 \xFF\r\n", "spool f.txt append;",
         "\xC3\xA9\xE2\x82\xAC", 0, "\xC3\xA9\xE2\x82\xAC", "caf\xC3\xA9 \xFF\r\n"},
        {"UTF-8 with BOM unquoted", "", "set encoding UTF-8 with BOM;\nspool f.txt;", "x", 0, "x",
         "\xEF\xBB\xBF"},
        {"UTF8 WITH BOM", "", "set encoding UTF8 WITH BOM;\nspool f.txt;", "x", 0, "x",
         "\xEF\xBB\xBF"},
        {"a name it does not take whole", "", "set encoding UTF-8 with nothing;\nspool f.txt;",
         "x", 1, "<none>", "<none>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Label);
        const QByteArray file = Folder + "/f.txt";
        ::unlink(file.constData());
        if (!c.Old.isEmpty())
            WriteNamed(file, c.Old);
        const QByteArray script = Folder + "/spool.sql";
        WriteNamed(script, "-- caf\xC3\xA9\n" + c.Commands + "\nselect '" + c.Value +
                               "' as c;\nspool off;\n");
        const ProgramRun::TResult r = runScript(script);
        ASSERT_TRUE(r.Ended);
        EXPECT_EQ(r.ExitCode, c.Status) << r.Errors.toStdString();
        const QByteArray written = ReadNamed(file);
        EXPECT_TRUE(written.contains(c.Holds)) << written.toHex(' ').toStdString();
        EXPECT_TRUE(written.startsWith(c.Starts)) << written.toHex(' ').toStdString();
        if (c.Status == 0)
            EXPECT_FALSE(written.mid(c.Old.size()).contains('\0'))
                << written.toHex(' ').toStdString();
    }
}

} // namespace ProgramFileNames
