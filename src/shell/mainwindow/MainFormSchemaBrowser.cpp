// The main window's side of the schema browser: the right pane's F9 switch, the browser's
// refresh and emptying as the connection and the aliases change, and its copy command.
#include "MainForm.h"

#include "connections/aliases/AliasManager.h"
#include "connections/connmanager/ZConnManager.h"
#include "editoraids/editor/SqlEditor.h"
#include "editoraids/schemabrowser/ConnManagerBrowserHost.h"
#include "editoraids/schemabrowser/SQLBuilder.h"
#include "foundation/options/OptionHandler.h"
#include "querytab/tabform/TabForm.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QSplitter>
#include <QVBoxLayout>

// Shows and hides the right pane and keeps the schema browser inside it current. The first opening
// creates a host over the main connection and then the browser that uses it; later openings reuse
// both. Hiding stores the splitter position as a percentage, and showing turns that percentage
// back into widths. A refresh runs at once or through the event queue and does nothing while there
// is no browser. Disconnecting can also delete the browser.
void TMainForm::SQLBuilderButtonClick()
{
    if (RightPanel->isVisibleTo(this)) {
        const int i = CurrentTabIndex();
        if (TTabForm *tab = i >= 0 ? TabAt(i) : nullptr;
            tab && tab->ScriptText && tab->ScriptText->isVisible())
            tab->ScriptText->setFocus();
        // Read before the pane is hidden: for a hidden pane SplitterPercent only returns the value
        // stored earlier.
        FSplitterPercent = SplitterPercent();
        RightPanel->hide();
        return;
    }
    const TOptionHandler *o = GetOptionHandler();
    if (o && o->GetBooleanOption(QStringLiteral("NoBuilder")))
        return;
    ShowRightPane();
    if (FSQLBuilder)
        return;
    if (!FSchemaBrowserHost)
        FSchemaBrowserHost = std::make_unique<TConnManagerBrowserHost>(FConn);
    FSQLBuilder = new TSQLBuilder(*FSchemaBrowserHost, *this, RightPanel);
    if (!RightPanel->layout()) {
        auto *layout = new QVBoxLayout(RightPanel);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    RightPanel->layout()->addWidget(FSQLBuilder);
    FSQLBuilder->show();
    RefreshSchemaBrowser();
}

int TMainForm::SplitterPercent() const
{
    const QList<int> sizes = MainSplitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (!RightPanel->isVisibleTo(this) || total <= 0)
        return FSplitterPercent;
    // Widths of 600 and 200 give 600 * 100 / 800 = 75.
    return qRound(sizes.value(0) * 100.0 / total);
}

void TMainForm::ShowRightPane()
{
    // A splitter standing (nearly) at the right edge would hide the pane just shown.
    if (FSplitterPercent > 98)
        FSplitterPercent = 75;
    RightPanel->show();
    const int total = qMax(100, MainSplitter->width() - MainSplitter->handleWidth());
    const int left = qRound(total * FSplitterPercent / 100.0);
    // The right width is the remainder, so rounding loses no pixel: a total of 1001 at 75 percent
    // gives 751 and 250.
    MainSplitter->setSizes({left, total - left});
}

TSQLBuilder *TMainForm::SchemaBrowser() const
{
    return FSQLBuilder.data();
}

bool TMainForm::IsSchemaBrowserFocused() const
{
    if (!FSQLBuilder)
        return false;
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (w == FSQLBuilder)
            return true;
    return false;
}

void TMainForm::ScriptAliasListClick()
{
    GetAliasManager().ShowAliasEditor(this);
    RefreshSchemaBrowser();
}

void TMainForm::RefreshSchemaBrowser(bool Queued)
{
    if (!FSQLBuilder)
        return;
    if (!Queued) {
        FSQLBuilder->RefreshSQLBuilder();
        return;
    }
    // The queued call holds its own copy of the pointer and tests it when it runs, because the
    // browser may have been deleted by DisconnectSchemaBrowser in between.
    QMetaObject::invokeMethod(
        FSQLBuilder.data(),
        [b = FSQLBuilder] {
            if (b)
                b->RefreshSQLBuilder();
        },
        Qt::QueuedConnection);
}

void TMainForm::DisconnectSchemaBrowser(bool Free)
{
    if (!FSQLBuilder)
        return;
    FSQLBuilder->Disconnect();
    if (Free)
        delete FSQLBuilder.data();
}
