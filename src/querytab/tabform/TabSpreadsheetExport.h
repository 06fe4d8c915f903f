#pragma once

#include "output/export/ExportOptions.h"

#include <memory>

class IKVGridInterface;
class TGridMgr;
class TSpreadExport;

// How a query tab runs the three spreadsheet exports: the exporter of the options' format
// (a workbook file, live Calc, live Excel) with the options' settings, the application's
// default template and empty-text choice, and the text of the query behind the result.
class TTabSpreadsheetExport
{
public:
    explicit TTabSpreadsheetExport(IKVGridInterface &Grid) : FGrid(Grid) {}

    // The query text that "Include SQL" puts on the sheet.
    QString SQLText;

    void Run(const TExportOptions &Options);
    // The exporter Run executes, built and prepared (on the main thread: it reads the
    // application's options); its Execute may then run on another thread.
    std::unique_ptr<TSpreadExport> Build(const TExportOptions &Options) const;
    // The settings every spreadsheet exporter shares.
    void Prepare(TSpreadExport &Export, const TExportOptions &Options) const;

private:
    IKVGridInterface &FGrid;
};

// The SQL of the query whose rows a grid manager shows; empty for any other data set.
QString ResultQueryText(const TGridMgr &GridMgr);
