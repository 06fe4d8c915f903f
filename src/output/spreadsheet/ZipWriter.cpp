/*
 * Packs parts into a zip file through small fixed buffers. The constructor opens the handle and
 * fixes one time stamp for all entries. Add writes a local header with gaps, streams the deflated
 * data behind it, then seeks back to fill the gaps, so the file must be seekable. Finish writes
 * the directory from what Add kept in FEntries. Offsets come from the file's position, which must
 * therefore stand at the end of the data whenever Add or Finish begins.
 */
#include "output/spreadsheet/ZipWriter.h"

#include "output/export/BaseExport.h"
#include "output/spreadsheet/ZipPartSource.h"
#include "platform/files/FileErrors.h"

#include <QDateTime>

#include <zlib.h>

#include <cerrno>

namespace {

constexpr int BufferSize = 8 * 1024;
// zlib's default level; one step below its default memory (192 KB instead of 256 KB: exports run
// beside a large result) costs a fraction of a percent of the packed size.
constexpr int MemoryLevel = 7;
constexpr quint64 Max32 = 0xFFFFFFFFu;
// Below this an entry's packed size surely fits 32 bits too (deflate adds a little at worst).
constexpr quint64 Small = 0xFF000000u;

// Zip numbers are little-endian; Put32 and Put64 build on this, so 0x04034b50 goes out as the
// bytes 50 4B 03 04.
void Put16(QByteArray &Out, quint16 Value)
{
    Out.append(char(Value & 0xFF)).append(char(Value >> 8));
}

void Put32(QByteArray &Out, quint32 Value)
{
    Put16(Out, quint16(Value & 0xFFFF));
    Put16(Out, quint16(Value >> 16));
}

void Put64(QByteArray &Out, quint64 Value)
{
    Put32(Out, quint32(Value & Max32));
    Put32(Out, quint32(Value >> 32));
}

} // namespace

TZipWriter::TZipWriter(int Handle, const QString &Shown) : FShown(Shown)
{
    if (!FFile.open(Handle, QIODevice::WriteOnly | QIODevice::Unbuffered,
                    QFileDevice::DontCloseHandle))
        Fail(FFile.errorString());
    Start();
}

void TZipWriter::Start()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    // Seconds have five bits and count in twos: 13:45:30 gives 26624 + 1440 + 15 = 28079. Years
    // count from 1980, and an earlier clock is raised to that.
    FDosTime = quint16((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
    FDosDate = quint16(((qMax(d.year(), 1980) - 1980) << 9) | (d.month() << 5) | d.day());
}

TZipWriter::~TZipWriter() = default;

void TZipWriter::Fail(const QString &Why) const
{
    throw EExportError(QStringLiteral("Cannot write \"%1\": %2").arg(FShown, Why));
}

void TZipWriter::Write(const char *Data, qint64 Length)
{
    errno = 0;
    if (FFile.write(Data, Length) != Length)
        Fail(WriteFailureReason(errno, FFile)); // unbuffered: errno is the write's own
}

void TZipWriter::Write(const QByteArray &Bytes)
{
    Write(Bytes.constData(), Bytes.size());
}

void TZipWriter::Add(const QByteArray &Name, TZipPartSource &Data)
{
    TEntry e;
    e.Name = Name;
    e.Size = quint64(Data.Size());
    e.Offset = quint64(FFile.pos());
    // Decided before packing, because the header's length depends on it and cannot grow once data
    // follows; hence the margin below 4 GB.
    e.Zip64 = e.Size >= Small || e.Offset >= Max32;

    // The local header; its CRC and sizes are filled in once the data is written.
    QByteArray head;
    Put32(head, 0x04034b50);
    Put16(head, e.Zip64 ? 45 : 20);
    Put16(head, 0x0800); // UTF-8 name
    Put16(head, 8);      // deflated
    Put16(head, FDosTime);
    Put16(head, FDosDate);
    Put32(head, 0);
    Put32(head, e.Zip64 ? quint32(Max32) : 0);
    Put32(head, e.Zip64 ? quint32(Max32) : 0);
    Put16(head, quint16(Name.size()));
    Put16(head, e.Zip64 ? 20 : 0);
    head += Name;
    if (e.Zip64) {
        Put16(head, 1);
        Put16(head, 16);
        Put64(head, 0);
        Put64(head, 0);
    }
    Write(head);

    z_stream z{};
    // Negative window bits give raw deflate, without zlib's own header and checksum, as zip
    // entries need.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, MemoryLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        Fail(QStringLiteral("out of memory"));
    // Frees zlib's state also when Fail throws out of the loop.
    struct TEnd
    {
        z_stream &Z;
        ~TEnd() { deflateEnd(&Z); }
    } end{z};
    QByteArray in(BufferSize, Qt::Uninitialized);
    QByteArray out(BufferSize, Qt::Uninitialized);
    uLong crc = crc32(0, nullptr, 0);
    int flush = Z_NO_FLUSH;
    do {
        const qint64 n = Data.Read(in.data(), in.size());
        if (n < 0)
            Fail(Data.ErrorString());
        crc = crc32(crc, reinterpret_cast<const Bytef *>(in.constData()), uInt(n));
        // A read of 0 bytes marks the end and finishes the stream, so an empty part also gets a
        // complete deflate stream.
        flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = reinterpret_cast<Bytef *>(in.data());
        z.avail_in = uInt(n);
        // A completely filled output buffer may mean that more is pending, so deflate runs again
        // until it leaves room.
        do {
            z.next_out = reinterpret_cast<Bytef *>(out.data());
            z.avail_out = uInt(out.size());
            deflate(&z, flush);
            Write(out.constData(), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    e.Crc = quint32(crc);
    e.Packed = quint64(z.total_out);
    // Size chose the header's form and goes into the sizes, so a source that gave more or fewer
    // bytes would make them wrong.
    if (quint64(z.total_in) != e.Size)
        Fail(QStringLiteral("a part changed while it was written"));

    const qint64 endOfData = FFile.pos();
    QByteArray sizes;
    Put32(sizes, e.Crc);
    if (!e.Zip64) {
        Put32(sizes, quint32(e.Packed));
        Put32(sizes, quint32(e.Size));
    }
    // Signature, version, flags, method, time and date take 14 bytes before the CRC. A Zip64
    // header gets just the CRC here; its 32-bit sizes keep the marker 0xFFFFFFFF.
    if (!FFile.seek(qint64(e.Offset) + 14))
        Fail(FFile.errorString());
    Write(sizes);
    if (e.Zip64) {
        QByteArray big;
        Put64(big, e.Size);
        Put64(big, e.Packed);
        // Skips the 30 fixed bytes, the name and the extra field's 4-byte tag and length: with a
        // 15-byte name the sizes start 49 bytes into the entry.
        if (!FFile.seek(qint64(e.Offset) + 30 + Name.size() + 4))
            Fail(FFile.errorString());
        Write(big);
    }
    if (!FFile.seek(endOfData))
        Fail(FFile.errorString());
    FEntries.push_back(e);
}

void TZipWriter::Finish()
{
    const quint64 start = quint64(FFile.pos());
    QByteArray dir;
    bool zip64 = start >= Max32 || FEntries.size() >= 0xFFFF;
    for (const TEntry &e : FEntries) {
        const bool big = e.Zip64 || e.Size >= Max32 || e.Packed >= Max32;
        const bool far = e.Offset >= Max32;
        zip64 = zip64 || big || far;
        QByteArray extra;
        if (big || far) {
            Put16(extra, 1);
            // An entry at offset 5 GB had Zip64 set in Add, so both flags hold and the field has
            // 24 bytes; a huge entry near the start has 16.
            Put16(extra, quint16((big ? 16 : 0) + (far ? 8 : 0)));
            if (big) {
                Put64(extra, e.Size);
                Put64(extra, e.Packed);
            }
            if (far)
                Put64(extra, e.Offset);
        }
        Put32(dir, 0x02014b50);
        Put16(dir, 0x0300 | 45); // made on Unix
        Put16(dir, big || far ? 45 : 20);
        Put16(dir, 0x0800);
        Put16(dir, 8);
        Put16(dir, FDosTime);
        Put16(dir, FDosDate);
        Put32(dir, e.Crc);
        Put32(dir, big ? quint32(Max32) : quint32(e.Packed));
        Put32(dir, big ? quint32(Max32) : quint32(e.Size));
        Put16(dir, quint16(e.Name.size()));
        Put16(dir, quint16(extra.size()));
        Put16(dir, 0); // comment
        Put16(dir, 0); // disk
        Put16(dir, 0); // internal attributes
        Put32(dir, 0100644u << 16);
        Put32(dir, far ? quint32(Max32) : quint32(e.Offset));
        dir += e.Name;
        dir += extra;
    }
    // Taken before the end records are appended, as it covers the entry headers only.
    const quint64 dirSize = quint64(dir.size());
    if (zip64) {
        const quint64 record = start + dirSize;
        Put32(dir, 0x06064b50);
        // The record's length without its signature and this field: 56 - 12 = 44.
        Put64(dir, 44);
        Put16(dir, 0x0300 | 45);
        Put16(dir, 45);
        Put32(dir, 0);
        Put32(dir, 0);
        Put64(dir, FEntries.size());
        Put64(dir, FEntries.size());
        Put64(dir, dirSize);
        Put64(dir, start);
        Put32(dir, 0x07064b50);
        Put32(dir, 0);
        Put64(dir, record);
        Put32(dir, 1);
    }
    Put32(dir, 0x06054b50);
    Put16(dir, 0);
    Put16(dir, 0);
    // The field has 16 bits: 70000 entries show as 65535, which sends a reader to the Zip64 record
    // for the real count.
    const quint16 count = quint16(qMin<size_t>(FEntries.size(), 0xFFFF));
    Put16(dir, count);
    Put16(dir, count);
    Put32(dir, quint32(qMin<quint64>(dirSize, Max32)));
    Put32(dir, quint32(qMin<quint64>(start, Max32)));
    Put16(dir, 0);
    Write(dir);
    if (!FFile.flush())
        Fail(FFile.errorString());
    FFile.close();
    if (FFile.error() != QFileDevice::NoError)
        Fail(FFile.errorString());
}
