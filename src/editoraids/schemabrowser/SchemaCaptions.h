#pragma once

#include "connections/connmanager/IdentRules.h"
#include "shared/tasks/SchemaObject.h"
#include "shared/tasks/TaskEnums.h"

#include <QString>
#include <QStringList>

// The texts of the schema browser's object rows and tips, made when a row is painted.
namespace SchemaCaptions {

struct TCaptionRules
{
    bool UseSchema = false;
    // Where the session finds unqualified names (the database on MySQL), on servers that have
    // one; empty elsewhere. Without "Use Schema" an object outside it is still qualified.
    QString CurrentSchema;
    TCaseChange CaseChange = ccUnchanged;
    TIdentCaseRules Ident;
};

// Tables and procedures: the quoted schema and "." (with "Use Schema" and a schema, or when the
// object lies outside the current schema), then the quoted name, both in the chosen case. Details, catalogs and schemas: the raw name.
QString ObjectCaption(TKvMetaType kind, const TSchemaObject &obj, const TCaptionRules &rules);
// The columns after the caption: the type in lower case (and the alias for tables), the
// property's value for "Database Details", nothing for catalogs and schemas.
QStringList ObjectSubItems(TKvMetaType kind, const TSchemaObject &obj, const QString &alias);
// Column captions of the object list for a kind (empty for catalogs and schemas, whose
// captions come with their result).
QStringList ObjectColumns(TKvMetaType kind);
// "Comment: " and the comment, cut to 490 characters and "..." when longer than 500; empty
// without a comment.
QString CommentTip(const QString &comment);

} // namespace SchemaCaptions
