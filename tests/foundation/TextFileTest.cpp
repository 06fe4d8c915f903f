#include "FileBytesTestUtil.h"
#include "foundation/encoding/DeclaredEncoding.h"
#include "foundation/encoding/EncodingManager.h"
#include "foundation/strings/TextFiles.h"
#include "platform/Exception.h"
#include "platform/KeptBytesUtf8.h"
#include "support/KeptByteBoundaries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace FileBytesTest;

TEST(TextFileRoundTrip, EveryEncodingByteForByte)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("round.sql"));
    const QString text = QString::fromUtf8("SELECT 'é€' FROM t;\r\nx");
    struct Case
    {
        TEncoding encoding;
        QByteArray bytes;
    };
    const QByteArray utf8 = text.toUtf8();
    QByteArray utf16be;
    for (QChar c : text) {
        utf16be.append(char(c.unicode() >> 8));
        utf16be.append(char(c.unicode() & 0xFF));
    }
    const Case cases[] = {
        {TEncoding::ANSI(), QByteArray("SELECT '") + hex("e980") + QByteArray("' FROM t;\r\nx")},
        {UTF8WithoutBOMEncoding, utf8},
        {TEncoding::UTF8(), hex("efbbbf") + utf8},
        {TEncoding::Unicode(),
         hex("fffe") + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2)},

        {TEncoding::BigEndianUnicode(), hex("feff") + utf16be},
    };
    for (const Case &c : cases) {
        const QString name = EncodingManager.GetEncodingDisplayName(c.encoding);
        SaveTextFile(text, path, c.encoding);
        EXPECT_EQ(readAll(path).toHex(), c.bytes.toHex()) << name.toStdString();
        TEncoding detected;
        EXPECT_EQ(LoadTextFile(path, detected), text) << name.toStdString();
        EXPECT_EQ(detected, c.encoding) << name.toStdString();
    }
    // No encoding means ANSI.
    SaveTextFile(QString::fromUtf8("€"), path);
    EXPECT_EQ(readAll(path), hex("80"));
    // Text ANSI cannot hold is written as "?".
    SaveTextFile(QString::fromUtf8("a\u4e00"), path, TEncoding::ANSI());
    EXPECT_EQ(readAll(path), QByteArray("a?"));
}

TEST(TextFileLoad, MarkThenPassedEncodingThenContent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("load.txt"));
    struct Case
    {
        QByteArray bytes;
        TEncoding passed;
        QString text;
        TEncoding used;
    };
    const Case cases[] = {
        {hex("efbbbf"), TEncoding(), QString(), TEncoding::UTF8()},
        {hex("c3a9"), TEncoding(), QString::fromUtf8("é"), UTF8WithoutBOMEncoding},
        {hex("e9"), TEncoding(), QString::fromUtf8("é"), TEncoding::ANSI()},
        {QByteArray("abc"), TEncoding(), QStringLiteral("abc"), UTF8WithoutBOMEncoding},
        {QByteArray(), TEncoding(), QString(), UTF8WithoutBOMEncoding},
        // The mark wins over the passed encoding.
        {hex("fffe6100"), TEncoding::ANSI(), QStringLiteral("a"), TEncoding::Unicode()},
        // Without a mark the passed encoding is used as it is.
        {hex("c3a9"), TEncoding::ANSI(), QString::fromUtf8("Ã©"), TEncoding::ANSI()},
        // A byte outside any UTF-8 sequence is kept (as U+DC00 plus the byte).
        {hex("e9"), UTF8WithoutBOMEncoding, QString(QChar(0xDCE9)), UTF8WithoutBOMEncoding},
        // UTF-8 text beside a stray byte is UTF-8; with no sequence at all it is ANSI.
        {hex("c3a9ff"), TEncoding(), QString::fromUtf8("é") + QChar(0xDCFF),
         UTF8WithoutBOMEncoding},
        {hex("61ff80"), TEncoding(), QString::fromUtf8("aÿ€"), TEncoding::ANSI()},
        // A character set the head declares, as dump tools write it, wins over the content
        // test; a comment declares nothing, nor does a set no file is read in.
        {"/*!40101 SET NAMES utf8mb4 */;\n" + hex("c0a8"),
         TEncoding(),
         QStringLiteral("/*!40101 SET NAMES utf8mb4 */;\n") + QChar(0xDCC0) + QChar(0xDCA8),
         UTF8WithoutBOMEncoding},
        {"SET client_encoding = 'SQL_ASCII';\n" + hex("e9"), TEncoding(),
         QStringLiteral("SET client_encoding = 'SQL_ASCII';\n") + QChar(0xDCE9),
         UTF8WithoutBOMEncoding},
        {"  set names 'latin1';\n" + hex("c3a9"), TEncoding(),
         QString::fromUtf8("  set names 'latin1';\nÃ©"), TEncoding::ANSI()},
        {"-- SET NAMES utf8\n" + hex("e9"), TEncoding(), QString::fromUtf8("-- SET NAMES utf8\né"),
         TEncoding::ANSI()},
        {"SET client_encoding TO EUC_JP;\n" + hex("e9"), TEncoding(),
         QString::fromUtf8("SET client_encoding TO EUC_JP;\né"), TEncoding::ANSI()},
        // A set whose characters may end in an ASCII byte is read byte by byte, to be cut by
        // its characters, also where the bytes would read as UTF-8; wherever it is declared.
        {"SET CHARACTER SET gbk;\n" + hex("e4b8ad"), TEncoding(),
         QString::fromUtf8("SET CHARACTER SET gbk;\nä¸") + QChar(0xAD), TEncoding::ANSI()},
        // A file of ASCII alone declares its set all the same (it is read once, as Latin-1).
        {"SET NAMES latin1;\nselect 1;\n", TEncoding(),
         QStringLiteral("SET NAMES latin1;\nselect 1;\n"), TEncoding::ANSI()},
        {"SET client_encoding = 'SJIS';\n", TEncoding(),
         QStringLiteral("SET client_encoding = 'SJIS';\n"), TEncoding::ANSI()},
        {"SET client_encoding = 'UTF8';\r\nselect 1", TEncoding(),
         QStringLiteral("SET client_encoding = 'UTF8';\r\nselect 1"), UTF8WithoutBOMEncoding},
        {"SET NAMES latin1;\n", UTF8WithoutBOMEncoding, QStringLiteral("SET NAMES latin1;\n"),
         UTF8WithoutBOMEncoding},
    };
    for (const Case &c : cases) {
        writeAll(path, c.bytes);
        TEncoding encoding = c.passed;
        EXPECT_EQ(LoadTextFile(path, encoding), c.text) << c.bytes.toHex().data();
        EXPECT_EQ(encoding, c.used) << c.bytes.toHex().data();
    }
}

// A UTF-8 file that is not wholly well-formed reads and writes back byte for byte: truncated,
// overlong and surrogate sequences, bytes that start none, beside well-formed text.
TEST(TextFileRoundTrip, StrayBytesInUtf8AreKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("stray.sql"));
    const QByteArray strays[] = {hex("ff"),       hex("80"),         hex("c0af"),     hex("e282"),
                                 hex("eda080"),   hex("f4908080"),   hex("f09f98"),   hex("c3"),
                                 hex("e0808a"),   hex("edb3bf"),     hex("fe"),       hex("c2c3a9")};
    for (const QByteArray &stray : strays) {
        const QByteArray bytes = QByteArray("select 'caf") + hex("c3a9") + stray + "' -- " +
                                 hex("f09f9880") + stray + "\n";
        writeAll(path, bytes);
        TEncoding encoding;
        const QString text = LoadTextFile(path, encoding);
        EXPECT_EQ(encoding, UTF8WithoutBOMEncoding) << stray.toHex().data();
        EXPECT_TRUE(text.startsWith(QString::fromUtf8("select 'café"))) << stray.toHex().data();
        SaveTextFile(text, path, encoding);
        EXPECT_EQ(readAll(path).toHex(), bytes.toHex()) << stray.toHex().data();
    }
}

// A script is loaded as its bytes, in parts of a megabyte, exactly when its text is those
// bytes: then the parts never cut a character (one on each side of the part's edge, at each
// byte of it), and the bytes, the encoding and whether a set is declared are what reading the
// whole file gives. A stray byte, a mark, a NUL, or a set or encoding that reads the bytes
// otherwise leaves the file to that reading.
TEST(TextFileLoad, AScriptLoadsAsItsBytesExactlyWhenItsTextIsThoseBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("big.sql"));
    constexpr qsizetype kPart = 1 << 20;
    struct Case
    {
        std::string What;
        QByteArray Bytes;
        TEncoding Passed;
        bool AsBytes;
    };
    std::vector<Case> cases;
    // Bytes ending Before bytes ahead of the first part's edge, then Tail.
    const auto across = [&](qsizetype before, const QByteArray &tail) {
        return "select '" + QByteArray(kPart - 8 - before, 'a') + tail + "';\n";
    };
    std::vector<TKeptByteBoundary> characters = KeptByteBoundaries();
    for (const char *c : {"é", "€", "\xEF\xBF\xBD"})
        characters.push_back({c, QString::fromUtf8(c), false});
    for (const TKeptByteBoundary &c : characters) {
        const QByteArray bytes = KeptBytesUtf8::Encode(c.Text);
        for (qsizetype at = 0; at <= bytes.size(); ++at)
            cases.push_back({c.Name + " with " + std::to_string(at) + " bytes before the edge",
                             across(at, bytes + "\t" + bytes), {}, !c.KeptByte});
    }
    const QByteArray e = QByteArray("é"), thumb = QByteArray("\xF0\x9F\x91\x8D");
    cases.push_back({"a character cut short at the edge", across(2, "\xE2\x82" "x"), {}, false});
    cases.push_back({"a character cut short at the end", across(0, e) + "\xC3", {}, false});
    cases.push_back({"a surrogate written as UTF-8", across(0, "\xED\xA0\x80"), {}, false});
    cases.push_back({"a byte-order mark", "\xEF\xBB\xBF" + across(0, e), {}, false});
    cases.push_back({"a NUL", across(0, e + '\0'), {}, false});
    cases.push_back({"a declared UTF-8 set", "SET NAMES utf8mb4;\n" + across(1, thumb), {}, true});
    cases.push_back({"a declared Latin-1 set", "SET NAMES latin1;\n" + across(1, e), {}, false});
    cases.push_back({"a declared set, ASCII alone", "SET NAMES sjis;\n" + across(1, "x"), {}, true});
    cases.push_back({"a set no file is read in", "SET NAMES koi8r;\n" + across(1, e), {}, true});
    cases.push_back({"ANSI passed", across(1, e), TEncoding::ANSI(), false});
    cases.push_back({"UTF-8 passed", across(1, e), TEncoding::UTF8(), true});
    cases.push_back({"UTF-16 passed", across(1, "ab"), TEncoding::Unicode(), false});

    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        writeAll(path, c.Bytes);
        const TScriptFileBytes file = ScriptFileBytes(path, c.Passed);
        QByteArray read;
        bool whole = true;
        ReadScriptBytes(path, [&](QByteArrayView part) {
            EXPECT_LE(part.size(), kPart + 3);
            whole = whole && !KeptBytesUtf8::BytesHoldKeptBytes(part);
            read += part;
        });
        ASSERT_EQ(read, c.Bytes);
        bool declares = false;
        const TEncoding asBytes = ScriptBytesEncoding(read, c.Passed, &declares);
        EXPECT_EQ(file.Size >= 0 && asBytes, c.AsBytes);
        if (!c.AsBytes)
            continue;
        EXPECT_TRUE(whole);
        EXPECT_EQ(file.Size, c.Bytes.size());
        EXPECT_EQ(file.Tabs, c.Bytes.count('\t'));
        TEncoding used = c.Passed;
        const QString text = LoadScriptText(path, used);
        EXPECT_TRUE(KeptBytesUtf8::Encode(text) == c.Bytes);
        EXPECT_EQ(asBytes, used);
        EXPECT_EQ(declares, DeclaresCharacterSet(text, used));
    }
}

TEST(TextFileLoad, BomEncodingOfFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("bom.txt"));
    const std::pair<QByteArray, TEncoding> cases[] = {
        {hex("efbbbf"), TEncoding::UTF8()},
        {hex("fffe"), TEncoding::Unicode()},
        {hex("feff00410042004300440045"), TEncoding::BigEndianUnicode()},
        {QByteArray("plain"), TEncoding::ANSI()},
        {QByteArray(), TEncoding::ANSI()},
    };
    for (const auto &[bytes, encoding] : cases) {
        writeAll(path, bytes);
        EXPECT_EQ(GetFileBOMEncoding(path), encoding) << bytes.toHex().data();
    }
}

TEST(TextFileErrors, MissingOrUnreadableFileRaises)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("missing.sql"));
    TEncoding encoding = TEncoding::UTF8();
    try {
        LoadTextFile(missing, encoding);
        FAIL() << "expected an exception";
    } catch (const EInOutError &e) {
        EXPECT_TRUE(e.Message().contains(missing)) << e.what();
    }
    EXPECT_EQ(encoding, TEncoding::UTF8()); // untouched on failure
    EXPECT_THROW(GetFileBOMEncoding(missing), EInOutError);
    EXPECT_THROW(LoadTextFile(dir.path()), EInOutError);

    const QString locked = dir.filePath(QStringLiteral("locked.sql"));
    writeAll(locked, "x");
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    // (Rights that ignore file permissions can still read it.)
    if (!QFile(locked).open(QIODevice::ReadOnly)) {
        EXPECT_THROW(LoadTextFile(locked), EInOutError);
    }
}

TEST(TextFileErrors, FailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_THROW(SaveTextFile(QStringLiteral("x"), dir.filePath(QStringLiteral("no/such/f.sql")),
                              UTF8WithoutBOMEncoding),
                 EInOutError);
    // Replacing an existing file leaves no temporary file behind.
    const QString path = dir.filePath(QStringLiteral("keep.sql"));
    SaveTextFile(QStringLiteral("old"), path, UTF8WithoutBOMEncoding);
    SaveTextFile(QStringLiteral("new"), path, UTF8WithoutBOMEncoding);
    EXPECT_EQ(readAll(path), QByteArray("new"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"keep.sql"}));
}

TEST(TextFilePaths, BaseNameAndDelimiter)
{
    const std::pair<const char *, const char *> baseNames[] = {
        {"archive.tar.gz", "archive.tar"},
        {".profile", ""},
        {"/home/u/.profile", ""},
        {"/home/u.d/README", "README"},
        {"dir/script.sql", "script"},
        {"a.", "a"},
        {"", ""},
    };
    for (const auto &[path, base] : baseNames)
        EXPECT_EQ(ExtractFileBaseName(QString::fromUtf8(path)), QString::fromUtf8(base)) << path;

    const std::pair<const char *, const char *> delimiters[] = {
        {"", ""}, {"/", "/"}, {"/tmp", "/tmp/"}, {"/tmp/", "/tmp/"}, {"rel", "rel/"}};
    for (const auto &[path, withDelimiter] : delimiters)
        EXPECT_EQ(AddPathDelimiter(QString::fromUtf8(path)), QString::fromUtf8(withDelimiter))
            << path;

    EXPECT_TRUE(IsAnsiCompatible(QString::fromUtf8("Größe €5")));
    EXPECT_FALSE(IsAnsiCompatible(QString::fromUtf8("Łódź")));
}

TEST(TextFileSave, ReplacingKeepsLinkAndPermissions)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("target.sql"));
    const QString link = dir.filePath(QStringLiteral("link.sql"));
    SaveTextFile(QStringLiteral("old"), target, UTF8WithoutBOMEncoding);
    // Owner read-write, group read: neither the temporary file's mode nor the umask's.
    const QFileDevice::Permissions mode =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(target, mode));
    ASSERT_TRUE(QFile::link(target, link));

    SaveTextFile(QStringLiteral("new"), link, UTF8WithoutBOMEncoding);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readAll(target), QByteArray("new"));
    const QFileDevice::Permissions unixBits =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile::permissions(target) & unixBits, mode);
}
