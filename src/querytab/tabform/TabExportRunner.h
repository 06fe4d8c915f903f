#pragma once

#include "output/export/ExportOptions.h"
#include "output/export/InsertStmtExport.h"

#include <functional>

class IKVGridInterface;
class TDbField;
class TExportGridView;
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
    // Builds the exporter of the options over View (main thread: settings, captions, formats
    // and the names INSERT quotes are taken here) and returns the call that walks the rows and
    // writes the file, which may run on another thread while View's rows stay unchanged.
    std::function<void()> Prepare(const TExportOptions &Options, TExportGridView &View);

    // How INSERT scripts write literals and column names for the logged-in server.
    TSqlLiteralStyle LiteralStyle = TSqlLiteralStyle::Standard;
    std::function<QString(const QString &)> QuoteColumnName;
    // The workbook and live spreadsheet exports (they arrive separately); unset: a clear
    // error says they are not available.
    std::function<void(const TExportOptions &)> RunSpreadsheetExport;
    // The same built over a given grid, returning the call that writes (see Prepare).
    std::function<std::function<void()>(const TExportOptions &, IKVGridInterface &)>
        PrepareSpreadsheetExport;
    // Bytes buffered by the file exporters (tests shrink it).
    int BufferSize = 32768;

private:
    bool IsBinaryColumn(int Col) const;
    // The exporter of a text format over Grid; Binary, Raw, Class and FieldOf serve INSERT
    // scripts.
    std::function<void()> PrepareText(const TExportOptions &Options, IKVGridInterface &Grid,
                                      std::function<bool(int)> Binary,
                                      std::function<QVariant(int, int)> Raw,
                                      std::function<char(int, int)> Class,
                                      std::function<const TDbField *(int)> FieldOf,
                                      std::function<QString(const QString &)> Quote);
    TGridMgr &FGridMgr;
};

// The literal style of a protocol name ("postgresql", "mysql", ...).
TSqlLiteralStyle LiteralStyleForProtocol(const QString &Protocol);
