// Temporary files that writers killed between naming and renaming left behind: those of a
// process that is gone go, whether named for the file or, where that name would be too long,
// for the folder; those of a running process stay.
#include "platform/files/ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

#include <gtest/gtest.h>

TEST(ReplacingFile, LeftoversOfEndedWritersAreRemoved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess ended;
    ended.start(QStringLiteral("/bin/true"), {});
    ASSERT_TRUE(ended.waitForStarted(30000));
    const qint64 gone = ended.processId();
    ASSERT_TRUE(ended.waitForFinished(30000));
    const QString target = dir.filePath(QStringLiteral("out.csv"));
    const QString running = QString::number(::getppid());
    const QStringList left = {QStringLiteral("out.csv.tmp-%1-1").arg(gone),
                              QStringLiteral(".tvm.tmp-%1-2").arg(gone)};
    const QStringList kept = {QStringLiteral("out.csv.tmp-%1-3").arg(running),
                              QStringLiteral(".tvm.tmp-%1-4").arg(running),
                              QStringLiteral("other.csv")};
    for (const QString &name : left + kept) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TReplacingFile::RemoveLeftovers(target);
    QStringList expected = kept;
    expected.sort();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
}
