/*
 * Rewrites one worksheet part as a stream and merges in cells, column widths and the tab
 * selection. Patch copies the XML token by token and steps in at the few elements it changes;
 * PatchSheetData and WriteRow then merge the part's rows with the spooled ones in ascending order.
 * FPendingRow and FPendingCells hold the next spooled row and move on through NextPending. FPrefix
 * has to be known before anything is added, and WriteCols has to collect FColStyles before the
 * rows ask ColumnStyle, which works because the format puts cols ahead of sheetData.
 */
#include "output/spreadsheet/XlsxSheetPatcher.h"

#include "output/export/BaseExport.h"
#include "output/spreadsheet/CellSpool.h"
#include "output/spreadsheet/KVExcelUtils.h"
#include "output/spreadsheet/WorkbookRules.h"
#include "output/spreadsheet/XlsxCellText.h"
#include "output/spreadsheet/XlsxStyleTable.h"

#include "foundation/strings/FloatText.h"

#include <QIODevice>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The children of a worksheet in the order the format requires; elements we may have to add
// go before the first later one that is present.
int WorksheetOrder(QStringView Local)
{
    // The index is the rank, so sheetData gets 5. A name not listed gives -1, which Patch takes as
    // no place to insert before.
    static const QStringList order = {"sheetPr",
                                      "dimension",
                                      "sheetViews",
                                      "sheetFormatPr",
                                      "cols",
                                      "sheetData",
                                      "sheetCalcPr",
                                      "sheetProtection",
                                      "protectedRanges",
                                      "scenarios",
                                      "autoFilter",
                                      "sortState",
                                      "dataConsolidate",
                                      "customSheetViews",
                                      "mergeCells",
                                      "phoneticPr",
                                      "conditionalFormatting",
                                      "dataValidations",
                                      "hyperlinks",
                                      "printOptions",
                                      "pageMargins",
                                      "pageSetup",
                                      "headerFooter",
                                      "rowBreaks",
                                      "colBreaks",
                                      "customProperties",
                                      "cellWatches",
                                      "ignoredErrors",
                                      "smartTags",
                                      "drawing",
                                      "legacyDrawing",
                                      "legacyDrawingHF",
                                      "drawingHF",
                                      "picture",
                                      "oleObjects",
                                      "controls",
                                      "webPublishItems",
                                      "tableParts",
                                      "extLst"};
    return int(order.indexOf(Local.toString()));
}

// "B2" gives the one-cell range 2, 2, 2, 2 and "A1:C5" gives 1, 1, 5, 3. After false the outputs
// may be partly set and must not be used.
bool ParseRange(const QString &Ref, int &Row1, int &Col1, int &Row2, int &Col2)
{
    const QStringList parts = Ref.split(u':');
    if (parts.isEmpty() || parts.size() > 2 || ParseCellReference(parts.first(), Row1, Col1) != 1)
        return false;
    Row2 = Row1;
    Col2 = Col1;
    return parts.size() == 1 || ParseCellReference(parts.last(), Row2, Col2) == 1;
}

// XML booleans come in both spellings; any other text counts as false.
bool IsTrue(const QString &Value)
{
    return Value == u"1" || Value == u"true";
}

} // namespace

// Turns a width in characters into the stored one, which includes the cell padding, by way of
// whole pixels at 7 per digit. 10 gives 70 + 5 = 75 pixels, and 75 / 7 cut down to a 256th is
// 10.7109375. Below 1 the padding shrinks along with the width: 0.5 gives 6 pixels and 0.85546875.
// Both branches meet at 12 pixels for a width of 1.
double StoredColumnWidth(double Width)
{
    // Written as a negation so that NaN, which fails the comparison, ends here too.
    if (!(Width > 0))
        return 0;
    constexpr double digit = 7, padding = 5;
    const double pixels = Width < 1 ? std::floor(Width * (digit + padding) + 0.5)
                                    : std::floor(Width * digit + 0.5) + padding;
    return std::floor(pixels / digit * 256.0) / 256.0;
}

// A starting point for Patch. Views and columns are left out because addMissing puts them in their
// places when they are wanted: views before sheetFormatPr, columns before sheetData.
QByteArray EmptyWorksheetXml()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheetFormatPr defaultRowHeight=\"15\"/><sheetData/>"
        "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
        "footer=\"0.3\"/></worksheet>");
}

void TXlsxSheetPatcher::NextPending()
{
    // Refills FPendingCells, so a caller that still needs the current row's cells copies them
    // first. An empty FPendingRow means there is nothing left to merge.
    FPendingRow = FCells ? FCells->NextRow(FPendingCells) : std::nullopt;
}

// The first range that covers Col wins; 0 is the default style. The ranges are those of the part
// being patched, as Patch clears the list at its start.
int TXlsxSheetPatcher::ColumnStyle(int Col) const
{
    for (const TColStyle &c : FColStyles)
        if (Col >= c.Min && Col <= c.Max)
            return c.Style;
    return 0;
}

void TXlsxSheetPatcher::Patch(QIODevice &In, QIODevice &Out, TCellSpool *Cells,
                              const QMap<int, double> &Widths, std::optional<bool> TabSelected)
{
    // An empty spool counts as none, which keeps the dimension untouched and lets rows out of
    // order pass.
    FCells = Cells && !Cells->IsEmpty() ? Cells : nullptr;
    FWidths = Widths;
    FColStyles.clear();
    FOrphanedShared.clear();
    if (FCells)
        FCells->Rewind();
    NextPending();

    QXmlStreamReader r(&In);
    QXmlStreamWriter w(&Out);
    // Each flag turns true when its element is met or added, so addMissing does not add a second
    // one.
    bool viewsDone = false, colsDone = false, dataDone = false;
    // Adds what the part lacks before the element of the given order (-1: at its end).
    auto addMissing = [&](int Order) {
        const bool atEnd = Order < 0;
        // The comparison is strict, so an element does not trigger its own insertion. In a part
        // that goes from sheetFormatPr (3) straight to sheetData (5), cols (4) is added just
        // before sheetData.
        if (!viewsDone && TabSelected.value_or(false) &&
            (atEnd || Order > WorksheetOrder(u"sheetViews"))) {
            viewsDone = true;
            w.writeStartElement(FPrefix + QStringLiteral("sheetViews"));
            w.writeEmptyElement(FPrefix + QStringLiteral("sheetView"));
            w.writeAttribute(QStringLiteral("tabSelected"), QStringLiteral("1"));
            w.writeAttribute(QStringLiteral("workbookViewId"), QStringLiteral("0"));
            w.writeEndElement();
        }
        if (!colsDone && !FWidths.isEmpty() && (atEnd || Order > WorksheetOrder(u"cols"))) {
            colsDone = true;
            WriteCols(w, TXmlNode::Element(FPrefix + QStringLiteral("cols")));
        }
        // Unlike the other two, this one is added even with nothing to put in it, since a
        // worksheet must have it.
        if (!dataDone && (atEnd || Order > WorksheetOrder(u"sheetData"))) {
            dataDone = true;
            w.writeStartElement(FPrefix + QStringLiteral("sheetData"));
            WriteNewRows(w, INT_MAX);
            w.writeEndElement();
        }
    };

    auto onStart = [&](int Depth) {
        // Added elements must carry the root's prefix, or they would fall outside the part's
        // namespace.
        if (Depth == 1)
            FPrefix = XmlPrefixOf(r.qualifiedName());
        if (Depth == 2) {
            const QStringView name = r.name();
            const int order = WorksheetOrder(name);
            // An unlisted element says nothing about position; what is lacking goes in at the next
            // known one or at the end.
            if (order >= 0)
                addMissing(order);
            if (name == u"sheetViews") {
                viewsDone = true;
            } else if (name == u"cols") {
                colsDone = true;
                // Read takes the whole element off the reader, hence ElementDone instead of a
                // copy.
                WriteCols(w, TXmlNode::Read(r));
                return TXmlStep::ElementDone;
            } else if (name == u"sheetData") {
                dataDone = true;
                // The start tag is copied here; PatchSheetData writes the matching end.
                CopyXmlToken(r, w);
                PatchSheetData(r, w);
                return TXmlStep::ElementDone;
            } else if (name == u"dimension" && FCells) {
                auto attributes = ReadAttributes(r);
                for (auto &a : attributes) {
                    int r1, c1, r2, c2;
                    if (a.first != u"ref" || !ParseRange(a.second, r1, c1, r2, c2))
                        continue;
                    // Grows the range to cover the written cells: B2:C5 with cells from A3 to D4
                    // becomes A2:D5. A ref that does not parse was skipped above and stays as it
                    // is.
                    r1 = std::min(r1, FCells->MinRow());
                    c1 = std::min(c1, FCells->MinCol());
                    r2 = std::max(r2, FCells->MaxRow());
                    c2 = std::max(c2, FCells->MaxCol());
                    a.second = SheetCellName(r1, c1) + u':' + SheetCellName(r2, c2);
                }
                WriteStartElementAs(r, w, attributes);
                return TXmlStep::StartWritten;
            }
        }
        if (Depth == 3 && TabSelected && r.name() == u"sheetView") {
            auto attributes = ReadAttributes(r);
            // Removed first so that it cannot appear twice. For false it stays away, since its
            // absence means not selected.
            attributes.removeIf([](const auto &a) { return a.first == u"tabSelected"; });
            if (*TabSelected)
                attributes.prepend({QStringLiteral("tabSelected"), QStringLiteral("1")});
            WriteStartElementAs(r, w, attributes);
            return TXmlStep::StartWritten;
        }
        return TXmlStep::Copy;
    };
    auto onEnd = [&](int Depth) {
        // Last chance for what the part lacks, while the output is still inside the root element.
        if (Depth == 1)
            addMissing(-1);
    };
    RewriteXml(r, w, onStart, onEnd, QStringLiteral("A sheet of the template cannot be read"));
    // The writer does not throw when the device fails, so its error state is asked for once at the
    // end.
    if (w.hasError())
        throw EExportError(QStringLiteral("A sheet cannot be written: %1").arg(Out.errorString()));
}

// Entered with the reader on the sheetData start tag. Each child is read whole, so the first end
// tag seen here is that of sheetData itself. One row of the part is held in memory at a time.
void TXlsxSheetPatcher::PatchSheetData(QXmlStreamReader &Reader, QXmlStreamWriter &Writer)
{
    int lastRow = 0;
    while (!Reader.atEnd()) {
        const auto token = Reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            TXmlNode node = TXmlNode::Read(Reader);
            if (node.LocalName() != u"row") {
                node.Write(Writer);
                continue;
            }
            bool ok = false;
            int row = node.Attribute(QStringLiteral("r")).toInt(&ok);
            if (!ok || row < 1)
                row = lastRow + 1; // rows without a number follow the one before
            // Written rows are merged in one pass in row order: a row out of order would get
            // them a second time.
            if (row <= lastRow && FCells)
                throw EExportError(QStringLiteral("A sheet of the template cannot be used: its "
                                                  "rows are out of order (row %1 follows row %2).")
                                       .arg(row)
                                       .arg(lastRow));
            lastRow = row;
            // Spooled rows above this one go first; a spooled row with the same number is left for
            // WriteRow to merge.
            WriteNewRows(Writer, row);
            WriteRow(Writer, std::move(node), row);
        } else if (token == QXmlStreamReader::EndElement) {
            // Spooled rows below the last one of the part, or all of them if it had none.
            WriteNewRows(Writer, INT_MAX);
            Writer.writeEndElement();
            return;
        }
    }
}

void TXlsxSheetPatcher::WriteNewRows(QXmlStreamWriter &Writer, int BeforeRow)
{
    // WriteRow moves FPendingRow on, which is what ends this loop. With 3, 5 and 8 pending and
    // BeforeRow 5, row 3 is written, 5 waits to be merged and 8 comes later.
    while (FPendingRow && *FPendingRow < BeforeRow)
        WriteRow(Writer, TXmlNode::Element(FPrefix + QStringLiteral("row")), *FPendingRow);
}

// Merges one row of the part, or an empty new one, with the spooled cells of the same number: the
// items are first lined up by column, then written out. Row is taken by value because its
// attributes and cells are changed on the way.
void TXlsxSheetPatcher::WriteRow(QXmlStreamWriter &Writer, TXmlNode Row, int RowNumber)
{
    // Positions are always written out: rows may be added before a row that had none.
    Row.SetAttribute(QStringLiteral("r"), QString::number(RowNumber));
    QList<TSpoolCell> written;
    if (FPendingRow && *FPendingRow == RowNumber) {
        // Copied before NextPending refills FPendingCells with the following row.
        written = FPendingCells;
        NextPending();
        Row.RemoveAttribute(QStringLiteral("spans")); // a hint that may no longer hold
    }
    // A row's s counts only together with customFormat; -1 means no row style, as 0 is a real one.
    const int rowStyle = IsTrue(Row.Attribute(QStringLiteral("customFormat")))
                             ? Row.Attribute(QStringLiteral("s")).toInt()
                             : -1;
    // What goes into the row in column order: a cell of the part, or a written one.
    struct TItem
    {
        // One of Node and Written is an index and the other is -1. Style matters for written cells
        // alone, as a kept cell has its own attribute.
        qsizetype Node = -1;
        qsizetype Written = -1;
        int Style = 0;
    };
    QList<TItem> items;
    // next walks through written while col follows the part's cells, so the merge relies on both
    // being in ascending column order.
    qsizetype next = 0;
    int col = 0;
    // Resolves the written format against Base, the style that applies at that place. A blank that
    // ends with style 0 yields no item, so over an existing cell it removes that cell.
    auto addWritten = [&](int Base) {
        const int style = FStyles.Resolve(Base, written[next].Format);
        if (written[next].Value.kind != TSheetValue::Kind::Blank || style != 0)
            items.append({-1, next, style});
        ++next;
    };
    // For a place without a cell, the row's style goes before the column's.
    auto inherited = [&](int Col) { return rowStyle >= 0 ? rowStyle : ColumnStyle(Col); };
    for (qsizetype i = 0; i < Row.Children.size(); ++i) {
        TXmlNode &child = Row.Children[i];
        if (child.IsText || child.LocalName() != u"c")
            continue;
        int r = 0, c = 0;
        // A cell without a usable reference sits right after the one before it.
        if (ParseCellReference(child.Attribute(QStringLiteral("r")), r, c) == 1)
            col = c;
        else
            ++col;
        // Cells A and C in the part with written B, C and E come out as A, B, C, E, where C is the
        // written one.
        while (next < written.size() && written[next].Col < col)
            addWritten(inherited(written[next].Col));
        const TXmlNode *formula = child.Child(QStringLiteral("f"));
        if (next < written.size() && written[next].Col == col) {
            // In a shared formula the cell with ref holds the text for its group. Once it is
            // replaced, the others have nothing to refer to, so its si is remembered for the cells
            // that follow.
            if (formula) {
                FFormulaReplaced = true;
                if (formula->Attribute(QStringLiteral("t")) == u"shared" &&
                    formula->HasAttribute(QStringLiteral("ref")))
                    FOrphanedShared.insert(formula->Attribute(QStringLiteral("si")));
            }
            // The base here is the old cell's own style, not that of the row or column. The old
            // cell gets no item and so drops out.
            addWritten(child.Attribute(QStringLiteral("s")).toInt());
            continue;
        }
        // A cell that shared the formula of a replaced cell keeps its last value instead.
        if (formula && formula->Attribute(QStringLiteral("t")) == u"shared" &&
            !formula->HasAttribute(QStringLiteral("ref")) &&
            FOrphanedShared.contains(formula->Attribute(QStringLiteral("si"))))
            child.Children.removeIf(
                [](const TXmlNode &n) { return !n.IsText && n.LocalName() == u"f"; });
        child.SetAttribute(QStringLiteral("r"), SheetCellName(RowNumber, col));
        items.append({i, -1, 0});
    }
    // Cells to the right of the part's last one, or all of them in a new row.
    while (next < written.size())
        addWritten(inherited(written[next].Col));

    // Written piece by piece rather than through Row.Write, because the cells come from two
    // sources.
    Writer.writeStartElement(Row.Name);
    for (const QXmlStreamNamespaceDeclaration &ns : Row.Namespaces) {
        if (ns.prefix().isEmpty())
            Writer.writeDefaultNamespace(ns.namespaceUri().toString());
        else
            Writer.writeNamespace(ns.namespaceUri().toString(), ns.prefix().toString());
    }
    for (const auto &a : Row.Attributes)
        Writer.writeAttribute(a.first, a.second);
    for (const TItem &item : items) {
        if (item.Node >= 0)
            Row.Children[item.Node].Write(Writer);
        else
            WriteCell(Writer, RowNumber, written[item.Written], item.Style);
    }
    // Anything else a row holds (extensions) stays after its cells.
    for (const TXmlNode &child : Row.Children)
        if (!child.IsText && child.LocalName() != u"c")
            child.Write(Writer);
    Writer.writeEndElement();
}

// Writes one spooled cell. Text goes in as an inline string, so the package's shared string table
// needs no entry for it. A blank gets just its reference and style.
void TXlsxSheetPatcher::WriteCell(QXmlStreamWriter &Writer, int Row, const TSpoolCell &Cell,
                                  int Style)
{
    Writer.writeStartElement(FPrefix + QStringLiteral("c"));
    Writer.writeAttribute(QStringLiteral("r"), SheetCellName(Row, Cell.Col));
    // A cell without s has style 0 anyway.
    if (Style != 0)
        Writer.writeAttribute(QStringLiteral("s"), QString::number(Style));
    QString text;
    bool isText = Cell.Value.kind == TSheetValue::Kind::Text;
    if (isText) {
        text = Cell.Value.text;
    } else if (Cell.Value.kind != TSheetValue::Kind::Blank && !std::isfinite(Cell.Value.number)) {
        // A workbook number cannot be NaN or infinite: the value stays readable as text.
        isText = true;
        text = NonFiniteText(Cell.Value.number);
    }
    if (isText) {
        Writer.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
        Writer.writeStartElement(FPrefix + QStringLiteral("is"));
        Writer.writeStartElement(FPrefix + QStringLiteral("t"));
        // Without preserve, a reader may drop white space at the ends of the text.
        if (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace() ||
                                text.contains(u'\n') || text.contains(u'\t')))
            Writer.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        // A carriage return as a reference: as a character a reader takes it for a line feed.
        const QStringList pieces = EscapeXString(text).split(u'\r');
        // The reference goes between neighbouring pieces: a text with one carriage return gives
        // two pieces and one reference.
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                Writer.writeEntityReference(QStringLiteral("#13"));
            Writer.writeCharacters(pieces.at(i));
        }
        Writer.writeEndElement();
        Writer.writeEndElement();
    } else if (Cell.Value.kind != TSheetValue::Kind::Blank) {
        // Dates come this way too, as the number CellNumber gives for them.
        Writer.writeTextElement(FPrefix + QStringLiteral("v"), FloatText::Shortest(CellNumber(Cell.Value)));
    }
    Writer.writeEndElement();
}

// Applies FWidths to the column ranges and writes the result. Cols is the part's own element, or
// an empty one when it had none.
void TXlsxSheetPatcher::WriteCols(QXmlStreamWriter &Writer, TXmlNode Cols)
{
    QList<TXmlNode> cols;
    for (const TXmlNode &child : Cols.Children) {
        if (child.IsText || child.LocalName() != u"col")
            continue;
        cols.append(child);
        // Noted before the ranges are split below. A split keeps the style and a new range has
        // none, so ColumnStyle answers the same either way.
        FColStyles.append({child.Attribute(QStringLiteral("min")).toInt(),
                           child.Attribute(QStringLiteral("max")).toInt(),
                           child.Attribute(QStringLiteral("style")).toInt()});
    }
    for (auto it = FWidths.cbegin(); it != FWidths.cend(); ++it) {
        const int c = it.key();
        const QString width = FloatText::Shortest(StoredColumnWidth(it.value()));
        // Ends below cols.size() if a range covers c, and equal to it if none does; the test after
        // the loop relies on that.
        qsizetype i = 0;
        for (; i < cols.size(); ++i) {
            const int min = cols[i].Attribute(QStringLiteral("min")).toInt();
            const int max = cols[i].Attribute(QStringLiteral("max")).toInt();
            if (c < min || c > max)
                continue;
            // Split the range so only this column changes.
            TXmlNode mid = cols[i];
            // A range from 2 to 5 with a new width for 3 becomes 2 to 2, 3 to 3 and 4 to 5, and
            // the outer two keep the old width. When c is at an edge of the range, that side falls
            // away.
            mid.SetAttribute(QStringLiteral("min"), QString::number(c));
            mid.SetAttribute(QStringLiteral("max"), QString::number(c));
            mid.SetAttribute(QStringLiteral("width"), width);
            mid.SetAttribute(QStringLiteral("customWidth"), QStringLiteral("1"));
            // The width is now a given one and no longer fitted to the content.
            mid.RemoveAttribute(QStringLiteral("bestFit"));
            QList<TXmlNode> parts;
            if (min < c) {
                TXmlNode left = cols[i];
                left.SetAttribute(QStringLiteral("max"), QString::number(c - 1));
                parts.append(left);
            }
            parts.append(mid);
            if (c < max) {
                TXmlNode right = cols[i];
                right.SetAttribute(QStringLiteral("min"), QString::number(c + 1));
                parts.append(right);
            }
            cols.remove(i);
            for (qsizetype k = 0; k < parts.size(); ++k)
                cols.insert(i + k, parts[k]);
            break;
        }
        // No range covers this column, so it gets one of its own, which the sort below puts in
        // place.
        if (i == cols.size()) {
            TXmlNode col = TXmlNode::Element(FPrefix + QStringLiteral("col"));
            col.SetAttribute(QStringLiteral("min"), QString::number(c));
            col.SetAttribute(QStringLiteral("max"), QString::number(c));
            col.SetAttribute(QStringLiteral("width"), width);
            col.SetAttribute(QStringLiteral("customWidth"), QStringLiteral("1"));
            cols.append(col);
        }
    }
    // Column ranges have to be listed in ascending order, and new ones were appended at the end.
    std::stable_sort(cols.begin(), cols.end(), [](const TXmlNode &a, const TXmlNode &b) {
        return a.Attribute(QStringLiteral("min")).toInt() <
               b.Attribute(QStringLiteral("min")).toInt();
    });
    if (cols.isEmpty())
        return; // an empty cols element is not allowed
    // Replaces all children, so text and anything else that is not a col element is left out.
    Cols.Children = cols;
    Cols.Write(Writer);
}
