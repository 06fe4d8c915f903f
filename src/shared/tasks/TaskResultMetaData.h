#pragma once

#include "TaskEnums.h"

#include "platform/db/DbDatabaseInfo.h"

#include <QString>

#include <memory>
#include <optional>

class TDbDataSet;
class TDBBaseMetaInfo;

// Outcome of a metadata request.
struct TTaskResultMetaData
{
    TTaskAction Action = taMetaData;
    TKvMetaType MetaType = zolNone;
    // zolCatalogs, zolSchemas, zolTableTypes, zolTables, zolSProcs.
    std::shared_ptr<TDbDataSet> ResultSet;
    // zolDatabaseInfo.
    std::optional<TDbDatabaseInfo> DBInfo;
    // A TDBTableInfo (zolTableInfo) or TDBSProcInfo (zolSProcInfo), also when loading failed
    // part way; the receiver takes it over.
    std::shared_ptr<TDBBaseMetaInfo> ObjectInfo;
    qint64 ElapsedTime = 0; // ms; 0 when the request failed or was cancelled
    QString ErrorMessage;   // empty on success
};
