#pragma once

#include "output/spreadsheet/Workbook.h"

#include <QDataStream>
#include <QFile>
#include <QList>

#include <memory>
#include <optional>

// One written cell waiting for the workbook to be saved.
struct TSpoolCell
{
    int Col = 0;
    TSheetValue Value;
    TSheetFormat Format = TSheetFormat::General;
};

// The cells written to one sheet, kept in a temporary file without a name in the order they
// came (rows ascending), then read back one row at a time while the sheet is written out.
class TCellSpool
{
public:
    TCellSpool() = default;
    TCellSpool(const TCellSpool &) = delete;
    TCellSpool &operator=(const TCellSpool &) = delete;

    // Rows must not go back; raises EExportError otherwise.
    void Add(int Row, int Col, const TSheetValue &Value, TSheetFormat Format);
    bool IsEmpty() const { return FCount == 0; }
    int MinRow() const { return FMinRow; }
    int MaxRow() const { return FMaxRow; }
    int MinCol() const { return FMinCol; }
    int MaxCol() const { return FMaxCol; }

    // Starts reading from the first row.
    void Rewind();
    // The next row's number and cells in column order (the last write of a column wins);
    // nothing after the last row.
    std::optional<int> NextRow(QList<TSpoolCell> &Cells);

private:
    bool ReadOne(int &Row, TSpoolCell &Cell);

    std::unique_ptr<QFile> FFile;
    QDataStream FStream;
    qint64 FCount = 0;
    qint64 FRead = 0;
    int FLastRow = 0;
    int FMinRow = 0, FMaxRow = 0, FMinCol = 0, FMaxCol = 0;
    bool FHavePending = false;
    int FPendingRow = 0;
    TSpoolCell FPending;
};
