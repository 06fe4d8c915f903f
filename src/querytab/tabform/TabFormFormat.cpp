// The tab's column format command: number and date display formats for the selected result
// columns, and their COLUMN settings for later results.
#include "TabForm.h"

#include "querytab/rundialogs/DateFormatForm.h"
#include "querytab/rundialogs/FormatNumberForm.h"
#include "querytab/tabform/ColumnFormatRule.h"

#include "foundation/dialogs/DialogProvider.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"

#include <QCheckBox>

#include <vector>

namespace {

// Where the date dialog keeps its history.
QString FormatHistoryKey()
{
    // Without a registry key no path is built, and the date dialog gets an empty history key.
    const TKorvaneAppManager &app = GetAppManager();
    return app.RegKey().isEmpty() ? QString() : app.GetRegPath(QStringLiteral("FormatEntry"));
}

} // namespace

// Works in two stages: it first collects the selected columns, then either clears their formats or
// asks for new ones through a dialog. Nothing is changed until the dialog has been accepted, so a
// refusal or a cancel leaves columns and settings as they were.
void TTabForm::FormatColumn(bool Clear)
{
    TDataGrid &grid = ResultsGrid();
    // The grid's own copy holds finished texts: a format would change nothing shown.
    if (grid.UsingDataCache()) {
        ShowMessageDialog(QStringLiteral("Can't format cached data."), mtInformation, {mbOK});
        return;
    }
    if (!GridManager.HasData())
        return;
    // The two lists are filled in step: kinds describes the columns for the plan, columns is what
    // gets changed. A selected column without column info is in neither.
    std::vector<TColInfo *> columns;
    std::vector<TColumnFormatRule::TColumn> kinds;
    for (int col : grid.GetSelectedCols(true))
        if (TColInfo *info = grid.GetColInfo(col, citDisplay)) {
            columns.push_back(info);
            kinds.push_back(
                {GridManager.IsFieldaNumber(col), GridManager.IsFieldaDate(col), info->DataType});
        }
    // The stored setting goes along with the shown format; left in place, it would still apply to
    // later results.
    if (Clear) {
        for (TColInfo *info : columns) {
            info->DisplayFormatString.clear();
            VarManager.ClearColumnSetting(info->FieldName, csFormat);
        }
        // Changing the column info here does not repaint by itself, so the grid is told to redraw.
        grid.viewport()->update();
        return;
    }
    // One plan covers the whole selection, since a single dialog has to serve all its columns. A
    // refusal without a text ends the command silently.
    const TColumnFormatRule::TPlan plan = TColumnFormatRule::Plan(kinds);
    if (plan.Kind == TColumnFormatRule::fkRefused) {
        if (!plan.Refusal.isEmpty())
            ShowMessageDialog(plan.Refusal, mtInformation, {mbOK});
        return;
    }
    bool keep = false;
    std::vector<QString> formats;
    if (plan.Kind == TColumnFormatRule::fkNumber) {
        TFormatNumberForm dialog(this);
        // The dialog starts from a default format, not from the one a selected column has now.
        dialog.SetCurrentFormat(TColumnFormatNumeric());
        if (ExecDialog(dialog) != QDialog::Accepted)
            return;
        TColumnFormatNumeric chosen;
        dialog.GetCurrentFormat(chosen);
        // Each number column gets the same format string.
        formats.assign(columns.size(), chosen.GetFormatString());
        keep = dialog.PersistentCheckbox->isChecked();
    } else {
        TDateFormatForm dialog(this);
        dialog.SetDateFormat(QString());
        dialog.SetTimeFormat(QString());
        dialog.SetUseInFuture(false);
        if (!dialog.Execute(plan.EntryType, TFormatEntryOptions(feoAllowNones | feoShowUseInFuture),
                            FormatHistoryKey(), QStringLiteral("FormatHist")))
            return;
        // A date format depends on the column's own type, so columns of different types in one
        // selection can end up with different strings from the same dialog.
        for (const TColInfo *info : columns)
            formats.push_back(TColumnFormatRule::FormatFor(info->DataType, dialog.GetDateFormat(),
                                                           dialog.GetTimeFormat(),
                                                           dialog.GetTimestampFormat()));
        keep = dialog.GetUseInFuture();
    }
    // formats holds one entry per column in the same order, whichever dialog filled it, so one
    // index serves both lists.
    for (size_t i = 0; i < columns.size(); ++i) {
        columns[i]->DisplayFormatString = formats[i];
        if (keep && !columns[i]->FieldName.isEmpty()) // a column without a name has no setting
            VarManager.AddColumnSetting(columns[i]->FieldName, csFormat, formats[i]);
    }
    grid.viewport()->update();
}
