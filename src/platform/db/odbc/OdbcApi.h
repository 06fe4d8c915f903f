#pragma once

#include "platform/db/DbLibrary.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <memory>

// The ODBC driver-manager functions (wide-character variants) resolved from a library opened
// at run time; the headers only supply the types.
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

    static std::shared_ptr<TOdbcApi> Load(const QString &file);
};
