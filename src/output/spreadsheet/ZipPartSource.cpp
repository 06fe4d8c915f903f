#include "output/spreadsheet/ZipPartSource.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <unistd.h>

void TZipPartSource::AddBytes(const QByteArray &Bytes)
{
    FPieces.push_back({Bytes, QString(), Bytes.size()});
}

void TZipPartSource::AddFile(const QString &Path)
{
    FPieces.push_back({QByteArray(), Path, QFileInfo(Path).size()});
}

void TZipPartSource::AddFile(int Handle, qint64 Size)
{
    FPieces.push_back({QByteArray(), QString(), Size, Handle});
}

qint64 TZipPartSource::Size() const
{
    qint64 size = 0;
    for (const TPiece &piece : FPieces)
        size += piece.Size;
    return size;
}

qint64 TZipPartSource::Read(char *Data, qint64 Length)
{
    qint64 done = 0;
    while (done < Length && FPiece < FPieces.size()) {
        TPiece &piece = FPieces[FPiece];
        if (piece.Handle >= 0) {
            const qint64 n = qMin(Length - done, piece.Size - FOffset);
            ssize_t got;
            do
                got = ::pread(piece.Handle, Data + done, size_t(n), off_t(FOffset));
            while (got < 0 && errno == EINTR);
            if (got <= 0) {
                FError = got < 0 ? QString::fromLocal8Bit(std::strerror(errno))
                                 : QStringLiteral("the file ended early");
                return -1;
            }
            FOffset += got;
            done += got;
        } else if (piece.Path.isEmpty()) {
            const qint64 n = qMin(Length - done, piece.Size - FOffset);
            std::memcpy(Data + done, piece.Bytes.constData() + FOffset, size_t(n));
            FOffset += n;
            done += n;
        } else {
            if (!FFile.isOpen()) {
                FFile.setFileName(piece.Path);
                if (!FFile.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
                    FError = FFile.errorString();
                    return -1;
                }
            }
            const qint64 n = FFile.read(Data + done, qMin(Length - done, piece.Size - FOffset));
            if (n <= 0) {
                FError = n < 0 ? FFile.errorString() : QStringLiteral("the file ended early");
                return -1;
            }
            FOffset += n;
            done += n;
        }
        if (FOffset == piece.Size) {
            FFile.close();
            ++FPiece;
            FOffset = 0;
        }
    }
    return done;
}
