/*
 * Handles XML in two ways: as a small tree of nodes that can be searched, changed and written
 * back, and as a stream copied token by token while callbacks replace chosen elements. Both run on
 * the caller's reader and writer, so a callback in the stream copy can read one element as a tree
 * and let the copy go on behind it. Failures travel through the reader's error state: the tree
 * functions only leave an error there, and RewriteXml turns it into an exception. Names keep their
 * prefixes throughout, so output uses the same ones as the input.
 */
#include "output/spreadsheet/XmlNode.h"

#include "output/export/BaseExport.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Qt reports namespace declarations apart from the attributes, so they must be written separately
// or prefixed names would lose their binding. Call it right after writeStartElement so that they
// land on that element.
void WriteNamespaces(QXmlStreamWriter &Writer, const QXmlStreamNamespaceDeclarations &Namespaces)
{
    for (const QXmlStreamNamespaceDeclaration &ns : Namespaces) {
        if (ns.prefix().isEmpty())
            Writer.writeDefaultNamespace(ns.namespaceUri().toString());
        else
            Writer.writeNamespace(ns.namespaceUri().toString(), ns.prefix().toString());
    }
}

} // namespace

// Keeps the colon, so the result can be put straight before a local name: "x:row" gives "x:", and
// "row" gives an empty string.
QString XmlPrefixOf(QStringView QualifiedName)
{
    const qsizetype colon = QualifiedName.indexOf(u':');
    return colon < 0 ? QString() : QualifiedName.left(colon + 1).toString();
}

QList<QPair<QString, QString>> ReadAttributes(const QXmlStreamReader &Reader)
{
    QList<QPair<QString, QString>> result;
    for (const QXmlStreamAttribute &a : Reader.attributes())
        result.append({a.qualifiedName().toString(), a.value().toString()});
    return result;
}

QString TXmlNode::TooDeep()
{
    return QStringLiteral("elements are nested more than %1 deep").arg(MaxXmlDepth);
}

namespace {

// Expects the reader on a start element and leaves it on the matching end element. Depth counts
// from the element first read, not from the document root. On an error the node comes back
// incomplete, so callers must check the reader.
TXmlNode ReadNested(QXmlStreamReader &Reader, int Depth)
{
    TXmlNode node = TXmlNode::Element(Reader.qualifiedName().toString());
    node.Namespaces = Reader.namespaceDeclarations();
    node.Attributes = ReadAttributes(Reader);
    while (!Reader.atEnd()) {
        switch (Reader.readNext()) {
        case QXmlStreamReader::StartElement:
            // The nodes are read, written and freed recursively: deep nesting would end the
            // program on its stack.
            if (Depth >= MaxXmlDepth) {
                // Raising an error makes atEnd() true, which also ends the loops of all the outer
                // calls.
                Reader.raiseError(TXmlNode::TooDeep());
                return node;
            }
            node.Children.append(ReadNested(Reader, Depth + 1));
            break;
        case QXmlStreamReader::Characters:
            node.Children.append(TXmlNode::Text(Reader.text().toString()));
            break;
        case QXmlStreamReader::EndElement:
            return node;
        // Comments and processing instructions are dropped from the tree.
        default:
            break;
        }
    }
    return node;
}

} // namespace

TXmlNode TXmlNode::Read(QXmlStreamReader &Reader)
{
    return ReadNested(Reader, 1);
}

void TXmlNode::Write(QXmlStreamWriter &Writer) const
{
    // A text node keeps its text in Name.
    if (IsText) {
        Writer.writeCharacters(Name);
        return;
    }
    Writer.writeStartElement(Name);
    WriteNamespaces(Writer, Namespaces);
    for (const auto &a : Attributes)
        Writer.writeAttribute(a.first, a.second);
    for (const TXmlNode &child : Children)
        child.Write(Writer);
    Writer.writeEndElement();
}

QString TXmlNode::LocalName() const
{
    const qsizetype colon = Name.indexOf(u':');
    return colon < 0 ? Name : Name.mid(colon + 1);
}

// Matches the full name with its prefix, unlike Child. A missing attribute and an empty one both
// give an empty string; HasAttribute tells them apart.
QString TXmlNode::Attribute(const QString &QualifiedName) const
{
    for (const auto &a : Attributes)
        if (a.first == QualifiedName)
            return a.second;
    return {};
}

bool TXmlNode::HasAttribute(const QString &QualifiedName) const
{
    for (const auto &a : Attributes)
        if (a.first == QualifiedName)
            return true;
    return false;
}

// An existing attribute keeps its place in the order; a new one goes last.
void TXmlNode::SetAttribute(const QString &QualifiedName, const QString &Value)
{
    for (auto &a : Attributes)
        if (a.first == QualifiedName) {
            a.second = Value;
            return;
        }
    Attributes.append({QualifiedName, Value});
}

void TXmlNode::RemoveAttribute(const QString &QualifiedName)
{
    Attributes.removeIf([&](const auto &a) { return a.first == QualifiedName; });
}

// Looks at direct children only and ignores prefixes, so "sheet" also finds "x:sheet". The pointer
// refers into Children and may dangle once that list changes.
const TXmlNode *TXmlNode::Child(const QString &Local) const
{
    for (const TXmlNode &child : Children)
        if (!child.IsText && child.LocalName() == Local)
            return &child;
    return nullptr;
}

QString TXmlNode::InnerText() const
{
    if (IsText)
        return Name;
    QString s;
    for (const TXmlNode &child : Children)
        s += child.InnerText();
    return s;
}

// The reader must still be on the start element, as name and namespaces come from it; only the
// attributes are the caller's choice.
void WriteStartElementAs(QXmlStreamReader &Reader, QXmlStreamWriter &Writer,
                         const QList<QPair<QString, QString>> &Attributes)
{
    Writer.writeStartElement(Reader.qualifiedName().toString());
    WriteNamespaces(Writer, Reader.namespaceDeclarations());
    for (const auto &a : Attributes)
        Writer.writeAttribute(a.first, a.second);
}

void CopyXmlToken(QXmlStreamReader &Reader, QXmlStreamWriter &Writer)
{
    switch (Reader.tokenType()) {
    case QXmlStreamReader::StartDocument:
        if (Reader.documentVersion().isEmpty())
            Writer.writeStartDocument();
        else if (Reader.isStandaloneDocument())
            Writer.writeStartDocument(Reader.documentVersion().toString(), true);
        else
            Writer.writeStartDocument(Reader.documentVersion().toString());
        break;
    case QXmlStreamReader::EndDocument:
        Writer.writeEndDocument();
        break;
    case QXmlStreamReader::StartElement:
        WriteStartElementAs(Reader, Writer, ReadAttributes(Reader));
        break;
    case QXmlStreamReader::EndElement:
        Writer.writeEndElement();
        break;
    case QXmlStreamReader::Characters:
        // CDATA has to be asked for, since the reader reports it as ordinary characters.
        if (Reader.isCDATA())
            Writer.writeCDATA(Reader.text().toString());
        else
            Writer.writeCharacters(Reader.text().toString());
        break;
    case QXmlStreamReader::Comment:
        Writer.writeComment(Reader.text().toString());
        break;
    case QXmlStreamReader::ProcessingInstruction:
        Writer.writeProcessingInstruction(Reader.processingInstructionTarget().toString(),
                                          Reader.processingInstructionData().toString());
        break;
    case QXmlStreamReader::EntityReference:
        Writer.writeEntityReference(Reader.name().toString());
        break;
    default:
        break;
    }
}

// Depth is 1 for the root, and OnEnd gets the same number as OnStart did for that element. Output
// written before an exception is incomplete.
void RewriteXml(QXmlStreamReader &Reader, QXmlStreamWriter &Writer,
                const std::function<TXmlStep(int Depth)> &OnStart,
                const std::function<void(int Depth)> &OnEnd, const QString &What)
{
    int depth = 0;
    while (!Reader.atEnd()) {
        const auto token = Reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth > MaxXmlDepth) {
                Reader.raiseError(TXmlNode::TooDeep());
                break;
            }
            const TXmlStep step = OnStart(depth);
            // The callback has consumed the element up to its end tag, which this loop will
            // therefore not see, so the depth is taken back here.
            if (step == TXmlStep::ElementDone)
                --depth;
            // With any step other than Copy and ElementDone the start tag is skipped but the end
            // tag is still copied, so the callback must have written a start tag itself.
            if (step != TXmlStep::Copy)
                continue;
        } else if (token == QXmlStreamReader::EndElement) {
            // Runs before the end tag is written, so the callback can still append content inside
            // the element.
            OnEnd(depth);
            --depth;
        }
        CopyXmlToken(Reader, Writer);
    }
    if (Reader.hasError())
        throw EExportError(QStringLiteral("%1: %2 (line %3)")
                               .arg(What, Reader.errorString())
                               .arg(Reader.lineNumber()));
}
