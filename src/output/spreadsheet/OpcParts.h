#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

// The package parts of an Office Open XML file that tie the others together: relationships and
// content types. Part names here have no leading slash ("xl/workbook.xml"), as in the zip.

struct TOpcRelationship
{
    QString Id;
    QString Type;
    QString Target; // as written, relative to the source part's folder or absolute
    bool External = false;
};

// Empty Xml (a part that has no relationships part) gives none.
QList<TOpcRelationship> ReadOpcRelationships(const QByteArray &Xml);
// The relationships with DropIds left out and Add appended after the others.
QByteArray WriteOpcRelationships(const QByteArray &Xml, const QSet<QString> &DropIds,
                                 const QList<TOpcRelationship> &Add);

// The relationships part of a part ("xl/_rels/workbook.xml.rels" for "xl/workbook.xml").
QString OpcRelsPartOf(const QString &Part);
// The part a relationship of Source points to.
QString OpcResolveTarget(const QString &Source, const QString &Target);

// The content type a part has by its override or its extension's default.
QString OpcContentTypeOf(const QByteArray &ContentTypesXml, const QString &Part);
// The content types with the overrides of DropParts removed, Part's override given
// PartContentType (unless empty), and AddOverrides (part, content type) appended.
QByteArray WriteOpcContentTypes(const QByteArray &Xml, const QSet<QString> &DropParts,
                                const QString &Part, const QString &PartContentType,
                                const QList<QPair<QString, QString>> &AddOverrides);

// True when the relationship type ends with "/Name" (the namespaces differ between the
// format's editions).
bool OpcTypeIs(const QString &Type, const QString &Name);
