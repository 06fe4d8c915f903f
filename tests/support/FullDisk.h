#pragma once

// A real full disk for tests of what is written when no space is left: a tmpfs of a few pages
// mounted on a temporary folder (needs root; without it the test skips), filled up by Fill.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

class TFullDisk
{
public:
    TFullDisk()
    {
        const QByteArray where = QFile::encodeName(FDir.path());
        if (::mount("tvm-full", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") == 0)
            FMounted = true;
        else
            FWhyNot = QStringLiteral("cannot mount a small tmpfs: %1")
                          .arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    ~TFullDisk()
    {
        if (FMounted)
            ::umount2(QFile::encodeName(FDir.path()).constData(), MNT_DETACH);
    }
    TFullDisk(const TFullDisk &) = delete;
    TFullDisk &operator=(const TFullDisk &) = delete;

    bool Mounted() const { return FMounted; }
    const QString &WhyNot() const { return FWhyNot; }
    QString FilePath(const QString &Name) const { return FDir.filePath(Name); }

    // Takes every byte still free; true when the disk said it is full.
    bool Fill()
    {
        QFile filler(FDir.filePath(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        // The last partial page.
        while (filler.write(block.constData(), 1) == 1) {
        }
        // Qt names ENOSPC a resource error.
        return filler.error() == QFileDevice::ResourceError ||
               filler.error() == QFileDevice::WriteError;
    }

private:
    QTemporaryDir FDir;
    bool FMounted = false;
    QString FWhyNot;
};
