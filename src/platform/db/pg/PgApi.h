/*
 * Holds libpq's functions as pointers typed from its own header, filled by Load and handed out as
 * a shared object. The types are taken with decltype, which does not use the functions, so these
 * declarations add no link-time dependency on libpq.
 */
#pragma once

#include "platform/db/DbLibrary.h"

#include <postgresql/libpq-fe.h>

#include <memory>

// The libpq functions the PostgreSQL driver uses, resolved from a library opened at run time
// (the header only supplies the types).
struct TPgApi
{
    // The pointers below are addresses inside this library, so they are good only while it stays
    // loaded.
    TDbLibrary Library;

    decltype(&::PQconnectdbParams) connectdbParams;
    decltype(&::PQconndefaults) conndefaults;
    decltype(&::PQconninfoFree) conninfoFree;
    decltype(&::PQstatus) status;
    decltype(&::PQerrorMessage) errorMessage;
    decltype(&::PQfinish) finish;
    decltype(&::PQexec) exec;
    decltype(&::PQexecParams) execParams;
    decltype(&::PQsendQuery) sendQuery;
    decltype(&::PQsendQueryParams) sendQueryParams;
    // Has to be called after a send and before the first getResult.
    decltype(&::PQsetSingleRowMode) setSingleRowMode;
    decltype(&::PQgetResult) getResult;
    decltype(&::PQresultStatus) resultStatus;
    decltype(&::PQresultErrorField) resultErrorField;
    decltype(&::PQresultErrorMessage) resultErrorMessage;
    decltype(&::PQclear) clear;
    decltype(&::PQntuples) ntuples;
    decltype(&::PQnfields) nfields;
    decltype(&::PQfname) fname;
    decltype(&::PQftype) ftype;
    decltype(&::PQfmod) fmod;
    // Gives 0 for a column that is not a plain table column, and TPgCursor::Describe then sets no
    // base names; table 16402, column 2 become "#16402" and "#2".
    decltype(&::PQftable) ftable;
    decltype(&::PQftablecol) ftablecol;
    decltype(&::PQgetvalue) getvalue;
    decltype(&::PQgetlength) getlength;
    decltype(&::PQgetisnull) getisnull;
    decltype(&::PQcmdTuples) cmdTuples;
    decltype(&::PQgetCancel) getCancel;
    decltype(&::PQfreeCancel) freeCancel;
    decltype(&::PQcancel) cancel;
    decltype(&::PQlibVersion) libVersion;
    decltype(&::PQparameterStatus) parameterStatus;
    decltype(&::PQtransactionStatus) transactionStatus;
    decltype(&::PQsetNoticeProcessor) setNoticeProcessor;
    decltype(&::PQsocket) socket;
    decltype(&::PQbackendPID) backendPID;
    decltype(&::PQreset) reset;
    // A null message ends the data normally; a text makes the server fail the COPY.
    decltype(&::PQputCopyEnd) putCopyEnd;
    decltype(&::PQputCopyData) putCopyData;
    decltype(&::PQcmdStatus) cmdStatus;
    decltype(&::PQgetCopyData) getCopyData;
    decltype(&::PQfreemem) freemem;

    // Loads the library and resolves every function; throws EDbDriverLoadError.
    static std::shared_ptr<TPgApi> Load(const QString &file);
};
