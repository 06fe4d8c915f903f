#include "TextFiles.h"

#include "foundation/encoding/EncodingManager.h"
#include "platform/Exception.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

[[noreturn]] void raiseOpen(const QString &fileName, const QString &reason)
{
    throw EInOutError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, reason));
}

[[noreturn]] void raiseCreate(const QString &fileName, const QString &reason)
{
    throw EInOutError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, reason));
}

// Reads at most maxBytes (all when negative).
QByteArray readBytes(const QString &fileName, qint64 maxBytes = -1)
{
    if (QFileInfo(fileName).isDir())
        raiseOpen(fileName, QStringLiteral("Is a directory"));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        raiseOpen(fileName, file.errorString());
    QByteArray bytes = maxBytes < 0 ? file.readAll() : file.read(maxBytes);
    if (file.error() != QFileDevice::NoError)
        raiseOpen(fileName, file.errorString());
    return bytes;
}

} // namespace

void SaveTextFile(const QString &Text, const QString &FileName, const TEncoding &Encoding)
{
    const TEncoding encoding = Encoding ? Encoding : TEncoding::ANSI();
    QSaveFile file(FileName);
    // A file in a folder we may not create files in is still written in place.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        raiseCreate(FileName, file.errorString());
    const QByteArray preamble = encoding.GetPreamble();
    const QByteArray body = encoding.GetBytes(Text);
    if (file.write(preamble) != preamble.size() || file.write(body) != body.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        raiseCreate(FileName, reason);
    }
    QString reason;
    if (!CommitSaveFile(file, &reason))
        raiseCreate(FileName, reason);
}

bool CommitSaveFile(QSaveFile &File, QString *Why)
{
    if (!File.flush()) {
        if (Why)
            *Why = File.errorString();
        File.cancelWriting();
        return false;
    }
    if (!File.commit()) {
        if (Why)
            *Why = File.errorString();
        return false;
    }
    return true;
}

QString LoadTextFile(const QString &FileName, TEncoding &Encoding)
{
    const QByteArray bytes = readBytes(FileName);
    const TEncoding passed = Encoding;
    Encoding = TEncoding();

    qsizetype preambleLength = 0;
    TEncoding encoding = TEncoding::FromPreamble(bytes, &preambleLength);
    if (!encoding)
        encoding = passed;
    if (!encoding)
        encoding = EncodingForEncodeType(TEncodingManager::TryDetectEncoding(bytes));

    QString text = encoding.GetString(QByteArrayView(bytes).sliced(preambleLength));
    Encoding = encoding;
    return text;
}

QString LoadTextFile(const QString &FileName)
{
    TEncoding encoding;
    return LoadTextFile(FileName, encoding);
}

TEncoding GetFileBOMEncoding(const QString &FileName)
{
    QByteArray head = readBytes(FileName, 10);
    head.append(10 - head.size(), '\0');
    const TEncoding encoding = TEncoding::FromPreamble(head);
    return encoding ? encoding : TEncoding::ANSI();
}

bool IsAnsiCompatible(const QString &Text)
{
    return TEncoding::IsAnsiText(Text);
}

QString ExtractFileBaseName(const QString &Path)
{
    const QString name = Path.mid(Path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString AddPathDelimiter(const QString &Path)
{
    if (Path.isEmpty() || Path.endsWith(u'/'))
        return Path;
    return Path + u'/';
}
