#pragma once

#include "platform/db/DbLibrary.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <memory>

// The ODBC driver-manager functions resolved from a library opened at run time; the headers only
// supply the types. The wide-character variants serve most drivers; drivers that have only the
// narrow ones (the SQLite3 driver) get UTF-8 text through the narrow variants, because the
// driver manager's own conversion cuts every character to its low byte.
struct TOdbcApi
{
    TDbLibrary Library;

    decltype(&::SQLAllocHandle) AllocHandle;
    decltype(&::SQLFreeHandle) FreeHandle;
    decltype(&::SQLSetEnvAttr) SetEnvAttr;
    decltype(&::SQLSetConnectAttrW) SetConnectAttr;
    decltype(&::SQLGetConnectAttrW) GetConnectAttr;
    decltype(&::SQLDriverConnectW) DriverConnect;
    decltype(&::SQLDisconnect) Disconnect;
    decltype(&::SQLExecDirectW) ExecDirect;
    decltype(&::SQLPrepareW) Prepare;
    decltype(&::SQLExecute) Execute;
    decltype(&::SQLBindParameter) BindParameter;
    decltype(&::SQLNumResultCols) NumResultCols;
    decltype(&::SQLDescribeColW) DescribeCol;
    decltype(&::SQLColAttributeW) ColAttribute;
    decltype(&::SQLFetch) Fetch;
    decltype(&::SQLGetData) GetData;
    decltype(&::SQLRowCount) RowCount;
    decltype(&::SQLMoreResults) MoreResults;
    decltype(&::SQLFreeStmt) FreeStmt;
    decltype(&::SQLCancel) Cancel;
    decltype(&::SQLGetDiagRecW) GetDiagRec;
    decltype(&::SQLEndTran) EndTran;
    decltype(&::SQLGetInfoW) GetInfo;
    decltype(&::SQLTablesW) Tables;
    decltype(&::SQLColumnsW) Columns;
    decltype(&::SQLPrimaryKeysW) PrimaryKeys;
    decltype(&::SQLStatisticsW) Statistics;
    decltype(&::SQLProceduresW) Procedures;
    decltype(&::SQLProcedureColumnsW) ProcedureColumns;
    decltype(&::SQLDataSourcesW) DataSources;

    decltype(&::SQLDriverConnect) DriverConnectA;
    decltype(&::SQLExecDirect) ExecDirectA;
    decltype(&::SQLPrepare) PrepareA;
    decltype(&::SQLDescribeCol) DescribeColA;
    decltype(&::SQLColAttribute) ColAttributeA;
    decltype(&::SQLGetDiagRec) GetDiagRecA;
    decltype(&::SQLTables) TablesA;
    decltype(&::SQLColumns) ColumnsA;
    decltype(&::SQLPrimaryKeys) PrimaryKeysA;
    decltype(&::SQLStatistics) StatisticsA;

    static std::shared_ptr<TOdbcApi> Load(const QString &file);
};
