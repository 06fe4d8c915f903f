#pragma once

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// The records of one .xls sheet. Cells come in ascending row order; each block of 32 rows is
// written as its ROW records, its cell records and a DBCELL record into one byte buffer, and
// the buffer goes to a temporary file once it grows large, so a sheet costs little memory.
// The INDEX record at the sheet's start points at every DBCELL.
class TXlsSheetWriter
{
public:
    explicit TXlsSheetWriter(const QString &Name);
    ~TXlsSheetWriter();
    TXlsSheetWriter(const TXlsSheetWriter &) = delete;
    TXlsSheetWriter &operator=(const TXlsSheetWriter &) = delete;

    const QString &Name() const { return FName; }
    // Cell records (NUMBER, LABELSST, BLANK) for a 0-based row and column with cell format Xf.
    // Rows must not go back (raises EExportError); inside a row any column order will do and a
    // later write of a column replaces the earlier one.
    void AddNumber(int Row, int Col, quint16 Xf, double Value);
    void AddLabel(int Row, int Col, quint16 Xf, quint32 String);
    void AddBlank(int Row, int Col, quint16 Xf);
    void SetWidth(int Col, quint16 Width) { FWidths.insert(Col, Width); }

    // Ends the cells: the size is final from here on.
    void Finish();
    // The whole substream's size, BOF to EOF.
    qint64 Size() const;
    // Hands the substream to Put in pieces, for a sheet that starts StreamOffset bytes into
    // the workbook stream.
    using TSink = std::function<void(const char *Data, qsizetype Size)>;
    void Write(qint64 StreamOffset, bool Active, const TSink &Put);

private:
    struct TCellAt
    {
        quint16 Col;
        quint16 Size;
        quint32 Pos; // in FBlockCells
    };
    struct TRowAt
    {
        quint16 Row, First, Last; // Last: one past the last column
        quint32 Pos;              // of the row's first cell in FBlockCells
    };

    char *StartCell(int Row, int Col, quint16 Type, quint16 Body, quint16 Xf);
    void EndRow();
    void EndBlock();
    void Spill();
    QByteArray Head(qint64 StreamOffset) const;
    QByteArray Tail(bool Active) const;

    QString FName;
    QMap<int, quint16> FWidths;
    int FRow = -1;                  // the row being written
    std::vector<TCellAt> FRowCells; // its cells in the order they came
    bool FRowOrdered = true;        // columns ascending, none twice
    std::vector<TRowAt> FBlockRows;
    std::vector<char> FBlockCells;
    std::vector<char> FOut; // finished blocks not yet in the file
    std::unique_ptr<QFile> FFile;  // without a name: nothing outlives the process
    qint64 FCellsSize = 0;         // finished blocks, in the file and in FOut
    std::vector<quint32> FDbCells; // each DBCELL's position among the finished blocks
    bool FAny = false;
    int FMinRow = 0, FMaxRow = 0, FMinCol = 0, FMaxCol = 0;
};
