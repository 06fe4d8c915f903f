/*
 * Builds the cell records of one sheet as cells arrive and later streams the finished sheet. The
 * Add methods go through StartCell, which appends to the current block; when the row changes,
 * EndRow tidies the old row and EndBlock moves a finished block to the output buffer, which Spill
 * empties into the temporary file. DBCELL positions are kept relative to the first block, so Head
 * can turn them into stream positions once the sheet's place is known. Finish must run before Size
 * is asked for, since only then are the last row and block counted.
 */
#include "output/spreadsheet/XlsSheetWriter.h"

#include "foundation/strings/TextFiles.h"
#include "output/export/BaseExport.h"
#include "output/spreadsheet/BiffBytes.h"
#include "platform/files/FileErrors.h"
#include "platform/files/UnnamedFile.h"

#include <QDir>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr int BlockRows = 32;
// Finished blocks wait in memory up to this size, then go to the temporary file; the buffer
// also holds the block that crosses it (at most 32 rows of 256 cells of 18 bytes).
constexpr size_t SpillBytes = size_t(1) << 18;
// 20 is one ROW record and 18 a NUMBER cell (4 + 14), the largest cell written here. The literal
// 32 has to follow BlockRows.
constexpr size_t OutBytes = SpillBytes + 32 * (20 + 256 * 18);
constexpr quint16 BofRecord = 0x0809;
constexpr quint16 EofRecord = 0x000A;
constexpr quint16 DimensionsRecord = 0x0200;
constexpr quint16 ColInfoRecord = 0x007D;
constexpr quint16 RowRecord = 0x0208;
constexpr quint16 Window2Record = 0x023E;
constexpr quint16 NumberRecord = 0x0203;
constexpr quint16 LabelSstRecord = 0x00FD;
constexpr quint16 BlankRecord = 0x0201;
constexpr quint16 IndexRecord = 0x020B;
constexpr quint16 DefColWidthRecord = 0x0055;
constexpr quint16 DbCellRecord = 0x00D7;
// Must stay the index of the general cell format among the workbook's XF records: 15 there too,
// because 15 style formats come first.
constexpr quint16 DefaultCellXf = 15;
constexpr qsizetype RowRecordSize = 4 + 16;

void PutU16(char *At, quint16 Value)
{
    qToLittleEndian<quint16>(Value, At);
}

} // namespace

TXlsSheetWriter::TXlsSheetWriter(const QString &Name) : FName(Name) {}

TXlsSheetWriter::~TXlsSheetWriter() = default;

// Appends a record's header, row, column and format, and returns where the value goes. Body counts
// the bytes after the 4-byte header, 6 of them for those three fields: 14 for a number (6 + 8), 10
// for a string index (6 + 4), 6 for a blank. The pointer leads into FBlockCells and may dangle
// once that vector grows, so callers fill it at once.
char *TXlsSheetWriter::StartCell(int Row, int Col, quint16 Type, quint16 Body, quint16 Xf)
{
    if (Row != FRow) {
        if (Row < FRow)
            throw EExportError(
                QStringLiteral("Cells must be written in row order (row %1 after %2).")
                    .arg(Row + 1)
                    .arg(FRow + 1));
        // The old row has to join its block before the block can be closed. Rows 31 and 32 divided
        // by BlockRows give 0 and 1, so row 32 closes the first block. Before the first cell both
        // calls find nothing to do.
        EndRow();
        if (FRow < 0 || Row / BlockRows != FRow / BlockRows)
            EndBlock();
        FRow = Row;
        FRowOrdered = true;
    }
    // An equal column counts as disorder too, so that EndRow drops the earlier write. Comparing
    // with the last cell is enough, as the flag then stays false until the next row.
    if (!FRowCells.empty() && Col <= FRowCells.back().Col)
        FRowOrdered = false;
    const size_t pos = FBlockCells.size();
    FRowCells.push_back({quint16(Col), quint16(4 + Body), quint32(pos)});
    FBlockCells.resize(pos + 4 + Body);
    char *at = FBlockCells.data() + pos;
    PutU16(at, Type);
    PutU16(at + 2, Body);
    PutU16(at + 4, quint16(Row));
    PutU16(at + 6, quint16(Col));
    PutU16(at + 8, Xf);

    FMinRow = FAny ? std::min(FMinRow, Row) : Row;
    FMaxRow = FAny ? std::max(FMaxRow, Row) : Row;
    FMinCol = FAny ? std::min(FMinCol, Col) : Col;
    FMaxCol = FAny ? std::max(FMaxCol, Col) : Col;
    FAny = true;
    return at + 10;
}

void TXlsSheetWriter::AddNumber(int Row, int Col, quint16 Xf, double Value)
{
    quint64 bits;
    std::memcpy(&bits, &Value, sizeof bits);
    qToLittleEndian<quint64>(bits, StartCell(Row, Col, NumberRecord, 14, Xf));
}

void TXlsSheetWriter::AddLabel(int Row, int Col, quint16 Xf, quint32 String)
{
    qToLittleEndian<quint32>(String, StartCell(Row, Col, LabelSstRecord, 10, Xf));
}

void TXlsSheetWriter::AddBlank(int Row, int Col, quint16 Xf)
{
    StartCell(Row, Col, BlankRecord, 6, Xf);
}

void TXlsSheetWriter::EndRow()
{
    if (FRowCells.empty())
        return;
    // Cells are appended as they come, so the first to arrive marks where the row begins, whatever
    // its column. This must be read before the sort can put another cell in front.
    const quint32 start = FRowCells.front().Pos;
    if (!FRowOrdered) {
        // Column order, and only the last write of a column.
        std::stable_sort(FRowCells.begin(), FRowCells.end(),
                         [](const TCellAt &a, const TCellAt &b) { return a.Col < b.Col; });
        // The row is rebuilt over its own bytes, so they are copied out first. Pos counts from the
        // start of the block, hence the subtraction of start below.
        const std::vector<char> written(FBlockCells.begin() + start, FBlockCells.end());
        FBlockCells.resize(start);
        for (size_t i = 0; i < FRowCells.size(); ++i) {
            // The stable sort keeps equal columns in order of arrival, so the last of a run is the
            // newest: writes to columns 3, 1, 3 become 1, 3, 3 and the first 3 is dropped.
            if (i + 1 < FRowCells.size() && FRowCells[i + 1].Col == FRowCells[i].Col)
                continue;
            const char *from = written.data() + (FRowCells[i].Pos - start);
            FBlockCells.insert(FBlockCells.end(), from, from + FRowCells[i].Size);
        }
    }
    FBlockRows.push_back(
        {quint16(FRow), FRowCells.front().Col, quint16(FRowCells.back().Col + 1), start});
    FRowCells.clear();
}

void TXlsSheetWriter::EndBlock()
{
    if (FBlockRows.empty())
        return;
    // One ROW record a row, with the span of its cells, before the block's cells.
    if (FOut.capacity() < OutBytes)
        FOut.reserve(OutBytes);
    size_t at = FOut.size();
    FOut.resize(at + FBlockRows.size() * RowRecordSize);
    for (const TRowAt &r : FBlockRows) {
        char *p = FOut.data() + at;
        // Height 300 twips, no outline, default flags and the default cell format.
        const quint16 fields[] = {RowRecord, 16, r.Row, r.First, r.Last,
                                  300,       0,  0,     0x0100,  DefaultCellXf};
        static_assert(sizeof fields == RowRecordSize);
        for (quint16 f : fields) {
            PutU16(p, f);
            p += 2;
        }
        at += RowRecordSize;
    }
    FOut.insert(FOut.end(), FBlockCells.begin(), FBlockCells.end());
    // DBCELL: back to the first ROW record, then each row's first cell, the first counted
    // from the end of the first ROW record and the others from the previous row's first cell.
    const qsizetype rows = qsizetype(FBlockRows.size());
    // Two rows with one number each give 2 * 20 + 36 = 76 bytes before the DBCELL. Its row offsets
    // are then 20 (over the second ROW record) and 18 (over the first row's cell).
    const qsizetype blockSize = rows * RowRecordSize + qsizetype(FBlockCells.size());
    at = FOut.size();
    FOut.resize(at + 8 + 2 * size_t(rows));
    char *p = FOut.data() + at;
    PutU16(p, DbCellRecord);
    PutU16(p + 2, quint16(4 + 2 * rows));
    qToLittleEndian<quint32>(quint32(blockSize), p + 4);
    p += 8;
    for (qsizetype i = 0; i < rows; ++i, p += 2)
        PutU16(p, quint16(i == 0 ? (rows - 1) * RowRecordSize + FBlockRows[0].Pos
                                 : FBlockRows[i].Pos - FBlockRows[i - 1].Pos));
    // Taken before FCellsSize grows, as it is where this DBCELL starts: 76 for a first block like
    // the one above, after which FCellsSize becomes 76 + 8 + 4 = 88.
    FDbCells.push_back(quint32(FCellsSize + blockSize));
    FCellsSize += blockSize + 8 + 2 * rows;
    FBlockRows.clear();
    FBlockCells.clear();
    if (FOut.size() >= SpillBytes)
        Spill();
}

void TXlsSheetWriter::Spill()
{
    if (FOut.empty())
        return;
    if (!FFile) {
        FFile = std::make_unique<QFile>();
        QString why;
        if (!OpenUnnamedFile(*FFile, QDir::tempPath(), QIODevice::Unbuffered, &why))
            throw EExportError(QStringLiteral("Cannot create a temporary file: %1").arg(why));
    }
    // Cleared so that a failure that sets no errno is not explained by an older one.
    errno = 0;
    if (!WriteAll(*FFile, QByteArrayView(FOut.data(), qsizetype(FOut.size()))))
        throw EExportError(QStringLiteral("Cannot write a temporary file: %1")
                               .arg(WriteFailureReason(errno, *FFile)));
    FOut.clear();
}

void TXlsSheetWriter::Finish()
{
    EndRow();
    EndBlock();
}

// Head and Tail write fixed-width fields, so the offset and the active flag do not change their
// length. The number of column widths and of DBCELLs does, so widths must be set before the size
// is used.
qint64 TXlsSheetWriter::Size() const
{
    return Head(0).size() + FCellsSize + Tail(false).size();
}

void TXlsSheetWriter::Write(qint64 StreamOffset, bool Active, const TSink &Put)
{
    Finish();
    const QByteArray head = Head(StreamOffset);
    Put(head.constData(), head.size());
    if (FFile) {
        if (!FFile->flush() || !FFile->seek(0))
            throw EExportError(
                QStringLiteral("Cannot read a temporary file back: %1").arg(FFile->errorString()));
        std::vector<char> chunk(size_t(1) << 16);
        for (;;) {
            const qint64 n = FFile->read(chunk.data(), qint64(chunk.size()));
            if (n < 0)
                throw EExportError(QStringLiteral("Cannot read a temporary file back: %1")
                                       .arg(FFile->errorString()));
            if (n == 0)
                break;
            Put(chunk.data(), n);
        }
        // Back to the end, where a later Spill has to append.
        FFile->seek(FFile->size());
    }
    // The blocks still in memory are newer than the spilled ones, so they follow the file.
    Put(FOut.data(), qsizetype(FOut.size()));
    const QByteArray tail = Tail(Active);
    Put(tail.constData(), tail.size());
}

QByteArray TXlsSheetWriter::Head(qint64 StreamOffset) const
{
    TBiffBytes bof;
    bof.U16(0x0600).U16(0x0010).U16(0x0DBB).U16(0x07CC).U32(0).U32(6);
    QByteArray out = BiffRecord(BofRecord, bof.Data());

    // INDEX: the rows with cells and where each block's DBCELL lies in the stream, so a
    // reader can seek a row without reading the whole sheet.
    const qint64 indexSize = 4 + 16 + 4 * qint64(FDbCells.size());
    const qint64 defColWidthAt = StreamOffset + out.size() + indexSize;
    const qint64 cellsAt = defColWidthAt + 6 + 16 * qint64(FWidths.size()) + 4 + 14;
    TBiffBytes index;
    index.U32(0).U32(FAny ? quint32(FMinRow) : 0).U32(FAny ? quint32(FMaxRow + 1) : 0);
    index.U32(quint32(defColWidthAt));
    for (const quint32 dbCell : FDbCells)
        index.U32(quint32(cellsAt + dbCell));
    out += BiffRecord(IndexRecord, index.Data());
    out += BiffRecord(DefColWidthRecord, TBiffBytes().U16(8).Data());

    for (auto it = FWidths.cbegin(); it != FWidths.cend(); ++it) {
        TBiffBytes c;
        c.U16(quint16(it.key()))
            .U16(quint16(it.key()))
            .U16(it.value())
            .U16(DefaultCellXf)
            .U16(0)
            .U16(0);
        out += BiffRecord(ColInfoRecord, c.Data());
    }
    TBiffBytes d;
    if (FAny)
        d.U32(quint32(FMinRow))
            .U32(quint32(FMaxRow + 1))
            .U16(quint16(FMinCol))
            .U16(quint16(FMaxCol + 1))
            .U16(0);
    else
        d.U32(0).U32(0).U16(0).U16(0).U16(0);
    out += BiffRecord(DimensionsRecord, d.Data());
    Q_ASSERT(StreamOffset + out.size() == cellsAt);
    return out;
}

QByteArray TXlsSheetWriter::Tail(bool Active) const
{
    TBiffBytes w;
    // Grid, headers, zeros, outline symbols; the active sheet is also selected and shown.
    w.U16(Active ? 0x06B6 : 0x00B6).U16(0).U16(0).U16(64).U16(0).U16(0).U16(0).U16(0).U16(0);
    return BiffRecord(Window2Record, w.Data()) + BiffRecord(EofRecord);
}
