#pragma once

#include "output/export/ExportOptions.h"
#include "output/export/InsertStmtExport.h"

#include <functional>

class TGridMgr;

// The common routine of every export from a tab: builds the exporter of the options' format,
// hands it the grid manager and the range, and runs it. The text formats that write large
// objects get them as hexadecimal text for the duration; the grid manager's settings come
// back afterwards, also after a failure.
class TTabExportRunner
{
public:
    explicit TTabExportRunner(TGridMgr &GridMgr) : FGridMgr(GridMgr) {}

    void Run(const TExportOptions &Options);

    // How INSERT scripts write literals and column names for the logged-in server.
    TSqlLiteralStyle LiteralStyle = TSqlLiteralStyle::Standard;
    std::function<QString(const QString &)> QuoteColumnName;
    // The workbook and live spreadsheet exports (they arrive separately); unset: a clear
    // error says they are not available.
    std::function<void(const TExportOptions &)> RunSpreadsheetExport;
    // Bytes buffered by the file exporters (tests shrink it).
    int BufferSize = 32768;

private:
    bool IsBinaryColumn(int Col) const;
    TGridMgr &FGridMgr;
};

// The literal style of a protocol name ("postgresql", "mysql", ...).
TSqlLiteralStyle LiteralStyleForProtocol(const QString &Protocol);
