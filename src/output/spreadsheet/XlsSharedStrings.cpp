/*
 * Collects the texts of an .xls workbook, each distinct text once, and writes them as the shared
 * string table's records. Add encodes a text the way the records hold it, looks it up in a hash
 * table of offsets and, when it is new, appends it to the last chunk under the next number.
 * Entries are never moved, so a walk through the chunks meets the texts in number order. Grow uses
 * that walk to rebuild the hash table, and Write to put out the records, where a text's place must
 * match the number Add gave.
 */
#include "output/spreadsheet/XlsSharedStrings.h"

#include "output/export/BaseExport.h"

#include <QHashFunctions>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

constexpr quint16 SstRecord = 0x00FC;
constexpr quint16 ContinueRecord = 0x003C;
constexpr quint16 ExtSstRecord = 0x00FF;
constexpr qsizetype MaxBody = 8224;
constexpr qsizetype MaxChars = 32767;
// Entries never straddle chunks; the longest (4 + 3 + 2 * 32,767 bytes) fits any fresh chunk.
constexpr qsizetype ChunkBytes = qsizetype(1) << 18;
// Offsets are 32 bits, as every position in an .xls stream is.
constexpr qsizetype MaxChunks = (qsizetype(1) << 32) / ChunkBytes;
constexpr qsizetype NumberBytes = 4;

quint16 ReadU16(const char *p)
{
    return qFromLittleEndian<quint16>(p);
}

} // namespace

// The slot count starts as a power of two and only doubles, which the masks in Add and Grow rely
// on.
TXlsSharedStrings::TXlsSharedStrings() : FSlots(1024, 0), FSeed(QHashSeed::globalSeed()) {}

TXlsSharedStrings::~TXlsSharedStrings() = default;

const char *TXlsSharedStrings::EntryAt(quint32 Offset) const
{
    return FChunks[Offset / ChunkBytes].get() + Offset % ChunkBytes;
}

qsizetype TXlsSharedStrings::TextSize(const char *Text)
{
    const qsizetype chars = ReadU16(Text);
    // Two bytes of length and one of flags come before the characters; flag bit 0 means two bytes
    // a character.
    return 3 + chars * ((Text[2] & 1) ? 2 : 1);
}

template <typename F> void TXlsSharedStrings::ForEachEntry(F &&Visit) const
{
    for (size_t chunk = 0; chunk < FChunks.size(); ++chunk) {
        const char *at = FChunks[chunk].get();
        // Entries carry no separate size: each one's length leads to the next, and the chunk's
        // used count ends the walk before its unused tail.
        for (qsizetype pos = 0; pos < FChunkUsed[chunk];) {
            Visit(quint32(chunk * ChunkBytes + pos), at + pos);
            pos += NumberBytes + TextSize(at + pos + NumberBytes);
        }
    }
}

void TXlsSharedStrings::Grow()
{
    std::vector<quint32> table(FSlots.size() * 2, 0);
    const size_t mask = table.size() - 1;
    ForEachEntry([&](quint32 Offset, const char *Entry) {
        const char *text = Entry + NumberBytes;
        size_t at = qHash(QByteArrayView(text, TextSize(text)), FSeed) & mask;
        while (table[at] != 0)
            at = (at + 1) & mask;
        // Slots hold the offset plus one, so that 0 can mean a free slot although the first entry
        // lies at offset 0.
        table[at] = Offset + 1;
    });
    FSlots.swap(table);
}

quint32 TXlsSharedStrings::Add(QStringView Text)
{
    if (Text.size() > MaxChars)
        throw EExportError(
            QStringLiteral("A text of %1 characters is longer than a cell holds (32,767).")
                .arg(Text.size()));
    // Counts repeated texts too, while FCount counts the distinct ones; the table's record holds
    // both.
    ++FUses;
    const qsizetype n = Text.size();
    const char16_t *src = Text.utf16();
    bool wide = false;
    // One character above 0xFF makes the whole text two bytes a character. The text alone decides
    // the form, so equal texts have equal bytes and can be compared with memcmp.
    for (qsizetype i = 0; i < n && !wide; ++i)
        wide = src[i] > 0xFF;
    // The number first, filled in when the text is new.
    FScratch.resize(NumberBytes + 3 + n * (wide ? 2 : 1));
    char *out = FScratch.data() + NumberBytes;
    qToLittleEndian<quint16>(quint16(n), out);
    out[2] = wide ? 1 : 0;
    if (wide) {
        qToLittleEndian<quint16>(src, n, out + 3);
    } else {
        for (qsizetype i = 0; i < n; ++i)
            out[3 + i] = char(src[i]);
    }

    const QByteArrayView text(out, FScratch.size() - NumberBytes);
    const size_t mask = FSlots.size() - 1;
    size_t at = qHash(text, FSeed) & mask;
    // Ends at the known text or at a free slot, which Grow makes sure exists; at then stays on the
    // slot the new entry takes.
    for (; FSlots[at] != 0; at = (at + 1) & mask) {
        const char *known = EntryAt(FSlots[at] - 1);
        if (TextSize(known + NumberBytes) == text.size() &&
            std::memcmp(known + NumberBytes, text.data(), size_t(text.size())) == 0)
            return qFromLittleEndian<quint32>(known);
    }

    if (FChunks.empty() || FChunkUsed.back() + FScratch.size() > ChunkBytes) {
        // The last chunk stops short of 4 GB, so an offset + 1 still fits 32 bits.
        if (qsizetype(FChunks.size()) + 1 >= MaxChunks)
            throw EExportError(QStringLiteral(
                "The texts to write are more than an Excel 97-2003 workbook can hold."));
        FChunks.push_back(std::make_unique_for_overwrite<char[]>(ChunkBytes));
        FChunkUsed.push_back(0);
    }
    const quint32 number = FCount++;
    qToLittleEndian<quint32>(number, FScratch.data());
    const quint32 offset = quint32((FChunks.size() - 1) * ChunkBytes + FChunkUsed.back());
    std::memcpy(FChunks.back().get() + FChunkUsed.back(), FScratch.constData(),
                size_t(FScratch.size()));
    FChunkUsed.back() += FScratch.size();
    // Set before Grow, which replaces the table and finds the new entry by walking the chunks, so
    // at must not be used after it.
    FSlots[at] = offset + 1;
    // At most two thirds full, so a look-up rarely probes more than a few slots.
    if (qsizetype(FCount) * 3 > qsizetype(FSlots.size()) * 2)
        Grow();
    return number;
}

// Answers the bytes the records take. With an empty Put nothing is handed out and only the size is
// counted. StreamOffset is where the first record will lie, needed for the positions in the index.
qint64 TXlsSharedStrings::Write(qint64 StreamOffset, const TSink &Put) const
{
    qint64 written = 0;
    // One record at a time: header and body.
    char record[4 + MaxBody];
    qsizetype body = 0;
    quint16 type = SstRecord;
    auto flush = [&] {
        qToLittleEndian<quint16>(type, record);
        qToLittleEndian<quint16>(quint16(body), record + 2);
        if (Put)
            Put(record, 4 + body);
        written += 4 + body;
        body = 0;
        // Whatever follows a full record continues it, until the caller sets another type.
        type = ContinueRecord;
    };
    auto append = [&](const char *Data, qsizetype Size) {
        std::memcpy(record + 4 + body, Data, size_t(Size));
        body += Size;
    };
    char counts[8];
    qToLittleEndian<quint32>(FUses, counts);
    qToLittleEndian<quint32>(Count(), counts + 4);
    append(counts, 8);

    // Every perBucket-th string is indexed for quick lookup, in at most 128 buckets.
    const quint16 perBucket = quint16(std::max<qsizetype>(8, (qsizetype(Count()) + 127) / 128));
    QByteArray ext;
    char word[4];
    qToLittleEndian<quint16>(perBucket, word);
    ext.append(word, 2);

    quint32 k = 0;
    ForEachEntry([&](quint32, const char *Entry) {
        const char *entry = Entry + NumberBytes;
        const qsizetype chars = ReadU16(entry);
        const char flags = entry[2];
        const int charSize = (flags & 1) ? 2 : 1;
        // A string's length and flags never split from its first character.
        if (body + 3 + (chars == 0 ? 0 : charSize) > MaxBody)
            flush();
        if (k % perBucket == 0) {
            // Taken after the possible flush, so it points to where the string really starts:
            // first its position in the stream, then its distance from its record's header.
            qToLittleEndian<quint32>(quint32(StreamOffset + written + 4 + body), word);
            ext.append(word, 4);
            qToLittleEndian<quint16>(quint16(4 + body), word);
            qToLittleEndian<quint16>(0, word + 2);
            ext.append(word, 4);
        }
        append(entry, 3);
        const char *next = entry + 3;
        qsizetype left = chars;
        while (left > 0) {
            // Rounded down, so a two-byte character is never split; an odd last byte of the record
            // stays unused.
            const qsizetype room = (MaxBody - body) / charSize;
            if (room == 0) {
                flush();
                append(&flags, 1); // a continued string repeats its flags
                continue;
            }
            const qsizetype n = std::min(room, left);
            append(next, n * charSize);
            next += n * charSize;
            left -= n;
        }
        ++k;
    });
    // Puts out the last strings, or just the two counts when there are none. The type is set after
    // it, as flush leaves ContinueRecord behind.
    flush();
    type = ExtSstRecord;
    body = 0;
    append(ext.constData(), ext.size());
    flush();
    return written;
}
