/*
 * Makes the texts that the object list shows for a schema object: its caption, the cells beside
 * it, the headings and the comment tip. The functions keep no state and work from their arguments
 * alone, so cells and headings fit together only when both are asked for with the same kind.
 */
#include "SchemaCaptions.h"

namespace SchemaCaptions {

QString ObjectCaption(TKvMetaType kind, const TSchemaObject &obj, const TCaptionRules &rules)
{
    if (kind != zolTables && kind != zolSProcs)
        return obj.ObjNameRaw;
    // MySQL lists its databases as catalogs, with no schema.
    const QString owner = obj.Schema.isEmpty() ? obj.Catalog : obj.Schema;
    const bool outside = !rules.CurrentSchema.isEmpty() && owner != rules.CurrentSchema;
    // With the current schema "public", an object in "audit" is qualified even when UseSchema is
    // off, while one in "public" is qualified only when it is on. That second case takes
    // obj.Schema, not owner, so a MySQL object in the current database stays unqualified.
    const QString qualifier = outside ? owner : rules.UseSchema ? obj.Schema : QString();
    QString caption;
    if (!qualifier.isEmpty())
        caption = IdentQuoteWith(qualifier, rules.CaseChange, rules.Ident) + QLatin1Char('.');
    return caption + IdentQuoteWith(obj.ObjNameRaw, rules.CaseChange, rules.Ident);
}

QStringList ObjectSubItems(TKvMetaType kind, const TSchemaObject &obj, const QString &alias)
{
    switch (kind) {
    case zolTables:
        return {obj.ObjType.toLower(), alias};
    case zolSProcs:
        return {obj.ObjType.toLower()};
    case zolDatabaseInfo:
        return {obj.ObjName};
    default:
        return {};
    }
}

QStringList ObjectColumns(TKvMetaType kind)
{
    switch (kind) {
    case zolTables:
        return {QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Alias")};
    case zolSProcs:
        return {QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Note")};
    case zolDatabaseInfo:
        return {QStringLiteral("Property"), QStringLiteral("Value")};
    default:
        return {};
    }
}

QString CommentTip(const QString &comment)
{
    if (comment.isEmpty())
        return {};
    if (comment.size() > 500)
        return QStringLiteral("Comment: ") + comment.left(490) + QStringLiteral("...");
    return QStringLiteral("Comment: ") + comment;
}

} // namespace SchemaCaptions
