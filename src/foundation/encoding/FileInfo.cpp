/*
 * Guesses a file's encoding from its bytes and tells whether the file changed on disk after a
 * snapshot. Both detection calls look for a byte-order mark before the content test; the sampled
 * one first trims a character split by the cut. LoadFileAttributes records name, attributes and
 * digest, and DiskChange compares the file with that record, so it has nothing to report until the
 * snapshot was taken. Failures to open or query a file become EInOutError, while a failed digest
 * is just left empty.
 */
#include "FileInfo.h"

#include "EncodingManager.h"
#include "platform/Exception.h"
#include "platform/files/FileNames.h"

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

[[noreturn]] void raiseOSError(int code)
{
    throw EInOutError(QStringLiteral("System Error.  Code: %1.\n%2")
                          .arg(code)
                          .arg(QString::fromLocal8Bit(std::strerror(code))));
}

[[noreturn]] void raiseOpenError(const QString &fileName, const QFile &file)
{
    // The two-argument form of arg fills both places in one pass, so a file name containing "%2"
    // isn't taken for a place marker.
    throw EInOutError(
        QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
}

[[noreturn]] void raiseOpenFailure(const QString &fileName, int code)
{
    throw EInOutError(QStringLiteral("Cannot open file \"%1\". %2")
                          .arg(fileName, QString::fromLocal8Bit(std::strerror(code))));
}

qint64 nanoseconds(const timespec &t)
{
    // The seconds are widened before multiplying, so the product is computed in 64 bits: 1 s and 5
    // ns give 1000000005.
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Follows links, as the change test asks.
bool readAttributes(const QString &fileName, TFileAttributeData &data, int &error)
{
    struct stat st;
    if (::stat(FileNames::NativeName(fileName).constData(), &st) != 0) {
        error = errno;
        return false;
    }
    data.dwFileAttributes = st.st_mode;
    data.ftCreationTime = nanoseconds(st.st_ctim);
    data.ftLastAccessTime = nanoseconds(st.st_atim);
    data.ftLastWriteTime = nanoseconds(st.st_mtim);
    // A size of 5368709120 bytes splits into high 1 and low 1073741824.
    data.nFileSizeHigh = quint32(quint64(st.st_size) >> 32);
    data.nFileSizeLow = quint32(quint64(st.st_size) & 0xFFFFFFFFu);
    return true;
}

TEncoding guess(const QByteArray &bytes)
{
    // The mark has to be tried first: the byte test accepts EF BB BF as an ordinary three-byte
    // character and would report UTF-8 without a mark.
    const TEncoding fromMark = TEncoding::FromPreamble(bytes);
    if (fromMark)
        return fromMark;
    return DetectContentEncoding(bytes);
}

bool isContinuation(char b)
{
    return (uchar(b) & 0xC0) == 0x80;
}

bool isMultiByteLead(char b)
{
    const uchar u = uchar(b);
    // Matches C0-DF, E0-EF and F0-F7, a wider set than TryDetectEncoding accepts; it serves only
    // to trim a sample, not to validate it.
    return (u & 0xE0) == 0xC0 || (u & 0xF0) == 0xE0 || (u & 0xF8) == 0xF0;
}

// Empty when the file cannot be read. Kept in memory only, to tell a change that left the time
// and size alone; BLAKE2b reads a large script five times faster than SHA-256 here.
QByteArray contentDigest(const QString &fileName)
{
    QFile file;
    if (!FileNames::OpenForReading(file, fileName))
        return {};
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    if (!hash.addData(&file) || file.error() != QFileDevice::NoError)
        return {};
    return hash.result();
}

} // namespace

TFileInfo::TFileInfo()
{
    Clear();
}

void TFileInfo::Clear()
{
    Filename.clear();
    Encoding = TEncoding();
    IsReadonly = false;
    IsTemporaryFile = false;
    IsEncrypted = false;
    FileAttributeData = TFileAttributeData();
    FContentDigest.clear();
}

TEncoding TFileInfo::DetectEncoding(const QString &Filename)
{
    QFile file;
    if (!FileNames::OpenForReading(file, Filename))
        raiseOpenFailure(Filename, errno);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        raiseOpenError(Filename, file);
    return guess(bytes);
}

TEncoding TFileInfo::DetectEncodingEx(const QString &Filename, int ByteCount)
{
    QFile file;
    if (!FileNames::OpenForReading(file, Filename))
        raiseOpenFailure(Filename, errno);
    QByteArray sample = ByteCount < 1 ? file.readAll() : file.read(ByteCount);
    if (file.error() != QFileDevice::NoError)
        raiseOpenError(Filename, file);
    // A file that ends exactly at ByteCount isn't cut, so its last bytes stay and are judged like
    // the rest.
    const bool cut = ByteCount >= 1 && !file.atEnd();

    const TEncoding fromMark = TEncoding::FromPreamble(sample);
    if (fromMark)
        return fromMark;

    if (cut) {
        // Drop a trailing run of continuation bytes (keeping their lead byte)...
        qsizetype n = sample.size();
        // For a sample ending in E2 82, this step removes 82 and the next one E2. A complete C3 A9
        // at the end goes the same way, which costs the sample one character but can't make valid
        // text look broken.
        qsizetype i = n;
        while (i > 0 && isContinuation(sample.at(i - 1)))
            --i;
        // Four or more continuation bytes in a row can't belong to one UTF-8 character, so they
        // are left for the content test to reject.
        if (i > 0 && i < n && n - i < 4)
            sample.truncate(i);
        // ...then a lead byte left at the very end, so a split character goes whole.
        n = sample.size();
        i = n;
        if (n > 0 && isMultiByteLead(sample.at(n - 1)))
            --i;
        if (i > 0 && i < n && n - i < 4)
            sample.truncate(i);
    }
    return DetectContentEncoding(sample);
}

void TFileInfo::LoadFileAttributes()
{
    // Nothing taken: no later state is compared with stale attributes.
    FFileAttributesFilename.clear();
    int error = 0;
    if (!readAttributes(Filename, FileAttributeData, error))
        raiseOSError(error);
    // Set only once the attributes were read. If that raised, the name stays empty and DiskChange
    // answers None instead of comparing with a half-made snapshot.
    FFileAttributesFilename = Filename;
    FContentDigest = contentDigest(Filename);
}

TFileInfo::TDiskChange TFileInfo::DiskChange()
{
    if (Filename.isEmpty() || Filename != FFileAttributesFilename)
        return TDiskChange::None;
    // Asked before the attributes are read, so that a missing file is reported as Gone rather than
    // raised as an error.
    if (!FileNames::Exists(Filename))
        return TDiskChange::Gone;
    TFileAttributeData now;
    int error = 0;
    if (!readAttributes(Filename, now, error))
        raiseOSError(error);
    // Access time and status change time are left out on purpose: merely reading the file, as the
    // digest does, can move the first, and a change of permissions moves the second.
    if (now.ftLastWriteTime != FileAttributeData.ftLastWriteTime ||
        now.nFileSizeHigh != FileAttributeData.nFileSizeHigh ||
        now.nFileSizeLow != FileAttributeData.nFileSizeLow)
        return TDiskChange::Changed;
    // Hashing reads the whole file, so it happens only when time and size agree. Without a stored
    // digest the answer is None; if the file can't be read now, the empty digest differs from the
    // stored one and counts as Changed.
    return !FContentDigest.isEmpty() && contentDigest(Filename) != FContentDigest
               ? TDiskChange::Changed
               : TDiskChange::None;
}
