#pragma once

#include "MetaDataTypes.h"

#include <QString>

class TDBTableInfo;

// One column of a table (or of an index entry, where only Name and ColumnID are set).
class TDBColumnInfo
{
public:
    TDBTableInfo *Owner = nullptr;
    QString Name;
    qint32 Datatype = 0;            // the driver layer's field type of the column
    TZSQLType ZSQLType = stUnknown; // its SQL type group
    QString DatatypeName;           // the database's type name
    QString DefaultVal;
    QString Descend;
    bool Nullable = false;
    qint32 ColumnID = 0; // ordinal position
    qint32 PKOrdNum = 0; // position in the primary key, 0 when not in it
    qint32 ColSize = 0;
    qint32 ColDecDigits = 0;
    qint32 ColNumPrec = 0; // the driver's NUM_PREC_RADIX
    QString CheckISNOTNULLConstraintName;
    bool NOTNULLDisabled = false;
    QString Comment;

    // "varchar(40)", "number(10,2)", "timestamptz(6)"; from the SQL type group with " *"
    // when the database gave no type name.
    QString GetDatatypeAsString() const;
    QString GetNullableAsString() const; // "Yes" or "No"
    QString GetPKOrdAsString() const;    // "P1", "P2", ... or empty
};
