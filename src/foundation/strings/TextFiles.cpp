#include "TextFiles.h"

#include "foundation/encoding/DeclaredEncoding.h"
#include "foundation/encoding/EncodingManager.h"
#include "platform/Exception.h"
#include "platform/files/FileErrors.h"
#include "platform/files/FileNames.h"
#include "platform/files/ReplacingFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void raiseOpen(const QString &fileName, const QString &reason)
{
    throw EInOutError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, reason));
}

[[noreturn]] void raiseCreate(const QString &fileName, const QString &reason)
{
    throw EInOutError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, reason));
}

// Opens a regular file for reading. Anything else (a folder, a FIFO, a device such as
// /dev/zero) is refused before a byte is read: it could block for good or never end. The
// descriptor is opened without blocking so that a FIFO cannot hold the open itself.
void openRegular(QFile &file, const QString &fileName)
{
    const int fd = ::open(FileNames::NativeName(fileName).constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        raiseOpen(fileName, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const bool folder = S_ISDIR(info.st_mode);
        ::close(fd);
        raiseOpen(fileName, folder ? QStringLiteral("Is a directory")
                                   : QStringLiteral("It is not a regular file."));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        raiseOpen(fileName, file.errorString());
    }
}

[[noreturn]] void raiseTooLarge(const QString &fileName, qint64 limit)
{
    raiseOpen(fileName, QStringLiteral("The file is larger than %1 MB, too large to open.")
                            .arg(limit / (1024 * 1024)));
}

// Reads at most maxBytes (all when negative); more than limit bytes (when not negative) are
// refused.
QByteArray readBytes(const QString &fileName, qint64 maxBytes = -1, qint64 limit = -1)
{
    QFile file;
    openRegular(file, fileName);
    if (limit >= 0 && file.size() > limit)
        raiseTooLarge(fileName, limit);
    QByteArray bytes;
    if (maxBytes >= 0)
        bytes = file.read(maxBytes);
    else if (limit >= 0) {
        // The file may grow while it is read: read on to its end, but never past the limit.
        // A read of limit + 1 bytes at once would allocate that much for every file.
        // Read into the bytes kept, not through a copy of each part.
        bytes.resize(qMin(file.size(), limit) + 1);
        qsizetype done = 0;
        while (done <= limit) {
            if (done == bytes.size())
                bytes.resize(qMin<qint64>(limit + 1, done + (1 << 20)));
            const qint64 n = file.read(bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                break;
            done += qsizetype(n);
        }
        bytes.resize(done);
    } else
        bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        raiseOpen(fileName, file.errorString());
    if (limit >= 0 && bytes.size() > limit)
        raiseTooLarge(fileName, limit);
    return bytes;
}

// Hands the file's bytes to Part a megabyte at a time, refused as readBytes refuses it when
// it holds more than limit bytes.
void readParts(const QString &fileName, qint64 limit,
               const std::function<void(QByteArrayView)> &part)
{
    QFile file;
    openRegular(file, fileName);
    if (file.size() > limit)
        raiseTooLarge(fileName, limit);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 done = 0;
    for (;;) {
        const qint64 n = file.read(buffer.data(), qMin<qint64>(buffer.size(), limit + 1 - done));
        if (n <= 0)
            break;
        done += n;
        if (done > limit)
            raiseTooLarge(fileName, limit);
        part(QByteArrayView(buffer.constData(), n));
    }
    if (file.error() != QFileDevice::NoError)
        raiseOpen(fileName, file.errorString());
}

// True when every byte is ASCII other than NUL.
bool plainAscii(QByteArrayView bytes)
{
    return TEncodingManager::TryDetectEncoding(bytes) == etUSASCII && !bytes.contains('\0');
}

// The encoding of a file of ASCII bytes when none is passed; Declares: whether it declares a
// character set.
TEncoding asciiEncoding(QByteArrayView Bytes, bool *Declares)
{
    // ASCII reads alike in each encoding the content test may choose (UTF-8 or ANSI), and
    // declares a set only in ASCII words.
    const QString declared = DeclaredCharacterSetName(Bytes);
    if (Declares)
        *Declares = !declared.isEmpty();
    const TEncoding encoding = EncodingOfDeclaredSet(declared);
    return encoding ? encoding : DetectBytesEncoding(Bytes);
}

// Index of the first surrogate that is not one half of a pair, -1 when there is none.
qsizetype firstUnpairedSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return i;
    }
    return -1;
}

} // namespace

void SaveTextFile(const QString &Text, const QString &FileName, const TEncoding &Encoding)
{
    const TEncoding encoding = Encoding ? Encoding : TEncoding::ANSI();
    // A link keeps linking: the file at the end of its chain gets the text.
    const QString target = TReplacingFile::FinalTarget(FileName);
    TReplacingFile file(target, TReplacingFile::ModeFor(target));
    QString error;
    if (!file.Open(&error) || !file.Write(encoding.GetPreamble(), &error) ||
        !file.Write(encoding.GetBytes(Text), &error) || !file.Commit(&error))
        raiseCreate(FileName, file.Reason());
}

bool WriteAll(QIODevice &File, QByteArrayView Data)
{
    qsizetype done = 0;
    bool retried = false;
    while (done < Data.size()) {
        const qint64 n = File.write(Data.data() + done, Data.size() - done);
        if (n > 0) {
            done += qsizetype(n);
            retried = false;
            continue;
        }
        if (retried)
            return false;
        retried = true;
    }
    return true;
}

QString LoadTextFile(const QString &FileName, TEncoding &Encoding, qint64 MaxBytes,
                     bool ReadDeclaration)
{
    const QByteArray bytes = readBytes(FileName, -1, MaxBytes);
    const TEncoding passed = Encoding;
    Encoding = TEncoding();

    qsizetype preambleLength = 0;
    TEncoding encoding = TEncoding::FromPreamble(bytes, &preambleLength);
    if (!encoding)
        encoding = passed;
    if (!encoding && ReadDeclaration &&
        TEncodingManager::TryDetectEncoding(bytes) == etUSASCII) {
        // ASCII reads alike in each encoding the content test may choose (UTF-8 or ANSI): the
        // Latin-1 text the declaration is read from is the file's text as well, so a script
        // of hundreds of megabytes is converted once.
        Encoding = asciiEncoding(bytes, nullptr);
        return QString::fromLatin1(bytes);
    }
    if (!encoding)
        encoding = ReadDeclaration ? DetectContentEncoding(bytes) : DetectBytesEncoding(bytes);

    QString text = encoding.GetString(QByteArrayView(bytes).sliced(preambleLength));
    Encoding = encoding;
    return text;
}

QString LoadTextFile(const QString &FileName)
{
    TEncoding encoding;
    return LoadTextFile(FileName, encoding);
}

QString LoadScriptText(const QString &FileName, TEncoding &Encoding)
{
    QString text = LoadTextFile(FileName, Encoding, EditorFileLimitBytes);
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0) {
        const qsizetype line = QStringView(text).left(nul).count(u'\n') + 1;
        raiseOpen(FileName,
                  QStringLiteral("Line %1 holds a NUL character: the file is not text in an "
                                 "encoding the program reads whole (UTF-8, ANSI, or UTF-16 with a "
                                 "byte-order mark).")
                      .arg(line));
    }
    // In UTF-16 half a character can stand alone; it has no UTF-8, so the editor and every
    // server would be given something else in its place (a "?" SQLite reads as a parameter).
    if (Encoding.IsUTF16()) {
        const qsizetype lone = firstUnpairedSurrogate(text);
        if (lone >= 0) {
            const qsizetype line = QStringView(text).left(lone).count(u'\n') + 1;
            raiseOpen(FileName,
                      QStringLiteral("Line %1 holds U+%2, half of a character without its other "
                                     "half: the file is not UTF-16 text the program can read.")
                          .arg(line)
                          .arg(QString::number(text[lone].unicode(), 16).toUpper()));
        }
    }
    return text;
}

qint64 AsciiScriptSize(const QString &FileName)
{
    bool plain = true;
    qint64 size = 0;
    readParts(FileName, EditorFileLimitBytes, [&](QByteArrayView part) {
        plain = plain && plainAscii(part);
        size += part.size();
    });
    return plain ? size : -1;
}

void ReadAsciiScript(const QString &FileName, const std::function<void(QByteArrayView)> &Part)
{
    readParts(FileName, EditorFileLimitBytes, Part);
}

TEncoding AsciiScriptEncoding(QByteArrayView Bytes, bool *Declares)
{
    return plainAscii(Bytes) ? asciiEncoding(Bytes, Declares) : TEncoding();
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
