// The zip writer of new workbooks, read back by python's zipfile: an entry and an archive past
// 4 GB need the Zip64 records, or every reader sees sizes cut to 32 bits.
#include "WorkbookReadBack.h"

#include "output/spreadsheet/ZipPartSource.h"
#include "output/spreadsheet/ZipWriter.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ZipWriterTest, EntriesPastFourGigabytesReadBackWhole)
{
    QTemporaryDir dir;
    // Zeros without a disk block behind them: the file system keeps the hole.
    const qint64 zeros = (qint64(1) << 32) + 1000;
    const QString hole = dir.filePath("hole");
    {
        QFile f(hole);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(zeros));
    }
    const QString path = dir.filePath("big.zip");
    {
        QFile archive(path);
        ASSERT_TRUE(archive.open(QIODevice::ReadWrite));
        QFile zeroes(hole);
        ASSERT_TRUE(zeroes.open(QIODevice::ReadOnly));
        TZipWriter zip(archive.handle(), path);
        TZipPartSource small;
        small.AddBytes("first");
        zip.Add("a.txt", small);
        TZipPartSource big;
        big.AddBytes("head");
        big.AddFile(zeroes.handle(), zeros);
        big.AddBytes("foot");
        zip.Add("big.bin", big);
        TZipPartSource after; // lies past 4 GB only when the big one was not packed
        after.AddBytes("last");
        zip.Add("z.txt", after);
        zip.Finish();
    }
    QProcess p;
    p.start(WorkbookReadBack::Python(),
            {"-c",
             "import sys, zipfile\n"
             "z = zipfile.ZipFile(sys.argv[1])\n"
             "print(z.read('a.txt').decode(), z.read('z.txt').decode())\n"
             "i = z.getinfo('big.bin')\n"
             "n, start, end = 0, b'', b''\n"
             "with z.open(i) as f:\n" // the CRC is checked at the end
             "    while True:\n"
             "        b = f.read(1 << 24)\n"
             "        if not b: break\n"
             "        start = start or b[:4]\n"
             "        end = (end + b)[-4:]\n"
             "        n += len(b)\n"
             "print(i.file_size, n, start.decode(), end.decode())\n",
             path});
    ASSERT_TRUE(p.waitForFinished(600000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString expected = QStringLiteral("first last\n%1 %1 head foot\n").arg(zeros + 8);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), expected);
}
