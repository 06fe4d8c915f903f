#pragma once

#include <QByteArray>
#include <QStringView>

#include <functional>
#include <memory>
#include <vector>

// The shared string table of an .xls workbook: each distinct text once, cells refer to it by
// number. Every text is kept once, already in its record form (length, flags, characters: one
// byte a character when all fit, else UTF-16LE), in large chunks; a hash table of numbers
// finds repeats by comparing those bytes. Written as SST with CONTINUE records where it
// outgrows one record, and EXTSST.
class TXlsSharedStrings
{
public:
    TXlsSharedStrings();
    ~TXlsSharedStrings();
    TXlsSharedStrings(const TXlsSharedStrings &) = delete;
    TXlsSharedStrings &operator=(const TXlsSharedStrings &) = delete;

    // The number of Text in the table; counts one more use. A text over 32,767 characters
    // or a table past what an .xls file can address raises EExportError.
    quint32 Add(QStringView Text);
    quint32 Count() const { return quint32(FOffsets.size()); }

    // Hands the records to Put in pieces, for a table that starts StreamOffset bytes into the
    // workbook stream; answers their size. With no Put, only the size is counted.
    using TSink = std::function<void(const char *Data, qsizetype Size)>;
    qint64 Write(qint64 StreamOffset, const TSink &Put) const;

private:
    // Where an entry's bytes start, and how many there are.
    const char *EntryAt(quint32 Offset) const;
    static qsizetype EntrySize(const char *Entry);
    void Grow();

    std::vector<std::unique_ptr<char[]>> FChunks;
    qsizetype FChunkUsed = 0;            // in the last chunk
    std::vector<quint32> FOffsets;       // by number: chunk * ChunkBytes + position in it
    std::vector<quint32> FSlots;         // open addressing: number + 1, 0 when free
    QByteArray FScratch;                 // the entry being looked up
    quint32 FUses = 0;
    size_t FSeed;
};
