#include "BufferedWriter.h"

#include "foundation/strings/TextFiles.h"
#include "platform/Exception.h"

#include <QFile>
#include <QSaveFile>

#include <cstring>

TKVBufferedWriter::TKVBufferedWriter(const QString &Filename, bool Append, int BufferSizeInBytes)
    : FileStream(std::make_unique<QSaveFile>(Filename)), FBufferSize(qMax(1, BufferSizeInBytes)),
      FFilename(Filename)
{
    FileStream->setDirectWriteFallback(false);
    if (!FileStream->open(QIODevice::WriteOnly))
        throw EInOutError(QStringLiteral("Cannot create file \"%1\": %2")
                              .arg(Filename, FileStream->errorString()));
    if (Append && QFile::exists(Filename)) {
        QFile old(Filename);
        if (!old.open(QIODevice::ReadOnly))
            throw EInOutError(
                QStringLiteral("Cannot open file \"%1\": %2").arg(Filename, old.errorString()));
        QByteArray chunk;
        while (!(chunk = old.read(1 << 20)).isEmpty()) {
            FStartsEmpty = false;
            WriteToFile(chunk.constData(), chunk.size());
        }
        FFileWrites = 0;
    }
    FByteBuffer.resize(FBufferSize);
}

TKVBufferedWriter::~TKVBufferedWriter()
{
    if (FileStream)
        FileStream->cancelWriting();
}

void TKVBufferedWriter::Write(QByteArrayView InputBuffer)
{
    const qsizetype n = InputBuffer.size();
    if (n == 0)
        return;
    if (n < FBufferSize && FBufPos + n < FBufferSize) {
        std::memcpy(FByteBuffer.data() + FBufPos, InputBuffer.data(), size_t(n));
        FBufPos += n;
    } else if (n < FBufferSize) {
        Flush();
        std::memcpy(FByteBuffer.data(), InputBuffer.data(), size_t(n));
        FBufPos = n;
    } else {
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
    QString reason;
    const bool saved = CommitSaveFile(*FileStream, &reason);
    FileStream.reset();
    if (!saved)
        throw EInOutError(
            QStringLiteral("Cannot write file \"%1\": %2").arg(FFilename, reason));
}

void TKVBufferedWriter::WriteToFile(const char *data, qsizetype size)
{
    ++FFileWrites;
    if (!WriteAll(*FileStream, QByteArrayView(data, size)))
        throw EInOutError(QStringLiteral("Cannot write file \"%1\": %2")
                              .arg(FFilename, FileStream->errorString()));
}
