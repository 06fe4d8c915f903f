#pragma once

#include <QString>

#include <zip.h>

// A libzip source that takes a new archive into an open file, written from its start, so the
// archive goes where the caller's file goes (a replacing file's unnamed temporary file) instead
// of a temporary file libzip makes beside the target, under its own name and mode.
class TZipTargetSource
{
public:
    explicit TZipTargetSource(int Handle);
    ~TZipTargetSource();
    TZipTargetSource(const TZipTargetSource &) = delete;
    TZipTargetSource &operator=(const TZipTargetSource &) = delete;

    // A new, empty archive writing into the file; null with *Why set when libzip refuses.
    zip *OpenArchive(QString *Why);
    // The system's words for the last failed write or seek; empty when none failed.
    const QString &Reason() const { return FReason; }

private:
    static zip_int64_t Call(void *Self, void *Data, zip_uint64_t Length, zip_source_cmd_t Command);
    zip_int64_t Run(void *Data, zip_uint64_t Length, zip_source_cmd_t Command);
    zip_int64_t Failed(int Error);
    qint64 FileSize();

    int FHandle;
    zip_uint64_t FReadAt = 0;
    zip_uint64_t FWriteAt = 0;
    zip_error_t FError;
    QString FReason;
};
