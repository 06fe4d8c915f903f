/*
 * Reads and rewrites the two kinds of XML that hold a package together, relationships and content
 * types, and works out part names. The readers scan the XML for entries, while the writers stream
 * it through RewriteXml with a pair of callbacks, so entries they do not touch are copied. In
 * those callbacks depth 1 is the root element and depth 2 its entries; new entries are written
 * when the root ends, using the prefix noted when it started.
 */
#include "output/spreadsheet/OpcParts.h"

#include "output/export/BaseExport.h"
#include "output/spreadsheet/XmlNode.h"

#include <QDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

[[noreturn]] void Unreadable(const QXmlStreamReader &Reader)
{
    throw EExportError(
        QStringLiteral("The template's package cannot be read: %1").arg(Reader.errorString()));
}

// For comparing only: "/xl/Workbook.xml" and "xl/workbook.xml" become equal. Names that are
// written out keep their own spelling.
QString NormalPart(QString Part)
{
    while (Part.startsWith(u'/'))
        Part.remove(0, 1);
    return Part.toLower();
}

} // namespace

bool OpcTypeIs(const QString &Type, const QString &Name)
{
    // The slash makes the whole last segment count: "worksheet" matches ".../worksheet" but not
    // ".../myworksheet".
    return Type.endsWith(u'/' + Name, Qt::CaseInsensitive);
}

QList<TOpcRelationship> ReadOpcRelationships(const QByteArray &Xml)
{
    QList<TOpcRelationship> result;
    if (Xml.isEmpty())
        return result; // a part without relationships
    QXmlStreamReader r(Xml);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == u"Relationship") {
            const auto a = r.attributes();
            // A missing attribute reads as empty text, so an entry without TargetMode counts as
            // internal.
            result.append(
                {a.value(QLatin1String("Id")).toString(), a.value(QLatin1String("Type")).toString(),
                 a.value(QLatin1String("Target")).toString(),
                 a.value(QLatin1String("TargetMode")).compare(u"External", Qt::CaseInsensitive) ==
                     0});
        }
    }
    // The loop also ends on a parse error, so this check keeps a half-read list from being
    // returned as complete.
    if (r.hasError())
        Unreadable(r);
    return result;
}

// Ids in Add are written as given; the caller has to choose ones that no remaining relationship
// uses, since Ids must be unique within a part.
QByteArray WriteOpcRelationships(const QByteArray &Xml, const QSet<QString> &DropIds,
                                 const QList<TOpcRelationship> &Add)
{
    QByteArray out;
    QXmlStreamReader r(Xml);
    QXmlStreamWriter w(&out);
    QString prefix;
    auto onStart = [&](int Depth) {
        if (Depth == 1)
            prefix = XmlPrefixOf(r.qualifiedName());
        if (Depth == 2 && DropIds.contains(r.attributes().value(QLatin1String("Id")).toString())) {
            // Reading the element moves the reader past it without writing anything, which is what
            // drops it.
            TXmlNode::Read(r);
            return TXmlStep::ElementDone;
        }
        return TXmlStep::Copy;
    };
    auto onEnd = [&](int Depth) {
        if (Depth == 1)
            for (const TOpcRelationship &rel : Add) {
                // The added element needs the root's prefix to land in the same namespace as its
                // siblings.
                w.writeEmptyElement(prefix + QStringLiteral("Relationship"));
                w.writeAttribute(QStringLiteral("Id"), rel.Id);
                w.writeAttribute(QStringLiteral("Type"), rel.Type);
                w.writeAttribute(QStringLiteral("Target"), rel.Target);
            }
    };
    RewriteXml(r, w, onStart, onEnd, QStringLiteral("The template's relationships cannot be read"));
    return out;
}

QString OpcRelsPartOf(const QString &Part)
{
    // Without a slash the index is -1 and the folder comes out empty: "a.xml" gives
    // "_rels/a.xml.rels", and an empty Part gives "_rels/.rels", the package's own relationships.
    const qsizetype slash = Part.lastIndexOf(u'/');
    return Part.left(slash + 1) + QStringLiteral("_rels/") + Part.mid(slash + 1) +
           QStringLiteral(".rels");
}

QString OpcResolveTarget(const QString &Source, const QString &Target)
{
    if (Target.startsWith(u'/'))
        return QDir::cleanPath(Target).mid(1);
    const qsizetype slash = Source.lastIndexOf(u'/');
    const QString folder = Source.left(slash + 1);
    // For "xl/worksheets/sheet1.xml" and "../drawings/drawing1.xml" the joined path cleans to
    // "/xl/drawings/drawing1.xml", and the leading slash is then cut off.
    QString path = QDir::cleanPath(QStringLiteral("/") + folder + Target);
    return path.mid(1);
}

// An override wins at once, wherever it stands. A matching default is only remembered, because an
// override may still follow; with neither, the result is empty.
QString OpcContentTypeOf(const QByteArray &ContentTypesXml, const QString &Part)
{
    const QString part = NormalPart(Part);
    const QString extension = part.section(u'.', -1);
    QString byDefault;
    QXmlStreamReader r(ContentTypesXml);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = r.attributes();
        if (r.name() == u"Override" &&
            NormalPart(a.value(QLatin1String("PartName")).toString()) == part)
            return a.value(QLatin1String("ContentType")).toString();
        if (r.name() == u"Default" &&
            a.value(QLatin1String("Extension")).compare(extension, Qt::CaseInsensitive) == 0)
            byDefault = a.value(QLatin1String("ContentType")).toString();
    }
    return byDefault;
}

QByteArray WriteOpcContentTypes(const QByteArray &Xml, const QSet<QString> &DropParts,
                                const QString &Part, const QString &PartContentType,
                                const QList<QPair<QString, QString>> &AddOverrides)
{
    QSet<QString> drop;
    for (const QString &p : DropParts)
        drop.insert(NormalPart(p));
    QByteArray out;
    QXmlStreamReader r(Xml);
    QXmlStreamWriter w(&out);
    QString prefix;
    bool partFound = false;
    auto onStart = [&](int Depth) {
        if (Depth == 1)
            prefix = XmlPrefixOf(r.qualifiedName());
        if (Depth != 2 || r.name() != u"Override")
            return TXmlStep::Copy;
        const QString name = NormalPart(r.attributes().value(QLatin1String("PartName")).toString());
        // Dropping comes before retyping. If Part is itself in DropParts, its old override goes,
        // partFound stays false and a new override is appended when PartContentType is given.
        if (drop.contains(name)) {
            TXmlNode::Read(r);
            return TXmlStep::ElementDone;
        }
        if (PartContentType.isEmpty() || name != NormalPart(Part))
            return TXmlStep::Copy;
        partFound = true;
        // Only the content type changes; the other attributes, PartName's spelling included, are
        // written back as read.
        auto attributes = ReadAttributes(r);
        for (auto &a : attributes)
            if (a.first == u"ContentType")
                a.second = PartContentType;
        WriteStartElementAs(r, w, attributes);
        return TXmlStep::StartWritten;
    };
    auto onEnd = [&](int Depth) {
        if (Depth != 1)
            return;
        auto overrides = AddOverrides;
        // A part that had its type only from an extension default has no override to change, so it
        // gets one here.
        if (!PartContentType.isEmpty() && !partFound)
            overrides.append({Part, PartContentType});
        for (const auto &o : overrides) {
            w.writeEmptyElement(prefix + QStringLiteral("Override"));
            // Part names have no leading slash in this code, but PartName in the content types
            // requires one.
            w.writeAttribute(QStringLiteral("PartName"), u'/' + o.first);
            w.writeAttribute(QStringLiteral("ContentType"), o.second);
        }
    };
    RewriteXml(r, w, onStart, onEnd, QStringLiteral("The template's content types cannot be read"));
    return out;
}
