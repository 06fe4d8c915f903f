/*
 * Fills a table object from up to three metadata result sets: columns first, then on request the
 * primary key and the unique indexes. The key step writes into the column objects made by the
 * first step, so the columns must be loaded before it. The index step makes its own column
 * objects.
 */
#include "DBTableInfo.h"

#include "platform/db/DbDataSet.h"

namespace {

QString Text(const TDbDataSet &ds, const char *field)
{
    return ds.FieldByName(QLatin1String(field))->AsString();
}

int Number(const TDbDataSet &ds, const char *field)
{
    return ds.FieldByName(QLatin1String(field))->AsInteger();
}

} // namespace

bool TDBTableInfo::LoadFromDB(TDbConnection *ZConn, TZTableOptions AOptions)
{
    return LoadFromDB(MetadataSourceOf(ZConn), AOptions);
}

bool TDBTableInfo::LoadFromDB(const TMetadataSource &source, TZTableOptions AOptions)
{
    TDbMetadataArgs args;
    args.Catalog = FCatalog;
    args.Schema = FSchema;
    args.Table = FName;

    // The flags start afresh, but Columns and Indexes are not cleared. Load into an empty object,
    // because Add throws EDuplicateKey on a name that is already there.
    HasColumnDefaults = false;
    HasColumnComments = false;
    {
        const std::unique_ptr<TDbDataSet> ds = source(TDbMetadataKind::Columns, args);
        for (ds->First(); !ds->Eof(); ds->Next()) {
            auto column = std::make_unique<TDBColumnInfo>();
            column->Name = Text(*ds, "COLUMN_NAME");
            column->ColumnID = Number(*ds, "ORDINAL_POSITION");
            column->Datatype = Number(*ds, "DATA_TYPE");
            column->ZSQLType = ZSQLTypeFromFieldType(column->Datatype);
            column->DatatypeName = Text(*ds, "TYPE_NAME");
            column->ColSize = Number(*ds, "COLUMN_SIZE");
            column->ColDecDigits = Number(*ds, "DECIMAL_DIGITS");
            column->ColNumPrec = Number(*ds, "NUM_PREC_RADIX");
            column->Nullable = Text(*ds, "IS_NULLABLE") == QLatin1String("YES");
            column->DefaultVal = Text(*ds, "COLUMN_DEF");
            if (!column->DefaultVal.isEmpty())
                HasColumnDefaults = true;
            column->Comment = Text(*ds, "REMARKS");
            if (!column->Comment.isEmpty())
                HasColumnComments = true;
            // The key is copied first: in a single call, column could be moved from before
            // column->Name was read.
            const QString key = column->Name;
            Columns.Add(key, std::move(column));
        }
    }

    HasPrimaryKey = false;
    if (AOptions.testFlag(toPrimaryKey)) {
        const std::unique_ptr<TDbDataSet> ds = source(TDbMetadataKind::PrimaryKeys, args);
        for (ds->First(); !ds->Eof(); ds->Next()) {
            HasPrimaryKey = true;
            // A key column missing from Columns is passed over, though HasPrimaryKey stays true.
            if (TDBColumnInfo *column = Columns.Find(Text(*ds, "COLUMN_NAME")))
                column->PKOrdNum = Number(*ds, "KEY_SEQ");
        }
    }

    if (AOptions.testFlag(toIndexes)) {
        TDbMetadataArgs indexArgs = args;
        indexArgs.UniqueOnly = true;
        const std::unique_ptr<TDbDataSet> ds = source(TDbMetadataKind::IndexInfo, indexArgs);
        QString lastName;
        TDBIndexInfo *index = nullptr;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const QString indexName = Text(*ds, "INDEX_NAME");
            // A new index starts whenever the name changes, so the rows of one index must be
            // adjacent; a name that came back later would throw EDuplicateKey. Rows ix_a/id,
            // ix_a/code, ix_b/name give two indexes with two columns and one. The test for a null
            // index covers a first row with an empty name, which equals the initial lastName.
            if (indexName != lastName || !index) {
                lastName = indexName;
                auto entry = std::make_unique<TDBIndexInfo>();
                entry->IndexName = indexName;
                entry->TableName = FName;
                entry->UniqueFlag = !ds->FieldByName(QStringLiteral("NON_UNIQUE"))->AsBoolean();
                // The dictionary owns the entry from here on. The pointer stays valid while
                // further indexes are added, since the map holds the entry through a unique_ptr.
                index = &Indexes.Add(indexName, std::move(entry));
            }
            auto column = std::make_unique<TDBColumnInfo>();
            column->Name = Text(*ds, "COLUMN_NAME");
            column->ColumnID = Number(*ds, "ORDINAL_POSITION");
            const QString key = column->Name;
            index->Columns.Add(key, std::move(column));
        }
    }
    return true;
}
