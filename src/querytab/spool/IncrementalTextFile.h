#pragma once

#include "foundation/encoding/Encoding.h"

#include <QFile>
#include <QString>

#include <memory>

// A text file written a bit at a time in one encoding. While open, the file carries an
// exclusive advisory lock (flock), so a second writer that also locks is refused; readers are
// not hindered. No write is ever reported as done when it was not: a write error, a file
// removed while open, or a character the file's encoding cannot hold makes the write fail
// with ErrorMessage set.
class TIncrementalTextFile
{
public:
    TIncrementalTextFile(const QString &AFileName, bool AAppend, bool AKeepOpen,
                         const TEncoding &AEncoding, bool AMatchEncodingOfExistingFile,
                         int AMaxFileSize);
    virtual ~TIncrementalTextFile();
    TIncrementalTextFile(const TIncrementalTextFile &) = delete;
    TIncrementalTextFile &operator=(const TIncrementalTextFile &) = delete;

    const QString &LogFilename() const { return FFilename; }
    bool Append() const { return FAppend; }
    bool KeepOpen() const { return FKeepOpen; }
    int MaxFileSize() const { return FMaxFileSize; }
    const TEncoding &Encoding() const { return FEncoding; }
    const QString &ErrorMessage() const { return FErrorMessage; }
    bool MatchEncodingOfExistingFile() const { return FMatchEncodingOfExistingFile; }
    bool IsOpen() const;

    // Opens the file; closes it again unless KeepOpen. False with ErrorMessage set on failure.
    bool TestOpen();
    // Writes the text at the end of the file (no line end added).
    virtual bool Add(const QString &AMessage);
    // Add with CR LF appended.
    virtual bool AddLine(const QString &AMessage);

    // The encoding an existing file is written in: its byte-order mark's, else found from its
    // content (ASCII and well-formed UTF-8 are UTF-8 without mark, anything else ANSI); an
    // empty file, or one that cannot be read, gives none.
    static TEncoding DetectFileEncoding(const QString &FileName);

protected:
    bool Open();
    void Close();
    // Current size of the open file, -1 when closed.
    qint64 OpenFileSize() const;

    QString FFilename;
    bool FAppend;
    bool FKeepOpen;
    std::unique_ptr<QFile> FFileStream;
    int FMaxFileSize;
    TEncoding FEncoding;
    bool FMatchEncodingOfExistingFile;
    QString FErrorMessage;
    // Created anew on the first open only; later opens of the same object add to the file.
    bool FCreated = false;

private:
    bool Fail(const QString &Message);
};
