#include "output/spreadsheet/ZipPartSource.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <zip.h>

void TZipPartSource::AddBytes(const QByteArray &Bytes)
{
    FPieces.push_back({Bytes, QString(), Bytes.size()});
}

void TZipPartSource::AddFile(const QString &Path)
{
    FPieces.push_back({QByteArray(), Path, QFileInfo(Path).size()});
}

zip_source *TZipPartSource::Source(zip *Archive)
{
    return zip_source_function(
        Archive,
        [](void *Self, void *Data, zip_uint64_t Length, zip_source_cmd_t Command) -> zip_int64_t {
            return Callback(Self, Data, Length, int(Command));
        },
        this);
}

qint64 TZipPartSource::Fail(int ZipError, int SystemError)
{
    FZipError = ZipError;
    FSystemError = SystemError;
    return -1;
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
                if (!FFile.open(QIODevice::ReadOnly))
                    return Fail(ZIP_ER_OPEN, errno);
            }
            const qint64 n = FFile.read(Data + done, qMin(Length - done, piece.Size - FOffset));
            if (n <= 0)
                return Fail(ZIP_ER_READ, n < 0 ? errno : EIO);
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

qint64 TZipPartSource::Callback(void *SelfPointer, void *Data, quint64 Length, int Command)
{
    auto *self = static_cast<TZipPartSource *>(SelfPointer);
    switch (zip_source_cmd_t(Command)) {
    case ZIP_SOURCE_OPEN:
        self->FPiece = 0;
        self->FOffset = 0;
        self->FFile.close();
        return 0;
    case ZIP_SOURCE_READ:
        return self->Read(static_cast<char *>(Data), qint64(Length));
    case ZIP_SOURCE_CLOSE:
        self->FFile.close();
        return 0;
    case ZIP_SOURCE_STAT: {
        auto *st = static_cast<zip_stat_t *>(Data);
        if (Length < sizeof(zip_stat_t))
            return self->Fail(ZIP_ER_INVAL, 0);
        zip_stat_init(st);
        st->size = 0;
        for (const TPiece &piece : self->FPieces)
            st->size += zip_uint64_t(piece.Size);
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: {
        zip_error_t error;
        zip_error_init(&error);
        zip_error_set(&error, self->FZipError, self->FSystemError);
        const zip_int64_t n = zip_error_to_data(&error, Data, Length);
        zip_error_fini(&error);
        return n;
    }
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              zip_source_cmd_t(-1));
    default:
        return self->Fail(ZIP_ER_OPNOTSUPP, 0);
    }
}
