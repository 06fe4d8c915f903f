/*
 * Builds the XML of one new worksheet from cells that arrive row by row, so that only the current
 * row and a small output buffer stay in memory. The Add methods open a cell through BeginCell,
 * which closes the previous row when the row number changes, and then append the value to the row
 * buffer. EndRow moves the finished row to the output buffer, and Spill empties that into a
 * temporary file once it has grown. Finish has to come last, because the head of the part holds
 * the used range and the widths, known only after the last cell.
 */
#include "output/spreadsheet/XlsxSheetStream.h"

#include "output/export/BaseExport.h"
#include "output/spreadsheet/WorkbookRules.h"
#include "output/spreadsheet/XlsxCellText.h"
#include "output/spreadsheet/ZipPartSource.h"
#include "platform/files/FileErrors.h"
#include "platform/files/UnnamedFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>

namespace {

constexpr qsizetype SpillSize = 8 * 1024;

void AppendInt(QByteArray &Out, int Value)
{
    char buffer[16];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, Value);
    Out.append(buffer, r.ptr - buffer);
}

// Columns count from 1 and have no zero digit, hence the c - 1 in both steps. Column 28 gives 27 %
// 26 = 1, so 'B', then c = 27 / 26 = 1 gives 'A'; the letters come out last first and are appended
// in reverse as "AB".
void AppendCellName(QByteArray &Out, int Row, int Col)
{
    char letters[4];
    int n = 0;
    for (int c = Col; c > 0 && n < 4; c = (c - 1) / 26)
        letters[n++] = char('A' + (c - 1) % 26);
    while (n > 0)
        Out.append(letters[--n]);
    AppendInt(Out, Row);
}

} // namespace

TXlsxSheetStream::TXlsxSheetStream(const QString &Name, const QString &SpillFolder)
    : FName(Name), FSpillFolder(SpillFolder)
{}

void TXlsxSheetStream::BeginCell(int Row, int Col, int Style)
{
    if (Row != FRow) {
        EndRow();
        FRow = Row;
    }
    // Row 0 means that no cell has arrived yet, so the first one sets the range instead of being
    // compared with zeros.
    if (FMinRow == 0) {
        FMinRow = Row;
        FMinCol = FMaxCol = Col;
    }
    // Needs no qMax, as rows never go back.
    FMaxRow = Row;
    FMinCol = qMin(FMinCol, Col);
    FMaxCol = qMax(FMaxCol, Col);
    // An equal column counts as out of order too, so that a cell written twice takes the sorting
    // path in EndRow, where the earlier one is dropped.
    if (!FCells.empty() && FCells.back().Col >= Col)
        FInOrder = false;
    // Length stays 0 until the Add method has appended the whole cell and fills it in.
    FCells.push_back({Col, FRowXml.size(), 0});
    FRowXml.append("<c r=\"", 6);
    AppendCellName(FRowXml, Row, Col);
    if (Style != 0) {
        FRowXml.append("\" s=\"", 5);
        AppendInt(FRowXml, Style);
    }
    FRowXml.append('"');
}

void TXlsxSheetStream::AddNumber(int Row, int Col, int Style, double Value)
{
    BeginCell(Row, Col, Style);
    FRowXml.append("><v>", 4);
    AppendXlsxNumber(FRowXml, Value);
    FRowXml.append("</v></c>", 8);
    FCells.back().Length = FRowXml.size() - FCells.back().Start;
}

void TXlsxSheetStream::AddText(int Row, int Col, int Style, QStringView Text)
{
    BeginCell(Row, Col, Style);
    FRowXml.append(" t=\"inlineStr\"><is><t", 21);
    // Without this attribute a reader may drop white space at the ends of the text, or fold line
    // breaks and tabs.
    if (!Text.isEmpty() && (Text.front().isSpace() || Text.back().isSpace() ||
                            Text.contains(u'\n') || Text.contains(u'\t')))
        FRowXml.append(" xml:space=\"preserve\"", 21);
    FRowXml.append('>');
    AppendXlsxCellText(FRowXml, Text);
    FRowXml.append("</t></is></c>", 13);
    FCells.back().Length = FRowXml.size() - FCells.back().Start;
}

void TXlsxSheetStream::AddBlank(int Row, int Col, int Style)
{
    BeginCell(Row, Col, Style);
    FRowXml.append("/>", 2);
    FCells.back().Length = FRowXml.size() - FCells.back().Start;
}

void TXlsxSheetStream::EndRow()
{
    if (FCells.empty())
        return;
    FOut.append("<row r=\"", 8);
    AppendInt(FOut, FRow);
    FOut.append("\">", 2);
    if (FInOrder) {
        FOut.append(FRowXml);
    } else {
        // By column; of a column written twice the last write counts.
        std::stable_sort(FCells.begin(), FCells.end(),
                         [](const TRowCell &a, const TRowCell &b) { return a.Col < b.Col; });
        // Writes a cell only when the next one has another column. The stable sort keeps equal
        // columns in the order written, so columns 3, 1, 3 become 1, 3, 3 and the second write to
        // column 3 survives.
        for (size_t i = 0; i < FCells.size(); ++i)
            if (i + 1 == FCells.size() || FCells[i + 1].Col != FCells[i].Col)
                FOut.append(QByteArrayView(FRowXml).sliced(FCells[i].Start, FCells[i].Length));
    }
    FOut.append("</row>", 6);
    FRowXml.resize(0); // keeps the buffers for the next row
    FCells.clear();
    FInOrder = true;
    if (FOut.size() >= SpillSize)
        Spill();
}

void TXlsxSheetStream::SpillFailed(const QString &Why) const
{
    throw EExportError(QStringLiteral("The rows of sheet \"%1\" cannot be kept in %2: %3")
                           .arg(FName, FSpillFolder, Why));
}

void TXlsxSheetStream::Spill()
{
    if (!FSpill) {
        FSpill = std::make_unique<QFile>();
        QString why;
        if (!OpenUnnamedFile(*FSpill, FSpillFolder, QIODevice::Unbuffered, &why))
            SpillFailed(why);
    }
    // Cleared first so that the reason given for a failure cannot come from an earlier call.
    errno = 0;
    if (FSpill->write(FOut) != FOut.size())
        SpillFailed(WriteFailureReason(errno, *FSpill));
    FOut.resize(0);
}

void TXlsxSheetStream::Finish(bool TabSelected, TZipPartSource &Part)
{
    EndRow();
    QByteArray head = QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<dimension ref=\"");
    // A sheet without cells still gets a used range, "A1"; a single cell is named alone, without
    // the colon.
    if (FMinRow == 0) {
        head.append("A1");
    } else {
        AppendCellName(head, FMinRow, FMinCol);
        if (FMinRow != FMaxRow || FMinCol != FMaxCol) {
            head.append(':');
            AppendCellName(head, FMaxRow, FMaxCol);
        }
    }
    head.append("\"/><sheetViews><sheetView ");
    if (TabSelected)
        head.append("tabSelected=\"1\" ");
    head.append("workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>");
    if (!FWidths.isEmpty()) {
        head.append("<cols>");
        for (auto it = FWidths.cbegin(); it != FWidths.cend(); ++it) {
            head.append("<col min=\"");
            AppendInt(head, it.key());
            head.append("\" max=\"");
            AppendInt(head, it.key());
            head.append("\" width=\"");
            AppendXlsxNumber(head, it.value());
            head.append("\" customWidth=\"1\"/>");
        }
        head.append("</cols>");
    }
    head.append("<sheetData>");
    const QByteArray foot = QByteArrayLiteral(
        "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
        "header=\"0.3\" footer=\"0.3\"/></worksheet>");
    // Once rows have gone to the file, the rest must follow them there, so that head, file and
    // foot join up in order. A sheet that never spilled is added in one piece and needs no file.
    if (FSpill) {
        Spill();
        Part.AddBytes(head);
        Part.AddFile(FSpill->handle(), FSpill->size());
        Part.AddBytes(foot);
    } else {
        Part.AddBytes(head + FOut + foot);
    }
    FOut = QByteArray();
    FRowXml = QByteArray();
}
