#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

class TReplacingFile;

// Writes an export file through a fixed buffer. The bytes go to a temporary file beside the
// target, which replaces the target only at Commit: a failed or abandoned export leaves the
// old file as it was. A device or FIFO is written into as it is; a file another writer holds
// (a spool file being written) is refused. Appending copies the old contents in first. File
// failures raise EInOutError with the system's reason in the user's language.
class TKVBufferedWriter
{
public:
    TKVBufferedWriter(const QString &Filename, bool Append, int BufferSizeInBytes);
    ~TKVBufferedWriter(); // without Commit the target stays untouched
    TKVBufferedWriter(const TKVBufferedWriter &) = delete;
    TKVBufferedWriter &operator=(const TKVBufferedWriter &) = delete;

    void Write(QByteArrayView InputBuffer);
    void Flush();
    // Writes what is buffered and puts the file in place of the target.
    void Commit();

    // True when the export starts a file: no old contents kept (new, empty or replaced).
    bool StartsEmpty() const { return FStartsEmpty; }
    // How many times bytes went to the file (each Flush with data, each large write).
    int FileWrites() const { return FFileWrites; }

private:
    void WriteToFile(const char *data, qsizetype size);
    [[noreturn]] void Fail(const QString &Format) const;

    std::unique_ptr<TReplacingFile> FileStream;
    QByteArray FByteBuffer;
    qsizetype FBufPos = 0;
    qsizetype FBufferSize;
    QString FFilename;
    bool FStartsEmpty = true;
    int FFileWrites = 0;
};
