/*
 * Streams export bytes through one memory buffer into a TReplacingFile. The constructor opens the
 * stream and, when appending, copies the old contents through it. Write then gathers small pieces,
 * Flush empties the buffer, and Commit flushes, finishes the file and releases the stream, so it
 * must be the last writing call.
 */
#include "BufferedWriter.h"

#include "platform/Exception.h"
#include "platform/files/FileErrors.h"
#include "platform/files/FileNames.h"
#include "platform/files/ReplacingFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

TKVBufferedWriter::TKVBufferedWriter(const QString &Filename, bool Append, int BufferSizeInBytes)
    : FBufferSize(qMax(1, BufferSizeInBytes)), FFilename(Filename)
{
    // A link keeps linking: the file at the end of its chain gets the export.
    const QString target = TReplacingFile::FinalTarget(Filename);
    FileStream = std::make_unique<TReplacingFile>(target, TReplacingFile::ModeFor(target));
    // Set before Open, so that opening already honours it.
    FileStream->RefuseWhenHeld();
    QString error;
    if (!FileStream->Open(&error))
        Fail(QStringLiteral("Cannot create file \"%1\": %2"));
    // A target written in place is not copied, because its old contents are not being replaced by
    // a new file.
    if (Append && !FileStream->WritesInPlace() && FileNames::Exists(target)) {
        QFile old;
        if (!FileNames::OpenForReading(old, target))
            throw EInOutError(
                QStringLiteral("Cannot open file \"%1\": %2").arg(Filename, SystemReason(errno)));
        QByteArray chunk;
        while (!(chunk = old.read(1 << 20)).isEmpty()) {
            FStartsEmpty = false;
            WriteToFile(chunk.constData(), chunk.size());
        }
        // The copied chunks do not count as writes of the export.
        FFileWrites = 0;
    }
    FByteBuffer.resize(FBufferSize);
}

TKVBufferedWriter::~TKVBufferedWriter() = default;

void TKVBufferedWriter::Fail(const QString &Format) const
{
    throw EInOutError(Format.arg(FFilename, FileStream->Reason()));
}

void TKVBufferedWriter::Write(QByteArrayView InputBuffer)
{
    const qsizetype n = InputBuffer.size();
    if (n == 0)
        return;
    // With a buffer of 10 holding 6 bytes, 3 more are gathered; 4 more would fill it, so the 6 are
    // flushed first and the 4 start a new buffer.
    if (n < FBufferSize && FBufPos + n < FBufferSize) {
        std::memcpy(FByteBuffer.data() + FBufPos, InputBuffer.data(), size_t(n));
        FBufPos += n;
    } else if (n < FBufferSize) {
        Flush();
        std::memcpy(FByteBuffer.data(), InputBuffer.data(), size_t(n));
        FBufPos = n;
    } else {
        // Earlier small pieces must reach the file before this large one, or the order breaks.
        Flush();
        WriteToFile(InputBuffer.data(), n);
    }
}

void TKVBufferedWriter::Flush()
{
    if (FBufPos > 0)
        WriteToFile(FByteBuffer.constData(), FBufPos);
    FBufPos = 0;
}

void TKVBufferedWriter::Commit()
{
    Flush();
    QString error;
    if (!FileStream->Commit(&error))
        Fail(QStringLiteral("Cannot write file \"%1\": %2"));
    FileStream.reset();
}

void TKVBufferedWriter::WriteToFile(const char *data, qsizetype size)
{
    ++FFileWrites;
    QString error;
    if (!FileStream->Write(QByteArray::fromRawData(data, size), &error))
        Fail(QStringLiteral("Cannot write file \"%1\": %2"));
}
