#include "resultgrid/gridmgr/GridRowFilter.h"

#include "platform/db/DbDataSet.h"
#include "resultgrid/grid/DataGrid.h"
#include "resultgrid/gridmgr/GridMgr.h"

#include <QStringList>

QString TGridRowFilter::FilterText(const QString &QuotedName, bool IsNull, const QString &CellText)
{
    if (IsNull)
        return QuotedName + QStringLiteral(" is null");
    QString literal = CellText;
    literal.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QuotedName + QStringLiteral(" = '") + literal + QLatin1Char('\'');
}

namespace {

// The text the grid shows for a data cell (the null text left out).
QString shownText(TGridMgr &Mgr, int DataCol, int RecNo)
{
    return Mgr.DataGrid->Model().ValueToText(Mgr.GetGridCellData(DataCol, RecNo, true), false);
}

// The value a data cell holds, whatever format shows it; null for a null.
QVariant heldValue(TGridMgr &Mgr, int DataCol, int RecNo)
{
    TDbDataSet *ds = Mgr.GetDataSet();
    ds->SetRecNo(RecNo);
    const TDbField *f = ds->Fields(DataCol - 1);
    return !f || f->IsNull() ? QVariant() : f->Value();
}

// Binds the data set again for its new rows; the columns keep the formats the user gave them,
// the sort arrows of the order the rows keep, and the places and widths the user gave them
// (as sorting does), and a browsing grid keeps browsing (a result run for editing would
// otherwise go back into edit mode without its toolbar).
void rebind(TGridMgr &Mgr, TDbDataSet *ds)
{
    TDataGrid &grid = *Mgr.DataGrid;
    const bool browsing = grid.GridMode() == gmBrowse;
    QStringList formats;
    QList<TSortDir> sorts;
    for (int c = 1; c <= grid.GetDataColCount(); ++c)
        if (const TColInfo *ci = grid.GetColInfo(c, citData)) {
            formats << ci->DisplayFormatString;
            sorts << ci->SortDir;
        }
    QList<int> order, widths; // the data column and width at each display place
    for (int d = 1; d <= grid.GetColCount(citDisplay); ++d)
        if (const TColInfo *ci = grid.GetColInfo(d, citDisplay)) {
            order << ci->DataCol();
            widths << grid.ColWidths(d);
        }
    Mgr.SetDataSet(ds, -1, browsing);
    for (int c = 1; c <= formats.size(); ++c)
        if (TColInfo *ci = grid.GetColInfo(c, citData)) {
            ci->DisplayFormatString = formats[c - 1];
            ci->SortDir = sorts[c - 1];
        }
    if (grid.GetColCount(citDisplay) != order.size())
        return;
    for (int d = 1; d <= order.size(); ++d) {
        for (int from = d; from <= order.size(); ++from) {
            const TColInfo *ci = grid.GetColInfo(from, citDisplay);
            if (ci && ci->DataCol() == order[d - 1]) {
                if (from != d)
                    grid.MoveColumnTo(from, d);
                break;
            }
        }
        grid.SetColWidths(d, widths[d - 1]);
    }
}

} // namespace

void TGridRowFilter::Apply(TGridMgr &Mgr, int DataCol, int RecNo)
{
    TDbDataSet *ds = Mgr.GetDataSet();
    if (!ds || !Mgr.DataGrid)
        return;
    const QVariant value = heldValue(Mgr, DataCol, RecNo);
    const bool isNull = value.isNull();
    const QString text = isNull ? QString() : shownText(Mgr, DataCol, RecNo);
    // A display format can show other values alike ("15.03.67" for 1967 and 2067): the value
    // itself must match too, in its exact text.
    const QString exact = isNull ? QString() : value.toString();
    try {
        ds->SetRowFilter([&Mgr, DataCol, isNull, text, exact](int rec) {
            const QVariant v = heldValue(Mgr, DataCol, rec);
            if (isNull || v.isNull())
                return isNull && v.isNull();
            return v.toString() == exact && shownText(Mgr, DataCol, rec) == text;
        });
        rebind(Mgr, ds);
    } catch (...) {
        Remove(Mgr);
        throw;
    }
}

void TGridRowFilter::Remove(TGridMgr &Mgr)
{
    TDbDataSet *ds = Mgr.GetDataSet();
    if (!ds)
        return;
    ds->ClearRowFilter();
    rebind(Mgr, ds);
}
