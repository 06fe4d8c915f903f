/*
 * Answers libzip's source commands with positional reads and writes on one file descriptor.
 * OpenArchive registers Call, which leads each command back to Run on the same object, so the
 * object must outlive the archive. Reading and writing keep separate offsets, and the descriptor
 * stays the caller's to close. Failed records a system error twice: as text for Reason and as the
 * code libzip fetches with ZIP_SOURCE_ERROR.
 */
#include "output/spreadsheet/ZipTargetSource.h"

#include "platform/files/FileErrors.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

TZipTargetSource::TZipTargetSource(int Handle) : FHandle(Handle)
{
    zip_error_init(&FError);
}

TZipTargetSource::~TZipTargetSource()
{
    zip_error_fini(&FError);
}

zip *TZipTargetSource::OpenArchive(QString *Why)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_function_create(&TZipTargetSource::Call, this, &error);
    zip *archive =
        source ? zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error) : nullptr;
    if (!archive) {
        *Why = QString::fromUtf8(zip_error_strerror(&error));
        // The archive takes over the source only when opening succeeds, so after a failure it is
        // still ours to free.
        if (source)
            zip_source_free(source);
    }
    zip_error_fini(&error);
    return archive;
}

zip_int64_t TZipTargetSource::Call(void *Self, void *Data, zip_uint64_t Length,
                                   zip_source_cmd_t Command)
{
    return static_cast<TZipTargetSource *>(Self)->Run(Data, Length, Command);
}

zip_int64_t TZipTargetSource::Failed(int Error)
{
    FReason = SystemReason(Error);
    zip_error_set(&FError, ZIP_ER_WRITE, Error);
    return -1;
}

qint64 TZipTargetSource::FileSize()
{
    struct stat info
    {
    };
    // On -1 errno is still the one fstat set, which ZIP_SOURCE_STAT reports; the seek commands
    // count -1 as size 0.
    return ::fstat(FHandle, &info) == 0 ? qint64(info.st_size) : -1;
}

zip_int64_t TZipTargetSource::Run(void *Data, zip_uint64_t Length, zip_source_cmd_t Command)
{
    switch (Command) {
    case ZIP_SOURCE_SUPPORTS:
        // A command handled below must also be listed here for libzip to count on it; -1 ends the
        // list.
        return zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
            ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS,
            ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_COMMIT_WRITE,
            ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE,
            ZIP_SOURCE_REMOVE, -1);
    case ZIP_SOURCE_STAT: {
        const qint64 size = FileSize();
        if (size < 0)
            return Failed(errno);
        auto *stat = static_cast<zip_stat_t *>(Data);
        zip_stat_init(stat);
        stat->size = zip_uint64_t(size);
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_OPEN:
        FReadAt = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        ssize_t n;
        do
            n = ::pread(FHandle, Data, size_t(Length), off_t(FReadAt));
        while (n < 0 && errno == EINTR);
        if (n < 0)
            return Failed(errno);
        FReadAt += zip_uint64_t(n);
        return n;
    }
    case ZIP_SOURCE_SEEK: {
        // Resolves an offset from the start, the current place or the end: 10 back from the end of
        // 100 bytes gives 90. A refused offset is already recorded in FError, hence no call of
        // Failed.
        const zip_int64_t at = zip_source_seek_compute_offset(
            FReadAt, zip_uint64_t(qMax<qint64>(0, FileSize())), Data, Length, &FError);
        if (at < 0)
            return -1;
        FReadAt = zip_uint64_t(at);
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return zip_int64_t(FReadAt);
    case ZIP_SOURCE_BEGIN_WRITE:
    case ZIP_SOURCE_REMOVE:
        // The offset goes back together with the truncation, or the next write would leave a hole
        // of zeros at the front.
        FWriteAt = 0;
        return ::ftruncate(FHandle, 0) == 0 ? 0 : Failed(errno);
    case ZIP_SOURCE_WRITE: {
        const char *p = static_cast<const char *>(Data);
        zip_uint64_t done = 0;
        while (done < Length) {
            // pwrite may take only a part: after 4096 of 8192 bytes the next round goes on at
            // FWriteAt + 4096.
            const ssize_t n =
                ::pwrite(FHandle, p + done, size_t(Length - done), off_t(FWriteAt + done));
            if (n < 0 && errno == EINTR)
                continue;
            // A result of 0 sets no errno, so EIO stands in; trying again could loop forever.
            if (n <= 0)
                return Failed(n < 0 ? errno : EIO);
            done += zip_uint64_t(n);
        }
        FWriteAt += done;
        return zip_int64_t(done);
    }
    case ZIP_SOURCE_SEEK_WRITE: {
        const zip_int64_t at = zip_source_seek_compute_offset(
            FWriteAt, zip_uint64_t(qMax<qint64>(0, FileSize())), Data, Length, &FError);
        if (at < 0)
            return -1;
        FWriteAt = zip_uint64_t(at);
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE:
        return zip_int64_t(FWriteAt);
    // The bytes are in the file already, so a commit has nothing to move and a rollback leaves
    // them there; ZIP_SOURCE_FREE has nothing to release, as libzip does not own this object.
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_COMMIT_WRITE:
    case ZIP_SOURCE_ROLLBACK_WRITE:
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&FError, Data, Length);
    default:
        zip_error_set(&FError, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}
