#pragma once

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

class TZipPartSource;

// One worksheet part of a new workbook, written as its cells arrive: only the current row is
// held; finished rows go to a temporary file in SpillFolder once they pass a few kilobytes
// (a file without a name, which nothing outlives).
// The part's head (used range, selection, column widths) is put before them at the end.
class TXlsxSheetStream
{
public:
    TXlsxSheetStream(const QString &Name, const QString &SpillFolder);
    TXlsxSheetStream(const TXlsxSheetStream &) = delete;
    TXlsxSheetStream &operator=(const TXlsxSheetStream &) = delete;

    const QString &Name() const { return FName; }
    // Whether a cell may still go to Row (rows never go back; any column order in a row).
    bool Accepts(int Row) const { return Row >= FRow; }
    // Cells on 1-based rows and columns with the cell format Style; a cell written twice keeps
    // the last value. Raises EExportError when the temporary file cannot be written.
    void AddNumber(int Row, int Col, int Style, double Value);
    void AddText(int Row, int Col, int Style, QStringView Text);
    void AddBlank(int Row, int Col, int Style);
    void SetWidth(int Col, double StoredWidth) { FWidths.insert(Col, StoredWidth); }

    // Ends the last row and adds the whole part to Part, which reads the temporary file until
    // Discard.
    void Finish(bool TabSelected, TZipPartSource &Part);
    // Closes the temporary file (after the archive is written).
    void Discard() { FSpill.reset(); }

private:
    void BeginCell(int Row, int Col, int Style);
    void EndRow();
    void Spill();
    [[noreturn]] void SpillFailed(const QString &Why) const;

    struct TRowCell
    {
        int Col;
        qsizetype Start, Length; // in FRowXml
    };

    QString FName;
    QString FSpillFolder;
    std::unique_ptr<QFile> FSpill;
    QByteArray FOut;    // finished rows not yet in the file
    QByteArray FRowXml; // the current row's cells
    std::vector<TRowCell> FCells;
    bool FInOrder = true;
    int FRow = 0; // the current row, 0 before the first
    int FMinRow = 0, FMaxRow = 0, FMinCol = 0, FMaxCol = 0;
    QMap<int, double> FWidths;
};
