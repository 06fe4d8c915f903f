/*
 * Exchanges one group of titles in a document properties part: the XML is parsed into a tree,
 * changed in place and written out again. The counts in the heading pairs cut the flat title list
 * into consecutive groups, and the first group equal to the old sheet names is replaced. The tree
 * stays untouched until that group is found, so a refusal returns an empty array and no partial
 * result.
 */
#include "output/spreadsheet/AppSheetList.h"

#include "output/spreadsheet/XmlNode.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

TXmlNode *ChildElement(TXmlNode &Parent, const QString &Local)
{
    for (TXmlNode &child : Parent.Children)
        if (!child.IsText && child.LocalName() == Local)
            return &child;
    return nullptr;
}

QList<TXmlNode *> ChildElements(TXmlNode &Parent)
{
    QList<TXmlNode *> out;
    for (TXmlNode &child : Parent.Children)
        if (!child.IsText)
            out.append(&child);
    return out;
}

} // namespace

QByteArray RewriteAppSheetList(const QByteArray &AppXml, const QStringList &OldSheets,
                               const QStringList &NewSheets)
{
    QXmlStreamReader r(AppXml);
    while (!r.atEnd() && r.readNext() != QXmlStreamReader::StartElement) {
    }
    if (r.tokenType() != QXmlStreamReader::StartElement)
        return {};
    TXmlNode root = TXmlNode::Read(r);
    if (r.hasError())
        return {};
    TXmlNode *pairs = ChildElement(root, QStringLiteral("HeadingPairs"));
    TXmlNode *titles = ChildElement(root, QStringLiteral("TitlesOfParts"));
    TXmlNode *pairVector = pairs ? ChildElement(*pairs, QStringLiteral("vector")) : nullptr;
    TXmlNode *titleVector = titles ? ChildElement(*titles, QStringLiteral("vector")) : nullptr;
    if (!pairVector || !titleVector)
        return {};

    // The pairs alternate: a variant holding the group's name, one holding its count.
    const QList<TXmlNode *> variants = ChildElements(*pairVector);
    QList<TXmlNode *> names = ChildElements(*titleVector);
    // Index in names where the current group begins: with counts 3 and 2, the second group starts
    // at 3 and covers names[3] and names[4].
    qsizetype first = 0;
    TXmlNode *countNode = nullptr;
    for (qsizetype i = 0; i + 1 < variants.size(); i += 2) {
        QList<TXmlNode *> value = ChildElements(*variants[i + 1]);
        if (value.size() != 1)
            return {};
        bool ok = false;
        const qsizetype count = value[0]->InnerText().trimmed().toLongLong(&ok);
        if (!ok || count < 0 || first + count > names.size())
            return {};
        QStringList group;
        for (qsizetype k = first; k < first + count; ++k)
            group.append(names[k]->InnerText());
        if (group == OldSheets) {
            countNode = value[0];
            break;
        }
        first += count;
    }
    if (!countNode)
        return {};

    // The new titles take the old ones' element name (with its prefix).
    const QString titleName = names.isEmpty() ? QStringLiteral("vt:lpstr") : names[0]->Name;
    QList<TXmlNode> children;
    qsizetype seen = 0;
    // Only elements are counted, so text between titles is kept. With titles A, B, C, D, first 1
    // and two old sheets, the new titles go in before B, then B and C are dropped while A and D
    // stay.
    for (const TXmlNode &child : std::as_const(titleVector->Children)) {
        const bool title = !child.IsText;
        if (title && seen == first)
            for (const QString &sheet : NewSheets) {
                TXmlNode t = TXmlNode::Element(titleName);
                t.Children.append(TXmlNode::Text(sheet));
                children.append(t);
            }
        if (!title || seen < first || seen >= first + OldSheets.size())
            children.append(child);
        seen += title ? 1 : 0;
    }
    // Reached when an empty old group sits at the end of the list: no title had the index first,
    // so the loop met no place to insert.
    if (seen == first)
        for (const QString &sheet : NewSheets) {
            TXmlNode t = TXmlNode::Element(titleName);
            t.Children.append(TXmlNode::Text(sheet));
            children.append(t);
        }
    // The pointers in names refer to the children replaced here, so from now on only its size may
    // be used; countNode lies under the heading pairs and stays valid.
    titleVector->Children = children;
    titleVector->SetAttribute(QStringLiteral("size"),
                              QString::number(names.size() - OldSheets.size() + NewSheets.size()));
    countNode->Children = {TXmlNode::Text(QString::number(NewSheets.size()))};

    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    root.Write(w);
    w.writeEndDocument();
    return out;
}
