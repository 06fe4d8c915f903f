#pragma once

#include "Encoding.h"

#include <QString>
#include <QtGlobal>

// The standard attributes of a file as the change test needs them. Times are nanoseconds
// since the epoch; the size is kept as two 32-bit halves.
struct TFileAttributeData
{
    quint32 dwFileAttributes = 0; // st_mode
    qint64 ftCreationTime = 0;    // status change time: the platform keeps no creation time
    qint64 ftLastAccessTime = 0;
    qint64 ftLastWriteTime = 0;
    quint32 nFileSizeHigh = 0;
    quint32 nFileSizeLow = 0;

    bool operator==(const TFileAttributeData &) const = default;
};

// Describes the file behind an editor tab or a workspace: its name, its encoding and its
// flags, an encoding guess for a file on disk and whether it changed on disk since its
// attributes were taken.
class TFileInfo
{
public:
    TFileInfo();

    // Back to the state of a new, unsaved document. FFileAttributesFilename, LineBreakString
    // and DetectionResult are kept.
    void Clear();

    // Encoding guess from the whole file: a byte-order mark, else the content test.
    // Raises EInOutError when the file cannot be read.
    static TEncoding DetectEncoding(const QString &Filename);
    // The same guess from the first ByteCount bytes (the whole file when ByteCount < 1);
    // a UTF-8 character that the cut split is left out of the sample.
    static TEncoding DetectEncodingEx(const QString &Filename, int ByteCount);

    // Takes the attributes of Filename and a digest of its bytes; raises EInOutError with the
    // system's message.
    void LoadFileAttributes();
    enum class TDiskChange
    {
        None,    // as LoadFileAttributes found it, or Filename changed since (a new file)
        Changed, // its last-write time, size or bytes differ (a rewrite within the time
                 // stamp's grain keeps the time)
        Gone     // renamed away, moved or deleted
    };
    // What became of the file since LoadFileAttributes; raises EInOutError when its state
    // cannot be read.
    TDiskChange DiskChange();

    const QString &FileAttributesFilename() const { return FFileAttributesFilename; }

    TFileAttributeData FileAttributeData;
    QString Filename;
    TEncoding Encoding;
    bool IsTemporaryFile = false;
    bool IsEncrypted = false;
    bool IsReadonly = false;
    QString LineBreakString;
    QString DetectionResult;

private:
    QString FFileAttributesFilename;
    // Of the bytes LoadFileAttributes saw; empty when they could not be read.
    QByteArray FContentDigest;
};
