#pragma once

// The rows of a query from the server of TAVRIMOOR_TEST_PG in an offscreen result grid, as a
// tab shows them.
#include "BenchPgConnect.h"

#include "platform/db/DbQuery.h"
#include "resultgrid/grid/DataGrid.h"
#include "resultgrid/gridmgr/GridMgr.h"

struct TBenchPgGrid
{
    TBenchPgGrid(const QString &server, const QString &sql) : Query(&Conn), Mgr(&Grid)
    {
        BenchPgConnect(Conn, server);
        Query.SetSQL(sql);
        Query.Open();
        Grid.resize(1000, 700);
        Mgr.ConnectGrid();
        Mgr.SetDataSet(&Query, -1, true);
    }
    int Rows() { return Grid.GetRowCount(citDisplay); }
    int Cols() { return Grid.GetColCount(citDisplay); }

    TDbConnection Conn;
    TDbQuery Query;
    TDataGrid Grid;
    TGridMgr Mgr;
};
