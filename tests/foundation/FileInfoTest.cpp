#include "foundation/encoding/FileInfo.h"
#include "FileBytesTestUtil.h"
#include "foundation/encoding/EncodingManager.h"
#include "platform/Exception.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace FileBytesTest;

TEST(FileInfoDetect, WholeFileAndSample)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("guess.sql"));
    struct Case
    {
        QByteArray bytes;
        int byteCount;
        TEncoding whole, sample;
    };
    const TEncoding utf8 = UTF8WithoutBOMEncoding;
    const TEncoding ansi = TEncoding::ANSI();
    const Case cases[] = {
        // Bytes 3 and 4 begin a three-byte character: the sample drops them.
        {QByteArray("ab") + hex("e282ac") + QByteArray("cd"), 4, utf8, utf8},
        // Cut right after a lead byte, or inside a four-byte character.
        {QByteArray("abc") + hex("c3a9"), 4, utf8, utf8},
        {QByteArray("a") + hex("f09f9880"), 3, utf8, utf8},
        // A real ANSI byte inside the sample still reads as ANSI.
        {QByteArray("a") + hex("e9") + QByteArray("bcdef"), 4, ansi, ansi},
        // ByteCount 0 or beyond the file: the whole file, nothing trimmed.
        {QByteArray("ab") + hex("e282"), 0, ansi, ansi},
        {QByteArray("ab") + hex("e282"), 100, ansi, ansi},
        {hex("fffe41"), 1, TEncoding::Unicode(), ansi},
        {hex("fffe4100"), 2, TEncoding::Unicode(), TEncoding::Unicode()},
        {hex("feff0041"), 0, TEncoding::BigEndianUnicode(), TEncoding::BigEndianUnicode()},
        {hex("efbbbf41"), 3, TEncoding::UTF8(), TEncoding::UTF8()},
        {QByteArray("ascii only"), 0, utf8, utf8},
    };
    for (const Case &c : cases) {
        writeAll(path, c.bytes);
        EXPECT_EQ(TFileInfo::DetectEncoding(path), c.whole) << c.bytes.toHex().data();
        EXPECT_EQ(TFileInfo::DetectEncodingEx(path, c.byteCount), c.sample)
            << c.bytes.toHex().data() << " / " << c.byteCount;
    }
    EXPECT_THROW(TFileInfo::DetectEncoding(dir.filePath(QStringLiteral("none"))), EInOutError);
    EXPECT_THROW(TFileInfo::DetectEncodingEx(dir.filePath(QStringLiteral("none")), 4), EInOutError);
}

TEST(FileInfoChange, LastWriteTimeDecides)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("watched.sql"));
    writeAll(path, "one");

    TFileInfo info;
    EXPECT_TRUE(info.Filename.isEmpty());
    EXPECT_TRUE(info.Encoding.isNull());
    info.Filename = path;
    info.LoadFileAttributes();
    EXPECT_EQ(info.FileAttributesFilename(), path);
    EXPECT_EQ(info.DiskChange(), TFileInfo::TDiskChange::None);

    // Another program rewrites the file: give it a clearly different modification time.
    writeAll(path, "two");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(1000000),
                                     QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(info.DiskChange(), TFileInfo::TDiskChange::Changed);

    // A document saved under another name is a new file; the file renamed away is gone.
    info.Filename = dir.filePath(QStringLiteral("other.sql"));
    EXPECT_EQ(info.DiskChange(), TFileInfo::TDiskChange::None);
    info.Filename = path;
    ASSERT_TRUE(QFile::rename(path, dir.filePath(QStringLiteral("moved.sql"))));
    EXPECT_EQ(info.DiskChange(), TFileInfo::TDiskChange::Gone);

    // Attributes that could not be taken are compared with nothing.
    info.Filename = dir.filePath(QStringLiteral("missing.sql"));
    EXPECT_THROW(info.LoadFileAttributes(), EInOutError);
    EXPECT_EQ(info.DiskChange(), TFileInfo::TDiskChange::None);
}

// A rewrite that keeps the last-write time (within the time stamp's grain, or set back by the
// writer) is still a change when the size or the bytes differ; the same bytes are none.
TEST(FileInfoChange, RewriteKeepingTheTimeIsSeen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("same-time.sql"));
    const struct
    {
        QByteArray rewrite;
        bool changed;
    } cases[] = {{"select 'other \xC3\xA9';", true},
                 {"select 'mine  ?';", true},
                 {"select 'mine';\n", true},
                 {"select 'mine';", false}};
    for (const auto &c : cases) {
        writeAll(path, "select 'mine';");
        TFileInfo info;
        info.Filename = path;
        info.LoadFileAttributes();
        writeAll(path, c.rewrite);
        const qint64 ns = info.FileAttributeData.ftLastWriteTime;
        const timespec kept{time_t(ns / 1000000000), long(ns % 1000000000)};
        const timespec times[2] = {kept, kept};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        EXPECT_EQ(info.DiskChange() == TFileInfo::TDiskChange::Changed, c.changed)
            << c.rewrite.constData();
    }
}

TEST(FileInfoState, ClearKeepsDetectionFields)
{
    TFileInfo info;
    info.Filename = QStringLiteral("/tmp/x.sql");
    info.Encoding = TEncoding::Unicode();
    info.IsReadonly = true;
    info.IsTemporaryFile = true;
    info.IsEncrypted = true;
    info.LineBreakString = QStringLiteral("\r\n");
    info.DetectionResult = QStringLiteral("BOM");
    info.FileAttributeData.ftLastWriteTime = 42;
    info.Clear();
    EXPECT_TRUE(info.Filename.isEmpty());
    EXPECT_TRUE(info.Encoding.isNull());
    EXPECT_FALSE(info.IsReadonly || info.IsTemporaryFile || info.IsEncrypted);
    EXPECT_EQ(info.FileAttributeData, TFileAttributeData());
    EXPECT_EQ(info.LineBreakString, QStringLiteral("\r\n"));
    EXPECT_EQ(info.DetectionResult, QStringLiteral("BOM"));
}
