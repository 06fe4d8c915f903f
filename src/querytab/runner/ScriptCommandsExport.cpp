/*
 * Runs EXPORT on the grid's current data by parsing the statement into options, converting their
 * file names and handing them to the tab's RunExport callback.
 */
#include "ExportCommandParse.h"
#include "ScriptCommands.h"

#include "platform/files/FileNames.h"
#include "querytab/spool/TabSpool.h"
#include "resultgrid/gridmgr/GridMgr.h"


void TScriptCommands::RunExportCommand(const QString &Statement)
{
    if (!C.GridMgr.HasData())
        throw EScriptError(QStringLiteral("No current data to export."), seError);
    TExportOptions options;
    ParseExportCommand(Statement, C.Spool.SetEncodingName, FileNames::CurrentFolder(), options);
    // The conversion looks up the encoding by State.currStatementNum, so it must happen while this
    // statement is the current one.
    options.Filename = FileNameAsWritten(options.Filename);
    if (!options.SpreadTemplateFileName.isEmpty())
        options.SpreadTemplateFileName = FileNameAsWritten(options.SpreadTemplateFileName);
    // Calling an empty std::function would throw std::bad_function_call instead of a script error.
    if (!RunExport)
        throw EScriptError(QStringLiteral("This window cannot export."), seError);
    RunExport(options);
}
