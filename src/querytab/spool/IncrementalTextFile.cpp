/*
 * Appends text to a file that is opened on demand. Open settles the encoding from the bytes
 * already there, takes the lock, and only then empties the file and writes the encoding's preamble
 * where needed. Add calls Open before it writes, so no earlier call is required, and with
 * FKeepOpen off it closes the file again after each text. Fail stores the reason and closes the
 * file. FCreated outlives a close, so a reopened file is added to, not emptied, unless a subclass
 * resets the flag.
 */
#include "IncrementalTextFile.h"

#include "foundation/encoding/EncodingManager.h"
#include "foundation/strings/TextFiles.h"
#include "platform/files/FileErrors.h"
#include "platform/files/FileNames.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

// Touches no file: the first TestOpen or Add does. A null encoding is replaced by ANSI here.
TIncrementalTextFile::TIncrementalTextFile(const QString &AFileName, bool AAppend, bool AKeepOpen,
                                           const TEncoding &AEncoding,
                                           bool AMatchEncodingOfExistingFile, int AMaxFileSize)
    : FFilename(AFileName), FAppend(AAppend), FKeepOpen(AKeepOpen), FMaxFileSize(AMaxFileSize),
      FEncoding(AEncoding ? AEncoding : TEncoding::ANSI()),
      FMatchEncodingOfExistingFile(AMatchEncodingOfExistingFile)
{}

TIncrementalTextFile::~TIncrementalTextFile()
{
    Close();
}

bool TIncrementalTextFile::IsOpen() const
{
    return FFileStream && FFileStream->isOpen();
}

TEncoding TIncrementalTextFile::DetectFileEncoding(const QString &FileName)
{
    if (!FileNames::IsRegularFile(FileName))
        return {};
    QFile file;
    const int fd = FileNames::OpenDescriptor(FileName, O_RDONLY);
    if (fd < 0)
        return {};
    // QFile owns the descriptor only once open succeeds, so the failure branch has to close it by
    // hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    if (file.size() == 0)
        return {};
    // Mapped, not read: a long spool file is appended to without copying it into memory.
    const qint64 size = file.size();
    const uchar *data = file.map(0, size);
    QByteArray copy;
    if (!data) {
        copy = file.readAll();
        data = reinterpret_cast<const uchar *>(copy.constData());
    }
    const QByteArrayView bytes(data, copy.isNull() ? size : copy.size());
    if (TEncoding bom = TEncoding::FromPreamble(bytes))
        return bom;
    // As the editor reads it: UTF-8 with a stray byte stays UTF-8.
    return DetectBytesEncoding(bytes);
}

// Callers may build Message from FFileStream, since the argument is complete before Close destroys
// the stream.
bool TIncrementalTextFile::Fail(const QString &Message)
{
    FErrorMessage = Message;
    Close();
    return false;
}

bool TIncrementalTextFile::Open()
{
    if (FFilename.isEmpty())
        return false;
    if (IsOpen())
        return true;
    // True only for the first open of a file that is not appended to. With FKeepOpen off, the
    // second Add finds FCreated set and keeps what the first one wrote.
    const bool fresh = !FCreated && !FAppend;
    const QFileInfo info(FFilename);
    const bool exists = FileNames::Exists(FFilename);
    // Must come before the truncation below, which would destroy the bytes the encoding is found
    // from.
    if (exists && (FAppend || FMatchEncodingOfExistingFile) && !FCreated) {
        if (TEncoding existing = DetectFileEncoding(FFilename))
            FEncoding = existing;
    }
    if (!exists && !QDir().mkpath(info.absolutePath()))
        return Fail(QStringLiteral("Cannot create the folder %1.").arg(info.absolutePath()));

    FFileStream = std::make_unique<QFile>();
    // O_TRUNC is left out on purpose: the file must keep its content until the lock is held.
    const int fd = FileNames::OpenDescriptor(FFilename, O_RDWR | O_CREAT);
    if (fd < 0)
        return Fail(SystemReason(errno));
    if (!FFileStream->open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered,
                           QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Fail(FFileStream->errorString());
    }
    // Locked before anything is truncated, so a file another writer holds is left alone.
    if (::flock(FFileStream->handle(), LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, because building the message can change errno.
        const int error = errno;
        return Fail(error == EWOULDBLOCK
                        ? QStringLiteral("The file %1 is in use by another writer.").arg(FFilename)
                        : SystemReason(error));
    }
    // An empty file gets the preamble even when appending; one with content gets it only after
    // being emptied. Pipes and other sequential devices cannot be resized, so they skip that step.
    if (fresh || FFileStream->size() == 0) {
        if (!FFileStream->isSequential() && !FFileStream->resize(0))
            return Fail(FFileStream->errorString());
        const QByteArray preamble = FEncoding.GetPreamble();
        errno = 0;
        if (!WriteAll(*FFileStream, preamble))
            return Fail(WriteFailureReason(errno, *FFileStream));
    }
    FCreated = true;
    return true;
}

void TIncrementalTextFile::Close()
{
    if (FFileStream) {
        // A stream whose open failed has no handle to unlock. The explicit unlock matters because
        // a flock belongs to the open file description: a duplicate of the descriptor, as in a
        // forked child, would otherwise keep it held.
        if (FFileStream->isOpen())
            ::flock(FFileStream->handle(), LOCK_UN);
        FFileStream->close();
        FFileStream.reset();
    }
}

qint64 TIncrementalTextFile::OpenFileSize() const
{
    return IsOpen() ? FFileStream->size() : -1;
}

bool TIncrementalTextFile::TestOpen()
{
    const bool ok = Open();
    // Closing also gives up the lock. FCreated stays set, so a following Add continues the file
    // created here.
    if (!FKeepOpen)
        Close();
    return ok;
}

bool TIncrementalTextFile::Add(const QString &AMessage)
{
    if (FFilename.isEmpty())
        return false;
    if (!Open())
        return false;
    // Checked after Open, which may have replaced FEncoding with that of the existing file.
    if ((FEncoding == TEncoding::ANSI()) && !TEncoding::IsAnsiText(AMessage))
        return Fail(QStringLiteral("The text holds characters that the file's encoding (ANSI) "
                                   "cannot hold; nothing of it was written."));
    const QByteArray bytes = FEncoding.GetBytes(AMessage);
    // A reopened file starts at position 0, so without the seek the text would overwrite its
    // beginning.
    if (!FFileStream->isSequential())
        FFileStream->seek(FFileStream->size());
    // Cleared so that a value left by an earlier call is not reported as the reason for this
    // failure.
    errno = 0;
    if (!WriteAll(*FFileStream, bytes))
        return Fail(WriteFailureReason(errno, *FFileStream));
    struct stat st
    {
    };
    // Writing to an unlinked file still succeeds, but its data vanishes with the last descriptor;
    // a link count of 0 reveals that.
    if (::fstat(FFileStream->handle(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 0)
        return Fail(
            QStringLiteral("The file %1 was removed while it was being written.").arg(FFilename));
    if (!FKeepOpen)
        Close();
    return true;
}

bool TIncrementalTextFile::AddLine(const QString &AMessage)
{
    return Add(AMessage + QStringLiteral("\r\n"));
}
