// The running copy's socket lives in a folder only its user may enter; anything else found in
// its place is not used.
#include "shell/instance/InstancePaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Each test gets its own fixture object, and with it an empty temporary folder that stands in for
// the user's runtime folder.
class InstancePathsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", saved); }
    static mode_t modeOf(const QString &path)
    {
        // The lstat call reports on a link itself, not on its target. The struct starts zeroed, so
        // a missing path gives mode 0 and cannot pass for 0700.
        struct stat info
        {
        };
        ::lstat(QFile::encodeName(path).constData(), &info);
        return info.st_mode & 0777;
    }
    QTemporaryDir dir;
    QByteArray saved;
};

TEST_F(InstancePathsTest, TheFolderIsMadeOrRestrictedToTheUser)
{
    const QString folder = dir.filePath("tavrimoor");
    EXPECT_EQ(InstancePaths::RuntimeFolder(), folder);
    EXPECT_EQ(modeOf(folder), mode_t(0700));
    // The first call had to create the folder. Opening it to 0777 makes the second call meet an
    // existing one, which it must narrow to 0700 again.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    EXPECT_EQ(InstancePaths::RuntimeFolder(), folder);
    EXPECT_EQ(modeOf(folder), mode_t(0700));
    EXPECT_EQ(InstancePaths::SocketPath(), folder + "/instance");
}

TEST_F(InstancePathsTest, ALinkOrAFileInItsPlaceIsNotUsed)
{
    QTemporaryDir elsewhere;
    const QString folder = dir.filePath("tavrimoor");
    for (int kind = 0; kind < 2; ++kind) {
        // Clears the link left by the first pass so that a plain file can take its place. On the
        // first pass there is nothing to remove, so the result is ignored.
        QFile::remove(folder);
        if (kind == 0) {
            ASSERT_TRUE(QFile::link(elsewhere.path(), folder));
        } else {
            QFile f(folder);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        QString error;
        EXPECT_TRUE(InstancePaths::SocketPath(&error).isEmpty()) << kind;
        EXPECT_FALSE(error.isEmpty()) << kind;
    }
}

TEST_F(InstancePathsTest, APathTooLongForASocketAddressIsRefused)
{
    // A Unix socket address holds about a hundred bytes (108 on Linux). The 90 letters and
    // "/tavrimoor/instance" already come to 109, before the temporary folder's own path is added.
    const QString deep = dir.filePath(QString(90, QLatin1Char('d')));
    ASSERT_TRUE(QDir().mkpath(deep));
    qputenv("XDG_RUNTIME_DIR", deep.toLocal8Bit());
    QString error;
    EXPECT_TRUE(InstancePaths::SocketPath(&error).isEmpty());
    EXPECT_TRUE(error.contains("too long"));
}

} // namespace
