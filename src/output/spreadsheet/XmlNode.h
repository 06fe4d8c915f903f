#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QXmlStreamNamespaceDeclarations>

#include <functional>

class QXmlStreamReader;
class QXmlStreamWriter;

// How deep the parts of a workbook may nest their elements (the format itself needs a few
// levels); deeper nesting is refused as a reading error rather than followed.
inline constexpr int MaxXmlDepth = 256;

// A small XML element held in memory with its names exactly as written (prefixes kept), so a
// fragment of a part (one row, one style) can be changed and written back unchanged otherwise.
// Larger parts are never read whole: they pass through CopyXmlToken.
struct TXmlNode
{
    bool IsText = false;
    QString Name; // qualified name ("x14ac:dyDescent"); the text for a text node
    QXmlStreamNamespaceDeclarations Namespaces;
    QList<QPair<QString, QString>> Attributes;
    QList<TXmlNode> Children;

    // Reads the element the reader stands on (a StartElement) up to its end; raises a reading
    // error on the reader for elements nested more than MaxXmlDepth deep below it.
    static TXmlNode Read(QXmlStreamReader &Reader);
    static TXmlNode Element(const QString &Name) { return TXmlNode{false, Name, {}, {}, {}}; }
    static TXmlNode Text(const QString &Value) { return TXmlNode{true, Value, {}, {}, {}}; }
    // The message of a reading error raised for too deep a nesting.
    static QString TooDeep();

    void Write(QXmlStreamWriter &Writer) const;

    // The local name (after any prefix).
    QString LocalName() const;
    QString Attribute(const QString &QualifiedName) const;
    bool HasAttribute(const QString &QualifiedName) const;
    void SetAttribute(const QString &QualifiedName, const QString &Value);
    void RemoveAttribute(const QString &QualifiedName);
    // The first child element with this local name, or null.
    const TXmlNode *Child(const QString &Local) const;
    // The text of all text nodes below.
    QString InnerText() const;
};

// Writes the reader's current token to the writer as it was read (prefixes and namespace
// declarations kept).
void CopyXmlToken(QXmlStreamReader &Reader, QXmlStreamWriter &Writer);
// Writes the start of the reader's current element with its declarations and Attributes.
void WriteStartElementAs(QXmlStreamReader &Reader, QXmlStreamWriter &Writer,
                         const QList<QPair<QString, QString>> &Attributes);
// The prefix of a qualified name with its colon ("x:" for "x:row"), empty without one.
QString XmlPrefixOf(QStringView QualifiedName);
// The current element's attributes as qualified name and value.
QList<QPair<QString, QString>> ReadAttributes(const QXmlStreamReader &Reader);

// What a handler of RewriteXml did with a start element.
enum class TXmlStep
{
    Copy,         // nothing: the element's start is copied as read
    StartWritten, // wrote the start itself; the content and end follow as usual
    ElementDone   // read the whole element (TXmlNode::Read) and wrote what it wanted of it
};

// Copies a part from Reader to Writer token by token. OnStart sees each start element with
// its depth (1 for the root); OnEnd sees each end element before it is written, so content
// can be appended. A reading error, or elements nested more than MaxXmlDepth deep, raises
// EExportError with What and the reader's message.
void RewriteXml(QXmlStreamReader &Reader, QXmlStreamWriter &Writer,
                const std::function<TXmlStep(int Depth)> &OnStart,
                const std::function<void(int Depth)> &OnEnd, const QString &What);
