// The real program ("-u -a -x" on the SQLite sample) over a settings file that is held by
// another process, cannot be written, holds values of the wrong type or is past the size the
// program reads: the run goes on, says what happened once on stderr, keeps what the user saved
// and ends with the status of its script. Rewrites of the file are counted by the write
// counter the program keeps in "user.reg.lock".
#include "ProgramRun.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <fcntl.h>
#include <csignal>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr qint64 kReadLimit = 32 * 1024 * 1024;
const QByteArray kLocalSettings = "[HKEY_CURRENT_USER\\Software\\Korvane\\Tavrimoor\\LocalSettings]";
const QByteArray kLoginList = "[HKEY_CURRENT_USER\\Software\\Korvane\\RivazA\\List]";

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void PutFileBytes(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(data), data.size());
}

// A saved login as the program stores it; n makes the key.
QByteArray SavedLoginLine(int n)
{
    const QByteArray key = "bench_login_" + QByteArray::number(n).rightJustified(6, '0');
    return "\"" + key + "\"=\"VER=4,KEY=" + key +
           ",PRO=PostgreSQL,US=scott,PW=,CS=db,CAT=,CMT=,RO=False,CLR=Default,SO=0,IL=0,AS=\"\n";
}

int TimesSaid(const QString &text, const QString &what)
{
    return int(text.count(what));
}

// A home with settings made by one ordinary run (the sample login added at the first start),
// a script that spools one query, and a folder to start the next runs in. A run that changes
// nothing writes nothing: a test that needs a write removes a section the run stores anew.
class SettingsHome
{
public:
    ProgramRun::THome Home;

    SettingsHome()
    {
        Home.Env.insert("TAVRIMOOR_REGISTRY", Registry());
        QDir(Home.Path()).mkpath("first");
        QDir(Home.Path()).mkpath("later");
        PutFileBytes(Script(), QStringLiteral("SPOOL '%1';\nselect count(*) as n from customers;\n"
                                              "SPOOL OFF;\n")
                                   .arg(Spool())
                                   .toUtf8());
        QProcessEnvironment first = Home.Env;
        first.insert("TAVRIMOOR_SAMPLE_LOGIN", "1");
        Prepared = ProgramRun::Run(first, Home.Path() + "/first", Arguments());
    }

    QString Registry() const { return Home.Path() + "/registry"; }
    QString Settings() const { return Registry() + "/user.reg"; }
    QString Script() const { return Home.Path() + "/script.sql"; }
    QString Spool() const { return Home.Path() + "/out.lst"; }
    QStringList Arguments() const
    {
        return {"-u:SQLite sample", "-a:" + Script(), "-x"};
    }
    bool Ready() const
    {
        return Prepared.Ended && Prepared.ExitCode == 0 && QFileInfo::exists(Settings());
    }

    // The next run, from the other folder; the spool file of the last run is removed first.
    ProgramRun::TResult RunAgain(const QProcessEnvironment &env) const
    {
        QFile::remove(Spool());
        return ProgramRun::Run(env, Home.Path() + "/later", Arguments());
    }
    ProgramRun::TResult RunAgain() const { return RunAgain(Home.Env); }

    bool ScriptRan() const { return FileBytes(Spool()).contains("5"); }

    // How many times the settings file has been replaced so far.
    quint64 Rewrites() const
    {
        quint64 n = 0;
        const int fd = ::open(QFile::encodeName(Settings() + ".lock").constData(), O_RDONLY);
        if (fd >= 0) {
            if (::pread(fd, &n, sizeof n, 0) != ssize_t(sizeof n))
                n = 0;
            ::close(fd);
        }
        return n;
    }

    // Removes a section of the program's key that every run stores ("MenuChecks"...).
    void RemoveSection(const QString &section) const
    {
        QString text = QString::fromUtf8(FileBytes(Settings()));
        text.remove(QRegularExpression("\\[HKEY_CURRENT_USER\\\\Software\\\\Korvane\\\\Tavrimoor\\\\" +
                                       section + "\\][^\\[]*"));
        PutFileBytes(Settings(), text.toUtf8());
    }

    // Adds lines at the end of a key's block (the key line must be in the file).
    void AddToKey(const QByteArray &keyLine, const QByteArray &lines) const
    {
        QByteArray text = FileBytes(Settings());
        const qsizetype at = text.indexOf(keyLine);
        ASSERT_GE(at, 0) << keyLine.toStdString();
        text.insert(at + keyLine.size() + 1, lines);
        PutFileBytes(Settings(), text);
    }

    ProgramRun::TResult Prepared;
};

std::string RunSummary(const ProgramRun::TResult &r)
{
    return QStringLiteral("ended %1, exit %2, stderr:\n%3")
        .arg(r.Ended)
        .arg(r.ExitCode)
        .arg(r.Errors.left(4000))
        .toStdString();
}

void ExpectTheRunWentOn(const ProgramRun::TResult &r, const SettingsHome &home)
{
    EXPECT_TRUE(r.Ended) << RunSummary(r);
    EXPECT_EQ(r.Status, QProcess::NormalExit) << RunSummary(r);
    EXPECT_EQ(r.ExitCode, 0) << RunSummary(r);
    EXPECT_FALSE(r.Errors.contains("terminate called")) << RunSummary(r);
    EXPECT_TRUE(home.ScriptRan()) << RunSummary(r);
}

} // namespace

// Another process holding the settings lock past the wait, and a file that cannot be written
// (here a size limit makes the rewrite fail as a full disk does): each once ended the program
// with "Failed to set data for ..." (status 134). Now the run does its work and ends with its
// script's status; the reason is on stderr once; the file stays as it was.
TEST(ProgramSettingsFile, AFailedSettingsWriteIsToldOnceAndTheRunGoesOn)
{
    struct Case
    {
        const char *name;
        const char *told; // the reason, once on stderr
    };
    for (const Case c : {Case{"held", "could not be locked for writing"},
                         Case{"unwritable", "File too large"}}) {
        SCOPED_TRACE(c.name);
        SettingsHome home;
        ASSERT_TRUE(home.Ready()) << RunSummary(home.Prepared);
        // Large enough that a rewrite passes the size limit below.
        home.AddToKey(kLoginList, [] {
            QByteArray lines;
            for (int i = 0; i < 3000; ++i)
                lines += SavedLoginLine(i);
            return lines;
        }());
        home.RemoveSection("MenuChecks"); // stored anew at exit: the write that fails
        const QByteArray before = FileBytes(home.Settings());

        QProcessEnvironment env = home.Home.Env;
        env.insert("TAVRIMOOR_MUTEX_TIMEOUT_MS", "300");
        ProgramRun::TResult r;
        if (QByteArray(c.name) == "held") {
            const int fd = ::open(QFile::encodeName(home.Settings() + ".lock").constData(),
                                  O_RDWR | O_CREAT, 0600);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::flock(fd, LOCK_EX), 0);
            r = home.RunAgain(env);
            ::close(fd);
        } else {
            // SIGXFSZ as the shell leaves it: the program itself must not be killed by it.
            const QString program = ProgramRun::ProgramPath();
            QFile::remove(home.Spool());
            QStringList args = {"-c", "trap - XFSZ; ulimit -f 128; exec \"$0\" \"$@\"", program};
            args += home.Arguments();
            QProcess shell;
            shell.setProcessEnvironment(env);
            shell.setWorkingDirectory(home.Home.Path() + "/later");
            shell.start("bash", args);
            r.Started = shell.waitForStarted(30000);
            r.Ended = shell.waitForFinished(ProgramRun::kRunBoundMs);
            r.Status = shell.exitStatus();
            r.ExitCode = shell.exitCode();
            r.Errors = QString::fromUtf8(shell.readAllStandardError());
        }
        ExpectTheRunWentOn(r, home);
        EXPECT_EQ(TimesSaid(r.Errors, c.told), 1) << RunSummary(r);
        EXPECT_EQ(FileBytes(home.Settings()), before);
    }
}

// A value of another data type where a text is stored (hand-edited, or written by another
// tool) once stopped every start with "Invalid data type for ...". It reads as missing now:
// the default is used and the value is named once on stderr, also for a desktop start.
TEST(ProgramSettingsFile, AValueOfTheWrongTypeReadsAsItsDefault)
{
    struct Case
    {
        QByteArray key;
        QByteArray line;
        const char *name;
    };
    const QByteArray mru = "[HKEY_CURRENT_USER\\Software\\Korvane\\Tavrimoor\\MRUFiles]";
    for (const Case &c : {Case{kLocalSettings, "\"ThemeName\"=dword:00000001\n", "ThemeName"},
                          Case{kLocalSettings, "\"ThemeName\"=hex:41,00\n", "ThemeName"},
                          Case{mru, "\"Filelist\"=dword:00000001\n", "Filelist"}}) {
        SCOPED_TRACE(c.line.toStdString());
        SettingsHome home;
        ASSERT_TRUE(home.Ready()) << RunSummary(home.Prepared);
        // The value replaces one the first run may have stored.
        QString clean = QString::fromUtf8(FileBytes(home.Settings()));
        clean.remove(QRegularExpression("\n\"" + QString::fromLatin1(c.name) + "\"=[^\n]*"));
        QByteArray text = clean.toUtf8();
        if (!text.contains(c.key))
            text.replace("; End of file", c.key + "\n\n; End of file");
        PutFileBytes(home.Settings(), text);
        home.AddToKey(c.key, c.line);

        const ProgramRun::TResult r = home.RunAgain();
        ExpectTheRunWentOn(r, home);
        EXPECT_EQ(TimesSaid(r.Errors, QStringLiteral("\"%1\"").arg(c.name)), 1) << RunSummary(r);
        EXPECT_TRUE(r.Errors.contains("not a text value")) << RunSummary(r);
    }

    SettingsHome home;
    ASSERT_TRUE(home.Ready()) << RunSummary(home.Prepared);
    QString clean = QString::fromUtf8(FileBytes(home.Settings()));
    clean.remove(QRegularExpression("\n\"ThemeName\"=[^\n]*"));
    PutFileBytes(home.Settings(), clean.toUtf8());
    home.AddToKey(kLocalSettings, "\"ThemeName\"=dword:00000001\n");
    // On the desktop the warning is shown (and written to stderr) and the start goes on.
    QProcess desktop;
    desktop.setProcessEnvironment(home.Home.Env);
    desktop.setWorkingDirectory(home.Home.Path());
    desktop.start(ProgramRun::ProgramPath(), {});
    ASSERT_TRUE(desktop.waitForStarted(30000));
    QByteArray errors;
    QElapsedTimer clock;
    clock.start();
    while (!errors.contains("not a text value") && clock.elapsed() < 60000 &&
           desktop.state() == QProcess::Running) {
        desktop.waitForReadyRead(200);
        errors += desktop.readAllStandardError();
    }
    desktop.waitForFinished(1000);
    EXPECT_TRUE(errors.contains("\"ThemeName\"")) << errors.toStdString();
    EXPECT_EQ(desktop.state(), QProcess::Running) << errors.toStdString();
    desktop.kill();
    desktop.waitForFinished(30000);
}

// The limits the reader keeps are kept by the writer: a rewrite that would pass 32 MB is
// refused with a message and the file stays readable (it was written, then set aside whole at
// the next start, every saved login gone). A file past the limit keeps every key that lies
// whole within it: the saved logins in front of forty values of a million characters are
// still there for the next run's "-u".
TEST(ProgramSettingsFile, TheFileNeverGrowsPastWhatIsReadAndAnOversizedOneKeepsItsLogins)
{
    {
        SettingsHome home;
        ASSERT_TRUE(home.Ready()) << RunSummary(home.Prepared);
        // The run stores the recent files at its start and the menu checks at its end, anew:
        // each more than the room left below.
        home.RemoveSection("MRUFiles");
        home.RemoveSection("MenuChecks");
        const qint64 base = QFileInfo(home.Settings()).size();
        const qint64 room = kReadLimit - base - 40;
        QByteArray lines;
        for (int i = 0; lines.size() + 200 < room; ++i)
            lines += SavedLoginLine(i);
        lines += "\"pad\"=\"" + QByteArray(room - lines.size() - 9, 'p') + "\"\n";
        home.AddToKey(kLoginList, lines);
        ASSERT_LE(QFileInfo(home.Settings()).size(), kReadLimit);

        const ProgramRun::TResult r = home.RunAgain();
        ExpectTheRunWentOn(r, home);
        EXPECT_TRUE(r.Errors.contains("past the 32 MB")) << RunSummary(r);
        EXPECT_EQ(TimesSaid(r.Errors, "was not written"), 1) << RunSummary(r); // once a run
        EXPECT_LE(QFileInfo(home.Settings()).size(), kReadLimit);
        const ProgramRun::TResult next = home.RunAgain();
        ExpectTheRunWentOn(next, home);
        EXPECT_FALSE(next.Errors.contains("could not be read completely")) << RunSummary(next);
    }
    {
        SettingsHome home;
        ASSERT_TRUE(home.Ready()) << RunSummary(home.Prepared);
        constexpr int kLogins = 20000;
        QByteArray lines;
        for (int i = 0; i < kLogins; ++i)
            lines += SavedLoginLine(i);
        home.AddToKey(kLoginList, lines);
        QByteArray text = FileBytes(home.Settings());
        text.replace("; End of file\n", "");
        text += "[HKEY_CURRENT_USER\\Software\\Korvane\\Tavrimoor\\Big]\n";
        for (int i = 0; i < 40; ++i)
            text += "\"V" + QByteArray::number(i) + "\"=\"" + QByteArray(1000000, 'x') + "\"\n";
        text += "\n; End of file\n";
        PutFileBytes(home.Settings(), text);
        ASSERT_GT(QFileInfo(home.Settings()).size(), kReadLimit);

        const ProgramRun::TResult r = home.RunAgain();
        ExpectTheRunWentOn(r, home);
        EXPECT_TRUE(r.Errors.contains("larger than 32 MB")) << RunSummary(r);
        const QByteArray kept = FileBytes(home.Settings());
        EXPECT_LE(kept.size(), kReadLimit);
        EXPECT_EQ(kept.count("=\"VER=4,KEY=bench_login_"), kLogins);
        EXPECT_TRUE(kept.contains("\"SQLite sample\"="));
        EXPECT_EQ(QDir(home.Registry()).entryList({"user.reg.damaged-*"}).size(), 1);
    }
}

// A run's settings reach the file in a few rewrites (each one of the whole file), not one per
// value: a run that stores its options, menu checks, recent files and the rest anew (their
// sections removed before it) rewrites the file at most three times, and stores them all.
TEST(ProgramSettingsFile, ARunWritesItsSettingsInAFewRewrites)
{
    SettingsHome home;
    ASSERT_TRUE(home.Ready()) << RunSummary(home.Prepared);
    const QStringList sections = {"Options", "LocalSettings", "MenuChecks", "MRUFiles"};
    for (const QString &section : sections)
        home.RemoveSection(section);
    const quint64 before = home.Rewrites();
    const ProgramRun::TResult r = home.RunAgain();
    ExpectTheRunWentOn(r, home);
    EXPECT_LE(home.Rewrites() - before, 3u); // making the window, after the login, at exit
    const QByteArray after = FileBytes(home.Settings());
    for (const QString &section : sections)
        EXPECT_TRUE(after.contains("Tavrimoor\\" + section.toUtf8() + "]")) << section.toStdString();
}

// The scheduler's run ("-u -a -x", offscreen) once stored its unseen window's placement, pane
// and toolbars over the desktop's: the next desktop start opened at 796x796 and without its
// schema browser. A run no person sees leaves the desktop's window layout as it was.
TEST(ProgramSettingsFile, ARunNoOneSeesLeavesTheDesktopsWindowLayout)
{
    const QByteArray keyLine = "[HKEY_CURRENT_USER\\Software\\Korvane\\Tavrimoor\\";
    // What a desktop stored (its toolbar state as it saves it).
    const QByteArray desktop =
        keyLine + "LocalSettings]\n\"MainSplitterPercent\"=\"40\"\n\"SQLBuilderShowing\"=\"1\"\n\n" +
        keyLine + "MainForm]\n\"SQLBSizer1Percent\"=\"30\"\n\n" + keyLine +
        "Placements]\n\"MainForm\"=\"0,0,1150,850,False,96\"\n\n" + keyLine +
        "Toolbars]\n\"MainToolbar\"=\"FileNewAction,FileOpenAction,-,FileSaveAction\"\n"
        "\"State\"=\"AAAA/wAAAAD9AAAAAAAABHYAAAMqAAAABAAAAAQAAAAIAAAACPwAAAABAAAAAgAAAAEAAAAWAE0AYQBp"
        "AG4AVABvAG8AbABiAGEAcgEAAAAA/////wAAAAAAAAAA\"\n\n";
    for (const char *platform : {"offscreen", "minimal"}) {
        SCOPED_TRACE(platform);
        SettingsHome home;
        ASSERT_TRUE(home.Ready()) << RunSummary(home.Prepared);
        home.RemoveSection("LocalSettings");
        QByteArray text = FileBytes(home.Settings());
        ASSERT_TRUE(text.endsWith("; End of file\n"));
        text.insert(text.size() - qsizetype(qstrlen("; End of file\n")), desktop);
        PutFileBytes(home.Settings(), text);

        QProcessEnvironment env = home.Home.Env;
        env.insert("QT_QPA_PLATFORM", platform);
        const ProgramRun::TResult r = home.RunAgain(env);
        ExpectTheRunWentOn(r, home);
        const QString after = QString::fromUtf8(FileBytes(home.Settings()));
        for (const QString &block : QString::fromUtf8(desktop).split("\n\n", Qt::SkipEmptyParts)) {
            QStringList lines = block.split('\n');
            const QString key = lines.takeFirst();
            // The key's lines as they stand now, in the file's order.
            const qsizetype at = after.indexOf(key + '\n');
            ASSERT_GE(at, 0) << key.toStdString() << after.toStdString();
            const QStringList now = after.mid(at, after.indexOf("\n\n", at) - at).split('\n').mid(1);
            // The run stores the folder, theme and find options beside the panes' values.
            if (key.endsWith("LocalSettings]")) {
                for (const QString &line : lines)
                    EXPECT_TRUE(now.contains(line)) << line.toStdString();
            } else {
                EXPECT_EQ(now.join('\n').toStdString(), lines.join('\n').toStdString());
            }
        }
    }
}

// A settings file that is a link to one kept elsewhere (with the user's other dotfiles): the
// run's write once replaced the link with a file of its own, and the file it named kept the old
// settings from then on.
TEST(ProgramSettingsFile, ASettingsFileThatIsALinkStaysOne)
{
    SettingsHome home;
    ASSERT_TRUE(home.Ready()) << RunSummary(home.Prepared);
    const QString kept = home.Home.Path() + "/dotfiles/user.reg";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(kept).absolutePath()));
    ASSERT_TRUE(QFile::rename(home.Settings(), kept));
    ASSERT_TRUE(QFile::link(kept, home.Settings()));
    home.RemoveSection("MRUFiles");
    ExpectTheRunWentOn(home.RunAgain(), home);
    EXPECT_EQ(QFileInfo(home.Settings()).symLinkTarget(), kept);
    EXPECT_TRUE(FileBytes(kept).contains("Tavrimoor\\MRUFiles]"));
}

// Reading the settings file costs a small multiple of its size, and a file the process has no
// memory left to read is left as it is: it is not damaged. A 32 MB file of short lines once cost
// about 700 MB (a list of its lines), and running out of memory there ended the program with
// std::bad_alloc (status 134). The address space is limited as `ulimit -v` does; one malloc
// arena per thread would reserve more than the file, so two are allowed.
TEST(ProgramSettingsFile, ALargeFileIsReadInLittleMemoryAndOneTooLargeForItIsLeftAsItIs)
{
    // AddressSanitizer reserves terabytes of address space for its shadow memory: a sanitized
    // program cannot start under any address-space limit.
    if (TestSupport::addressSanitizer)
        GTEST_SKIP() << "not under AddressSanitizer";
    const auto runLimited = [](const SettingsHome &home, int limitKb) {
        QFile::remove(home.Spool());
        QProcessEnvironment env = home.Home.Env;
        env.insert("MALLOC_ARENA_MAX", "2");
        QStringList args = {"-c", QStringLiteral("ulimit -v %1; exec \"$0\" \"$@\"").arg(limitKb),
                            ProgramRun::ProgramPath()};
        args += home.Arguments();
        QProcess shell;
        shell.setProcessEnvironment(env);
        shell.setWorkingDirectory(home.Home.Path() + "/later");
        shell.start("bash", args);
        ProgramRun::TResult r;
        r.Started = shell.waitForStarted(30000);
        r.Ended = shell.waitForFinished(ProgramRun::kRunBoundMs);
        r.Status = shell.exitStatus();
        r.ExitCode = shell.exitCode();
        r.Errors = QString::fromUtf8(shell.readAllStandardError());
        return r;
    };
    constexpr int kLimitKb = 1000 * 1000;
    {
        // 31 MB of blank lines among the saved logins: read whole, the script runs.
        SettingsHome home;
        ASSERT_TRUE(home.Ready()) << RunSummary(home.Prepared);
        home.AddToKey(kLoginList, QByteArray(31 * 1024 * 1024, '\n'));
        const ProgramRun::TResult r = runLimited(home, kLimitKb);
        ExpectTheRunWentOn(r, home);
        EXPECT_FALSE(r.Errors.contains("could not be read")) << RunSummary(r);
    }
    {
        // Two million short values need more than the limit leaves: the file stays as it is,
        // nothing is written over it, and the program ends on its own terms.
        SettingsHome home;
        ASSERT_TRUE(home.Ready()) << RunSummary(home.Prepared);
        QByteArray lines;
        for (int i = 0; lines.size() < 31 * 1024 * 1024; ++i)
            lines += "\"v" + QByteArray::number(i) + "\"=\"x\"\n";
        home.AddToKey(kLocalSettings, lines);
        const QByteArray before = FileBytes(home.Settings());
        const ProgramRun::TResult r = runLimited(home, kLimitKb * 6 / 10);
        EXPECT_TRUE(r.Ended) << RunSummary(r);
        EXPECT_EQ(r.Status, QProcess::NormalExit) << RunSummary(r);
        EXPECT_FALSE(r.Errors.contains("terminate called")) << RunSummary(r);
        // Which allocation meets the limit first depends on the threads' timing: the file's
        // read ("not enough memory to read it") or another ("not enough memory to go on").
        // Either way the run says so and ends on its own terms.
        EXPECT_TRUE(r.Errors.contains("not enough memory to")) << RunSummary(r);
        EXPECT_TRUE(QDir(home.Registry()).entryList({"user.reg.damaged-*"}).isEmpty());
        EXPECT_TRUE(FileBytes(home.Settings()) == before);
    }
}

namespace {

// A key of two text values making a block of exactly `bytes` bytes.
QByteArray JunkKey(int n, qint64 bytes)
{
    const QByteArray head = "[HKEY_CURRENT_USER\\Software\\Junk\\K" + QByteArray::number(n) +
                            "]\n\"A\"=\"\"\n\"B\"=\"\"\n\n";
    const qint64 fill = bytes - head.size();
    const qint64 a = fill / 2;
    return "[HKEY_CURRENT_USER\\Software\\Junk\\K" + QByteArray::number(n) + "]\n\"A\"=\"" +
           QByteArray(a, 'j') + "\"\n\"B\"=\"" + QByteArray(fill - a, 'k') + "\"\n\n";
}

// The settings file of `home` laid out as an oversized one met in use: 29 large keys, the
// login list (its saved logins and 20,000 more) ending at byte `listEnd`, then 3 large keys
// past the limit. Without its opening comment line when `older` (a file of an older build).
QByteArray OversizedSettings(const SettingsHome &home, qint64 listEnd, bool older)
{
    QByteArray text = FileBytes(home.Settings());
    text.replace("; End of file\n", "");
    if (older)
        text.replace(text.mid(text.indexOf("; Written by"), text.indexOf("\n[") -
                                                                text.indexOf("; Written by")),
                     "");
    const qsizetype at = text.indexOf(kLoginList);
    qsizetype end = text.indexOf("\n[", at + 1);
    end = end < 0 ? text.size() : end + 1;
    QByteArray list = text.mid(at, end - at);
    text.remove(at, end - at);
    if (!text.endsWith("\n\n"))
        text += "\n";
    // The added logins last: the list's last line is one of them.
    while (list.endsWith("\n\n"))
        list.chop(1);
    for (int i = 0; i < 20000; ++i)
        list += SavedLoginLine(i);
    list += "\n";
    const qint64 junk = listEnd - text.size() - list.size();
    for (int n = 0; n < 29; ++n)
        text += JunkKey(n, n < 28 ? junk / 29 : junk - 28 * (junk / 29));
    text += list;
    for (int n = 29; n < 32; ++n)
        text += JunkKey(n, 1000000);
    return text + "; End of file\n";
}

} // namespace

// A file past the 32 MB read limit is read up to its last key that lies whole within the limit:
// a login list ending in the last 64 KB before it was once dropped (the file rewritten without
// its logins, which then lived on only in the ".damaged" copy). Where what was read cannot be
// written back within the limit, the file is left as it is.
TEST(ProgramSettingsFile, AnOversizedFileKeepsEveryKeyWithinTheLimit)
{
    {
        SettingsHome home;
        ASSERT_TRUE(home.Ready()) << RunSummary(home.Prepared);
        const QByteArray text = OversizedSettings(home, kReadLimit - 20000, false);
        ASSERT_EQ(text.indexOf("\n[", text.indexOf(kLoginList) + 1) + 1, kReadLimit - 20000);
        PutFileBytes(home.Settings(), text);

        const ProgramRun::TResult r = home.RunAgain();
        ExpectTheRunWentOn(r, home);
        EXPECT_TRUE(r.Errors.contains("larger than 32 MB")) << RunSummary(r);
        const QByteArray kept = FileBytes(home.Settings());
        EXPECT_LE(kept.size(), kReadLimit);
        EXPECT_EQ(kept.count("=\"VER=4,KEY=bench_login_"), 20000);
        EXPECT_TRUE(kept.contains("\"SQLite sample\"="));
        // The 30th key lies across the limit: its lines within it are kept.
        EXPECT_EQ(kept.count("[HKEY_CURRENT_USER\\Software\\Junk\\K"), 30);
        const QStringList aside = QDir(home.Registry()).entryList({"user.reg.damaged-*"});
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(FileBytes(home.Registry() + "/" + aside.first()), text);
    }
    {
        SettingsHome home;
        ASSERT_TRUE(home.Ready()) << RunSummary(home.Prepared);
        // Rewritten, the keys within the limit gain the opening line and pass it.
        const QByteArray text = OversizedSettings(home, kReadLimit - 10, true);
        PutFileBytes(home.Settings(), text);

        for (int run = 0; run < 2; ++run) {
            const ProgramRun::TResult r = home.RunAgain();
            ExpectTheRunWentOn(r, home);
            EXPECT_EQ(TimesSaid(r.Errors, "it was left as it is"), 1) << RunSummary(r);
            EXPECT_TRUE(FileBytes(home.Settings()) == text);
            EXPECT_TRUE(QDir(home.Registry()).entryList({"user.reg.damaged-*"}).isEmpty());
        }
    }
}

// A login list whose last line ends right at the 32 MB read limit (its blank line and the next
// key past it) was dropped whole: "-u" then found no login ("There is no saved login named"),
// and the file was rewritten without any. Every line whose line feed lies within the limit is
// read, and the cut is told once. Where what was read fits the limit again it replaces the
// file, which is kept aside; where it does not, the file stays as it is.
TEST(ProgramSettingsFile, ALoginListEndingAtTheLimitKeepsEveryWholeLine)
{
    struct Case
    {
        const char *name;
        qint64 listEnd; // the byte after the list's blank line
        bool setAside;  // rewritten with what was read
        int kept;       // of the 20,000 logins added, in the live file
    };
    for (const Case c : {Case{"its last line ends at the limit", kReadLimit + 1, false, 20000},
                         Case{"one byte past", kReadLimit + 2, true, 19999},
                         Case{"one byte before", kReadLimit, false, 20000}}) {
        SCOPED_TRACE(c.name);
        SettingsHome home;
        ASSERT_TRUE(home.Ready()) << RunSummary(home.Prepared);
        const QByteArray text = OversizedSettings(home, c.listEnd, false);
        ASSERT_EQ(text.indexOf("\n[", text.indexOf(kLoginList) + 1) + 1, c.listEnd);
        PutFileBytes(home.Settings(), text);

        const ProgramRun::TResult r = home.RunAgain();
        ExpectTheRunWentOn(r, home); // its login ("SQLite sample") heads the list
        EXPECT_EQ(TimesSaid(r.Errors, "larger than 32 MB"), 1) << RunSummary(r);
        const QByteArray live = FileBytes(home.Settings());
        EXPECT_EQ(live.count("=\"VER=4,KEY=bench_login_"), c.kept);
        const QStringList aside = QDir(home.Registry()).entryList({"user.reg.damaged-*"});
        if (c.setAside) {
            ASSERT_EQ(aside.size(), 1);
            EXPECT_TRUE(FileBytes(home.Registry() + "/" + aside.first()) == text);
        } else {
            EXPECT_TRUE(aside.isEmpty());
            EXPECT_TRUE(live == text);
        }
    }
}

// A 16 MB file of 80,000 saved logins under an address-space limit (`ulimit -v`) that leaves
// too little for a rewrite: the failed write once made the next read fail too, and the readable
// file was set aside with the live one emptied of its logins; at other limits the run ended in
// std::bad_alloc (status 134) or waited for ever on a drawing thread that was never made. Every
// run ends now, at status 0 or with a line saying why at status 1, and the live file keeps
// every login.
TEST(ProgramSettingsFile, AnAddressSpaceLimitNeverCostsTheSavedLogins)
{
    if (TestSupport::addressSanitizer)
        GTEST_SKIP() << "not under AddressSanitizer";
    constexpr int kLogins = 80000;
    SettingsHome home;
    ASSERT_TRUE(home.Ready()) << RunSummary(home.Prepared);
    QByteArray lines;
    for (int i = 0; i < kLogins; ++i)
        lines += SavedLoginLine(i).replace(",CMT=,", "," + QByteArray("CMT=") +
                                                         QByteArray(70, 'c') + ",");
    home.AddToKey(kLoginList, lines);
    ASSERT_GT(QFileInfo(home.Settings()).size(), 16 * 1000 * 1000);
    for (const int limitKb : {250000, 350000, 500000}) {
        SCOPED_TRACE(limitKb);
        home.RemoveSection("MenuChecks"); // stored anew: a rewrite to make
        QFile::remove(home.Spool());
        QProcess shell;
        shell.setProcessEnvironment(home.Home.Env);
        shell.setWorkingDirectory(home.Home.Path() + "/later");
        shell.start("bash", QStringList{"-c", QStringLiteral("ulimit -v %1; exec \"$0\" \"$@\"")
                                                  .arg(limitKb),
                                        ProgramRun::ProgramPath()} +
                                home.Arguments());
        ASSERT_TRUE(shell.waitForStarted(30000));
        const bool ended = shell.waitForFinished(120000);
        if (!ended) {
            shell.kill();
            shell.waitForFinished();
        }
        const QString errors = QString::fromUtf8(shell.readAllStandardError());
        EXPECT_TRUE(ended) << errors.toStdString();
        EXPECT_EQ(shell.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_TRUE(shell.exitCode() == 0 || (shell.exitCode() == 1 && errors.contains("tavrimoor")))
            << shell.exitCode() << "\n" << errors.toStdString();
        EXPECT_FALSE(errors.contains("terminate called")) << errors.toStdString();
        EXPECT_EQ(FileBytes(home.Settings()).count("=\"VER=4,KEY=bench_login_"), kLogins)
            << errors.toStdString();
        EXPECT_TRUE(QDir(home.Registry()).entryList({"user.reg.damaged-*"}).isEmpty())
            << errors.toStdString();
    }
}

// Every value of the settings tree stored with another data type (dword, then hex), together
// with the ones met in use (a saved login, the window's placement, the toolbar layout, the
// schema browser's state, a driver's settings): the run never ends in "terminate called" (a
// driver setting once did, status 134), and each value the program reads is named once on
// stderr. A saved login of the wrong type is named where "-u" asks for it.
TEST(ProgramSettingsFile, EveryValueOfTheWrongTypeIsToldOnceAndNeverEndsTheRun)
{
    for (const QByteArray &wrong : {QByteArray("dword:00000001"), QByteArray("hex:41,00")}) {
        SCOPED_TRACE(wrong.toStdString());
        SettingsHome home;
        ASSERT_TRUE(home.Ready()) << RunSummary(home.Prepared);
        const QByteArray rivaz = "[HKEY_CURRENT_USER\\Software\\Korvane\\RivazA";
        QByteArray text = FileBytes(home.Settings());
        text.replace("; End of file\n",
                     rivaz + "\\DriverInfo]\n\"PostgreSQL\"=\"D32=x\"\n\n" + kLocalSettings +
                         "\n\"SQLBuilderShowing\"=\"1\"\n\n"
                         "[HKEY_CURRENT_USER\\Software\\Korvane\\Tavrimoor\\Placements]\n"
                         "\"MainForm\"=\"0,0,1000,700,False,96\"\n\n"
                         "[HKEY_CURRENT_USER\\Software\\Korvane\\Tavrimoor\\Toolbars]\n"
                         "\"MainToolbar\"=\"FileOpen\"\n\"State\"=\"AAAA\"\n\n; End of file\n");
        text.replace(kLoginList + "\n", kLoginList + "\n\"Broken\"=\"VER=4,KEY=Broken\"\n");
        // Every text value becomes one of the wrong type, but the login the run uses.
        QStringList turned;
        QString key;
        QStringList lines = QString::fromUtf8(text).split('\n');
        for (QString &line : lines) {
            if (line.startsWith('['))
                key = line.mid(1, line.size() - 2);
            static const QRegularExpression value("^\"([^\"]*)\"=\".*\"$");
            const QRegularExpressionMatch m = value.match(line);
            if (!m.hasMatch() || m.captured(1) == "SQLite sample")
                continue;
            line = "\"" + m.captured(1) + "\"=" + QString::fromLatin1(wrong);
            turned << "\"" + m.captured(1) + "\" under \"" + key + "\"";
        }
        PutFileBytes(home.Settings(), lines.join('\n').toUtf8());
        ASSERT_GT(turned.size(), 12);

        const ProgramRun::TResult r = home.RunAgain();
        ExpectTheRunWentOn(r, home);
        int told = 0;
        for (const QString &value : turned) {
            EXPECT_LE(TimesSaid(r.Errors, value), 1) << value.toStdString() << RunSummary(r);
            told += TimesSaid(r.Errors, value);
        }
        for (const char *met : {"\"PostgreSQL\" under \"HKEY_CURRENT_USER\\Software\\Korvane\\RivazA\\DriverInfo\"",
                                "\"MainToolbar\" under \"HKEY_CURRENT_USER\\Software\\Korvane\\Tavrimoor\\Toolbars\"",
                                "\"State\" under \"HKEY_CURRENT_USER\\Software\\Korvane\\Tavrimoor\\Toolbars\"",
                                "\"MainForm\" under \"HKEY_CURRENT_USER\\Software\\Korvane\\Tavrimoor\\Placements\"",
                                "\"SQLBuilderShowing\" under \"HKEY_CURRENT_USER\\Software\\Korvane\\Tavrimoor\\LocalSettings\""})
            EXPECT_EQ(TimesSaid(r.Errors, met), 1) << met << RunSummary(r);
        // Options are told in words of their own.
        EXPECT_GT(told + TimesSaid(r.Errors, "The option value"), 10) << RunSummary(r);

        QStringList broken = home.Arguments();
        broken[0] = "-u:Broken";
        QFile::remove(home.Spool());
        const ProgramRun::TResult b =
            ProgramRun::Run(home.Home.Env, home.Home.Path() + "/later", broken);
        EXPECT_TRUE(b.Ended) << RunSummary(b);
        EXPECT_EQ(b.ExitCode, 1) << RunSummary(b);
        EXPECT_FALSE(b.Errors.contains("terminate called")) << RunSummary(b);
        EXPECT_EQ(TimesSaid(b.Errors, "\"Broken\" under \"HKEY_CURRENT_USER\\Software\\Korvane\\RivazA\\List\""), 1)
            << RunSummary(b);
    }
}

// Eight unattended runs at once, each with a script of its own: every script reaches the
// recent files (a copy once wrote its whole list over another's entry).
TEST(ProgramSettingsFile, CopiesRunningAtOnceKeepEachOthersRecentFiles)
{
    SettingsHome home;
    ASSERT_TRUE(home.Ready()) << RunSummary(home.Prepared);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        home.RemoveSection("MRUFiles");
        std::vector<std::unique_ptr<QProcess>> runs;
        QStringList scripts;
        for (int i = 0; i < 8; ++i) {
            const QString script =
                home.Home.Path() + QStringLiteral("/copy%1-%2.sql").arg(round).arg(i);
            PutFileBytes(script, "select count(*) from customers;\n");
            scripts << script;
            auto run = std::make_unique<QProcess>();
            run->setProcessEnvironment(home.Home.Env);
            run->setWorkingDirectory(home.Home.Path() + "/later");
            run->start(ProgramRun::ProgramPath(), {"-u:SQLite sample", "-a:" + script, "-x"});
            runs.push_back(std::move(run));
        }
        for (auto &run : runs) {
            ASSERT_TRUE(run->waitForFinished(ProgramRun::kRunBoundMs));
            EXPECT_EQ(run->exitCode(), 0) << run->readAllStandardError().toStdString();
        }
        const QByteArray settings = FileBytes(home.Settings());
        const qsizetype at = settings.indexOf("\"Filelist\"=");
        const QByteArray list = settings.mid(at, settings.indexOf('\n', at) - at);
        for (const QString &script : scripts)
            EXPECT_TRUE(list.contains(script.toUtf8())) << script.toStdString() << "\n"
                                                        << list.toStdString();
    }
}

// A desktop start while another process holds the settings file's lock: what the start stores
// waits for the lock off the window's thread, so the window is painted while the lock is held
// (the waits here would last minutes), and it reaches the file once the lock is let go.
TEST(ProgramSettingsFile, AHeldLockNeverStopsTheWindow)
{
    SettingsHome home;
    ASSERT_TRUE(home.Ready()) << RunSummary(home.Prepared);
    home.RemoveSection("MenuChecks");
    const quint64 before = home.Rewrites();
    // Not inherited by the program: its copy would keep the lock.
    const int fd =
        ::open(QFile::encodeName(home.Settings() + ".lock").constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);

    QProcessEnvironment env = home.Home.Env;
    env.insert("TAVRIMOOR_MUTEX_TIMEOUT_MS", "600000");
    env.insert("TAVRIMOOR_STARTUP_PROBE", "1");
    QProcess desktop;
    desktop.setProcessEnvironment(env);
    desktop.setWorkingDirectory(home.Home.Path());
    desktop.start(ProgramRun::ProgramPath(), {});
    ASSERT_TRUE(desktop.waitForStarted(30000));
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    while (!output.contains("painted") && clock.elapsed() < 120000 &&
           desktop.state() == QProcess::Running) {
        desktop.waitForReadyRead(200);
        output += desktop.readAllStandardOutput();
    }
    const quint64 whileHeld = home.Rewrites();
    // The desktop's end stores the window's state: it waits for the lock, the window gone.
    desktop.terminate();
    desktop.waitForFinished(2000);
    ::close(fd); // lets go of the lock
    const bool ended = desktop.waitForFinished(180000);
    if (!ended)
        desktop.kill();
    const QString errors = QString::fromUtf8(desktop.readAllStandardError());
    EXPECT_TRUE(output.contains("painted")) << output.constData() << errors.toStdString();
    EXPECT_EQ(whileHeld, before);
    EXPECT_TRUE(ended) << errors.toStdString();
    EXPECT_GT(home.Rewrites(), before) << errors.toStdString();
    EXPECT_TRUE(FileBytes(home.Settings()).contains("Tavrimoor\\MenuChecks]"));
    EXPECT_FALSE(errors.contains("could not be locked")) << errors.toStdString();
}

namespace {

const QByteArray kTools = "[HKEY_CURRENT_USER\\Software\\Korvane\\Tools]";

// The line of a value in a key's block; empty when the key or the value is not there.
QByteArray ValueLine(const QByteArray &file, const QByteArray &keyLine, const QByteArray &name)
{
    const qsizetype key = file.indexOf(keyLine + "\n");
    if (key < 0)
        return {};
    const qsizetype end = file.indexOf("\n[", key + 1);
    const QByteArray block = file.mid(key, end < 0 ? -1 : end - key);
    const qsizetype at = block.indexOf("\n\"" + name + "\"=");
    if (at < 0)
        return {};
    return block.mid(at + 1, block.indexOf('\n', at + 1) - at - 1);
}

// Replaces a value's line in a key's block (the key and the value must be in the file).
void SetValueLine(const QString &settings, const QByteArray &keyLine, const QByteArray &name,
                  const QByteArray &line)
{
    QByteArray text = FileBytes(settings);
    const QByteArray old = ValueLine(text, keyLine, name);
    ASSERT_FALSE(old.isEmpty()) << line.toStdString();
    text.replace(text.indexOf(old, text.indexOf(keyLine)), old.size(), line);
    PutFileBytes(settings, text);
}

std::string ToolsLine(const QString &program)
{
    return ("\"Tavrimoor\"=\"" + program.toUtf8() + "\"").toStdString();
}

std::string ToolsLineIn(const QByteArray &file)
{
    return ValueLine(file, kTools, "Tavrimoor").toStdString();
}

// The program's window, offscreen, whose rewrites of the settings file fail as on a full disk
// (a file-size limit below the file's size, lifted later as a freed disk would be).
class LimitedDesktop
{
public:
    explicit LimitedDesktop(const SettingsHome &home)
    {
        QProcessEnvironment env = home.Home.Env;
        env.insert("TAVRIMOOR_STARTUP_PROBE", "1");
        m_program.setProcessEnvironment(env);
        m_program.setWorkingDirectory(home.Home.Path() + "/later");
        // The soft limit only, so that it can be lifted.
        m_program.start("bash", {"-c", "trap - XFSZ; ulimit -S -f 128; exec \"$0\"",
                                 ProgramRun::ProgramPath()});
    }
    ~LimitedDesktop()
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(30000);
        }
    }

    // Until the window is painted and has said that a change of its start is kept.
    bool WaitUntilPending()
    {
        QElapsedTimer clock;
        clock.start();
        while (!(m_output.contains("painted") && m_errors.contains("The change is kept")) &&
               clock.elapsed() < 120000 && m_program.state() != QProcess::NotRunning) {
            m_program.waitForReadyRead(200);
            m_output += m_program.readAllStandardOutput();
            m_errors += QString::fromUtf8(m_program.readAllStandardError());
        }
        return m_errors.contains("The change is kept");
    }
    // Bytes the program has written so far, to any file.
    qint64 BytesWritten() const
    {
        QFile io(QStringLiteral("/proc/%1/io").arg(m_program.processId()));
        if (!io.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : io.readAll().split('\n'))
            if (line.startsWith("wchar:"))
                return line.mid(6).trimmed().toLongLong();
        return -1;
    }
    void LiftTheLimit()
    {
        QProcess::execute("prlimit",
                          {"--pid", QString::number(m_program.processId()), "--fsize=unlimited"});
    }
    // The window ends as at the desktop's end (what is pending gets its try), then stderr.
    QString End()
    {
        m_program.terminate();
        if (!m_program.waitForFinished(120000))
            return "did not end";
        return m_errors + QString::fromUtf8(m_program.readAllStandardError());
    }

private:
    QProcess m_program;
    QByteArray m_output;
    QString m_errors;
};

// A home whose settings file is larger than the limit above, with the program's path in
// "Tools" set to another, so that a start changes it.
void PrepareForALimitedCopy(const SettingsHome &home)
{
    home.AddToKey(kLoginList, [] {
        QByteArray lines;
        for (int i = 0; i < 3000; ++i)
            lines += SavedLoginLine(i);
        return lines;
    }());
    SetValueLine(home.Settings(), kTools, "Tavrimoor", QByteArray::fromStdString(ToolsLine("/old/tavrimoor")));
}

} // namespace

// Copy A's change waits (its writes fail) while copy B changes or deletes the same setting:
// A's change once landed over B's later one when A could write again (the program's path in
// "Tools" went back to A's, a deleted key came back). B's change stands now, A's user is told
// which change was not written, and A's other changes reach the file.
TEST(ProgramSettingsFile, AWaitingChangeNeverUndoesAnotherCopysLaterOne)
{
    for (const QByteArray other : {"changed", "deleted"}) {
        SCOPED_TRACE(other.toStdString());
        SettingsHome home;
        ASSERT_TRUE(home.Ready()) << RunSummary(home.Prepared);
        PrepareForALimitedCopy(home);
        home.RemoveSection("MenuChecks"); // stored by A at its end
        LimitedDesktop a(home);
        ASSERT_TRUE(a.WaitUntilPending()) << a.End().toStdString();

        // B: another copy of the program, at a path of its own, run to its end; or a
        // deletion of the whole key made under the lock, as any copy makes it.
        const QString programB = home.Home.Path() + "/b/tavrimoor";
        if (other == "changed") {
            ASSERT_TRUE(QDir().mkpath(home.Home.Path() + "/b"));
            ASSERT_TRUE(QFile::copy(ProgramRun::ProgramPath(), programB));
            QProcess b;
            b.setProcessEnvironment(home.Home.Env);
            b.setWorkingDirectory(home.Home.Path() + "/first");
            b.start(programB, home.Arguments());
            ASSERT_TRUE(b.waitForFinished(ProgramRun::kRunBoundMs));
            ASSERT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
            ASSERT_EQ(ToolsLineIn(FileBytes(home.Settings())),
                      ToolsLine(programB));
        } else {
            const int fd = ::open(QFile::encodeName(home.Settings() + ".lock").constData(),
                                  O_RDWR | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::flock(fd, LOCK_EX), 0);
            QByteArray text = FileBytes(home.Settings());
            const qsizetype at = text.indexOf(kTools);
            qsizetype end = text.indexOf("\n[", at);
            if (end < 0)
                end = text.indexOf("\n; End of file", at);
            ASSERT_GT(end, at);
            text.remove(at, end + 1 - at);
            const QString fresh = home.Settings() + ".new";
            PutFileBytes(fresh, text);
            ASSERT_TRUE(::rename(QFile::encodeName(fresh).constData(),
                                 QFile::encodeName(home.Settings()).constData()) == 0);
            ::close(fd);
        }

        a.LiftTheLimit();
        const QString errors = a.End();
        const QByteArray after = FileBytes(home.Settings());
        if (other == "changed")
            EXPECT_EQ(ToolsLineIn(after), ToolsLine(programB));
        else
            EXPECT_FALSE(after.contains(kTools)) << errors.toStdString();
        EXPECT_EQ(TimesSaid(errors, "Your change of the setting \"Tavrimoor\" under "
                                    "\"HKEY_CURRENT_USER\\Software\\Korvane\\Tools\" was not "
                                    "written"),
                  1)
            << errors.toStdString();
        EXPECT_TRUE(after.contains("Tavrimoor\\MenuChecks]")) << errors.toStdString();
        // The reason and what becomes of the change are two sentences.
        EXPECT_TRUE(errors.contains("File too large. The change is kept")) << errors.toStdString();
    }
}

// A write that keeps failing once rewrote the whole file every second for as long as the
// program ran; the pause between tries grows now.
TEST(ProgramSettingsFile, AWriteThatKeepsFailingIsTriedLessAndLessOften)
{
    SettingsHome home;
    ASSERT_TRUE(home.Ready()) << RunSummary(home.Prepared);
    PrepareForALimitedCopy(home);
    LimitedDesktop a(home);
    ASSERT_TRUE(a.WaitUntilPending()) << a.End().toStdString();
    const qint64 start = a.BytesWritten();
    QThread::msleep(12000);
    const qint64 written = a.BytesWritten() - start;
    // Each try writes up to the limit (128 KiB) before it fails: a try a second would be
    // twelve of them, pauses of 1, 2, 4 and 8 seconds four.
    EXPECT_LE(written, 5 * 128 * 1024) << a.End().toStdString();
}

// A run ending while another process holds the settings lock for a little longer than one
// wait: the wait the run began before its end ran out at the end and its change was dropped
// (the file was rewritten without it). Every change pending at the end gets a try of its own.
TEST(ProgramSettingsFile, ARunEndingWhileTheLockIsHeldKeepsItsChange)
{
    SettingsHome home;
    ASSERT_TRUE(home.Ready()) << RunSummary(home.Prepared);
    SetValueLine(home.Settings(), kTools, "Tavrimoor", QByteArray::fromStdString(ToolsLine("/old/tavrimoor")));
    home.RemoveSection("MRUFiles");
    const int fd =
        ::open(QFile::encodeName(home.Settings() + ".lock").constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    QProcessEnvironment env = home.Home.Env;
    env.insert("TAVRIMOOR_MUTEX_TIMEOUT_MS", "4000"); // held 1.5 times as long
    QFile::remove(home.Spool());
    QProcess run;
    run.setProcessEnvironment(env);
    run.setWorkingDirectory(home.Home.Path() + "/later");
    run.start(ProgramRun::ProgramPath(), home.Arguments());
    ASSERT_TRUE(run.waitForStarted(30000));
    QThread::msleep(6000);
    ::close(fd);
    ASSERT_TRUE(run.waitForFinished(ProgramRun::kRunBoundMs));
    const QString errors = QString::fromUtf8(run.readAllStandardError());
    EXPECT_EQ(run.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(home.ScriptRan());
    const QByteArray after = FileBytes(home.Settings());
    EXPECT_EQ(ToolsLineIn(after), ToolsLine(ProgramRun::ProgramPath()))
        << errors.toStdString();
    EXPECT_TRUE(
        ValueLine(after, "[HKEY_CURRENT_USER\\Software\\Korvane\\Tavrimoor\\MRUFiles]", "Filelist")
            .contains(home.Script().toUtf8()))
        << errors.toStdString();
    EXPECT_LE(TimesSaid(errors, "could not be locked"), 1) << errors.toStdString();
}

// A damaged settings file reached through a link (its last line missing): the link itself was
// kept aside and a new file made in its place, so every later setting left the linked file.
// The file at the link's end is kept aside now, beside itself, and the link stays.
TEST(ProgramSettingsFile, ADamagedLinkedFileIsKeptAsideAtTheLinksEnd)
{
    SettingsHome home;
    ASSERT_TRUE(home.Ready()) << RunSummary(home.Prepared);
    const QString dot = home.Home.Path() + "/dot";
    ASSERT_TRUE(QDir().mkpath(dot));
    ASSERT_TRUE(QFile::rename(home.Settings(), dot + "/user.reg"));
    ASSERT_EQ(::symlink("../dot/user.reg", QFile::encodeName(home.Settings()).constData()), 0);
    QByteArray text = FileBytes(dot + "/user.reg");
    ASSERT_TRUE(text.endsWith("; End of file\n"));
    text.chop(int(qstrlen("; End of file\n")));
    PutFileBytes(dot + "/user.reg", text);
    home.RemoveSection("MRUFiles");

    const ProgramRun::TResult r = home.RunAgain();
    ExpectTheRunWentOn(r, home);
    EXPECT_EQ(QFile::symLinkTarget(home.Settings()), dot + "/user.reg");
    const QStringList aside = QDir(dot).entryList({"user.reg.damaged-*"}, QDir::Files);
    EXPECT_EQ(aside.size(), 1) << RunSummary(r);
    EXPECT_TRUE(QDir(home.Registry())
                    .entryList({"user.reg.damaged-*"}, QDir::AllEntries | QDir::System)
                    .isEmpty());
    const QFileInfo linked(dot + "/user.reg");
    EXPECT_TRUE(linked.isFile() && !linked.isSymLink());
    EXPECT_TRUE(FileBytes(dot + "/user.reg").contains("Tavrimoor\\MRUFiles]")) << RunSummary(r);
}

// A copy ends while another copy has changed settings it read at its start: it once wrote back
// what it had read (the theme, a menu check, the find options), undoing the other copy's change
// though its own user changed nothing there. The other copy's change stands now; what this copy
// did change itself (the recent files) is written.
namespace {

// Values a copy reads at its start (as the first run stored them), and what another copy
// makes of them while it runs.
const struct
{
    QByteArray Read, Changed;
} kChangedByAnotherCopy[] = {
    {"\"ThemeName\"=\"Windows Default\"", "\"ThemeName\"=\"Dark Theme\""},
    {"\"FavAutoRun\"=\"0\"", "\"FavAutoRun\"=\"1\""},
    {"\"FindOptions\"=\"frucDown\"", "\"FindOptions\"=\"frucDown,frucWholeWord\""},
};

// Starts the program on a script that spools a line first, and waits for the line.
void StartAndAwaitSpool(QProcess &copy, const SettingsHome &home, const QStringList &arguments,
                        const QString &marker)
{
    copy.setProcessEnvironment(home.Home.Env);
    copy.setWorkingDirectory(home.Home.Path() + "/later");
    copy.start(ProgramRun::ProgramPath(), arguments);
    ASSERT_TRUE(copy.waitForStarted(30000));
    QElapsedTimer waited;
    waited.start();
    while (!FileBytes(marker).contains("1") && copy.state() == QProcess::Running &&
           waited.elapsed() < ProgramRun::kRunBoundMs)
        QThread::msleep(20);
    ASSERT_EQ(copy.state(), QProcess::Running) << "the run ended before the other copy's change";
}

// The other copy's change, under the lock as any copy makes it.
void ChangeAsAnotherCopy(const SettingsHome &home)
{
    const QByteArray before = FileBytes(home.Settings());
    for (const auto &v : kChangedByAnotherCopy)
        ASSERT_TRUE(before.contains(v.Read + "\n")) << v.Read.toStdString();
    const int fd =
        ::open(QFile::encodeName(home.Settings() + ".lock").constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    QByteArray text = FileBytes(home.Settings());
    for (const auto &v : kChangedByAnotherCopy)
        text.replace(v.Read + "\n", v.Changed + "\n");
    const QString fresh = home.Settings() + ".new";
    PutFileBytes(fresh, text);
    ASSERT_EQ(::rename(QFile::encodeName(fresh).constData(),
                       QFile::encodeName(home.Settings()).constData()),
              0);
    ::close(fd);
}

} // namespace

TEST(ProgramSettingsFile, ACopyEndingNeverPutsBackWhatAnotherCopyChangedSince)
{
    SettingsHome home;
    ASSERT_TRUE(home.Ready()) << RunSummary(home.Prepared);
    home.RemoveSection("MRUFiles"); // stored by the run

    // The run spools a line, then counts long enough for the other copy's change.
    const QString marker = home.Home.Path() + "/started.lst";
    PutFileBytes(home.Script(),
                 QStringLiteral("SPOOL '%1';\nselect 1 as a;\nSPOOL OFF;\n"
                                "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                "WHERE x < 6000000) SELECT count(*) AS n FROM c;\n")
                     .arg(marker)
                     .toUtf8());
    QProcess a;
    ASSERT_NO_FATAL_FAILURE(StartAndAwaitSpool(a, home, home.Arguments(), marker));
    ASSERT_NO_FATAL_FAILURE(ChangeAsAnotherCopy(home));
    const bool stillRunning = a.state() == QProcess::Running;

    ASSERT_TRUE(a.waitForFinished(ProgramRun::kRunBoundMs));
    const QString errors = QString::fromUtf8(a.readAllStandardError());
    EXPECT_EQ(a.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(stillRunning) << "the run ended before the other copy's change";
    EXPECT_EQ(errors, QString());
    const QByteArray after = FileBytes(home.Settings());
    for (const auto &v : kChangedByAnotherCopy)
        EXPECT_TRUE(after.contains(v.Changed + "\n")) << after.toStdString();
    EXPECT_TRUE(after.contains("Tavrimoor\\MRUFiles]")) << after.toStdString();
}

// A desktop copy ended by SIGTERM (the session's end) saves its window's state and then its
// settings again as the window goes. (Where it is seen, the toolbars it rewrites whole in
// between make no other value its own to put back: the desktop tests of two copies.)
TEST(ProgramSettingsFile, ADesktopCopyEndedBySigtermNeverPutsBackWhatAnotherCopyChangedSince)
{
    SettingsHome home;
    ASSERT_TRUE(home.Ready()) << RunSummary(home.Prepared);
    const QString marker = home.Home.Path() + "/started.lst";
    PutFileBytes(home.Script(),
                 QStringLiteral("SPOOL '%1';\nselect 1 as a;\nSPOOL OFF;\n").arg(marker).toUtf8());
    QProcess desktop;
    ASSERT_NO_FATAL_FAILURE(StartAndAwaitSpool(
        desktop, home, {"-u:SQLite sample", "-a:" + home.Script()}, marker));
    ASSERT_NO_FATAL_FAILURE(ChangeAsAnotherCopy(home));
    ::kill(pid_t(desktop.processId()), SIGTERM);
    ASSERT_TRUE(desktop.waitForFinished(ProgramRun::kRunBoundMs));
    EXPECT_EQ(desktop.exitCode(), 0) << desktop.readAllStandardError().toStdString();
    const QByteArray after = FileBytes(home.Settings());
    for (const auto &v : kChangedByAnotherCopy)
        EXPECT_TRUE(after.contains(v.Changed + "\n")) << after.toStdString();
}
