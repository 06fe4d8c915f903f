/*
 * Turns export options into a configured exporter and a job that runs it. Run reads the live grid
 * manager and finishes the export before it returns; Prepare reads a TExportGridView and hands the
 * job back to the caller. Both send spreadsheet formats to a replaceable function and the rest to
 * PrepareText, which gets its access to cells and fields as callbacks and so serves either source.
 * The grid or view is held by reference and must outlive the job.
 */
#include "TabExportRunner.h"

#include "output/export/BaseExport.h"
#include "output/export/DelimExport.h"
#include "output/export/HTMLExport.h"
#include "output/export/XMLExport.h"

#include "platform/db/DbDataSet.h"
#include "platform/db/DbDateStyleText.h"
#include "platform/db/DbField.h"
#include "platform/db/DbTypes.h"
#include "resultgrid/grid/DataGrid.h"
#include "resultgrid/gridmgr/GridMgr.h"

#include "ExportGridView.h"

#include <QHash>

#include <memory>

namespace {
// Keeps the grid manager's large-object settings and puts them back on leaving.
class TBlobSettingsGuard
{
public:
    // The old values are saved before the body changes them. An inactive guard sets nothing on
    // entry, yet its destructor still writes the saved values back.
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

// Sets what the text exporters have in common; each case of PrepareText adds its own options.
// Without a range in the options the exporter keeps the range it started with.
template <typename E>
void PrepareExport(E &e, const TExportOptions &o, IKVGridInterface &grid, int bufferSize)
{
    if (o.GridRangeInfo)
        e.SetRangeInfo(o.GridRangeInfo);
    e.SetGrid(&grid);
    e.ExportHeaders = o.IncludeColumnHeaders;
    e.Encoding = o.RequestedEncoding;
    e.BufferSize = bufferSize;
}
} // namespace

// Only the start of the name counts, in any letter case, so "PostgreSQL" gives PostgreSQL. An
// unknown or empty name gives Standard.
TSqlLiteralStyle LiteralStyleForProtocol(const QString &Protocol)
{
    const QString p = Protocol.toLower();
    if (p.startsWith(QLatin1String("postgres")))
        return TSqlLiteralStyle::PostgreSQL;
    if (p.startsWith(QLatin1String("mysql")) || p.startsWith(QLatin1String("mariadb")))
        return TSqlLiteralStyle::MySQL;
    if (p.startsWith(QLatin1String("firebird")))
        return TSqlLiteralStyle::Firebird;
    return TSqlLiteralStyle::Standard;
}

// A missing grid or missing column information counts as not binary.
bool TTabExportRunner::IsBinaryColumn(int Col) const
{
    const TDataGrid *g = FGridMgr.DataGrid;
    const TColInfo *ci = g ? g->GetColInfo(Col, citDisplay) : nullptr;
    return ci && IsBinaryFieldType(TFieldType(ci->DataType));
}

namespace {
// Run and Prepare both branch on this, so these formats never reach PrepareText.
bool IsSpreadsheet(TExportFormat f)
{
    return f == efExcel || f == efCalc || f == efDirectExcel;
}

EExportError NotAvailable(TExportFormat f)
{
    return EExportError(QStringLiteral("Export to %1 is not available in this version.")
                            .arg(ExportNames::LongName(f)));
}
} // namespace

// Exports at once: the call at the very end runs the job that PrepareText returns.
void TTabExportRunner::Run(const TExportOptions &Options)
{
    const TExportFormat format = Options.CurrentExportFormat;
    if (IsSpreadsheet(format)) {
        if (!RunSpreadsheetExport)
            throw NotAvailable(format);
        RunSpreadsheetExport(Options);
        return;
    }
    const bool textBlobs = format == efCSV || format == efDelimited || format == efInsertStmts;
    // A named local, so the settings last until the job at the end of Run is done or has thrown.
    TBlobSettingsGuard guard(FGridMgr, textBlobs);
    // A column with a display format gives its text even unformatted: read the field.
    PrepareText(
        Options, FGridMgr, [this](int c) { return IsBinaryColumn(c); },
        [this](int c, int r) {
            // A missing field and a null value both give an empty QVariant.
            TDbField *f = FGridMgr.GetCellField(c, r);
            return !f || f->IsNull() ? QVariant() : f->Value();
        },
        [this](int c, int r) -> char {
            // The class is read at the data set's current record, so that must be row r's once
            // GetCellField returns. Without a field, or outside browse state, it is 0.
            const TDbField *f = FGridMgr.GetCellField(c, r);
            return f && f->DataSet()->State() == TDbDataSetState::Browse
                       ? f->DataSet()->StoredValueClass(f->DataSet()->RecNo(), f->Index())
                       : 0;
        },
        [this](int c) -> const TDbField * { return FGridMgr.GetCellField(c, 1); }, QuoteColumnName)();
}

// Does now what needs the connection and leaves the writing to the returned job. The callbacks
// keep a reference to View, not a copy.
std::function<void()> TTabExportRunner::Prepare(const TExportOptions &Options,
                                                TExportGridView &View)
{
    const TExportFormat format = Options.CurrentExportFormat;
    if (IsSpreadsheet(format)) {
        if (!PrepareSpreadsheetExport)
            throw NotAvailable(format);
        // Set before the function is called, so that it already finds the view switched.
        View.SetDatesAsValues(true);
        return PrepareSpreadsheetExport(Options, View);
    }
    // The same three formats for which Run turns on large objects; a change to one list belongs in
    // the other.
    if (format == efCSV || format == efDelimited || format == efInsertStmts)
        View.SetFetchBlobs(true);
    // The connection is the main thread's: the names are quoted here, once.
    std::function<QString(const QString &)> quote;
    // For other formats, or with no QuoteColumnName, quote stays an empty function.
    if (format == efInsertStmts && QuoteColumnName) {
        QHash<QString, QString> quoted;
        for (int c = 1; c <= View.GetColCount(); ++c) {
            const QString name = View.GetFieldName(c);
            quoted.insert(name, QuoteColumnName(name));
        }
        // The job carries its own copy of the map and so never calls QuoteColumnName. A name that
        // is not in the map comes back unquoted.
        quote = [quoted](const QString &name) { return quoted.value(name, name); };
    }
    return PrepareText(
        Options, View, [&View](int c) { return View.IsBinaryColumn(c); },
        [&View](int c, int r) { return View.RawValue(c, r); },
        [&View](int c, int r) { return View.ValueClass(c, r); },
        [&View](int c) { return View.ColumnField(c); }, quote);
}

// Creates and configures the exporter now; the returned job only calls Execute. The exporter is
// shared because std::function needs a copyable callable, and it lives as long as the last copy of
// the job. The callbacks serve INSERT statements alone.
std::function<void()> TTabExportRunner::PrepareText(const TExportOptions &Options,
                                                    IKVGridInterface &Grid,
                                                    std::function<bool(int)> Binary,
                                                    std::function<QVariant(int, int)> Raw,
                                                    std::function<char(int, int)> Class,
                                                    std::function<const TDbField *(int)> FieldOf,
                                                    std::function<QString(const QString &)> Quote)
{
    const TExportFormat format = Options.CurrentExportFormat;
    // Checked ahead of the format, so an empty name throws even for a format that would write
    // nothing.
    if (Options.Filename.isEmpty())
        throw EExportError(QStringLiteral("No file name was given for the export."));
    // Copied, because the job may run when Options is already gone.
    const QString file = Options.Filename;
    switch (format) {
    case efCSV: {
        auto e = std::make_shared<TCSVExport>();
        PrepareExport(*e, Options, Grid, BufferSize);
        e->AlwaysQualify = Options.AlwaysQualifyFields;
        e->SetUseSemicolon(Options.CSVUseSemiColon);
        return [e, file] { e->Execute(file); };
    }
    case efDelimited: {
        auto e = std::make_shared<TDelimExport>();
        PrepareExport(*e, Options, Grid, BufferSize);
        // The delimiter is taken whole, but only the first character of the qualifier; an empty
        // qualifier becomes the null QChar, as at(0) needs a character.
        e->FieldDelimiter = Options.FieldDelimiter;
        e->FieldQualifier =
            Options.FieldQualifier.isEmpty() ? QChar() : Options.FieldQualifier.at(0);
        e->RecordDelimiter = Options.RecordDelimiter;
        e->AlwaysQualify = Options.AlwaysQualifyFields;
        return [e, file] { e->Execute(file); };
    }
    case efHTML: {
        auto e = std::make_shared<THTMLExport>();
        PrepareExport(*e, Options, Grid, BufferSize);
        e->TableBorder = Options.HTMLTableBorder;
        e->UseGridAlignment = Options.HTMLUseGridAlignment;
        e->VerticalAlignment = Options.HTMLVerticalAlignment;
        e->PageTitle = Options.HTMLPageTitle;
        e->StyleSheetName = Options.HTMLStyleSheet;
        // An empty class name leaves the exporter's own in place, while the texts above are
        // assigned even when empty.
        if (!Options.HTMLTableClassName.isEmpty())
            e->TableClassName = Options.HTMLTableClassName;
        return [e, file] { e->Execute(file); };
    }
    case efXML: {
        auto e = std::make_shared<TXMLExport>();
        PrepareExport(*e, Options, Grid, BufferSize);
        return [e, file, rowSet = Options.XMLRowSetName] { e->Execute(file, rowSet); };
    }
    case efInsertStmts: {
        auto e = std::make_shared<TInsertStmtExport>();
        PrepareExport(*e, Options, Grid, BufferSize);
        e->UppercaseKeywords = Options.InsertUppercaseKeywords;
        e->UseDefaultForNullFields = Options.InsertUseDefaultForNull;
        e->LiteralStyle = LiteralStyle;
        // These callbacks are moved, as each has one user; FieldOf is copied into every lambda
        // that needs it.
        e->QuoteColumnName = std::move(Quote);
        e->IsBinaryColumn = std::move(Binary);
        e->RawValue = std::move(Raw);
        e->ValueClass = std::move(Class);
        e->IsZonedColumn = [FieldOf](int c) {
            return TExportGridView::IsZonedField(FieldOf(c));
        };
        e->IsSingleColumn = [FieldOf](int c) {
            return TExportGridView::IsSingleField(FieldOf(c));
        };
        // Gives an empty text when the value cannot be rewritten reliably, the text unchanged when
        // there is no field, no date style or an infinite date, and otherwise the ISO form. The
        // column's style decides the reading: 01/06/2026 is 1 June day first and January 6 month
        // first.
        e->IsoTimeText = [FieldOf](int c, const QString &Text) {
            const TDbField *f = FieldOf(c);
            // An array or a range of dates in the session's style: psql at its defaults would
            // read "{01/06/2026}" as another day, and its parts cannot be told apart here.
            if (f && !f->Desc().InnerDateStyle.isEmpty() && DbDateStyleText::HoldsStyledDate(Text))
                return QString();
            if (!f || f->Desc().DateStyle.isEmpty() || Text == u"infinity" ||
                Text == u"-infinity")
                return Text;
            return DbDateStyleText::IsoText(Text, f->Desc().DateStyle, f->Desc().TimeZone,
                                            StorageForFieldType(f->DataType()),
                                            TExportGridView::IsZonedField(f));
        };
        e->IsBitColumn = [FieldOf](int c) { return TExportGridView::IsBitField(FieldOf(c)); };
        // Other literal styles leave TimestampZone unset here. The result has three cases: no
        // value for a column without a zone, an empty text for an unknown zone, otherwise the zone
        // of the field.
        if (LiteralStyle == TSqlLiteralStyle::MySQL)
            e->TimestampZone = [FieldOf, &Grid](int c) -> std::optional<QString> {
                const TDbField *f = FieldOf(c);
                // Without its field (the session has ended) a TIMESTAMP column cannot be told
                // from a zone-free one: its zone counts as unknown.
                if (!f)
                    return Grid.GetColDataType(c) == idtDate ? std::optional<QString>(QString())
                                                             : std::nullopt;
                // The comparison is case-sensitive: only a type name in capitals counts as a
                // TIMESTAMP.
                if (f->Desc().TypeName != u"TIMESTAMP")
                    return std::nullopt;
                return f->Desc().TimeZone;
            };
        return [e, file, table = Options.InsertTableName] { e->Execute(file, table); };
    }
    default:
        // The caller always gets something it can call; for these formats it writes no file.
        return [] {};
    }
}
