/*
 * Fills the table of Firebird client functions from a library opened at run time. Load passes
 * DbApiLoader a callback that ties each pointer to its exported name, and sessions then make their
 * client calls through the finished table.
 */
#include "FbApi.h"

#include "platform/db/DbApiLoader.h"

std::shared_ptr<TFbApi> TFbApi::Load(const QString &file)
{
    // Each pointer takes its type from ibase.h, so a name bound to the wrong member can go
    // unnoticed when both have the same signature.
    return DbApiLoader::LoadOnce<TFbApi>(file, [](TFbApi &api, TDbLibrary &l) {
        l.Bind(api.attachDatabase, "isc_attach_database");
        l.Bind(api.detachDatabase, "isc_detach_database");
        l.Bind(api.startTransaction, "isc_start_transaction");
        l.Bind(api.commitTransaction, "isc_commit_transaction");
        l.Bind(api.rollbackTransaction, "isc_rollback_transaction");
        l.Bind(api.allocateStatement, "isc_dsql_allocate_statement");
        l.Bind(api.freeStatement, "isc_dsql_free_statement");
        l.Bind(api.prepare, "isc_dsql_prepare");
        l.Bind(api.describe, "isc_dsql_describe");
        l.Bind(api.describeBind, "isc_dsql_describe_bind");
        l.Bind(api.execute, "isc_dsql_execute");
        l.Bind(api.execute2, "isc_dsql_execute2");
        l.Bind(api.fetch, "isc_dsql_fetch");
        l.Bind(api.sqlInfo, "isc_dsql_sql_info");
        l.Bind(api.openBlob2, "isc_open_blob2");
        l.Bind(api.createBlob2, "isc_create_blob2");
        l.Bind(api.getSegment, "isc_get_segment");
        l.Bind(api.putSegment, "isc_put_segment");
        l.Bind(api.closeBlob, "isc_close_blob");
        l.Bind(api.cancelBlob, "isc_cancel_blob");
        l.Bind(api.interpret, "fb_interpret");
        l.Bind(api.vaxInteger, "isc_vax_integer");
        l.Bind(api.clientVersion, "isc_get_client_version");
        // These two may stay null, so TFbSession tests them before each use.
        l.BindOptional(api.sqlState, "fb_sqlstate");
        l.BindOptional(api.cancelOperation, "fb_cancel_operation");
    });
}
