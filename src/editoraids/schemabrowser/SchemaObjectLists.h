#pragma once

#include "connections/connmanager/IdentRules.h"
#include "platform/db/DbDatabaseInfo.h"
#include "shared/tasks/SchemaObject.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TDbDataSet;

// The schema browser's object lists, built from metadata results without touching the
// connection manager, so that they can be made on any thread from a copy of its rules.
namespace SchemaObjectLists {

using TObjectList = std::vector<std::unique_ptr<TSchemaObject>>;
using TDisplayList = std::vector<TSchemaObject *>;
// Asked now and then while a list is built; true stops the build (the list is then partial).
using TStopCheck = std::function<bool()>;

// Ordinal comparison where only A-Z and a-z fold; negative, 0 or positive.
int CompareTextAscii(const QString &a, const QString &b);

// Tables and views of a table list: sequences left out, "BASE TABLE" shown as "TABLE", the
// names quoted as the rules need; sorted by raw name.
TObjectList BuildTableObjects(TDbDataSet &rs, const TIdentCaseRules &rules,
                              const TStopCheck &stop = {});
// Stored procedures: type 0 or 1 "Procedure", 2 "Function", anything else "Unknown".
TObjectList BuildProcObjects(TDbDataSet &rs, const TIdentCaseRules &rules,
                             const TStopCheck &stop = {});
// Any other list (catalogs, schemas): the first column's text as the raw name; sorted.
TObjectList BuildFirstColumnObjects(TDbDataSet &rs, const TStopCheck &stop = {});
// Column captions of such a list: the labels, with "TABLE_CAT" as "Catalog" and
// "TABLE_SCHEM" as "Schema".
QStringList ResultSetCaptions(const TDbDataSet &rs);
// Stable sort by raw name, only A-Z and a-z folded.
void SortByRawName(TObjectList &list);

// The objects shown: without showSys those whose type contains "SYSTEM" are left out,
// unless every object is one (then all are shown).
TDisplayList FilterSystemObjects(const TObjectList &list, bool showSys);
TDisplayList AllObjects(const TObjectList &list);

// The property list of "Database Details" (property in ObjNameRaw, value in ObjName).
TObjectList DatabaseDetails(const TDbDatabaseInfo &info, const QString &protocol);

} // namespace SchemaObjectLists
