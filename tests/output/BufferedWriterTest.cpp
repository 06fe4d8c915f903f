/*
 * Checks that the buffered writer keeps the byte order, limits how often it touches the file and
 * leaves the target alone until Commit. Writers live in inner scopes, so the file is read back
 * after the writer has been destroyed, whether committed or abandoned.
 */
#include "ExportTestFiles.h"

#include "output/export/BufferedWriter.h"
#include "platform/Exception.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using ExportTestFiles::Read;

namespace {

// Cycles through 23 byte values from seed, so 'a' gives a to w and then a again. As 23 shares no
// factor with 8 or 32768, a lost or swapped buffer-sized block shifts the pattern and shows.
QByteArray Pattern(qsizetype n, char seed)
{
    QByteArray b(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char(seed + i % 23);
    return b;
}

TEST(BufferedWriterTest, BytesArriveInOrderAroundTheBufferSize)
{
    // Sizes at and around the buffer's edge, both as the first write and after a partly
    // filled buffer; the real exporters use 32768, a small buffer shows the same edges.
    for (const int bufferSize : {8, 32768}) {
        const int b = bufferSize;
        const QList<QList<int>> sequences = {
            {b - 1}, {b},        {b + 1},           {1, b - 2},         {1, b - 1},
            {1, b},  {b - 1, 1}, {b - 1, b - 1, 2}, {3, 3, 3, 3, 3, 3}, {0, b * 2 + 1, 0, 1},
        };
        for (const QList<int> &sizes : sequences) {
            QTemporaryDir dir;
            const QString path = dir.filePath("w.bin");
            QByteArray expected;
            {
                TKVBufferedWriter w(path, false, b);
                char seed = 'a';
                for (int n : sizes) {
                    // Each chunk starts one letter later, so swapped chunks differ too.
                    const QByteArray chunk = Pattern(n, seed++);
                    expected += chunk;
                    w.Write(chunk);
                }
                w.Commit();
            }
            EXPECT_EQ(Read(path), expected) << "buffer " << b << " writes " << sizes.size();
        }
    }
}

TEST(BufferedWriterTest, TheBufferNeverFillsCompletely)
{
    QTemporaryDir dir;
    TKVBufferedWriter w(dir.filePath("f.bin"), false, 8);
    w.Write(Pattern(7, 'a')); // fits: 7 < 8
    EXPECT_EQ(w.FileWrites(), 0);
    // 7 + 1 reaches 8, so the seven held bytes go out and the single byte stays buffered.
    w.Write(Pattern(1, 'b')); // would fill it: flush first
    EXPECT_EQ(w.FileWrites(), 1);
    // Two writes here: the one buffered byte must precede the eight, so it is flushed before them.
    // Commit then has nothing left to write.
    w.Write(Pattern(8, 'c')); // a whole buffer goes straight to the file
    EXPECT_EQ(w.FileWrites(), 3);
    w.Commit();
    EXPECT_EQ(w.FileWrites(), 3);
}

TEST(BufferedWriterTest, TheTargetChangesOnlyAtCommit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.txt");
    ExportTestFiles::Write(path, "old");
    {
        TKVBufferedWriter w(path, false, 4);
        w.Write(QByteArray(100, 'x'));
        EXPECT_EQ(Read(path), QByteArray("old"));
        // Abandoned: never committed.
    }
    EXPECT_EQ(Read(path), QByteArray("old"));
    {
        TKVBufferedWriter w(path, true, 4);
        EXPECT_FALSE(w.StartsEmpty());
        w.Write("+new");
        w.Commit();
    }
    EXPECT_EQ(Read(path), QByteArray("old+new"));
    // Neither the abandoned nor the committed writer may leave a temporary file beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"t.txt"});
}

TEST(BufferedWriterTest, AFolderThatIsMissingRaises)
{
    EXPECT_THROW(TKVBufferedWriter(QStringLiteral("/nonexistent-folder/a/b.txt"), false, 16),
                 EInOutError);
}

} // namespace
