#include "output/spreadsheet/ZipPartSource.h"

#include <QFileInfo>

#include <cstring>

void TZipPartSource::AddBytes(const QByteArray &Bytes)
{
    FPieces.push_back({Bytes, QString(), Bytes.size()});
}

void TZipPartSource::AddFile(const QString &Path)
{
    FPieces.push_back({QByteArray(), Path, QFileInfo(Path).size()});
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
        if (piece.Path.isEmpty()) {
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
