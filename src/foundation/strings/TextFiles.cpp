#include "TextFiles.h"

#include "foundation/encoding/DeclaredEncoding.h"
#include "foundation/encoding/EncodingManager.h"
#include "platform/Exception.h"
#include "platform/KeptBytesUtf8.h"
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

// How many of the last bytes of a part begin a UTF-8 character the part does not end:
// they go with the next part, so that no character is cut in two. 0 to 3.
qsizetype cutCharacterBytes(const char *bytes, qsizetype size)
{
    for (qsizetype k = 1; k <= 3 && k <= size; ++k) {
        const auto b = static_cast<unsigned char>(bytes[size - k]);
        if (b < 0x80)
            return 0;
        if (b >= 0xC0) {
            const qsizetype length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
            return length > k ? k : 0;
        }
    }
    return 0;
}

// Hands the file's bytes to Part a megabyte at a time, each part ending between two UTF-8
// characters, refused as readBytes refuses it when it holds more than limit bytes.
void readParts(const QString &fileName, qint64 limit,
               const std::function<void(QByteArrayView)> &part)
{
    QFile file;
    openRegular(file, fileName);
    if (file.size() > limit)
        raiseTooLarge(fileName, limit);
    constexpr qsizetype kPart = 1 << 20;
    QByteArray buffer(kPart + 3, Qt::Uninitialized);
    qint64 done = 0;
    qsizetype held = 0; // the start of a character the last part left
    for (;;) {
        const qint64 n = file.read(buffer.data() + held, qMin<qint64>(kPart, limit + 1 - done));
        if (n <= 0)
            break;
        done += n;
        if (done > limit)
            raiseTooLarge(fileName, limit);
        const qsizetype size = held + qsizetype(n);
        const qsizetype whole = size - cutCharacterBytes(buffer.constData(), size);
        if (whole > 0)
            part(QByteArrayView(buffer.constData(), whole));
        held = size - whole;
        std::memmove(buffer.data(), buffer.constData() + whole, held);
    }
    if (file.error() != QFileDevice::NoError)
        raiseOpen(fileName, file.errorString());
    // A character the file does not end.
    if (held > 0)
        part(QByteArrayView(buffer.constData(), held));
}

// True when the bytes may be the text of a script as they are: UTF-8 (ASCII included) with
// every byte part of a well-formed character, and no NUL.
bool textBytes(QByteArrayView bytes)
{
    return !bytes.contains('\0') && !KeptBytesUtf8::BytesHoldKeptBytes(bytes);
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
        Encoding = DetectContentEncoding(bytes);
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

TScriptFileBytes ScriptFileBytes(const QString &FileName, const TEncoding &Passed)
{
    if (Passed.IsUTF16())
        return {};
    TScriptFileBytes file{0, 0};
    bool text = true, first = true;
    readParts(FileName, EditorFileLimitBytes, [&](QByteArrayView part) {
        // A byte-order mark is no part of the text.
        text = text && textBytes(part) && !(first && TEncoding::FromPreamble(part));
        first = false;
        file.Size += part.size();
        if (text)
            file.Tabs += part.count('\t');
    });
    return text ? file : TScriptFileBytes();
}

void ReadScriptBytes(const QString &FileName, const std::function<void(QByteArrayView)> &Part)
{
    readParts(FileName, EditorFileLimitBytes, Part);
}

TEncoding ScriptBytesEncoding(QByteArrayView Bytes, const TEncoding &Passed, bool *Declares)
{
    if (Declares)
        *Declares = false;
    if (!textBytes(Bytes) || TEncoding::FromPreamble(Bytes) || Passed.IsUTF16())
        return {};
    // As LoadTextFile reads a file without a mark: the encoding passed, else the set the text
    // declares, else the content test's.
    const QString declared = DeclaredCharacterSetName(Bytes);
    TEncoding encoding = Passed ? Passed : EncodingOfDeclaredSet(declared);
    if (!encoding)
        encoding = DetectBytesEncoding(Bytes);
    // ASCII reads alike in UTF-8 and ANSI; anything else is these bytes only in UTF-8.
    if (!encoding.IsUTF8() && TEncodingManager::TryDetectEncoding(Bytes) != etUSASCII)
        return {};
    if (Declares)
        *Declares = !declared.isEmpty();
    return encoding;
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
