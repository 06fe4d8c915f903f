/*
 * Fills a table of libpq function pointers from a library opened at run time, pairing each member
 * with the exported name it is looked up by. TPgCursor gets the table from its session and makes
 * its libpq calls through it.
 */
#include "PgApi.h"

#include "platform/db/DbApiLoader.h"

std::shared_ptr<TPgApi> TPgApi::Load(const QString &file)
{
    // The compiler does not check a name string against its member: a wrong pair would call one
    // function through another's signature. A function added to the struct needs its own line here
    // too.
    return DbApiLoader::LoadOnce<TPgApi>(file, [](TPgApi &api, TDbLibrary &l) {
        l.Bind(api.connectdbParams, "PQconnectdbParams");
        l.Bind(api.conndefaults, "PQconndefaults");
        l.Bind(api.conninfoFree, "PQconninfoFree");
        l.Bind(api.status, "PQstatus");
        l.Bind(api.errorMessage, "PQerrorMessage");
        l.Bind(api.finish, "PQfinish");
        l.Bind(api.exec, "PQexec");
        l.Bind(api.execParams, "PQexecParams");
        l.Bind(api.sendQuery, "PQsendQuery");
        l.Bind(api.sendQueryParams, "PQsendQueryParams");
        l.Bind(api.setSingleRowMode, "PQsetSingleRowMode");
        l.Bind(api.getResult, "PQgetResult");
        l.Bind(api.resultStatus, "PQresultStatus");
        l.Bind(api.resultErrorField, "PQresultErrorField");
        l.Bind(api.resultErrorMessage, "PQresultErrorMessage");
        l.Bind(api.clear, "PQclear");
        l.Bind(api.ntuples, "PQntuples");
        l.Bind(api.nfields, "PQnfields");
        l.Bind(api.fname, "PQfname");
        l.Bind(api.ftype, "PQftype");
        l.Bind(api.fmod, "PQfmod");
        l.Bind(api.ftable, "PQftable");
        l.Bind(api.ftablecol, "PQftablecol");
        l.Bind(api.getvalue, "PQgetvalue");
        l.Bind(api.getlength, "PQgetlength");
        l.Bind(api.getisnull, "PQgetisnull");
        l.Bind(api.cmdTuples, "PQcmdTuples");
        // The cancel object is separate from the connection, so PQcancel can be sent while the
        // connection is still waiting for a result.
        l.Bind(api.getCancel, "PQgetCancel");
        l.Bind(api.freeCancel, "PQfreeCancel");
        l.Bind(api.cancel, "PQcancel");
        l.Bind(api.libVersion, "PQlibVersion");
        l.Bind(api.parameterStatus, "PQparameterStatus");
        l.Bind(api.transactionStatus, "PQtransactionStatus");
        l.Bind(api.setNoticeProcessor, "PQsetNoticeProcessor");
        l.Bind(api.socket, "PQsocket");
        l.Bind(api.backendPID, "PQbackendPID");
        l.Bind(api.reset, "PQreset");
        l.Bind(api.putCopyEnd, "PQputCopyEnd");
        l.Bind(api.putCopyData, "PQputCopyData");
        l.Bind(api.cmdStatus, "PQcmdStatus");
        l.Bind(api.getCopyData, "PQgetCopyData");
        // Needed for COPY rows, whose buffers libpq allocates itself.
        l.Bind(api.freemem, "PQfreemem");
    });
}
