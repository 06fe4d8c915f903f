#pragma once

#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QString>
#include <QTemporaryFile>

#include <memory>

// The cell records of one .xls sheet. Rows go out in blocks of 32, each block's ROW records
// before its cells, into a temporary file, so only the current block is held in memory.
class TXlsSheetWriter
{
public:
    explicit TXlsSheetWriter(const QString &Name) : FName(Name) {}

    const QString &Name() const { return FName; }
    // A cell record (LABELSST, NUMBER, BLANK) for a 0-based row and column; rows must not go
    // back by a whole block (raises EExportError).
    void AddCell(int Row, int Col, const QByteArray &Record);
    void SetWidth(int Col, quint16 Width) { FWidths.insert(Col, Width); }

    // The records before the cells (BOF to DIMENSIONS) and after them (WINDOW2, EOF).
    QByteArray Head() const;
    QByteArray Tail(bool Active) const;
    // The cell records written so far (the last block is flushed first).
    QTemporaryFile *Cells();
    qint64 Size();

private:
    void FlushBlock();

    QString FName;
    QMap<int, quint16> FWidths;
    std::unique_ptr<QTemporaryFile> FFile;
    int FBlock = -1;                            // first row of the current block
    QMap<QPair<int, int>, QByteArray> FPending; // (row, col) -> record, the current block
    bool FAny = false;
    int FMinRow = 0, FMaxRow = 0, FMinCol = 0, FMaxCol = 0;
};
