#pragma once

#include <QString>

// One table, view or synonym of the cached table list, and an object row of the schema browser.
class TSchemaObject
{
public:
    QString Catalog;
    QString Schema;
    QString ObjNameRaw; // the name as stored by the database; the table cache leaves it empty
    QString ObjName;    // the name used as list key
    QString ObjType;    // "TABLE", "VIEW", "SYNONYM" and the like
    QString Comment;
};
