#pragma once

#include "DBBaseMetaInfo.h"
#include "DBColumnInfo.h"
#include "DBIndexInfo.h"
#include "MetaDataTypes.h"
#include "MetadataSource.h"
#include "OwningDictionary.h"

#include <QFlags>

enum TZTableOption
{
    toPrimaryKey = 0x1,
    toIndexes = 0x2
};
Q_DECLARE_FLAGS(TZTableOptions, TZTableOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TZTableOptions)

// A table with its columns, primary-key positions and unique indexes, loaded from the
// database's metadata.
class TDBTableInfo : public TDBBaseMetaInfo
{
public:
    TDBTableInfo() = default;
    explicit TDBTableInfo(const QString &AFullTableName) : TDBBaseMetaInfo(AFullTableName) {}
    TDBTableInfo(const QString &ACatalog, const QString &ASchema, const QString &ATableName)
        : TDBBaseMetaInfo(ACatalog, ASchema, ATableName)
    {}

    QString TableType;    // set by whoever made the object from a table list
    QString TableComment; // likewise
    bool HasPrimaryKey = false;
    bool HasColumnComments = false;
    bool HasColumnDefaults = false;
    TOwningDictionary<TDBColumnInfo> Columns;
    TOwningDictionary<TDBIndexInfo> Indexes;

    // Reads the columns, and with the options the primary key and the unique indexes. Always
    // true; errors propagate, leaving what was loaded so far.
    bool LoadFromDB(TDbConnection *ZConn, TZTableOptions AOptions);
    bool LoadFromDB(const TMetadataSource &source, TZTableOptions AOptions);
};
