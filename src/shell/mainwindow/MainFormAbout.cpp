// The About box, the tab order dialog and the connection diagnostics window.
#include "MainForm.h"
#include "NoTabStatus.h"

#include "connections/connmanager/ZConnManager.h"
#include "editoraids/editor/SqlEditor.h"
#include "foundation/dialogs/DialogProvider.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "foundation/version/DiagnosticUtils.h"
#include "querytab/tabform/TabForm.h"
#include "shell/about/AboutBox.h"
#include "shell/about/DiagnosticsForm.h"
#include "shell/about/DiagnosticsReport.h"
#include "shell/taborder/TabOrderForm.h"
#include "shell/tabs/MainTabWidget.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTabBar>

void TMainForm::ShowAboutBox()
{
    TAboutBox box(this);
    CenterFormOnForm(&box, this, true);
    ExecDialog(box);
}

// The dialog works on its own rows, each pairing a caption with the tab's page widget, so nothing
// in the tab control changes until it is accepted. Rows are matched back to tabs by page, since
// positions shift as tabs move.
void TMainForm::ReOrderorrenametabs1Click()
{
    TTabOrderForm form(this);
    for (int i = 0; i < TabCount(); ++i)
        form.AddTab(MainPageControl->Caption(i), MainPageControl->widget(i));
    form.SelectRow(CurrentTabIndex());
    CenterFormOnForm(&form, this, true);
    if (ExecDialog(form) != QDialog::Accepted)
        return;
    form.FinishEdit(true); // an edit still open counts as typed
    QWidget *current = MainPageControl->currentWidget();
    // Rows are placed from the top down. With tabs A, B, C and the wanted order C, A, B, row 0
    // moves C from 2 to 0, which already leaves A at 1 and B at 2, so the later rows move nothing.
    for (int row = 0; row < form.Count(); ++row) {
        const int at = MainPageControl->indexOf(form.Page(row));
        if (at < 0)
            continue; // closed meanwhile
        // The count check keeps the target position in range when there are now fewer tabs than
        // rows.
        if (at != row && row < TabCount())
            MainPageControl->tabBar()->moveTab(at, row);
        // The index is looked up again because the move has made the earlier one stale.
        MainPageControl->SetCaption(MainPageControl->indexOf(form.Page(row)), form.Caption(row));
    }
    if (current)
        MainPageControl->setCurrentWidget(current);
}

QStringList TMainForm::DiagnosticsReportLines()
{
    TOptionHandler &o = *GetOptionHandler();
    QStringList lines;
    lines << GetProgramInfoReport(GetAppManager().AppDisplayName());
    lines << FConn.GetDatabaseDiagnostics();
    lines << GetOSInfoReport() << GetScreenInfoReport();
    std::optional<TDiagnosticFonts> fonts;
    // Without a tab the fonts stay unset and the status bar says so, but the rest of the report is
    // still built.
    if (TTabForm *tab = TabCount() > 0 ? TabAt(CurrentTabIndex()) : nullptr) {
        TOptionFont grid;
        o.SetFontFromOption(QStringLiteral("SpreadFont2"), grid);
        fonts = TDiagnosticFonts{GetFontDescription(QApplication::font()),
                                 GetFontDescription(tab->Editor().font()),
                                 GetFontDescription(grid.Font)};
    } else {
        SetPassingStatus(NoTabStatus());
    }
    lines << DiagnosticsMiscLines(fonts, o.GetOption(QStringLiteral("DefaultDataDateFormat")),
                                  o.GetOption(QStringLiteral("DefaultDataTimeFormat")));
    return lines;
}

void TMainForm::ConnectionDiagnostics1Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QStringList lines;
    // Override cursors stack, so each one set needs its own restore, on the failure path too. The
    // normal restore comes before the dialog opens, or the wait cursor would stay over it.
    try {
        lines = DiagnosticsReportLines();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    TConnDiagnosticsForm form(this);
    form.Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    CenterFormOnForm(&form, this, true);
    ExecDialog(form);
}
