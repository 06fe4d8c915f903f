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
    quint32 Count() const { return FCount; }

    // Hands the records to Put in pieces, for a table that starts StreamOffset bytes into the
    // workbook stream; answers their size. With no Put, only the size is counted.
    using TSink = std::function<void(const char *Data, qsizetype Size)>;
    qint64 Write(qint64 StreamOffset, const TSink &Put) const;

private:
    // An entry: its number (4 bytes), then the text in record form.
    const char *EntryAt(quint32 Offset) const;
    static qsizetype TextSize(const char *Text);
    // Every entry in number order.
    template <typename F> void ForEachEntry(F &&Visit) const;
    void Grow();

    std::vector<std::unique_ptr<char[]>> FChunks;
    std::vector<qsizetype> FChunkUsed; // bytes of entries in each chunk
    std::vector<quint32> FSlots;       // open addressing: an entry's offset + 1, 0 when free
    QByteArray FScratch;               // the text being looked up, in record form
    quint32 FCount = 0;
    quint32 FUses = 0;
    size_t FSeed;
};
