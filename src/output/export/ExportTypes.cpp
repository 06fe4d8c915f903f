#include "ExportTypes.h"

namespace ExportNames {

QString ShortName(TExportFormat Format)
{
    switch (Format) {
    case efCSV: return QStringLiteral("CSV");
    case efDelimited: return QStringLiteral("Custom");
    case efHTML: return QStringLiteral("HTML");
    case efXML: return QStringLiteral("XML");
    case efExcel: return QStringLiteral("Excel");
    case efCalc: return QStringLiteral("Calc");
    case efDirectExcel: return QStringLiteral("Excel File");
    case efInsertStmts: return QStringLiteral("Insert Script");
    }
    return QString();
}

QString LongName(TExportFormat Format)
{
    switch (Format) {
    case efCSV: return QStringLiteral("CSV");
    case efDelimited: return QStringLiteral("Custom Delimited");
    case efHTML: return QStringLiteral("HTML");
    case efXML: return QStringLiteral("XML");
    case efExcel: return QStringLiteral("Excel");
    case efCalc: return QStringLiteral("Calc (OpenOffice/LibreOffice)");
    case efDirectExcel: return QStringLiteral("Excel File (Excel not needed)");
    case efInsertStmts: return QStringLiteral("Insert Statements");
    }
    return QString();
}

QString IncludeSQLCaption(TIncludeSQLOption Option)
{
    switch (Option) {
    case isNone: return QStringLiteral("No SQL");
    case isAboveData: return QStringLiteral("SQL above data");
    case isBelowData: return QStringLiteral("SQL below data");
    case isNextSheet: return QStringLiteral("SQL on next sheet");
    }
    return QString();
}

QString FileFilter(TExportFormat Format)
{
    switch (Format) {
    case efCSV: return QStringLiteral("Comma Delimited (*.csv)|*.csv");
    case efDelimited: return QStringLiteral("Tab Delimited (*.txt)|*.txt");
    case efHTML: return QStringLiteral("HTML (*.html)|*.html");
    case efXML: return QStringLiteral("XML (*.xml)|*.xml");
    case efDirectExcel:
        return QStringLiteral("Excel Workbook (*.xlsx)|*.xlsx|Excel 97-2003 Workbook (*.xls)|*.xls");
    case efInsertStmts: return QStringLiteral("Insert Statements (*.sql)|*.sql");
    case efExcel:
    case efCalc: break;
    }
    return QString();
}

QString DefaultExtension(TExportFormat Format)
{
    switch (Format) {
    case efCSV: return QStringLiteral("csv");
    case efDelimited: return QStringLiteral("txt");
    case efHTML: return QStringLiteral("html");
    case efXML: return QStringLiteral("xml");
    case efDirectExcel: return QStringLiteral("xlsx");
    case efInsertStmts: return QStringLiteral("sql");
    case efExcel:
    case efCalc: break;
    }
    return QString();
}

} // namespace ExportNames
