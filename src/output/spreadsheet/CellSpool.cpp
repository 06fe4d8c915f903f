/*
 * Buffers one sheet's cells on disk: Add appends a binary record for each cell and keeps the count
 * and the bounds in memory, and NextRow regroups the records into rows. Writing and reading share
 * one file position, so Rewind must come between the last Add and the first NextRow. The temporary
 * file is created by the first Add, so an empty spool has none.
 */
#include "output/spreadsheet/CellSpool.h"

#include "output/export/BaseExport.h"
#include "platform/files/FileErrors.h"
#include "platform/files/UnnamedFile.h"

#include <QDir>

#include <algorithm>
#include <cerrno>

void TCellSpool::Add(int Row, int Col, const TSheetValue &Value, TSheetFormat Format)
{
    // The same row may come again, with its columns in any order, but NextRow groups only
    // neighbouring records, so a row that came back later would be split in two.
    if (Row < FLastRow)
        throw EExportError(QStringLiteral("Cells must be written in row order (row %1 after %2).")
                               .arg(Row)
                               .arg(FLastRow));
    if (!FFile) {
        FFile = std::make_unique<QFile>();
        QString why;
        if (!OpenUnnamedFile(*FFile, QDir::tempPath(), {}, &why))
            throw EExportError(QStringLiteral("Cannot create a temporary file: %1").arg(why));
        FStream.setDevice(FFile.get());
    }
    // The record's layout is row, column, kind, format, then a text, a number or, for a blank,
    // nothing. ReadOne must read the same types in the same order.
    FStream << qint32(Row) << qint32(Col) << quint8(Value.kind) << quint8(Format);
    if (Value.kind == TSheetValue::Kind::Text)
        FStream << Value.text;
    else if (Value.kind != TSheetValue::Kind::Blank)
        FStream << Value.number;
    if (FStream.status() != QDataStream::Ok) {
        // A buffer the disk took only part of leaves Qt no reason: writing the rest meets the
        // system's error ("File too large", "No space left on device").
        errno = 0;
        FFile->flush();
        throw EExportError(QStringLiteral("Cannot write a temporary file: %1")
                               .arg(WriteFailureReason(errno, *FFile)));
    }
    // The first cell sets all four bounds; compared with their initial 0, the minimums would stay
    // at 0.
    FMinRow = FCount ? std::min(FMinRow, Row) : Row;
    FMaxRow = FCount ? std::max(FMaxRow, Row) : Row;
    FMinCol = FCount ? std::min(FMinCol, Col) : Col;
    FMaxCol = FCount ? std::max(FMaxCol, Col) : Col;
    FLastRow = Row;
    ++FCount;
}

void TCellSpool::Rewind()
{
    FRead = 0;
    FHavePending = false;
    if (FFile) {
        FFile->flush();
        FFile->seek(0);
        FStream.resetStatus();
    }
}

bool TCellSpool::ReadOne(int &Row, TSpoolCell &Cell)
{
    // The count of records ends the reading, so a stream that runs short before it is reported as
    // an error.
    if (FRead >= FCount)
        return false;
    qint32 row = 0, col = 0;
    quint8 kind = 0, format = 0;
    FStream >> row >> col >> kind >> format;
    Cell.Col = col;
    Cell.Value = TSheetValue{};
    Cell.Value.kind = TSheetValue::Kind(kind);
    Cell.Format = TSheetFormat(format);
    if (Cell.Value.kind == TSheetValue::Kind::Text)
        FStream >> Cell.Value.text;
    else if (Cell.Value.kind != TSheetValue::Kind::Blank)
        FStream >> Cell.Value.number;
    if (FStream.status() != QDataStream::Ok)
        throw EExportError(
            QStringLiteral("Cannot read a temporary file back: %1").arg(FFile->errorString()));
    Row = row;
    ++FRead;
    return true;
}

std::optional<int> TCellSpool::NextRow(QList<TSpoolCell> &Cells)
{
    Cells.clear();
    if (!FHavePending && !ReadOne(FPendingRow, FPending))
        return std::nullopt;
    const int row = FPendingRow;
    Cells.append(FPending);
    FHavePending = false;
    int nextRow = 0;
    TSpoolCell next;
    while (ReadOne(nextRow, next)) {
        if (nextRow != row) {
            // The row's end shows only once a cell of the next row has been read; that cell is
            // kept to open the next call.
            FPendingRow = nextRow;
            FPending = next;
            FHavePending = true;
            break;
        }
        Cells.append(next);
    }
    // Column order; a later write of the same cell replaces the earlier one.
    std::stable_sort(Cells.begin(), Cells.end(),
                     [](const TSpoolCell &a, const TSpoolCell &b) { return a.Col < b.Col; });
    // Columns 3, 1, 3 sort to 1, 3, 3 with the two 3s still in written order, so the second 3
    // overwrites the first.
    QList<TSpoolCell> unique;
    for (const TSpoolCell &c : Cells) {
        if (!unique.isEmpty() && unique.last().Col == c.Col)
            unique.last() = c;
        else
            unique.append(c);
    }
    Cells = unique;
    return row;
}
