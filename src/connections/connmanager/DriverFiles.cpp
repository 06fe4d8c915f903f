/*
 * Judges from the first bytes of a file whether this process could load it as a shared library,
 * without loading it. CheckClientLibrary compares the file's ELF header with that of the running
 * executable, which ThisMachine reads once and keeps. PickDLLForBitness applies that check to a
 * list of candidates, while LibraryBitness goes by the magic and the class byte alone. Failures
 * come back as return values.
 */
#include "DriverFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <elf.h>

namespace {

constexpr qint64 kElf64HeaderSize = 64;

struct TElfIdent
{
    bool ok = false;
    uchar elfClass = 0;
    uchar data = 0;
    quint16 machine = 0;
};

// Joins two header bytes in the byte order of the file: 3E 00 gives 0x003E in a little-endian file
// and 0x3E00 in a big-endian one. head must hold at least at + 2 bytes.
quint16 ReadHalf(const QByteArray &head, int at, uchar data)
{
    const auto b0 = quint16(uchar(head.at(at))), b1 = quint16(uchar(head.at(at + 1)));
    return data == ELFDATA2MSB ? quint16((b0 << 8) | b1) : quint16((b1 << 8) | b0);
}

// The architecture and byte order this process runs with, from its own executable.
const TElfIdent &ThisMachine()
{
    static const TElfIdent self = [] {
        TElfIdent id;
        QFile f(QStringLiteral("/proc/self/exe"));
        if (!f.open(QIODevice::ReadOnly))
            return id;
        // The machine field fills bytes 18 and 19, so 20 bytes are enough. If they cannot be read,
        // ok stays false and CheckClientLibrary answers WrongMachine for a file that passes its
        // earlier tests.
        const QByteArray head = f.read(20);
        if (head.size() < 20)
            return id;
        id.ok = true;
        id.elfClass = uchar(head.at(EI_CLASS));
        id.data = uchar(head.at(EI_DATA));
        id.machine = ReadHalf(head, 18, id.data);
        return id;
    }();
    return self;
}

} // namespace

TLibraryCheck CheckClientLibrary(const QString &FileName)
{
    if (QFileInfo(FileName).isDir())
        return TLibraryCheck::Unreadable;
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return TLibraryCheck::Unreadable;
    const QByteArray head = f.read(kElf64HeaderSize);
    if (head.size() < SELFMAG || !head.startsWith(ELFMAG))
        return TLibraryCheck::NotElf;
    if (head.size() <= EI_CLASS)
        return TLibraryCheck::Truncated;
    // Tested before the full length because a 32-bit ELF header has only 52 bytes: a 52-byte file
    // of that class is WrongClass, a 12-byte one Truncated.
    if (uchar(head.at(EI_CLASS)) != ELFCLASS64)
        return head.size() < 20 ? TLibraryCheck::Truncated : TLibraryCheck::WrongClass;
    if (head.size() < kElf64HeaderSize)
        return TLibraryCheck::Truncated;
    const TElfIdent &self = ThisMachine();
    const uchar data = uchar(head.at(EI_DATA));
    if (!self.ok || data != self.data || ReadHalf(head, 18, data) != self.machine)
        return TLibraryCheck::WrongMachine;
    return TLibraryCheck::Usable;
}

QString LibraryCheckText(TLibraryCheck Check)
{
    switch (Check) {
    case TLibraryCheck::Usable:
        return QString();
    case TLibraryCheck::Unreadable:
        return QStringLiteral("The file does not exist or cannot be read.");
    case TLibraryCheck::NotElf:
        return QStringLiteral("The file is not a shared library.");
    case TLibraryCheck::Truncated:
        return QStringLiteral("The file is too short to be a shared library.");
    case TLibraryCheck::WrongClass:
        return QStringLiteral("The library is 32-bit but must be 64-bit for this program.");
    case TLibraryCheck::WrongMachine:
        return QStringLiteral("The library was built for another kind of processor.");
    }
    return QString();
}

int LibraryBitness(const QString &FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = f.read(EI_CLASS + 1);
    // Five bytes are enough here, so a file cut off right after them still gets 32 or 64.
    if (head.size() <= EI_CLASS || !head.startsWith(ELFMAG))
        return 0;
    switch (uchar(head.at(EI_CLASS))) {
    case ELFCLASS32:
        return 32;
    case ELFCLASS64:
        return 64;
    default:
        return 0;
    }
}

QString PickDLLForBitness(const QString &AFiles, const QString &ADelimiter)
{
    // With ";" as delimiter and "/a/x.so; y.so; /b/z.so", a 32-bit /a/x.so is passed over and y.so
    // is returned; /b/z.so is not looked at.
    for (const QString &entry : AFiles.split(ADelimiter)) {
        const QString file = entry.trimmed();
        if (file.isEmpty())
            continue;
        // A bare name is searched for by the loader, which reports what it cannot load.
        if (!file.contains(QLatin1Char('/')) || CheckClientLibrary(file) == TLibraryCheck::Usable)
            return file;
    }
    return QString();
}
