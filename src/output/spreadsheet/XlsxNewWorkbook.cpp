/*
 * Builds an .xlsx package from nothing and streams its sheets. The constructor opens the target
 * and picks a folder for the waiting rows, AddSheet gives each sheet its own stream, and SetCell
 * and SetColumnWidth check their arguments and hand the value to that stream. Save writes the
 * fixed parts first, then packs the sheet streams one after the other and commits the target. A
 * sheet's index in FSheets decides its part name, its sheetId and its relationship id, so these
 * must stay in step. Once Save has marked the workbook as saved, access through Sheet or AddSheet
 * throws.
 */
#include "output/spreadsheet/XlsxNewWorkbook.h"

#include "output/export/BaseExport.h"
#include "output/spreadsheet/KVExcelUtils.h"
#include "output/spreadsheet/SheetNames.h"
#include "output/spreadsheet/WorkbookRules.h"
#include "output/spreadsheet/XlsxSheetPatcher.h"
#include "output/spreadsheet/XlsxSheetStream.h"
#include "output/spreadsheet/ZipPartSource.h"
#include "output/spreadsheet/ZipWriter.h"
#include "platform/files/ReplacingFile.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

// Counted as QString counts, in UTF-16 units, so a character outside the basic plane takes two.
constexpr int MaxCellText = 32767;
constexpr double MaxColumnWidth = 255;

const char NewXmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char NewMainNamespace[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char NewRelNamespace[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Common head of the content types; Save appends the ending for the workbook, the styles or a
// worksheet.
const char NewPartType[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.";

// Escapes the ampersand, the angle brackets and the double quote but not the apostrophe, so the
// result belongs between double quotes.
QByteArray Attribute(const QString &Value)
{
    return Value.toHtmlEscaped().toUtf8();
}

// Index counts from 0 and part names from 1: index 0 gives xl/worksheets/sheet1.xml.
QByteArray SheetPart(size_t Index)
{
    return "xl/worksheets/sheet" + QByteArray::number(qulonglong(Index + 1)) + ".xml";
}

} // namespace

std::unique_ptr<TWorkbook> NewXlsxWorkbook(const QString &Filename)
{
    return std::make_unique<TXlsxNewWorkbook>(Filename);
}

TXlsxNewWorkbook::TXlsxNewWorkbook(const QString &Filename)
    : FFilename(TReplacingFile::FinalTarget(Filename))
{
    // Opened now, so a target that cannot be written fails before any row is read.
    FTarget = std::make_unique<TReplacingFile>(FFilename, TReplacingFile::ModeFor(FFilename));
    FTarget->RefuseWhenHeld();
    QString why;
    // This message names the path the caller gave; later ones name FFilename, which differs when
    // the target is a link.
    if (!FTarget->Open(&why))
        throw EExportError(
            QStringLiteral("Cannot write \"%1\": %2").arg(Filename, FTarget->Reason()));
    // The rows wait beside the target too (/tmp may be memory), where its folder takes files.
    FFolder = FTarget->WritesOverOld() ? QDir::tempPath() : QFileInfo(FFilename).absolutePath();
}

// Defined here, where the stream and file classes are complete: the header only declares them, and
// unique_ptr needs the full type to delete.
TXlsxNewWorkbook::~TXlsxNewWorkbook() = default;

// Guards AddSheet and Save directly, and the cell, width and active-sheet setters through Sheet.
// SheetNames and SetDateFormats do not ask.
void TXlsxNewWorkbook::CheckOpen() const
{
    if (FSaved)
        throw EExportError(QStringLiteral("The workbook \"%1\" was saved already.").arg(FFilename));
}

// Index counts from 0, while the message counts sheets from 1.
TXlsxSheetStream &TXlsxNewWorkbook::Sheet(int Index) const
{
    CheckOpen();
    if (Index < 0 || Index >= int(FSheets.size()))
        throw EExportError(
            QStringLiteral("The workbook \"%1\" has no sheet %2.").arg(FFilename).arg(Index + 1));
    return *FSheets[size_t(Index)];
}

QStringList TXlsxNewWorkbook::SheetNames() const
{
    QStringList names;
    for (const auto &s : FSheets)
        names << s->Name();
    return names;
}

int TXlsxNewWorkbook::AddSheet(const QString &Name, int After)
{
    CheckOpen();
    CheckSheetName(Name);
    // Case is ignored, so "Data" and "data" clash.
    if (SheetNames().contains(Name, Qt::CaseInsensitive))
        throw EExportError(QStringLiteral("The workbook already has a sheet \"%1\".").arg(Name));
    // Both -1 and the last index mean the end: with three sheets After may be -1 or 2, and in an
    // empty workbook the two are the same.
    if (After != -1 && After != int(FSheets.size()) - 1)
        throw EExportError(
            QStringLiteral("A new .xlsx workbook adds sheets only after its last one."));
    FSheets.push_back(std::make_unique<TXlsxSheetStream>(Name, FFolder));
    return int(FSheets.size()) - 1;
}

void TXlsxNewWorkbook::SetActiveSheet(int Index)
{
    // Called for its checks alone: a bad index or a saved workbook throws before FActive changes.
    Sheet(Index);
    FActive = Index;
}

// The formats are read when Save builds the styles, and the streams get just a style index, so the
// last call counts for cells written earlier too.
void TXlsxNewWorkbook::SetDateFormats(const QString &DateFormat, const QString &DateTimeFormat)
{
    FDateFormat = DateFormat;
    FDateTimeFormat = DateTimeFormat;
}

int TXlsxNewWorkbook::Style(TSheetFormat Format)
{
    // The cell formats of StylesXml, in the order of TSheetFormat.
    return int(Format);
}

QByteArray TXlsxNewWorkbook::StylesXml() const
{
    QByteArray xml = NewXmlHead;
    // Number formats 164 and 165 carry the two date formats; the last two cell formats below refer
    // to them.
    xml += QByteArray("<styleSheet xmlns=\"") + NewMainNamespace +
           "\"><numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"" +
           Attribute(FDateFormat) + "\"/><numFmt numFmtId=\"165\" formatCode=\"" +
           Attribute(FDateTimeFormat) +
           "\"/></numFmts>"
           "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/>"
           "</font></fonts><fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
           "<fill><patternFill patternType=\"gray125\"/></fill></fills><borders count=\"1\">"
           "<border><left/><right/><top/><bottom/><diagonal/></border></borders>"
           "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
           "borderId=\"0\"/></cellStyleXfs><cellXfs count=\"4\">";
    // The position in this list is the index Style returns, so a new TSheetFormat value needs an
    // entry at its own place and a higher cellXfs count. The test on the first character singles
    // out "0", the general format, which needs no applyNumberFormat.
    for (const char *numFmt : {"0", "49", "164", "165"})
        xml += QByteArray("<xf numFmtId=\"") + numFmt +
               "\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"" +
               (numFmt[0] == '0' ? "" : " applyNumberFormat=\"1\"") + "/>";
    xml += "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
           "builtinId=\"0\"/></cellStyles></styleSheet>";
    return xml;
}

// Reads FSheets without a bounds check, so callers go through Sheet first.
void TXlsxNewWorkbook::CellFailure(int SheetIndex, int Row, int Col, const QString &Why) const
{
    throw EExportError(QStringLiteral("Cell %1 of sheet \"%2\" cannot be written: %3")
                           .arg(CellName(Row, Col), FSheets[size_t(SheetIndex)]->Name(), Why));
}

// SheetIndex counts from 0, Row and Col from 1. Range and row order are settled before the value
// is looked at, so even a blank in a bad place throws.
void TXlsxNewWorkbook::SetCell(int SheetIndex, int Row, int Col, const TSheetValue &Value,
                               TSheetFormat Format)
{
    TXlsxSheetStream &sheet = Sheet(SheetIndex);
    if (Row < 1 || Col < 1 || Row > XlsxLimits.MaxRows || Col > XlsxLimits.MaxCols)
        CellFailure(SheetIndex, Row, Col,
                    QStringLiteral("a sheet has rows 1 to 1,048,576 and columns A to XFD."));
    if (!sheet.Accepts(Row))
        CellFailure(SheetIndex, Row, Col,
                    QStringLiteral("the rows below it were written already."));
    switch (Value.kind) {
    case TSheetValue::Kind::Blank:
        // An unformatted blank leaves no cell at all; a formatted one is written to carry its
        // style.
        if (Format != TSheetFormat::General)
            sheet.AddBlank(Row, Col, Style(Format));
        break;
    case TSheetValue::Kind::Text:
        // 32,767 passes and 32,768 throws; the text is not cut short.
        if (Value.text.size() > MaxCellText)
            throw EExportError(
                QStringLiteral("The text for cell %1 of sheet \"%2\" has %3 characters; a "
                               "workbook cell holds at most 32,767.")
                    .arg(CellName(Row, Col), sheet.Name())
                    .arg(Value.text.size()));
        // An empty text stays a text cell: a blank one is what a null gives.
        sheet.AddText(Row, Col, Style(Format), Value.text);
        break;
    case TSheetValue::Kind::Number:
    case TSheetValue::Kind::Date: {
        // A worksheet number has no spelling for NaN or infinity.
        if (!std::isfinite(Value.number))
            throw EExportError(QStringLiteral("Cell %1 of sheet \"%2\" gets no finite number.")
                                   .arg(CellName(Row, Col), sheet.Name()));
        const double number = CellNumber(Value);
        TSheetFormat format = Format;
        // A date without a format of its own is styled by its value: 45000 gets Date, while
        // 45000.5 has a time of day and gets DateTime.
        if (Value.kind == TSheetValue::Kind::Date && format == TSheetFormat::General)
            format = number == std::floor(number) ? TSheetFormat::Date : TSheetFormat::DateTime;
        sheet.AddNumber(Row, Col, Style(format), number);
        break;
    }
    }
}

void TXlsxNewWorkbook::SetColumnWidth(int SheetIndex, int Col, double Width)
{
    TXlsxSheetStream &sheet = Sheet(SheetIndex);
    if (Col < 1 || Col > XlsxLimits.MaxCols)
        CellFailure(SheetIndex, 1, Col,
                    QStringLiteral("a sheet has rows 1 to 1,048,576 and columns A to XFD."));
    // Clamped before the conversion, so the stored figure can exceed the limit: 300 becomes 255,
    // which is stored as 255.7109375.
    sheet.SetWidth(Col, StoredColumnWidth(qBound(0.0, Width, MaxColumnWidth)));
}

QByteArray TXlsxNewWorkbook::WorkbookXml() const
{
    QByteArray xml = NewXmlHead;
    xml += QByteArray("<workbook xmlns=\"") + NewMainNamespace + "\" xmlns:r=\"" + NewRelNamespace +
           "\"><bookViews><workbookView activeTab=\"" + QByteArray::number(FActive) +
           "\"/></bookViews><sheets>";
    // Save numbers its relationships the same way, index plus one; a mismatch would tie a sheet
    // name to the wrong part.
    for (size_t i = 0; i < FSheets.size(); ++i) {
        const QByteArray n = QByteArray::number(qulonglong(i + 1));
        xml += "<sheet name=\"" + Attribute(FSheets[i]->Name()) + "\" sheetId=\"" + n +
               "\" r:id=\"rId" + n + "\"/>";
    }
    xml += "</sheets></workbook>";
    return xml;
}

void TXlsxNewWorkbook::Save()
{
    CheckOpen();
    // Must come before the flag is set, since AddSheet refuses a saved workbook. The format wants
    // at least one sheet.
    if (FSheets.empty())
        AddSheet(QStringLiteral("Sheet1"));
    // Spent whatever happens: the sheets' rows are packed once.
    FSaved = true;

    QByteArray types = NewXmlHead;
    types += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Default Extension=\"rels\" "
             "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" +
             QByteArray(NewPartType) + "sheet.main+xml\"/><Override PartName=\"/xl/styles.xml\" " +
             "ContentType=\"" + NewPartType + "styles+xml\"/>";
    QByteArray rels = NewXmlHead;
    rels += "<Relationships "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // Each sheet needs both a content type and a relationship from the workbook.
    for (size_t i = 0; i < FSheets.size(); ++i) {
        types += "<Override PartName=\"/" + SheetPart(i) + "\" ContentType=\"" + NewPartType +
                 "worksheet+xml\"/>";
        // Relationship targets are relative to the folder of workbook.xml, so mid(3) drops the
        // leading "xl/" and the first sheet becomes worksheets/sheet1.xml.
        rels += "<Relationship Id=\"rId" + QByteArray::number(qulonglong(i + 1)) + "\" Type=\"" +
                NewRelNamespace + "/worksheet\" Target=\"" + SheetPart(i).mid(3) + "\"/>";
    }
    types += "</Types>";
    // The styles take the id after the last sheet, rId3 with two sheets, which leaves rId1 onwards
    // to match the sheet list.
    rels += "<Relationship Id=\"rId" + QByteArray::number(qulonglong(FSheets.size() + 1)) +
            "\" Type=\"" + NewRelNamespace + "/styles\" Target=\"styles.xml\"/></Relationships>";

    TZipWriter zip(FTarget->Handle(), FFilename);
    auto addBytes = [&zip](const QByteArray &Name, const QByteArray &Bytes) {
        TZipPartSource part;
        part.AddBytes(Bytes);
        zip.Add(Name, part);
    };
    addBytes("[Content_Types].xml", types);
    addBytes("_rels/.rels",
             NewXmlHead +
                 QByteArray("<Relationships xmlns=\"http://schemas.openxmlformats.org/"
                            "package/2006/relationships\"><Relationship Id=\"rId1\" "
                            "Type=\"") +
                 NewRelNamespace +
                 "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    addBytes("xl/workbook.xml", WorkbookXml());
    addBytes("xl/_rels/workbook.xml.rels", rels);
    addBytes("xl/styles.xml", StylesXml());
    for (size_t i = 0; i < FSheets.size(); ++i) {
        TZipPartSource part;
        // The active flag is handed over only now, which lets SetActiveSheet be called at any time
        // before Save.
        FSheets[i]->Finish(int(i) == FActive, part);
        zip.Add(SheetPart(i), part);
        // The stream is let go once zip.Add has had its part, and before the next sheet is
        // finished.
        FSheets[i]->Discard();
    }
    zip.Finish();
    QString why;
    // The package must be finished before the commit; an exception from a step above leaves this
    // line unreached and the package uncommitted.
    if (!FTarget->Commit(&why))
        throw EExportError(
            QStringLiteral("Cannot write \"%1\": %2").arg(FFilename, FTarget->Reason()));
}
