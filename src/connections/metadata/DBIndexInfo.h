#pragma once

#include "DBColumnInfo.h"
#include "OwningDictionary.h"

#include <QString>

class TDBTableInfo;

// One unique index of a table with its columns (each entry holds its own column objects with
// Name and ColumnID).
class TDBIndexInfo
{
public:
    TDBTableInfo *Owner = nullptr;
    QString IndexName;
    QString TableName;
    bool UniqueFlag = false;
    TOwningDictionary<TDBColumnInfo> Columns;
};
