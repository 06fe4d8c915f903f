#pragma once

#include "platform/db/DbLibrary.h"

#include <mariadb/mysql.h>

#include <memory>

// The client-library functions the MariaDB/MySQL driver uses, resolved from a library opened
// at run time (libmariadb or a libmysqlclient; the header only supplies the types).
struct TMysqlApi
{
    TDbLibrary Library;

    decltype(&::mysql_server_init) serverInit;
    decltype(&::mysql_init) init;
    decltype(&::mysql_options) options;
    decltype(&::mysql_real_connect) realConnect;
    decltype(&::mysql_close) close;
    decltype(&::mysql_errno) errNo;
    decltype(&::mysql_error) error;
    decltype(&::mysql_sqlstate) sqlState;
    decltype(&::mysql_real_query) realQuery;
    decltype(&::mysql_use_result) useResult;
    decltype(&::mysql_store_result) storeResult;
    decltype(&::mysql_free_result) freeResult;
    decltype(&::mysql_fetch_row) fetchRow;
    decltype(&::mysql_fetch_lengths) fetchLengths;
    decltype(&::mysql_num_fields) numFields;
    decltype(&::mysql_fetch_fields) fetchFields;
    decltype(&::mysql_affected_rows) affectedRows;
    decltype(&::mysql_field_count) fieldCount;
    decltype(&::mysql_next_result) nextResult;
    decltype(&::mysql_more_results) moreResults;
    decltype(&::mysql_ping) ping;
    decltype(&::mysql_thread_id) threadId;
    decltype(&::mysql_get_client_info) clientInfo;
    decltype(&::mysql_get_server_info) serverInfo;
    // Prepared statements: for values too large for the statement text, and for results with
    // single-precision columns (queries, procedure calls), which only the binary protocol gives
    // whole.
    decltype(&::mysql_stmt_init) stmtInit;
    decltype(&::mysql_stmt_prepare) stmtPrepare;
    decltype(&::mysql_stmt_bind_param) stmtBindParam;
    decltype(&::mysql_stmt_send_long_data) stmtSendLongData;
    decltype(&::mysql_stmt_execute) stmtExecute;
    decltype(&::mysql_stmt_close) stmtClose;
    decltype(&::mysql_stmt_errno) stmtErrNo;
    decltype(&::mysql_stmt_error) stmtError;
    decltype(&::mysql_stmt_sqlstate) stmtSqlState;
    decltype(&::mysql_stmt_result_metadata) stmtResultMetadata;
    decltype(&::mysql_stmt_bind_result) stmtBindResult;
    decltype(&::mysql_stmt_fetch) stmtFetch;
    decltype(&::mysql_stmt_fetch_column) stmtFetchColumn;
    decltype(&::mysql_stmt_param_count) stmtParamCount;
    // The results of a procedure call, one after the other.
    decltype(&::mysql_stmt_field_count) stmtFieldCount;
    decltype(&::mysql_stmt_affected_rows) stmtAffectedRows;
    decltype(&::mysql_stmt_next_result) stmtNextResult;
    // Optional: per-thread setup for threads that only send a cancel request.
    decltype(&::mysql_thread_init) threadInit = nullptr;
    decltype(&::mysql_thread_end) threadEnd = nullptr;
    // Optional: the connection's socket (to cut a link to a server that no longer answers).
    decltype(&::mysql_get_socket) getSocket = nullptr;
    // Optional (MariaDB's library only): what the client knows of the session, read without a
    // round trip (the server's status flags of the last answer).
    decltype(&::mariadb_get_infov) getInfo = nullptr;
    // Optional: the session variables the server's last answer changed (a SET NAMES).
    decltype(&::mysql_session_track_get_first) sessionTrackFirst = nullptr;
    decltype(&::mysql_session_track_get_next) sessionTrackNext = nullptr;
    // The value of MYSQL_PLUGIN_DIR for this library: MySQL 8 client libraries dropped options
    // that come before it in the MariaDB (and older MySQL) numbering.
    int pluginDirOption = MYSQL_PLUGIN_DIR;

    // Loads the library and resolves every function; throws EDbDriverLoadError.
    static std::shared_ptr<TMysqlApi> Load(const QString &file);
};
