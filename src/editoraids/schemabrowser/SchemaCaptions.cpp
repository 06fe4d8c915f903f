#include "SchemaCaptions.h"

namespace SchemaCaptions {

QString ObjectCaption(TKvMetaType kind, const TSchemaObject &obj, const TCaptionRules &rules)
{
    if (kind != zolTables && kind != zolSProcs)
        return obj.ObjNameRaw;
    QString caption;
    if (rules.UseSchema) {
        const QString schema = IdentQuoteWith(obj.Schema, rules.CaseChange, rules.Ident);
        if (!schema.isEmpty())
            caption = schema + QLatin1Char('.');
    }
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
