// The print commands: page settings, SQL text and results, printed or previewed.
#include "MainForm.h"

#include "connections/connmanager/ZConnManager.h"
#include "connections/logins/LoginItem.h"
#include "editoraids/editor/SqlEditor.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "output/printing/GridPrinter.h"
#include "output/printing/PageOptions.h"
#include "output/printing/PrinterInfo.h"
#include "output/printing/PrintingSystem.h"
#include "output/printing/SqlTextPrinter.h"
#include "querytab/tabform/TabForm.h"

#include <QFileInfo>
#include <QImage>
#include <QPlainTextEdit>
#include <QScopeGuard>

#include <optional>

TKorvanePrintingSystem &TMainForm::PrintSystem()
{
    if (!FPrintingSystem) {
        FPrintingSystem = std::make_unique<TKorvanePrintingSystem>(GetPageOptions());
        FPrintingSystem->RegistryBasePath = GetAppManager().RegKey();
        FPrintingSystem->RegistrySection = QStringLiteral("PagePrintSettings");
    }
    return *FPrintingSystem;
}

void TMainForm::StartPrintCommand(TTabForm &Tab)
{
    TKorvanePrintingSystem &bps = PrintSystem();
    const QString caption = TabSheetCaption(CurrentTabIndex());
    bps.FWorkspaceName = WorkspaceFile.isEmpty() ? QString() : QFileInfo(WorkspaceFile).fileName();
    bps.PrintJobName = GetAppManager().AppDisplayName() + QStringLiteral(" - ") + caption;
    bps.PrintTitle = caption;
    // {username} and {account} are the logged-in user, empty without a login.
    bps.PrintUsername =
        FConn.Connected() && FConn.LoginItem() ? FConn.LoginItem()->Username : QString();
    Q_UNUSED(Tab);
}

bool TMainForm::PrintStillRunning()
{
    if (!FPrintingSystem || !FPrintingSystem->Printing())
        return false;
    ShowMessageDialog(QStringLiteral("A print is still running."), mtInformation, {mbOK});
    return true;
}

void TMainForm::PageSettings1Click()
{
    TTabForm *tab = GetCurrentTabForm(false);
    if (!tab || PrintStillRunning())
        return;
    TKorvanePageOptions &options = GetPageOptions();
    // The grid title is remembered per tab.
    options.FTitleText = tab->PrintTitle;
    PrintSystem().ShowPageOptionsModal(this);
    tab->PrintTitle = options.FTitleText;
}

void TMainForm::PrintSqlText(bool Preview)
{
    TTabForm *tab = GetCurrentTabForm(true);
    if (!tab || PrintStillRunning())
        return;
    StartPrintCommand(*tab);
    TKorvanePrintingSystem &bps = PrintSystem();
    TSqlTextPrinter sql;
    sql.Assign(*tab->ScriptText);
    RunTextPrintJob(*tab, sql, Preview, [&] {
        const TKorvanePageOptions &options = GetPageOptions();
        bps.PrtDlgAllowSelection = sql.HasSelection();
        sql.PrintPlainText = options.FPlainPrinting == u"1";
        sql.PrintLineNumbers = options.FLineNumbers == u"1";
    });
}

void TMainForm::RunTextPrintJob(TTabForm &Tab, TSqlTextPrinter &Text, bool Preview,
                                const std::function<void()> &Prepare)
{
    TKorvanePrintingSystem &bps = PrintSystem();
    // A text is laid out and its pages printed beside the window through the tab's runner, as
    // a result's pages are; it reads no rows, so Stop is looked at before each page.
    Text.CheckStop = [&Tab] { Tab.CheckWorkStopped(); };
    bps.RunPages = [&](const std::function<void()> &Pages,
                       const std::function<QString()> &Progress) {
        return Tab.RunPrintWork(nullptr, Pages, Progress);
    };
    auto keepNoRunner = qScopeGuard([&] { bps.RunPages = nullptr; });
    RunPrintJob(
        Preview,
        [&](QPaintDevice &Device) {
            Prepare();
            const auto layout = [&] { Text.Setup(Device, bps); };
            // A short text takes milliseconds: it is laid out at once. Never beside the open
            // preview, which draws from the same copy of the text.
            constexpr long ShortText = 64 * 1024;
            if (Text.Length() < ShortText || bps.PreviewOpen())
                layout();
            else
                bps.LayoutStopped = !Tab.RunPrintWork(nullptr, layout, {});
        },
        [&](QPainter &Painter, int Page, bool) { Text.DrawPage(Painter, Page); });
}

void TMainForm::PrintResults(bool Preview)
{
    TTabForm *tab = GetCurrentTabForm(true);
    if (!tab || PrintStillRunning())
        return;
    StartPrintCommand(*tab);
    TKorvanePrintingSystem &bps = PrintSystem();
    TKorvanePageOptions &options = GetPageOptions();
    options.FTitleText =
        tab->PrintTitle.isEmpty() ? TabSheetCaption(CurrentTabIndex()) : tab->PrintTitle;

    const QString page = tab->ActiveResultsPage();
    if (page == u"TextPage" || page == u"LogPage") {
        // The text and log pages print as plain text, never through the grid printer.
        QPlainTextEdit *memo = page == u"TextPage" ? tab->TextPageMemo : tab->LogMemo;
        TSqlTextPrinter text;
        text.AssignPlainText(memo->toPlainText(), memo->font());
        RunTextPrintJob(*tab, text, Preview, [&] {
            bps.PrtDlgAllowSelection = false;
            text.PrintLineNumbers = false;
            text.PrintPlainText = true;
        });
        return;
    }
    if (!tab->GridManager.HasData()) {
        ShowMessageDialog(QStringLiteral("No data to print"), mtWarning, {mbOK});
        return;
    }
    TKorvaneGridPrinter grid;
    TDataGrid &dataGrid = tab->ResultsGrid();
    grid.ScreenDpi = dataGrid.logicalDpiX() > 0 ? dataGrid.logicalDpiX() : 96;
    // The pages of a print job read the rows beside the window, through a printer of their own
    // laid out as the shown one: the preview may draw a page meanwhile.
    std::optional<TKorvaneGridPrinter> job;
    bps.RunPages = [&](const std::function<void()> &Pages,
                       const std::function<QString()> &Progress) {
        auto done = qScopeGuard([&] { job.reset(); });
        return tab->RunPrintWork(
            [&](IKVGridInterface &Rows) {
                job = grid;
                QImage device = MeasureDevice(bps.PrnInfo().PPIX, bps.PrnInfo().PPIY);
                job->Setup(Rows, device, bps);
            },
            Pages, Progress);
    };
    auto keepNoRunner = qScopeGuard([&] { bps.RunPages = nullptr; });
    RunPrintJob(
        Preview,
        [&](QPaintDevice &Device) {
            bps.PrtDlgAllowSelection = false;
            grid.ShowEllipsis = dataGrid.ShowCellEllipses;
            grid.Title = options.FTitleText;
            grid.ShowTitle = options.FShowTitle == u"1";
            grid.FHeadingLine = options.FHeaderLine == u"1";
            grid.FRowLines = options.FRecordLines == u"1";
            grid.FColLines = options.FColumnLines == u"1";
            grid.FLastColLine = options.FLastColumnLine == u"1";
            grid.Setup(tab->GridManager, Device, bps);
        },
        [&](QPainter &Painter, int Page, bool IsPreview) {
            (job && !IsPreview ? *job : grid).DrawPage(Painter, Page);
        });
}

void TMainForm::RunPrintJob(bool Preview, const std::function<void(QPaintDevice &)> &Paginate,
                            const std::function<void(QPainter &, int, bool)> &Draw)
{
    TKorvanePrintingSystem &bps = PrintSystem();
    bps.OnBeforeDrawing = [&](QPaintDevice &Device, bool) { Paginate(Device); };
    bps.OnDrawPage = [&](QPainter &Painter, int Page, bool IsPreview) {
        Draw(Painter, Page, IsPreview);
    };
    // The printer objects live only as long as the command.
    auto clear = qScopeGuard([&] {
        bps.OnBeforeDrawing = nullptr;
        bps.OnDrawPage = nullptr;
    });
    if (Preview)
        bps.ShowPreviewModal(this);
    else
        bps.Print(this);
}

void TMainForm::PrintPreviewofCurrentSQLScript1Click()
{
    PrintSqlText(true);
}

// Printing SQL goes through the preview, from which the user prints.
void TMainForm::QuickPrintSQL1Click()
{
    PrintSqlText(true);
}

void TMainForm::PrintPreviewofCurrentResults1Click()
{
    PrintResults(true);
}

void TMainForm::PrintResults1Click()
{
    PrintResults(false);
}
