/*
 * Joins queued pieces into one forward-only stream: Size sums all of them, while Read advances a
 * cursor of piece number and offset, so the data can be taken only once.
 */
#include "output/spreadsheet/ZipPartSource.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

void TZipPartSource::AddBytes(const QByteArray &Bytes)
{
    FPieces.push_back({Bytes, Bytes.size()});
}

void TZipPartSource::AddFile(int Handle, qint64 Size)
{
    FPieces.push_back({QByteArray(), Size, Handle});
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
            // pread takes its place from FOffset and leaves the handle's own file position alone.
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
        } else {
            const qint64 n = qMin(Length - done, piece.Size - FOffset);
            std::memcpy(Data + done, piece.Bytes.constData() + FOffset, size_t(n));
            FOffset += n;
            done += n;
        }
        // With pieces of 10 and 5 bytes, a Read of 12 takes 10, steps to the second piece, takes 2
        // and leaves FOffset at 2.
        if (FOffset == piece.Size) {
            ++FPiece;
            FOffset = 0;
        }
    }
    return done;
}
