/*
 * Fills a TOdbcApi with function pointers looked up by name in the library file the caller names.
 * Load passes DbApiLoader a callback that ties each member to one exported name, and callers then
 * reach ODBC through the members of the shared object it returns.
 */
#include "OdbcApi.h"

#include "platform/db/DbApiLoader.h"

std::shared_ptr<TOdbcApi> TOdbcApi::Load(const QString &file)
{
    return DbApiLoader::LoadOnce<TOdbcApi>(file, [](TOdbcApi &api, TDbLibrary &l) {
        // The name is plain text that the compiler cannot check against the member's type. A wrong
        // pairing would call a function with another's arguments, so a new member needs its
        // declaration and its name changed together.
        l.Bind(api.AllocHandle, "SQLAllocHandle");
        l.Bind(api.FreeHandle, "SQLFreeHandle");
        l.Bind(api.SetEnvAttr, "SQLSetEnvAttr");
        l.Bind(api.SetConnectAttr, "SQLSetConnectAttrW");
        l.Bind(api.GetConnectAttr, "SQLGetConnectAttrW");
        l.Bind(api.DriverConnect, "SQLDriverConnectW");
        l.Bind(api.Disconnect, "SQLDisconnect");
        l.Bind(api.ExecDirect, "SQLExecDirectW");
        l.Bind(api.Prepare, "SQLPrepareW");
        l.Bind(api.Execute, "SQLExecute");
        l.Bind(api.BindParameter, "SQLBindParameter");
        l.Bind(api.NumResultCols, "SQLNumResultCols");
        l.Bind(api.DescribeCol, "SQLDescribeColW");
        l.Bind(api.ColAttribute, "SQLColAttributeW");
        l.Bind(api.Fetch, "SQLFetch");
        l.Bind(api.GetData, "SQLGetData");
        l.Bind(api.RowCount, "SQLRowCount");
        l.Bind(api.MoreResults, "SQLMoreResults");
        l.Bind(api.FreeStmt, "SQLFreeStmt");
        l.Bind(api.Cancel, "SQLCancel");
        l.Bind(api.GetDiagRec, "SQLGetDiagRecW");
        l.Bind(api.EndTran, "SQLEndTran");
        l.Bind(api.GetInfo, "SQLGetInfoW");
        l.Bind(api.Tables, "SQLTablesW");
        l.Bind(api.Columns, "SQLColumnsW");
        l.Bind(api.PrimaryKeys, "SQLPrimaryKeysW");
        l.Bind(api.Statistics, "SQLStatisticsW");
        l.Bind(api.Procedures, "SQLProceduresW");
        l.Bind(api.ProcedureColumns, "SQLProcedureColumnsW");
        l.Bind(api.DataSources, "SQLDataSourcesW");
        // The narrow variants: the member ends in A, while the exported name has no suffix.
        // Functions without a second entry here, such as SQLGetInfoW, can be called in the wide
        // form only.
        l.Bind(api.DriverConnectA, "SQLDriverConnect");
        l.Bind(api.ExecDirectA, "SQLExecDirect");
        l.Bind(api.PrepareA, "SQLPrepare");
        l.Bind(api.DescribeColA, "SQLDescribeCol");
        l.Bind(api.ColAttributeA, "SQLColAttribute");
        l.Bind(api.GetDiagRecA, "SQLGetDiagRec");
        l.Bind(api.TablesA, "SQLTables");
        l.Bind(api.ColumnsA, "SQLColumns");
        l.Bind(api.PrimaryKeysA, "SQLPrimaryKeys");
        l.Bind(api.StatisticsA, "SQLStatistics");
    });
}
