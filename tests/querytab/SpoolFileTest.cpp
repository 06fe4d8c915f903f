/*
 * These tests run SPOOL commands against real files in a temporary folder and compare what ends up
 * there, mostly byte by byte. The fixture's spool object takes its folder, program name and log
 * sink from callbacks, so a test gives a command, writes lines, closes the spool and then reads
 * the file back. Later tests drive the underlying text and log file classes directly, for write
 * errors, reopening and the size limit. Refused commands are expected as exceptions, while a
 * failure in the middle of spooling is expected as a false return and one log line.
 */
#include "querytab/spool/TabSpool.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/file.h>

namespace {

// A file that cannot be opened gives a marker text and not an empty array, so a comparison can
// tell a missing file from an empty one.
QByteArray ReadAll(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString &Path, const QByteArray &Bytes)
{
    QFile f(Path);
    // ASSERT_TRUE leaves only this helper when it fails; the calling test is marked failed but
    // runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Bytes);
}

// Copies the code units in the byte order of the machine, which is UTF-16LE on a little-endian
// one. The size counts units, hence the factor 2: "a\r\n" gives 6 bytes, with no terminator.
QByteArray Utf16(const QString &Text)
{
    return QByteArray(reinterpret_cast<const char *>(Text.utf16()), Text.size() * 2);
}

const QByteArray BomUtf8("\xEF\xBB\xBF");
const QByteArray BomUtf16("\xFF\xFE");

struct SpoolFixture : ::testing::Test
{
    // Declared before the spool object and so destroyed after it: the folder is removed only once
    // the spool is gone.
    QTemporaryDir dir;
    TTabSpool spool;
    QStringList log;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        spool.DefaultSpoolDir = [this] { return dir.path(); };
        spool.AppDisplayName = [] { return QStringLiteral("Tavrimoor"); };
        spool.OnLogLine = [this](const QString &l) { log << l; };
        // Off by default, since the feedback line would stand before the lines that the byte
        // comparisons expect. The test of that line turns it on again.
        spool.FeedbackFlag = false;
    }
    QString Path(const QString &Name) const { return dir.filePath(Name); }
};

using SpoolFileTest = SpoolFixture;

TEST_F(SpoolFileTest, EncodingMatrixByteByByte)
{
    // The omega needs more than one byte in either encoding, so a wrong choice shows at once: the
    // line is CE A9 78 0D 0A in UTF-8 and A9 03 78 00 0D 00 0A 00 in UTF-16LE.
    const QString line = QStringLiteral("\u03A9x");
    const QByteArray utf8Line = line.toUtf8() + "\r\n";
    const QByteArray utf16Line = Utf16(line + "\r\n");
    struct Existing
    {
        const char *name;
        bool exists;
        QByteArray content;
        QByteArray appended; // what APPEND adds
        QByteArray replaced; // the whole file after REPLACE
    };
    // An existing file with content keeps its encoding, and keeps or lacks its byte order mark as
    // before, even when replaced. APPEND adds a mark only where there is no content yet, as in the
    // new and the empty file. The case without a mark holds C3 A9, so only its content can show
    // that it is UTF-8.
    const Existing kinds[] = {
        {"new", false, {}, BomUtf8 + utf8Line, BomUtf8 + utf8Line},
        {"utf16le-bom", true, BomUtf16 + Utf16("a\r\n"), utf16Line, BomUtf16 + utf16Line},
        {"utf8-bom", true, BomUtf8 + "a\r\n", utf8Line, BomUtf8 + utf8Line},
        {"utf8-no-bom", true, QString("\u00e9\r\n").toUtf8(), utf8Line, utf8Line},
        {"empty", true, QByteArray(""), BomUtf8 + utf8Line, BomUtf8 + utf8Line},
    };
    for (const Existing &k : kinds) {
        for (const char *mode : {"CREATE", "APPEND", "REPLACE"}) {
            SCOPED_TRACE(std::string(k.name) + " " + mode);
            const QString file = Path(QString("%1-%2.lst").arg(k.name, mode));
            if (k.exists)
                WriteAll(file, k.content);
            const QString cmd = QString("SPOOL '%1' %2;").arg(file, mode);
            // CREATE must refuse a file that exists, even an empty one, and leave both its bytes
            // and the spool state alone.
            if (k.exists && QString(mode) == "CREATE") {
                EXPECT_THROW(spool.RunSpoolCommand(cmd), ESpoolCommandError);
                EXPECT_FALSE(spool.IsSpooling());
                EXPECT_EQ(ReadAll(file), k.content);
                continue;
            }
            spool.RunSpoolCommand(cmd);
            ASSERT_TRUE(spool.IsSpooling());
            EXPECT_TRUE(spool.SpoolLine(line));
            spool.RunSpoolCommand("spool off");
            EXPECT_FALSE(spool.IsSpooling());
            // The last branch is CREATE, reached only for the new file because the existing ones
            // have already gone on to the next mode.
            const QByteArray expected = QString(mode) == "APPEND"    ? k.content + k.appended
                                        : QString(mode) == "REPLACE" ? k.replaced
                                                                     : BomUtf8 + utf8Line;
            EXPECT_EQ(ReadAll(file).toHex(' '), expected.toHex(' '));
        }
    }
    // The refused CREATE commands were reported by exception alone, not by a log line as well.
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(SpoolFileTest, SetEncodingAndAnsiFiles)
{
    // A new file in the encoding SET ENCODING names.
    spool.SetEncodingName = "UTF-16LE";
    spool.RunSpoolCommand("spool a.lst");
    spool.SpoolLine("hi");
    spool.CloseSpool();
    EXPECT_EQ(ReadAll(Path("a.lst")), BomUtf16 + Utf16("hi\r\n"));

    // An existing file that is not UTF-8 stays ANSI, appended or replaced.
    spool.SetEncodingName.clear();
    // E9 followed by a carriage return is no valid UTF-8 sequence, which is what marks this file
    // as ANSI.
    WriteAll(Path("b.lst"), "caf\xE9\r\n");
    spool.RunSpoolCommand("spool b app");
    EXPECT_TRUE(spool.SpoolLine(QString::fromUtf8("d\u00e9j\u00e0")));
    // A character ANSI cannot hold is not turned into "?": spooling stops and says so once.
    EXPECT_FALSE(spool.SpoolLine(QString::fromUtf8("\u03A9")));
    EXPECT_FALSE(spool.IsSpooling());
    // Once spooling has stopped, a further line is refused quietly; the log still holds a single
    // entry.
    EXPECT_FALSE(spool.SpoolLine("later"));
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith("Spooling stopped: could not write to the spool file"));
    // The refused omega leaves nothing behind, not even a line end: the file stops after the last
    // line that could be written.
    EXPECT_EQ(ReadAll(Path("b.lst")), QByteArray("caf\xE9\r\nd\xE9j\xE0\r\n"));

    WriteAll(Path("c.lst"), "caf\xE9\r\n");
    spool.RunSpoolCommand("spool c rep");
    spool.SpoolLine(QString::fromUtf8("\u00e9"));
    spool.CloseSpool();
    // The old bytes decide the encoding although REPLACE discards them, so they have to be looked
    // at before the file is emptied.
    EXPECT_EQ(ReadAll(Path("c.lst")), QByteArray("\xE9\r\n"));
}

TEST_F(SpoolFileTest, UnknownEncodingIsReportedByName)
{
    // SET ENCODING keeps the standard spelling of a name it knows.
    const std::pair<const char *, const char *> known[] = {
        {"utf8 nobom", "UTF-8"}, {"Unicode", "UTF-16LE"}, {"ansi", "ansi"}};
    // The order of the list matters: "ansi" comes last, and the loop over unknown names expects to
    // find it still set.
    for (const auto &[name, standard] : known) {
        spool.SetEncoding(name);
        EXPECT_EQ(spool.SetEncodingName, standard) << name;
    }
    // An unknown name is an error naming it; the name set before stays.
    for (const char *name : {"Latin1", "koi8-r", "UTF-9"}) {
        try {
            spool.SetEncoding(name);
            // Reached only if no exception came, which would otherwise let the test pass without
            // checking the message.
            ADD_FAILURE() << name;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString("Encoding %1 not found.").arg(name));
        }
        EXPECT_EQ(spool.SetEncodingName, "ansi");
    }
    // A SPOOL under a name no one knows makes no file and never falls back to ANSI.
    spool.SetEncodingName = "Latin1";
    // Assigning the field directly went round the check in SetEncoding, so the bad name is first
    // met when the file is to be created.
    try {
        spool.RunSpoolCommand("spool enc");
        ADD_FAILURE() << "spooled";
    } catch (const ESpoolCommandError &e) {
        EXPECT_EQ(e.Message(), "Encoding Latin1 not found.");
    }
    EXPECT_FALSE(spool.IsSpooling());
    EXPECT_FALSE(QFile::exists(Path("enc.lst")));
}

TEST_F(SpoolFileTest, NamesFoldersAndFeedbackLine)
{
    spool.RunSpoolCommand("SPOOL out.txt");
    EXPECT_EQ(spool.CurrentSpoolFilename, Path("out.txt"));
    spool.RunSpoolCommand("SPOOL report");
    EXPECT_EQ(spool.CurrentSpoolFilename, Path("report.lst"));
    // Only the bare word ends spooling; "out.txt" above was taken as a file name.
    spool.RunSpoolCommand("SPOOL out"); // OUT ends spooling, like OFF
    EXPECT_FALSE(spool.IsSpooling());
    // Without a name, the default extension alone becomes the file name.
    spool.RunSpoolCommand("SPOOL");
    EXPECT_EQ(spool.CurrentSpoolFilename, Path(".lst"));
    EXPECT_TRUE(QFile::exists(Path(".lst")));
    // The quotes let the path hold a blank, and the folder "sub dir" does not exist before this
    // command, which has to make it.
    spool.RunSpoolCommand(QString("SPOOL \"%1/sub dir/x\"").arg(dir.path()));
    EXPECT_EQ(spool.CurrentSpoolFilename, dir.path() + "/sub dir/x.lst");
    EXPECT_TRUE(QFile::exists(spool.CurrentSpoolFilename));

    spool.FeedbackFlag = true;
    spool.RunSpoolCommand("SPOOL fb2");
    spool.CloseSpool();
    // Skips the three bytes of the UTF-8 byte order mark.
    const QString text = QString::fromUtf8(ReadAll(Path("fb2.lst")).mid(3));
    EXPECT_TRUE(text.endsWith(" Tavrimoor Spool File\r\n\r\n")) << text.toStdString();
    EXPECT_FALSE(text.startsWith(" Tavrimoor")); // a time stamp comes first

    spool.RunSpoolCommand("spool text");
    EXPECT_TRUE(spool.SpoolToText);
    spool.RunSpoolCommand("spool out");
    EXPECT_FALSE(spool.SpoolToText);
}

TEST_F(SpoolFileTest, SecondSpoolClosesFirstAndLocksAgainstWriters)
{
    spool.RunSpoolCommand("spool one");
    const QString one = Path("one.lst");
    {
        QFile other(one);
        ASSERT_TRUE(other.open(QIODevice::ReadOnly)); // readers are welcome
        // flock ties a lock to the open file description, so a second open conflicts even within
        // one process. LOCK_NB makes the call fail at once where it would otherwise wait forever.
        EXPECT_NE(::flock(other.handle(), LOCK_EX | LOCK_NB), 0);
    }
    TTabSpool second;
    second.DefaultSpoolDir = [this] { return dir.path(); };
    second.FeedbackFlag = false;
    try {
        second.RunSpoolCommand("spool one append");
        ADD_FAILURE();
    } catch (const ESpoolCommandError &e) {
        EXPECT_TRUE(e.Message().startsWith("Could not create spool file:\r\n"));
        EXPECT_TRUE(e.Message().contains("in use")) << e.Message().toStdString();
    }
    // Starting another spool has to close the first file, which gives up its lock; the exclusive
    // lock below then succeeds.
    spool.RunSpoolCommand("spool two");
    QFile freed(one);
    ASSERT_TRUE(freed.open(QIODevice::ReadOnly));
    EXPECT_EQ(::flock(freed.handle(), LOCK_EX | LOCK_NB), 0);
}

TEST_F(SpoolFileTest, WriteFailuresAfterOpenStopSpooling)
{
    // The folder removed while the file is open.
    const QString sub = Path("gone");
    spool.RunSpoolCommand(QString("spool '%1/s'").arg(sub));
    ASSERT_TRUE(spool.SpoolLine("first"));
    // On Linux, writing to an open file that has been deleted still succeeds, so the error
    // expected next cannot come from the write itself.
    ASSERT_TRUE(QDir(sub).removeRecursively());
    EXPECT_FALSE(spool.SpoolLine("second"));
    EXPECT_FALSE(spool.IsSpooling());
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains("removed")) << log[0].toStdString();

    // A full disk.
    if (QFile::exists("/dev/full")) {
        // This Linux device opens normally but fails each write with "no space left", so the open
        // succeeds and only AddLine reports the error.
        TLogFile full("/dev/full", true, true, TEncoding::UTF8WithoutBOM(), true, 0);
        ASSERT_TRUE(full.TestOpen()) << full.ErrorMessage().toStdString();
        EXPECT_FALSE(full.AddLine("x", false));
        EXPECT_FALSE(full.ErrorMessage().isEmpty());
    }
    TLogFile nameless("", false, true, TEncoding::UTF8(), true, 0);
    EXPECT_FALSE(nameless.TestOpen());
    EXPECT_FALSE(nameless.Add("x"));
}

TEST_F(SpoolFileTest, UnlockedFileOpensPerWriteAndKeepsItsContent)
{
    TIncrementalTextFile f(Path("k.txt"), false, false, TEncoding::UTF8(), false, 0);
    EXPECT_TRUE(f.AddLine("one"));
    EXPECT_FALSE(f.IsOpen());
    EXPECT_TRUE(f.AddLine("two"));
    // The second write opened the file afresh, yet it must neither truncate it nor add a second
    // byte order mark.
    EXPECT_EQ(ReadAll(Path("k.txt")), BomUtf8 + "one\r\ntwo\r\n");
}

TEST_F(SpoolFileTest, SizeLimitMovesTheFileAside)
{
    TLogFile f(Path("app.txt"), true, true, TEncoding::UTF8WithoutBOM(), true, 10);
    // A fixed clock lets the test work out the same rollover name again below.
    f.Now = [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); };
    // These 12 characters and the line end already exceed the limit of 10, but the line is written
    // whole. The file is moved aside as a unit, and "next" begins a fresh one.
    EXPECT_TRUE(f.AddLine("0123456789ab", false));
    EXPECT_TRUE(f.AddLine("next", false));
    EXPECT_EQ(ReadAll(Path("app.txt")), "next\r\n");
    const QString moved = TLogFile::RolloverName(Path("app.txt"), f.Now());
    EXPECT_FALSE(QFileInfo(moved).fileName().contains('/'));
    EXPECT_TRUE(moved.endsWith(".log"));
    EXPECT_EQ(ReadAll(moved), "0123456789ab\r\n");
}

TEST_F(SpoolFileTest, SizeLimitKeepsAppendingWhenTheMoveFails)
{
    const auto now = [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); };
    // The name the full file would move to is taken, so the move fails.
    const QString moved = TLogFile::RolloverName(Path("busy.txt"), now());
    WriteAll(moved, "taken");
    {
        // The inner block destroys the log file object before the contents are read.
        TLogFile f(Path("busy.txt"), true, true, TEncoding::UTF8WithoutBOM(), true, 10);
        f.Now = now;
        EXPECT_TRUE(f.AddLine("0123456789ab", false));
        EXPECT_TRUE(f.AddLine("next", false));
        EXPECT_TRUE(f.AddLine("third", false));
    }
    EXPECT_EQ(ReadAll(Path("busy.txt")), "0123456789ab\r\nnext\r\nthird\r\n");
    // The file that holds the name must not be overwritten by the move.
    EXPECT_EQ(ReadAll(moved), "taken");
}

} // namespace
