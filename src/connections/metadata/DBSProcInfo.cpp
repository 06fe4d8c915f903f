/*
 * Loads the parameters of a stored procedure from a metadata result set, one object per row in the
 * order of the rows. The connection overload only wraps the connection as a source and passes on
 * to the other one.
 */
#include "DBSProcInfo.h"

#include "platform/db/DbDataSet.h"

bool TDBSProcInfo::LoadFromDB(TDbConnection *ZConn)
{
    return LoadFromDB(MetadataSourceOf(ZConn));
}

bool TDBSProcInfo::LoadFromDB(const TMetadataSource &source)
{
    TDbMetadataArgs args;
    args.Schema = FSchema; // the catalog is left empty
    args.Procedure = FName;
    const std::unique_ptr<TDbDataSet> ds = source(TDbMetadataKind::ProcedureColumns, args);
    auto text = [&](const char *field) {
        return ds->FieldByName(QLatin1String(field))->AsString();
    };
    auto number = [&](const char *field) {
        return ds->FieldByName(QLatin1String(field))->AsInteger();
    };
    int count = 0;
    for (ds->First(); !ds->Eof(); ds->Next(), ++count) {
        auto param = std::make_unique<TDBSProcParamInfo>();
        param->ParamID = count;
        param->Name = text("COLUMN_NAME");
        const int kind = number("COLUMN_TYPE");
        // The range is checked before the cast, so ParamType holds a declared enum value whatever
        // number the driver reports.
        param->ParamType = kind >= pctUnknown && kind <= pctResultSet
                               ? static_cast<TProcedureColumnType>(kind)
                               : pctUnknown;
        param->Datatype = number("DATA_TYPE");
        param->ZSQLType = ZSQLTypeFromFieldType(param->Datatype);
        param->DatatypeName = text("TYPE_NAME");
        param->Precision = number("PRECISION");
        param->Length = number("LENGTH");
        param->Scale = number("SCALE");
        param->Radix = number("RADIX");
        param->Nullable = number("NULLABLE");
        param->Comment = text("REMARKS");
        // Keys restart at "0" with each load and Add throws on a taken key, so Params must be
        // empty beforehand. Keys sort as text, "10" before "2"; use Find with the number for
        // positional order.
        Params.Add(QString::number(count), std::move(param));
    }
    return true;
}
