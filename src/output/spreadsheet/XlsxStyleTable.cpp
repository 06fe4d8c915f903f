/*
 * Keeps the cell formats and number formats of a workbook's styles part and adds those that
 * written cells need. Load reads the existing entries in order, since a cell refers to its format
 * by position. Resolve turns a base format and a kind of value into such a position, deriving a
 * new entry at the end of the list when none fits. Write then streams the same XML again and
 * inserts the new entries, so it has to be given the XML that Load read, after the last Resolve.
 */
#include "output/spreadsheet/XlsxStyleTable.h"

#include "output/export/BaseExport.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

constexpr int TextNumFmt = 49; // the built-in "@"
constexpr int FirstCustomNumFmt = 164;

} // namespace

QByteArray MinimalStylesXml()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/>"
        "</font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
        "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border>"
        "</borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
        "</cellStyleXfs>"
        "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
        "xfId=\"0\"/></cellXfs>"
        "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
        "</cellStyles></styleSheet>");
}

// Adds to the lists without clearing them, so it is meant to run once per table.
void TXlsxStyleTable::Load(const QByteArray &Xml)
{
    QXmlStreamReader r(Xml.isEmpty() ? MinimalStylesXml() : Xml);
    int depth = 0;
    QString container;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2)
                container = r.name().toString();
            // The container is checked because other lists in the part, such as cellStyleXfs, hold
            // xf elements too; mixing them in would shift the positions that cells refer to.
            if (depth == 3 && container == u"numFmts" && r.name() == u"numFmt") {
                FNumFmts.insert(r.attributes().value(QLatin1String("numFmtId")).toInt(),
                                r.attributes().value(QLatin1String("formatCode")).toString());
            } else if (depth == 3 && container == u"cellXfs" && r.name() == u"xf") {
                FXfs.append(TXmlNode::Read(r));
                // Read has consumed the element up to its end tag, so this loop never sees that
                // tag and must undo the count itself.
                --depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    if (r.hasError())
        throw EExportError(
            QStringLiteral("The template's styles cannot be read: %1").arg(r.errorString()));
    // Guarantees that index 0 exists, which Resolve falls back to.
    if (FXfs.isEmpty())
        FXfs.append(TXmlNode::Element(QStringLiteral("xf")));
}

void TXlsxStyleTable::SetDateFormats(const QString &DateFormat, const QString &DateTimeFormat)
{
    FDateFormat = DateFormat;
    FDateTimeFormat = DateTimeFormat;
}

// Reuses the id of an equal code from the part or from an earlier call. Otherwise it takes the
// first id above all known ones, at least 164: with 164 and 170 in the part the new code gets 171,
// and the next new one 172.
int TXlsxStyleTable::NumFmtFor(const QString &Code)
{
    for (auto it = FNumFmts.cbegin(); it != FNumFmts.cend(); ++it)
        if (it.value() == Code)
            return it.key();
    for (const auto &f : FNewNumFmts)
        if (f.second == Code)
            return f.first;
    int id = FirstCustomNumFmt;
    for (auto it = FNumFmts.cbegin(); it != FNumFmts.cend(); ++it)
        id = qMax(id, it.key() + 1);
    for (const auto &f : FNewNumFmts)
        id = qMax(id, f.first + 1);
    FNewNumFmts.append({id, Code});
    return id;
}

// Positions run through the part's formats first and the added ones after them. With 3 formats in
// the part, Resolve(1, Text) copies format 1, sets its number format to 49 and returns 3; the same
// call later finds (1, 49) in FDerived and returns 3 again.
int TXlsxStyleTable::Resolve(int BaseXf, TSheetFormat Format)
{
    const int total = int(FXfs.size() + FNewXfs.size());
    // A cell with an index the part does not have is treated as having the default format.
    if (BaseXf < 0 || BaseXf >= total)
        BaseXf = 0;
    int numFmt = 0;
    switch (Format) {
    case TSheetFormat::General:
        return BaseXf;
    case TSheetFormat::Text:
        numFmt = TextNumFmt;
        break;
    case TSheetFormat::Date:
        numFmt = NumFmtFor(FDateFormat);
        break;
    case TSheetFormat::DateTime:
        numFmt = NumFmtFor(FDateTimeFormat);
        break;
    }
    const TXmlNode &base = BaseXf < FXfs.size() ? FXfs[BaseXf] : FNewXfs[BaseXf - FXfs.size()];
    // The base already shows values this way, so no copy is needed.
    if (base.Attribute(QStringLiteral("numFmtId")).toInt() == numFmt)
        return BaseXf;
    const auto key = qMakePair(BaseXf, numFmt);
    if (const auto it = FDerived.constFind(key); it != FDerived.cend())
        return it.value();
    // A copy, not a reference: base may lie in FNewXfs, which the append below can reallocate.
    TXmlNode xf = base;
    xf.Namespaces.clear();
    xf.SetAttribute(QStringLiteral("numFmtId"), QString::number(numFmt));
    xf.SetAttribute(QStringLiteral("applyNumberFormat"), QStringLiteral("1"));
    FNewXfs.append(xf);
    const int index = total;
    FDerived.insert(key, index);
    return index;
}

QByteArray TXlsxStyleTable::Write(const QByteArray &Original) const
{
    QByteArray out;
    QXmlStreamReader r(Original.isEmpty() ? MinimalStylesXml() : Original);
    QXmlStreamWriter w(&out);
    bool numFmtsSeen = false;
    QString prefix;
    // With WithStart it writes a whole numFmts element; without, just the entries, into the
    // element that is already open.
    auto writeNumFmts = [&](bool WithStart) {
        if (WithStart) {
            w.writeStartElement(prefix + QStringLiteral("numFmts"));
            w.writeAttribute(QStringLiteral("count"), QString::number(FNewNumFmts.size()));
        }
        for (const auto &f : FNewNumFmts) {
            w.writeEmptyElement(prefix + QStringLiteral("numFmt"));
            w.writeAttribute(QStringLiteral("numFmtId"), QString::number(f.first));
            w.writeAttribute(QStringLiteral("formatCode"), f.second);
        }
        if (WithStart)
            w.writeEndElement();
    };
    auto onStart = [&](int Depth) {
        if (Depth == 1)
            prefix = XmlPrefixOf(r.qualifiedName());
        if (Depth != 2)
            return TXmlStep::Copy;
        const bool numFmts = r.name() == u"numFmts";
        if (!numFmts && !numFmtsSeen && !FNewNumFmts.isEmpty())
            writeNumFmts(true); // the part had none; they come first
        // Set at the first child of the root, whichever it is, so that a numFmts element is added
        // at most once and only ahead of all others.
        numFmtsSeen = true;
        if (!numFmts && r.name() != u"cellXfs")
            return TXmlStep::Copy;
        auto attributes = ReadAttributes(r);
        const qsizetype count =
            numFmts ? FNumFmts.size() + FNewNumFmts.size() : FXfs.size() + FNewXfs.size();
        // The old count would be too low once the new entries are in, so it is replaced by the
        // total.
        attributes.removeIf([](const auto &a) { return a.first == u"count"; });
        attributes.append({QStringLiteral("count"), QString::number(count)});
        WriteStartElementAs(r, w, attributes);
        return TXmlStep::StartWritten;
    };
    auto onEnd = [&](int Depth) {
        if (Depth == 2 && r.name() == u"numFmts")
            writeNumFmts(false);
        // Appending just before the end tag, in list order, puts each new format at the position
        // that Resolve returned for it.
        if (Depth == 2 && r.name() == u"cellXfs")
            for (const TXmlNode &xf : FNewXfs)
                xf.Write(w);
    };
    RewriteXml(r, w, onStart, onEnd, QStringLiteral("The template's styles cannot be read"));
    return out;
}
