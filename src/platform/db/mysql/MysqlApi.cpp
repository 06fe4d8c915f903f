/*
 * Fills a table of function pointers from a client library opened at run time, so the driver can
 * work with MariaDB's library or MySQL's. Required functions come first, then the optional ones,
 * then the choice of an option number that depends on which library it is. The library's global
 * initialisation runs last, so a library lacking a required function is refused before that state
 * is set up.
 */
#include "MysqlApi.h"

#include "platform/db/DbApiLoader.h"
#include "platform/db/DbError.h"

std::shared_ptr<TMysqlApi> TMysqlApi::Load(const QString &file)
{
    return DbApiLoader::LoadOnce<TMysqlApi>(file, [&file](TMysqlApi &api, TDbLibrary &l) {
        // Libraries export the initialiser under one name or the other. The first is tried as
        // optional and the second is then required, so a library with neither fails to load.
        l.BindOptional(api.serverInit, "mysql_server_init");
        if (!api.serverInit)
            l.Bind(api.serverInit, "mysql_library_init");
        // From here to mysql_stmt_next_result every function is required, so callers need no null
        // check for them.
        l.Bind(api.init, "mysql_init");
        l.Bind(api.options, "mysql_options");
        l.Bind(api.realConnect, "mysql_real_connect");
        l.Bind(api.close, "mysql_close");
        l.Bind(api.errNo, "mysql_errno");
        l.Bind(api.error, "mysql_error");
        l.Bind(api.sqlState, "mysql_sqlstate");
        l.Bind(api.realQuery, "mysql_real_query");
        l.Bind(api.useResult, "mysql_use_result");
        l.Bind(api.storeResult, "mysql_store_result");
        l.Bind(api.freeResult, "mysql_free_result");
        l.Bind(api.fetchRow, "mysql_fetch_row");
        l.Bind(api.fetchLengths, "mysql_fetch_lengths");
        l.Bind(api.numFields, "mysql_num_fields");
        l.Bind(api.fetchFields, "mysql_fetch_fields");
        l.Bind(api.affectedRows, "mysql_affected_rows");
        l.Bind(api.fieldCount, "mysql_field_count");
        l.Bind(api.nextResult, "mysql_next_result");
        l.Bind(api.moreResults, "mysql_more_results");
        l.Bind(api.ping, "mysql_ping");
        l.Bind(api.threadId, "mysql_thread_id");
        l.Bind(api.clientInfo, "mysql_get_client_info");
        l.Bind(api.serverInfo, "mysql_get_server_info");
        l.Bind(api.stmtInit, "mysql_stmt_init");
        l.Bind(api.stmtPrepare, "mysql_stmt_prepare");
        l.Bind(api.stmtBindParam, "mysql_stmt_bind_param");
        l.Bind(api.stmtSendLongData, "mysql_stmt_send_long_data");
        l.Bind(api.stmtExecute, "mysql_stmt_execute");
        l.Bind(api.stmtClose, "mysql_stmt_close");
        l.Bind(api.stmtErrNo, "mysql_stmt_errno");
        l.Bind(api.stmtError, "mysql_stmt_error");
        l.Bind(api.stmtSqlState, "mysql_stmt_sqlstate");
        l.Bind(api.stmtResultMetadata, "mysql_stmt_result_metadata");
        l.Bind(api.stmtBindResult, "mysql_stmt_bind_result");
        l.Bind(api.stmtFetch, "mysql_stmt_fetch");
        l.Bind(api.stmtFetchColumn, "mysql_stmt_fetch_column");
        l.Bind(api.stmtParamCount, "mysql_stmt_param_count");
        l.Bind(api.stmtFieldCount, "mysql_stmt_field_count");
        l.Bind(api.stmtAffectedRows, "mysql_stmt_affected_rows");
        l.Bind(api.stmtNextResult, "mysql_stmt_next_result");
        // A library may lack these, so test the pointer before each call.
        l.BindOptional(api.threadInit, "mysql_thread_init");
        l.BindOptional(api.threadEnd, "mysql_thread_end");
        l.BindOptional(api.getSocket, "mysql_get_socket");
        l.BindOptional(api.getInfo, "mariadb_get_infov");
        l.BindOptional(api.sessionTrackFirst, "mysql_session_track_get_first");
        l.BindOptional(api.sessionTrackNext, "mysql_session_track_get_next");
        using ClientVersionFn = unsigned long (*)();
        ClientVersionFn clientVersion = nullptr;
        l.BindOptional(clientVersion, "mysql_get_client_version");
        // mariadb_get_infov exists only in MariaDB's library, so it must be bound before this
        // test. The version is compared only for the others, where 8.0.36 reads as 80036.
        if (!api.getInfo && clientVersion && clientVersion() >= 80000)
            api.pluginDirOption = 16;
        // The library's global state must be set up once before threads use it.
        if (api.serverInit(0, nullptr, nullptr) != 0)
            throw EDbDriverLoadError(
                QStringLiteral("The client library \"%1\" could not be initialised.").arg(file));
    });
}
