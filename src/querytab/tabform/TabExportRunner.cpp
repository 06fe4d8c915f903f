#include "TabExportRunner.h"

#include "output/export/BaseExport.h"
#include "output/export/DelimExport.h"
#include "output/export/HTMLExport.h"
#include "output/export/XMLExport.h"

#include "platform/db/DbField.h"
#include "platform/db/DbTypes.h"
#include "resultgrid/grid/DataGrid.h"
#include "resultgrid/gridmgr/GridMgr.h"

namespace {
// Keeps the grid manager's large-object settings and puts them back on leaving.
class TBlobSettingsGuard
{
public:
    TBlobSettingsGuard(TGridMgr &m, bool active)
        : FMgr(m), FActive(active), FFetch(m.FetchBlobs), FHex(m.BlobsAsHex)
    {
        if (FActive) {
            m.FetchBlobs = true;
            m.BlobsAsHex = true;
        }
    }
    ~TBlobSettingsGuard()
    {
        FMgr.FetchBlobs = FFetch;
        FMgr.BlobsAsHex = FHex;
    }

private:
    TGridMgr &FMgr;
    bool FActive, FFetch, FHex;
};

template <typename E> void Prepare(E &e, const TExportOptions &o, TGridMgr &grid, int bufferSize)
{
    if (o.GridRangeInfo)
        e.SetRangeInfo(o.GridRangeInfo);
    e.SetGrid(&grid);
    e.ExportHeaders = o.IncludeColumnHeaders;
    e.Encoding = o.RequestedEncoding;
    e.BufferSize = bufferSize;
}
} // namespace

TSqlLiteralStyle LiteralStyleForProtocol(const QString &Protocol)
{
    const QString p = Protocol.toLower();
    if (p.startsWith(QLatin1String("postgres")))
        return TSqlLiteralStyle::PostgreSQL;
    if (p.startsWith(QLatin1String("mysql")) || p.startsWith(QLatin1String("mariadb")))
        return TSqlLiteralStyle::MySQL;
    return TSqlLiteralStyle::Standard;
}

bool TTabExportRunner::IsBinaryColumn(int Col) const
{
    const TDataGrid *g = FGridMgr.DataGrid;
    const TColInfo *ci = g ? g->GetColInfo(Col, citDisplay) : nullptr;
    return ci && IsBinaryFieldType(TFieldType(ci->DataType));
}

void TTabExportRunner::Run(const TExportOptions &Options)
{
    const TExportFormat format = Options.CurrentExportFormat;
    if (format == efExcel || format == efCalc || format == efDirectExcel) {
        if (!RunSpreadsheetExport)
            throw EExportError(QStringLiteral("Export to %1 is not available in this version.")
                                   .arg(ExportNames::LongName(format)));
        RunSpreadsheetExport(Options);
        return;
    }
    if (Options.Filename.isEmpty())
        throw EExportError(QStringLiteral("No file name was given for the export."));
    const bool textBlobs = format == efCSV || format == efDelimited || format == efInsertStmts;
    TBlobSettingsGuard guard(FGridMgr, textBlobs);
    switch (format) {
    case efCSV: {
        TCSVExport e;
        Prepare(e, Options, FGridMgr, BufferSize);
        e.AlwaysQualify = Options.AlwaysQualifyFields;
        e.SetUseSemicolon(Options.CSVUseSemiColon);
        e.Execute(Options.Filename);
        break;
    }
    case efDelimited: {
        TDelimExport e;
        Prepare(e, Options, FGridMgr, BufferSize);
        e.FieldDelimiter = Options.FieldDelimiter;
        e.FieldQualifier =
            Options.FieldQualifier.isEmpty() ? QChar() : Options.FieldQualifier.at(0);
        e.RecordDelimiter = Options.RecordDelimiter;
        e.AlwaysQualify = Options.AlwaysQualifyFields;
        e.Execute(Options.Filename);
        break;
    }
    case efHTML: {
        THTMLExport e;
        Prepare(e, Options, FGridMgr, BufferSize);
        e.TableBorder = Options.HTMLTableBorder;
        e.UseGridAlignment = Options.HTMLUseGridAlignment;
        e.VerticalAlignment = Options.HTMLVerticalAlignment;
        e.PageTitle = Options.HTMLPageTitle;
        e.StyleSheetName = Options.HTMLStyleSheet;
        if (!Options.HTMLTableClassName.isEmpty())
            e.TableClassName = Options.HTMLTableClassName;
        e.Execute(Options.Filename);
        break;
    }
    case efXML: {
        TXMLExport e;
        Prepare(e, Options, FGridMgr, BufferSize);
        e.Execute(Options.Filename, Options.XMLRowSetName);
        break;
    }
    case efInsertStmts: {
        TInsertStmtExport e;
        Prepare(e, Options, FGridMgr, BufferSize);
        e.UppercaseKeywords = Options.InsertUppercaseKeywords;
        e.UseDefaultForNullFields = Options.InsertUseDefaultForNull;
        e.LiteralStyle = LiteralStyle;
        e.QuoteColumnName = QuoteColumnName;
        e.IsBinaryColumn = [this](int c) { return IsBinaryColumn(c); };
        // A column with a display format gives its text even unformatted: read the field.
        e.RawValue = [this](int c, int r) {
            TDbField *f = FGridMgr.GetCellField(c, r);
            return !f || f->IsNull() ? QVariant() : f->Value();
        };
        e.Execute(Options.Filename, Options.InsertTableName);
        break;
    }
    default:
        break;
    }
}
