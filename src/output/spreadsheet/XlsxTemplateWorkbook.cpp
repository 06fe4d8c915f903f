/*
 * Fills a copy of an existing workbook with cells, column widths and new sheets. The constructor
 * opens the template's archive, follows its relationships to the workbook and styles parts and
 * lists the sheets. SetCell, SetColumnWidth, AddSheet and SetActiveSheet then just collect changes
 * in memory or in each sheet's cell store. Save does the real work: it streams the affected sheets
 * through a patcher, rewrites the parts that describe the package, and builds a new archive that
 * takes the other entries from the template. The template's archive stays open until the
 * destructor, because Save reads from it.
 */
#include "output/spreadsheet/XlsxTemplateWorkbook.h"

#include "output/export/BaseExport.h"
#include "output/spreadsheet/AppSheetList.h"
#include "output/spreadsheet/WorkbookRules.h"
#include "output/spreadsheet/XlsxSheetPatcher.h"
#include "output/spreadsheet/ZipEntryDevice.h"
#include "output/spreadsheet/ZipTargetSource.h"
#include "platform/files/FileNames.h"
#include "platform/files/ReplacingFile.h"
#include "platform/files/UnnamedFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <list>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace {

const QString RelNamespace =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString WorksheetRelType = RelNamespace + QStringLiteral("/worksheet");
const QString StylesRelType = RelNamespace + QStringLiteral("/styles");
const QString WorksheetType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
const QString StylesType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml");

// Position of a child element in the order that the file format fixes for the workbook part, or -1
// for an element not in the list. WriteWorkbookPart uses it to find where a missing element
// belongs.
int WorkbookOrder(QStringView Local)
{
    static const QStringList order = {"fileVersion",    "fileSharing",
                                      "workbookPr",     "workbookProtection",
                                      "bookViews",      "sheets",
                                      "functionGroups", "externalReferences",
                                      "definedNames",   "calcPr",
                                      "oleSize",        "customWorkbookViews",
                                      "pivotCaches",    "smartTagPr",
                                      "smartTagTypes",  "webPublishing",
                                      "fileRecoveryPr", "webPublishObjects",
                                      "extLst"};
    return int(order.indexOf(Local.toString()));
}

// The largest part read whole (workbook, relationships, styles) and the largest sheet streamed
// through the patcher, unpacked. A template past them is refused before anything is inflated,
// or as soon as inflating passes them where the archive understates a size.
constexpr qint64 WholePartLimit = qint64(256) << 20;
constexpr qint64 SheetPartLimit = qint64(1) << 30;

// Keeps the slash: "xl/workbook.xml" gives "xl/", and a part at the root gives an empty string.
QString FolderOf(const QString &Part)
{
    return Part.left(Part.lastIndexOf(u'/') + 1);
}

} // namespace

TXlsxTemplateWorkbook::TXlsxTemplateWorkbook(const QString &TemplateFilename,
                                             const QString &Filename)
    : FTemplateFilename(TemplateFilename), FFilename(TReplacingFile::FinalTarget(Filename))
{
    if (!FileNames::IsRegularFile(TemplateFilename))
        throw EExportError(QStringLiteral("Template file not found: ") + TemplateFilename);
    int error = 0;
    FZip = zip_open(FileNames::NativeName(TemplateFilename).constData(), ZIP_RDONLY, &error);
    if (!FZip) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const QString why = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        throw EExportError(QStringLiteral("The template %1 is not an Office Open XML workbook: %2")
                               .arg(TemplateFilename, why));
    }
    // When a constructor throws, the destructor does not run, so the archive has to be closed
    // here.
    try {
        FContentTypes = ReadPart(QStringLiteral("[Content_Types].xml"), true);
        for (const TOpcRelationship &rel :
             ReadOpcRelationships(ReadPart(QStringLiteral("_rels/.rels"), true)))
            if (OpcTypeIs(rel.Type, QStringLiteral("officeDocument")))
                FWorkbookPart = OpcResolveTarget(QString(), rel.Target);
        // Falls back to the usual place when the package names no main document.
        if (FWorkbookPart.isEmpty())
            FWorkbookPart = QStringLiteral("xl/workbook.xml");
        FWorkbookXml = ReadPart(FWorkbookPart, true);
        FWorkbookRelsPart = OpcRelsPartOf(FWorkbookPart);
        FWorkbookRels = ReadPart(FWorkbookRelsPart, true);
        FRelationships = ReadOpcRelationships(FWorkbookRels);
        for (const TOpcRelationship &rel : FRelationships)
            if (OpcTypeIs(rel.Type, QStringLiteral("styles")))
                FStylesPart = OpcResolveTarget(FWorkbookPart, rel.Target);
        // A workbook may have no styles part. FStylesXml then stays empty, which the style table
        // reads as its minimal set.
        if (!FStylesPart.isEmpty())
            FStylesXml = ReadPart(FStylesPart, false);
        FStyles.Load(FStylesXml);

        QXmlStreamReader r(FWorkbookXml);
        bool activeSeen = false;
        while (!r.atEnd()) {
            if (r.readNext() != QXmlStreamReader::StartElement)
                continue;
            // Only the first window's active tab counts; a missing attribute reads as 0, the first
            // sheet.
            if (r.name() == u"workbookView" && !activeSeen) {
                activeSeen = true;
                FTemplateActive = r.attributes().value(QLatin1String("activeTab")).toInt();
            } else if (r.name() == u"sheet") {
                auto sheet = std::make_unique<TSheet>();
                for (const QXmlStreamAttribute &a : r.attributes()) {
                    if (a.name() == u"name" && a.namespaceUri().isEmpty())
                        sheet->Name = a.value().toString();
                    else if (a.name() == u"sheetId")
                        sheet->SheetId = a.value().toInt();
                    else if (a.name() == u"id" && a.namespaceUri() == RelNamespace) {
                        // The prefix for the relationships namespace is the template's choice, so
                        // the attribute's full name, such as "r:id", is remembered for the sheets
                        // that WriteWorkbookPart adds.
                        sheet->RelId = a.value().toString();
                        FRelIdAttribute = a.qualifiedName().toString();
                    }
                }
                // The sheet element holds just an id; the relationship with that id tells where
                // the part is and whether it is a worksheet or another kind, such as a chart
                // sheet.
                for (const TOpcRelationship &rel : FRelationships)
                    if (rel.Id == sheet->RelId) {
                        sheet->Part = OpcResolveTarget(FWorkbookPart, rel.Target);
                        sheet->Worksheet = OpcTypeIs(rel.Type, QStringLiteral("worksheet"));
                    }
                // The position in the template stays with the sheet when others are inserted
                // before it. Save and WriteWorkbookPart use it to match the sheet to its old
                // element, and a negative value marks an added sheet.
                sheet->TemplateIndex = int(FSheets.size());
                FSheets.push_back(std::move(sheet));
            }
        }
        if (r.hasError() || FSheets.empty())
            throw EExportError(QStringLiteral("The template %1 has no readable list of sheets.")
                                   .arg(TemplateFilename));
        // Keeps the index usable when the attribute is out of range: 7 in a workbook with 3 sheets
        // becomes 2.
        FTemplateActive = qBound(0, FTemplateActive, int(FSheets.size()) - 1);
        FActive = FTemplateActive;
    } catch (...) {
        zip_discard(FZip);
        throw;
    }
}

TXlsxTemplateWorkbook::~TXlsxTemplateWorkbook()
{
    if (FZip)
        zip_discard(FZip);
}

// Returns -1 when the archive has no such entry. Case is ignored because part names in a package
// do not depend on it.
qint64 TXlsxTemplateWorkbook::EntryIndex(const QString &Part) const
{
    return zip_name_locate(FZip, Part.toUtf8().constData(), ZIP_FL_NOCASE);
}

// Reads a whole part into memory, up to WholePartLimit. A missing part is an error if Required,
// otherwise it gives empty data, which callers take as "the template has none".
QByteArray TXlsxTemplateWorkbook::ReadPart(const QString &Part, bool Required) const
{
    const qint64 index = EntryIndex(Part);
    if (index < 0) {
        if (Required)
            throw EExportError(QStringLiteral("The template %1 is not an Office Open XML "
                                              "workbook: it has no part %2.")
                                   .arg(FTemplateFilename, Part));
        return {};
    }
    TZipEntryDevice device(FZip, index, WholePartLimit);
    if (!device.open(QIODevice::ReadOnly)) {
        // Opening can fail on the size the archive states; the second check after readAll catches
        // a part that turns out larger than stated.
        if (device.Exceeded())
            TooLarge(Part, WholePartLimit);
        throw EExportError(QStringLiteral("The template %1 cannot be read: %2")
                               .arg(FTemplateFilename, device.errorString()));
    }
    QByteArray data = device.readAll();
    if (device.Exceeded())
        TooLarge(Part, WholePartLimit);
    return data;
}

void TXlsxTemplateWorkbook::TooLarge(const QString &Part, qint64 Limit) const
{
    throw EExportError(QStringLiteral("The template %1 cannot be used: its part %2 unpacks to "
                                      "more than %3 MB.")
                           .arg(FTemplateFilename, Part)
                           .arg(Limit >> 20));
}

// Looks only at the size stated in the archive, which costs no unpacking. An added sheet has no
// entry and passes; a size that is missing or too low is caught by the limit on the device when
// Save reads the part.
void TXlsxTemplateWorkbook::CheckSheetSize(const TSheet &Sheet) const
{
    const qint64 index = Sheet.TemplateIndex >= 0 ? EntryIndex(Sheet.Part) : -1;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (index >= 0 && zip_stat_index(FZip, zip_uint64_t(index), 0, &stat) == 0 &&
        (stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(SheetPartLimit))
        TooLarge(Sheet.Part, SheetPartLimit);
}

QStringList TXlsxTemplateWorkbook::SheetNames() const
{
    QStringList names;
    for (const auto &s : FSheets)
        names.append(s->Name);
    return names;
}

// Inserts the sheet after position After, or at the end when After is negative or past the last
// sheet, and returns its position. Positions of the sheets behind it grow by one, so indexes a
// caller kept from before may no longer fit.
int TXlsxTemplateWorkbook::AddSheet(const QString &Name, int After)
{
    CheckNewSheetName(Name, SheetNames());
    auto sheet = std::make_unique<TSheet>();
    sheet->Name = Name;
    // One more than the highest id in use, whatever the positions: ids 1, 2 and 7 give 8.
    for (const auto &s : FSheets)
        sheet->SheetId = qMax(sheet->SheetId, s->SheetId);
    ++sheet->SheetId;
    // Sheets added earlier are not in FRelationships until Save, so their ids are checked
    // separately.
    auto relTaken = [this](const QString &Id) {
        for (const TOpcRelationship &rel : FRelationships)
            if (rel.Id == Id)
                return true;
        for (const auto &s : FSheets)
            if (s->RelId == Id)
                return true;
        return false;
    };
    // Starts at the likely next number and goes up until one is free: with 5 relationships it
    // tries rId6 first, then rId7.
    for (int n = int(FRelationships.size()) + 1;; ++n)
        if (!relTaken(QStringLiteral("rId%1").arg(n))) {
            sheet->RelId = QStringLiteral("rId%1").arg(n);
            break;
        }
    // Looks in the archive as well as in the sheet list, since the archive may hold a part that no
    // sheet refers to, and an added sheet has no entry in the archive yet.
    auto partTaken = [this](const QString &Part) {
        if (EntryIndex(Part) >= 0)
            return true;
        for (const auto &s : FSheets)
            if (s->Part.compare(Part, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    for (int n = int(FSheets.size()) + 1;; ++n) {
        const QString part =
            FolderOf(FWorkbookPart) + QStringLiteral("worksheets/sheet%1.xml").arg(n);
        if (!partTaken(part)) {
            sheet->Part = part;
            break;
        }
    }
    const int index = After < 0 || After >= int(FSheets.size()) ? int(FSheets.size()) : After + 1;
    FSheets.insert(FSheets.begin() + index, std::move(sheet));
    // With sheet 1 active, an insert after sheet 0 lands at position 1 and pushes the active sheet
    // to 2. An insert behind the active sheet changes nothing.
    if (index <= FActive && FSheets.size() > 1)
        ++FActive; // the same sheet stays the active one
    return index;
}

void TXlsxTemplateWorkbook::SetActiveSheet(int Sheet)
{
    if (Sheet < 0 || Sheet >= int(FSheets.size()))
        throw EExportError(QStringLiteral("The workbook has no sheet %1.").arg(Sheet + 1));
    FActive = Sheet;
}

void TXlsxTemplateWorkbook::SetDateFormats(const QString &DateFormat, const QString &DateTimeFormat)
{
    FStyles.SetDateFormats(DateFormat, DateTimeFormat);
}

// The common gate for SetCell and SetColumnWidth: the index must exist and the sheet must be one
// that can hold cells.
TXlsxTemplateWorkbook::TSheet &TXlsxTemplateWorkbook::WritableSheet(int Sheet)
{
    if (Sheet < 0 || Sheet >= int(FSheets.size()))
        throw EExportError(QStringLiteral("The workbook has no sheet %1.").arg(Sheet + 1));
    TSheet &sheet = *FSheets[size_t(Sheet)];
    if (!sheet.Worksheet)
        throw EExportError(
            QStringLiteral("The sheet \"%1\" of the template holds no cells (it is a chart).")
                .arg(sheet.Name));
    // Before its rows are read, not when they are saved.
    if (sheet.Cells.IsEmpty())
        CheckSheetSize(sheet);
    return sheet;
}

void TXlsxTemplateWorkbook::SetCell(int Sheet, int Row, int Col, const TSheetValue &Value,
                                    TSheetFormat Format)
{
    // Checks everything before storing, so a cell outside the format's limits is reported at the
    // call that wrote it. The text is passed along only for text values, as they alone have a
    // length to check.
    TSheet &sheet = WritableSheet(Sheet);
    CheckCellFits(XlsxLimits, sheet.Name, Row, Col,
                  Value.kind == TSheetValue::Kind::Text ? &Value.text : nullptr);
    sheet.Cells.Add(Row, Col, Value, Format);
}

void TXlsxTemplateWorkbook::SetColumnWidth(int Sheet, int Col, double Width)
{
    TSheet &sheet = WritableSheet(Sheet);
    // A width belongs to no row, so row 1 stands in to have just the column checked.
    CheckCellFits(XlsxLimits, sheet.Name, 1, Col, nullptr);
    sheet.Widths.insert(Col, Width);
}

// The type has to agree with the file's extension, so the extension decides first: xlsm and xltm
// mean macros, xlsx and xltx mean none. With another extension the template's own type decides
// about macros. Save also uses the result to choose whether the macro project is kept.
QString TXlsxTemplateWorkbook::WorkbookContentType() const
{
    const QString ext = QFileInfo(FFilename).suffix().toLower();
    const bool macros = ext == u"xlsm" || ext == u"xltm" ||
                        (ext != u"xlsx" && ext != u"xltx" &&
                         OpcContentTypeOf(FContentTypes, FWorkbookPart)
                             .contains(u"macroEnabled", Qt::CaseInsensitive));
    const bool isTemplate = ext == u"xltx" || ext == u"xltm";
    if (macros)
        return isTemplate
                   ? QStringLiteral("application/vnd.ms-excel.template.macroEnabled.main+xml")
                   : QStringLiteral("application/vnd.ms-excel.sheet.macroEnabled.main+xml");
    return isTemplate
               ? QStringLiteral("application/"
                                "vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml")
               : QStringLiteral(
                     "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml");
}

// Streams the template's workbook part and changes only what depends on the sheets: their list,
// the active tab, the positions in sheet-bound names and the recalculation flag. Recalculate is
// set when cells were written, as the results stored with formulas may then be out of date.
QByteArray TXlsxTemplateWorkbook::WriteWorkbookPart(bool Recalculate) const
{
    QByteArray out;
    QXmlStreamReader r(FWorkbookXml);
    QXmlStreamWriter w(&out);
    QString prefix;
    bool viewsSeen = false, calcSeen = false;
    // Adds bookViews or calcPr just before the first element that must follow it. Order is that
    // element's position, or -1 at the end of the part, where whatever is still missing goes in.
    // If a part goes straight from workbookPr to sheets, position 5 is above the 4 of bookViews,
    // so the views are written before sheets. With the first sheet active no views are needed, as
    // 0 is the default.
    auto addMissing = [&](int Order) {
        if (!viewsSeen && FActive != 0 && (Order < 0 || Order > WorkbookOrder(u"bookViews"))) {
            viewsSeen = true;
            w.writeStartElement(prefix + QStringLiteral("bookViews"));
            w.writeEmptyElement(prefix + QStringLiteral("workbookView"));
            w.writeAttribute(QStringLiteral("activeTab"), QString::number(FActive));
            w.writeEndElement();
        }
        if (!calcSeen && Recalculate && (Order < 0 || Order > WorkbookOrder(u"calcPr"))) {
            calcSeen = true;
            w.writeEmptyElement(prefix + QStringLiteral("calcPr"));
            w.writeAttribute(QStringLiteral("fullCalcOnLoad"), QStringLiteral("1"));
        }
    };
    // Maps a sheet's position in the template to its position now: after an insert behind sheet 0,
    // template sheet 1 is found at 2. An index that matches no sheet is returned as it is.
    auto newIndexOf = [this](int TemplateIndex) {
        for (size_t i = 0; i < FSheets.size(); ++i)
            if (FSheets[i]->TemplateIndex == TemplateIndex)
                return int(i);
        return TemplateIndex;
    };
    auto onStart = [&](int Depth) {
        if (Depth == 1)
            prefix = XmlPrefixOf(r.qualifiedName());
        if (Depth == 2) {
            const int order = WorkbookOrder(r.name());
            // An unknown element gives -1, which addMissing would take for the end of the part, so
            // it is skipped and the next known element decides.
            if (order >= 0)
                addMissing(order);
            // Set after addMissing and before the children, so an existing element is kept and no
            // second one is added.
            if (r.name() == u"bookViews")
                viewsSeen = true;
            if (r.name() == u"sheets") {
                // The list is read whole and built again in the present order, since added sheets
                // can stand between the old ones.
                TXmlNode sheets = TXmlNode::Read(r);
                QList<TXmlNode> original;
                for (const TXmlNode &child : sheets.Children)
                    if (!child.IsText && child.LocalName() == u"sheet")
                        original.append(child);
                sheets.Children.clear();
                for (const auto &s : FSheets) {
                    // A template sheet keeps its original element with all its attributes,
                    // including those this class does not know.
                    if (s->TemplateIndex >= 0 && s->TemplateIndex < original.size()) {
                        sheets.Children.append(original[s->TemplateIndex]);
                        continue;
                    }
                    TXmlNode sheet = TXmlNode::Element(prefix + QStringLiteral("sheet"));
                    sheet.SetAttribute(QStringLiteral("name"), s->Name);
                    sheet.SetAttribute(QStringLiteral("sheetId"), QString::number(s->SheetId));
                    sheet.SetAttribute(FRelIdAttribute, s->RelId);
                    // Declared here too: some writers declare it on each sheet only.
                    const QString relPrefix = FRelIdAttribute.section(u':', 0, 0);
                    if (FRelIdAttribute.contains(u':'))
                        sheet.Namespaces.append(
                            QXmlStreamNamespaceDeclaration(relPrefix, RelNamespace));
                    sheets.Children.append(sheet);
                }
                sheets.Write(w);
                // Read has consumed the element to its end tag, so there is nothing left of it to
                // copy.
                return TXmlStep::ElementDone;
            }
            if (r.name() == u"calcPr") {
                calcSeen = true;
                auto attributes = ReadAttributes(r);
                if (Recalculate) {
                    // Removed before it is appended, as an attribute given twice would make the
                    // XML invalid.
                    attributes.removeIf([](const auto &a) { return a.first == u"fullCalcOnLoad"; });
                    attributes.append({QStringLiteral("fullCalcOnLoad"), QStringLiteral("1")});
                }
                WriteStartElementAs(r, w, attributes);
                return TXmlStep::StartWritten;
            }
        }
        if (Depth == 3 && r.name() == u"workbookView") {
            auto attributes = ReadAttributes(r);
            attributes.removeIf([](const auto &a) { return a.first == u"activeTab"; });
            // firstSheet is the leftmost tab shown. If it lay behind the active sheet, that tab
            // would be scrolled out of view: with firstSheet 4 and sheet 2 active it becomes 2.
            for (auto &a : attributes)
                if (a.first == u"firstSheet" && a.second.toInt() > FActive)
                    a.second = QString::number(FActive);
            attributes.append({QStringLiteral("activeTab"), QString::number(FActive)});
            WriteStartElementAs(r, w, attributes);
            return TXmlStep::StartWritten;
        }
        if (Depth == 3 && r.name() == u"definedName") {
            // Names that belong to one sheet count sheets by position.
            auto attributes = ReadAttributes(r);
            for (auto &a : attributes)
                if (a.first == u"localSheetId")
                    a.second = QString::number(newIndexOf(a.second.toInt()));
            WriteStartElementAs(r, w, attributes);
            return TXmlStep::StartWritten;
        }
        return TXmlStep::Copy;
    };
    auto onEnd = [&](int Depth) {
        // Just before the root's end tag, the last chance for elements that no later one has
        // triggered.
        if (Depth == 1)
            addMissing(-1);
    };
    RewriteXml(r, w, onStart, onEnd, QStringLiteral("The template's workbook part cannot be read"));
    return out;
}

void TXlsxTemplateWorkbook::SaveFailed(const QString &Why) const
{
    throw EExportError(QStringLiteral("Couldn't save the workbook %1: %2").arg(FFilename, Why));
}

// Works in a fixed order: patch the sheets, then write the styles, then the parts that list sheets
// and relationships, and last the archive. Each stage needs results of the one before, such as the
// formats the patchers asked for. The target is not opened until all replaced parts are ready, so
// a template that cannot be read fails before that.
void TXlsxTemplateWorkbook::Save()
{
    // Parts replaced by a file (without a name, so nothing outlives the process) or by data,
    // keyed by their lower-case name.
    std::list<QFile> work;
    // Points into work, a list because its elements stay in place when more are added.
    QHash<QString, QFile *> files;
    QHash<QString, QByteArray> data;
    QStringList added; // parts the template does not have, in the order to add them
    QList<TOpcRelationship> newRels;
    QList<QPair<QString, QString>> newOverrides;
    QSet<QString> dropParts, dropRels;

    // Compares with the template's position, not with FActive alone, so a sheet that merely moved
    // does not count as a change. An added sheet has a negative index and so always counts.
    const bool activeChanged = FSheets[size_t(FActive)]->TemplateIndex != FTemplateActive;
    bool formulaReplaced = false, anyWritten = false;
    for (size_t i = 0; i < FSheets.size(); ++i) {
        TSheet &sheet = *FSheets[i];
        const bool isNew = sheet.TemplateIndex < 0;
        // When the active sheet changes, two parts need patching even without new cells: the sheet
        // that becomes selected and the one that was. Otherwise both could show as selected, and
        // programs treat selected sheets as a group.
        const bool selection =
            activeChanged && (int(i) == FActive || sheet.TemplateIndex == FTemplateActive);
        if (!sheet.Worksheet ||
            (!isNew && sheet.Cells.IsEmpty() && sheet.Widths.isEmpty() && !selection))
            continue;
        std::optional<bool> tabSelected;
        // Left unset when the active sheet is the same, so that the patcher leaves the template's
        // sheet views alone.
        if (activeChanged || isNew)
            tabSelected = int(i) == FActive;
        QFile &out = work.emplace_back();
        QString why;
        if (!OpenUnnamedFile(out, QDir::tempPath(), {}, &why))
            SaveFailed(why);
        // Shares FStyles with the other patchers, so a format that one sheet added is reused by
        // the next.
        TXlsxSheetPatcher patcher(FStyles);
        if (isNew) {
            QByteArray empty = EmptyWorksheetXml();
            QBuffer in(&empty);
            in.open(QIODevice::ReadOnly);
            patcher.Patch(in, out, &sheet.Cells, sheet.Widths, tabSelected);
            // The template's archive has no entry for this part, so the copying loop below would
            // never reach it. It also needs a relationship and a content type of its own.
            added.append(sheet.Part);
            // The target is written relative to the workbook's folder: "xl/worksheets/sheet4.xml"
            // becomes "worksheets/sheet4.xml".
            newRels.append({sheet.RelId, WorksheetRelType,
                            sheet.Part.mid(FolderOf(FWorkbookPart).size()), false});
            newOverrides.append({sheet.Part, WorksheetType});
        } else {
            TZipEntryDevice in(FZip, EntryIndex(sheet.Part), SheetPartLimit);
            if (!in.open(QIODevice::ReadOnly)) {
                if (in.Exceeded())
                    TooLarge(sheet.Part, SheetPartLimit);
                SaveFailed(in.errorString());
            }
            try {
                patcher.Patch(in, out, &sheet.Cells, sheet.Widths, tabSelected);
            } catch (const EExportError &) {
                // Hitting the limit cuts the XML short, so the patcher reports a reading error.
                // The device knows the real cause, and that is the more useful message.
                if (in.Exceeded())
                    TooLarge(sheet.Part, SheetPartLimit);
                throw;
            }
        }
        // The archive later reads through the file's handle, past QFile's buffer, so everything
        // must have left the buffer by now. A write error may also show up only here.
        if (!out.flush() || out.error() != QFileDevice::NoError)
            SaveFailed(out.errorString());
        files.insert(sheet.Part.toLower(), &out);
        formulaReplaced = formulaReplaced || patcher.FormulaReplaced();
        anyWritten = anyWritten || !sheet.Cells.IsEmpty();
    }

    // Must follow the loop above, because the patchers are what adds formats to the table.
    if (FStyles.Changed()) {
        QString part = FStylesPart;
        if (part.isEmpty()) {
            // The template had no styles part, so a new one is placed beside the workbook and
            // registered like an added sheet.
            part = FolderOf(FWorkbookPart) + QStringLiteral("styles.xml");
            added.append(part);
            newRels.append(
                {QStringLiteral("rIdStyles"), StylesRelType, QStringLiteral("styles.xml"), false});
            newOverrides.append({part, StylesType});
        }
        data.insert(part.toLower(), FStyles.Write(FStylesXml));
    }

    // Saving a template with macros under an .xlsx name, for example, makes this false, and the
    // macro project is left out to match the content type.
    const bool keepMacros = WorkbookContentType().contains(u"macroEnabled");
    for (const TOpcRelationship &rel : FRelationships) {
        // The calculation chain lists the cells that hold formulas. Once a formula was replaced by
        // a value, the list would name a cell without one; the part is optional and can be left
        // out.
        const bool staleChain = formulaReplaced && OpcTypeIs(rel.Type, QStringLiteral("calcChain"));
        const bool macros = !keepMacros && OpcTypeIs(rel.Type, QStringLiteral("vbaProject"));
        if (!staleChain && !macros)
            continue;
        const QString part = OpcResolveTarget(FWorkbookPart, rel.Target);
        // The relationship and the part go together, as either one without the other would leave
        // the package inconsistent.
        dropRels.insert(rel.Id);
        dropParts.insert(part);
        if (macros) {
            // The macro project's own parts (its signature) go with it.
            const QString rels = OpcRelsPartOf(part);
            dropParts.insert(rels);
            for (const TOpcRelationship &sub : ReadOpcRelationships(ReadPart(rels, false)))
                if (!sub.External)
                    dropParts.insert(OpcResolveTarget(part, sub.Target));
        }
    }

    // Added sheets join the worksheet list of the extended properties too.
    QStringList oldSheets, newSheets;
    // Sheets without cells are left out of both lists, since the properties count worksheets
    // separately from charts.
    for (const auto &sheet : FSheets)
        if (sheet->Worksheet) {
            newSheets.append(sheet->Name);
            if (sheet->TemplateIndex >= 0)
                oldSheets.append(sheet->Name);
        }
    if (newSheets != oldSheets)
        for (const TOpcRelationship &rel :
             ReadOpcRelationships(ReadPart(QStringLiteral("_rels/.rels"), false)))
            if (OpcTypeIs(rel.Type, QStringLiteral("extended-properties")) && !rel.External) {
                const QString part = OpcResolveTarget(QString(), rel.Target);
                const QByteArray app =
                    RewriteAppSheetList(ReadPart(part, false), oldSheets, newSheets);
                // An empty result means there is nothing to replace, and the template's part is
                // then kept.
                if (!app.isEmpty())
                    data.insert(part.toLower(), app);
            }

    // These parts are always rewritten, from the copies that the constructor read. anyWritten is
    // final only after the sheet loop.
    data.insert(FWorkbookPart.toLower(), WriteWorkbookPart(anyWritten));
    data.insert(FWorkbookRelsPart.toLower(),
                WriteOpcRelationships(FWorkbookRels, dropRels, newRels));
    data.insert(QStringLiteral("[content_types].xml"),
                WriteOpcContentTypes(FContentTypes, dropParts, FWorkbookPart, WorkbookContentType(),
                                     newOverrides));
    // Compared in lower case, like the keys of files and data, because entry names and
    // relationship targets may differ in case.
    QSet<QString> dropped;
    for (const QString &p : dropParts)
        dropped.insert(p.toLower());

    // The new package goes to a temporary file beside the target (without a name where the file
    // system allows it, mode 0600) and replaces it only when whole.
    TReplacingFile target(FFilename, TReplacingFile::ModeFor(FFilename));
    target.RefuseWhenHeld();
    QString error;
    if (!target.Open(&error))
        SaveFailed(target.Reason());
    TZipTargetSource sink(target.Handle());
    zip *out = sink.OpenArchive(&error);
    if (!out)
        SaveFailed(error);
    std::list<QByteArray> keep; // buffers must live until the archive is closed
    // Discards the unfinished archive before raising the error. The sink's own reason goes first,
    // as it tells why writing failed, where the archive's message may be more general.
    auto fail = [&](const QString &Why) {
        zip_discard(out);
        SaveFailed(sink.Reason().isEmpty() ? Why : sink.Reason());
    };
    auto add = [&](const QString &Name, zip_source_t *Source) {
        if (!Source)
            fail(QString::fromUtf8(zip_strerror(out)));
        // A successful call hands the source over to the archive; after a failed one it still
        // belongs to this code and must be freed.
        if (zip_file_add(out, Name.toUtf8().constData(), Source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(Source);
            fail(QString::fromUtf8(zip_strerror(out)));
        }
    };
    // Looks for new contents for an entry, first among the parts held in memory and then among the
    // patched sheets.
    auto replacement = [&](const QString &Name) -> zip_source_t * {
        const QString key = Name.toLower();
        if (const auto d = data.constFind(key); d != data.cend()) {
            keep.push_back(d.value());
            // The last argument, 0, tells the archive not to free the buffer, which belongs to the
            // QByteArray in keep.
            return zip_source_buffer(out, keep.back().constData(), zip_uint64_t(keep.back().size()),
                                     0);
        }
        if (const auto f = files.constFind(key); f != files.cend()) {
            // The archive reads the file through a handle of its own (and closes it), from the
            // start.
            const int copy = ::dup(f.value()->handle());
            FILE *file = copy >= 0 ? ::fdopen(copy, "rb") : nullptr;
            // A duplicated handle shares its position with the original, which stands at the end
            // after the sheet was written.
            if (file)
                std::rewind(file);
            else if (copy >= 0)
                ::close(copy);
            zip_source_t *source = file ? zip_source_filep(out, file, 0, -1) : nullptr;
            // The archive takes over the FILE only if the source was made, so otherwise it is
            // closed here; that closes the duplicated handle too.
            if (file && !source)
                ::fclose(file);
            return source;
        }
        return nullptr;
    };
    // Goes through the template's entries in their own order, so the new package keeps that order
    // and the added parts come last.
    const zip_int64_t entries = zip_get_num_entries(FZip, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char *raw = zip_get_name(FZip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            continue;
        const QString name = QString::fromUtf8(raw);
        if (dropped.contains(name.toLower()))
            continue;
        // A name ending in a slash is a folder entry, which has no contents to copy and is added
        // by a call of its own.
        if (name.endsWith(u'/')) {
            if (zip_dir_add(out, raw, ZIP_FL_ENC_UTF_8) < 0)
                fail(QString::fromUtf8(zip_strerror(out)));
            continue;
        }
        zip_source_t *source = replacement(name);
        // Parts nobody changed are copied as they are stored, without recompressing.
        add(name, source ? source : zip_source_zip(out, FZip, zip_uint64_t(i), 0, 0, -1));
    }
    for (const QString &part : added)
        add(part, replacement(part));
    // The sources are read and the archive is written only in this call, so the template's
    // archive, the work files and the buffers all have to be alive until it returns. A failed
    // close leaves the archive open, which is why fail can still discard it.
    if (zip_close(out) < 0)
        fail(QString::fromUtf8(zip_strerror(out)));
    // Reached only with a complete archive; after an earlier error the target is never committed.
    if (!target.Commit(&error))
        SaveFailed(target.Reason());
}

std::unique_ptr<TWorkbook> OpenXlsxTemplate(const QString &TemplateFilename,
                                            const QString &Filename)
{
    return std::make_unique<TXlsxTemplateWorkbook>(TemplateFilename, Filename);
}
