/*
 * Declares the export options with their default texts and keeps one handler for the whole
 * process. GetExportOptionHandler builds it on first use and runs SetupOptions, which declares the
 * options and then loads the saved values. The dialog and TExportOptions look options up by these
 * same names, so a name changed here must change there too.
 */
#include "ExportOptionHandler.h"

#include <memory>

void TExportOptionHandler::SetupOptions()
{
    const auto add = [this](const char *name, const QString &value) {
        AddOption(QString::fromLatin1(name), value);
    };
    add("IncludeColumnHeaders", QStringLiteral("1"));
    add("FieldDelimiter", QStringLiteral("\t"));
    add("RecordDelimiter", QStringLiteral("\r\n"));
    add("FieldQualifier", QStringLiteral("\""));
    add("AlwaysQualifyFields", QStringLiteral("0"));
    add("CSVUseSemiColon", QStringLiteral("0"));
    add("HTMLUseGridAlignment", QStringLiteral("0"));
    add("HTMLTableBorder", QStringLiteral("1"));
    add("HTMLPageTitle", QString());
    add("HTMLVerticalAlignment", QStringLiteral("0"));
    add("HTMLStyleSheet", QString());
    add("HTMLTableClassName", QStringLiteral("DataTable"));
    add("XMLRowSetName", QStringLiteral("DATA"));
    add("SpreadsheetTemplateFileName", QString());
    add("SpreadsheetWorksheetName", QString());
    add("SpreadsheetExportEmptyStringsAsNull", QStringLiteral("0"));
    add("SpreadsheetForceCellByCellTransferMethod", QStringLiteral("0"));
    add("SpreadsheetStartCell", QStringLiteral("A1"));
    add("SpreadsheetIncludeSQL", QStringLiteral("0"));
    add("InsertUppercaseKeywords", QStringLiteral("0"));
    add("InsertUseDefaultForNull", QStringLiteral("0"));
    // Comes last, when the options and their defaults are already declared.
    LoadFromRegistry();
}

namespace {
std::unique_ptr<TExportOptionHandler> &Instance()
{
    // Both the getter and the reset reach the one static pointer through this reference.
    static std::unique_ptr<TExportOptionHandler> handler;
    return handler;
}
} // namespace

TExportOptionHandler *GetExportOptionHandler()
{
    auto &handler = Instance();
    if (!handler) {
        handler = std::make_unique<TExportOptionHandler>(
            QStringLiteral("\\Software\\Korvane\\Tavrimoor"), QStringLiteral("Export Options"));
        handler->SetupOptions();
    }
    return handler.get();
}

// Pointers handed out earlier by GetExportOptionHandler dangle after this call.
void ResetExportOptionHandler()
{
    Instance().reset();
}
