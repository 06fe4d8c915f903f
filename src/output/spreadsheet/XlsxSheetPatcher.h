#pragma once

#include "output/spreadsheet/CellSpool.h"
#include "output/spreadsheet/XmlNode.h"

#include <QMap>
#include <QSet>

#include <optional>

class QIODevice;
class QXmlStreamReader;
class QXmlStreamWriter;
class TXlsxStyleTable;

// Streams one worksheet part from In to Out and merges the written cells into its sheetData
// in row order; only one row of the part is held at a time. Also updates the used range,
// column widths and whether the sheet's tab is selected. Cells that no write touches, and
// every other element of the part, pass through unchanged.
class TXlsxSheetPatcher
{
public:
    explicit TXlsxSheetPatcher(TXlsxStyleTable &Styles) : FStyles(Styles) {}

    // Cells may be null; TabSelected unset leaves the sheet views alone. Raises EExportError
    // when In cannot be read or Out cannot be written.
    void Patch(QIODevice &In, QIODevice &Out, TCellSpool *Cells, const QMap<int, double> &Widths,
               std::optional<bool> TabSelected);
    // Whether a written cell replaced one holding a formula (the calculation chain is stale).
    bool FormulaReplaced() const { return FFormulaReplaced; }

private:
    void PatchSheetData(QXmlStreamReader &Reader, QXmlStreamWriter &Writer);
    void WriteNewRows(QXmlStreamWriter &Writer, int BeforeRow);
    void WriteRow(QXmlStreamWriter &Writer, TXmlNode Row, int RowNumber);
    void WriteCols(QXmlStreamWriter &Writer, TXmlNode Cols);
    void WriteCell(QXmlStreamWriter &Writer, int Row, const TSpoolCell &Cell, int Style);
    void NextPending();
    int ColumnStyle(int Col) const;

    TXlsxStyleTable &FStyles;
    TCellSpool *FCells = nullptr;
    QMap<int, double> FWidths;
    QString FPrefix; // the prefix the part gives the spreadsheet namespace ("" or "x:")
    QList<TSpoolCell> FPendingCells;
    std::optional<int> FPendingRow;
    struct TColStyle
    {
        int Min, Max, Style;
    };
    QList<TColStyle> FColStyles;
    QSet<QString> FOrphanedShared; // shared formulas whose defining cell was replaced
    bool FFormulaReplaced = false;
};

// The width stored for a column that shows Width characters of the default font (Calibri 11:
// 7 pixels a digit and 5 pixels of padding), as the spreadsheet programs store it.
double StoredColumnWidth(double Width);
// An empty worksheet part for a new sheet.
QByteArray EmptyWorksheetXml();
