#pragma once

#include "platform/db/DbLibrary.h"

#include <ibase.h>

#include <memory>

// The fbclient functions the Firebird driver uses, resolved from a library opened at run
// time (the header only supplies the types).
struct TFbApi
{
    TDbLibrary Library;

    decltype(&::isc_attach_database) attachDatabase;
    decltype(&::isc_detach_database) detachDatabase;
    decltype(&::isc_start_transaction) startTransaction;
    decltype(&::isc_commit_transaction) commitTransaction;
    decltype(&::isc_rollback_transaction) rollbackTransaction;
    decltype(&::isc_dsql_allocate_statement) allocateStatement;
    decltype(&::isc_dsql_free_statement) freeStatement;
    decltype(&::isc_dsql_prepare) prepare;
    decltype(&::isc_dsql_describe) describe;
    decltype(&::isc_dsql_describe_bind) describeBind;
    decltype(&::isc_dsql_execute) execute;
    decltype(&::isc_dsql_execute2) execute2;
    decltype(&::isc_dsql_fetch) fetch;
    decltype(&::isc_dsql_sql_info) sqlInfo;
    decltype(&::isc_open_blob2) openBlob2;
    decltype(&::isc_create_blob2) createBlob2;
    decltype(&::isc_get_segment) getSegment;
    decltype(&::isc_put_segment) putSegment;
    decltype(&::isc_close_blob) closeBlob;
    decltype(&::isc_cancel_blob) cancelBlob;
    decltype(&::fb_interpret) interpret;
    decltype(&::isc_vax_integer) vaxInteger;
    decltype(&::isc_get_client_version) clientVersion;
    // Optional: older client libraries lack them.
    decltype(&::fb_sqlstate) sqlState = nullptr;
    decltype(&::fb_cancel_operation) cancelOperation = nullptr;

    // Loads the library and resolves every function; throws EDbDriverLoadError.
    static std::shared_ptr<TFbApi> Load(const QString &file);
};
