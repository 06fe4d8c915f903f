#include "output/spreadsheet/XlsSheetWriter.h"

#include "output/export/BaseExport.h"
#include "output/spreadsheet/BiffBytes.h"

#include <QDir>

#include <algorithm>

namespace {

constexpr int BlockRows = 32;
constexpr quint16 BofRecord = 0x0809;
constexpr quint16 EofRecord = 0x000A;
constexpr quint16 DimensionsRecord = 0x0200;
constexpr quint16 ColInfoRecord = 0x007D;
constexpr quint16 RowRecord = 0x0208;
constexpr quint16 Window2Record = 0x023E;
constexpr quint16 DefaultCellXf = 15;

} // namespace

void TXlsSheetWriter::AddCell(int Row, int Col, const QByteArray &Record)
{
    const int block = Row - Row % BlockRows;
    if (block < FBlock)
        throw EExportError(QStringLiteral("Cells must be written in row order (row %1 after %2).")
                               .arg(Row + 1)
                               .arg(FBlock + 1));
    if (block != FBlock) {
        FlushBlock();
        FBlock = block;
    }
    FPending.insert({Row, Col}, Record);
    FMinRow = FAny ? std::min(FMinRow, Row) : Row;
    FMaxRow = FAny ? std::max(FMaxRow, Row) : Row;
    FMinCol = FAny ? std::min(FMinCol, Col) : Col;
    FMaxCol = FAny ? std::max(FMaxCol, Col) : Col;
    FAny = true;
}

void TXlsSheetWriter::FlushBlock()
{
    if (FPending.isEmpty())
        return;
    if (!FFile) {
        FFile = std::make_unique<QTemporaryFile>(QDir::tempPath() +
                                                 QStringLiteral("/tavrimoor-xls-XXXXXX"));
        if (!FFile->open())
            throw EExportError(
                QStringLiteral("Cannot create a temporary file: %1").arg(FFile->errorString()));
    }
    QByteArray block;
    // One ROW record a row, with the span of its cells.
    for (auto it = FPending.cbegin(); it != FPending.cend();) {
        const int row = it.key().first;
        const int first = it.key().second;
        int last = first;
        for (; it != FPending.cend() && it.key().first == row; ++it)
            last = it.key().second;
        TBiffBytes r;
        r.U16(quint16(row))
            .U16(quint16(first))
            .U16(quint16(last + 1))
            .U16(300)
            .U16(0)
            .U16(0)
            .U16(0x0100)
            .U16(DefaultCellXf);
        block += BiffRecord(RowRecord, r.Data());
    }
    for (const QByteArray &record : std::as_const(FPending))
        block += record;
    FPending.clear();
    if (FFile->write(block) != block.size())
        throw EExportError(
            QStringLiteral("Cannot write a temporary file: %1").arg(FFile->errorString()));
}

QTemporaryFile *TXlsSheetWriter::Cells()
{
    FlushBlock();
    return FFile.get();
}

qint64 TXlsSheetWriter::Size()
{
    QTemporaryFile *cells = Cells();
    return Head().size() + (cells ? cells->size() : 0) + Tail(false).size();
}

QByteArray TXlsSheetWriter::Head() const
{
    TBiffBytes bof;
    bof.U16(0x0600).U16(0x0010).U16(0x0DBB).U16(0x07CC).U32(0).U32(6);
    QByteArray out = BiffRecord(BofRecord, bof.Data());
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
    return out;
}

QByteArray TXlsSheetWriter::Tail(bool Active) const
{
    TBiffBytes w;
    // Grid, headers, zeros, outline symbols; the active sheet is also selected and shown.
    w.U16(Active ? 0x06B6 : 0x00B6).U16(0).U16(0).U16(64).U16(0).U16(0).U16(0).U16(0).U16(0);
    return BiffRecord(Window2Record, w.Data()) + BiffRecord(EofRecord);
}
