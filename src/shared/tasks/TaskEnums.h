#pragma once

#include <QString>

// Outcome of a work item. The worker produces only fbError, fbComplete and fbCanceled.
enum TFeedbackType
{
    fbInfo,
    fbProgress,
    fbWarning,
    fbError,
    fbComplete,
    fbCanceled,
    fbData
};

// Kind of work: done on the main thread by the script runner, a row-returning query, a
// statement returning no rows, a stored-procedure call, a metadata request.
enum TTaskAction
{
    taLocal,
    taQuery,
    taCommand,
    taSProc,
    taMetaData
};

// Case applied to an identifier that is not quoted.
enum TCaseChange
{
    ccUnchanged,
    ccUpper,
    ccLower
};

// Kind of metadata request.
enum TKvMetaType
{
    zolNone,
    zolDatabaseInfo,
    zolCatalogs,
    zolSchemas,
    zolTableTypes,
    zolTables,
    zolTableInfo,
    zolSProcs,
    zolSProcInfo,
    // A table's columns alone (zolTableInfo also reads the primary key); outside the stored
    // ordinals above.
    zolColumns
};

// The ordinal of a metadata kind, 0 to 8.
int GetMetaTypeOrdinal(TKvMetaType Value);
// "None", "Database Details", ... "Stored Procedure Details".
QString GetMetaTypeDisplayName(TKvMetaType Value);
// True when the number is the ordinal of a metadata kind.
bool IsValidMetaType(int Value);
