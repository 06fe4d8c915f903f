// The main window as the query tabs see it.
#include "MainForm.h"
#include "connections/connmanager/ZConnManager.h"

#include "shell/files/MRUMenuHandler.h"
#include "shell/look/StyleMenu.h"

#include "foundation/options/OptionHandler.h"

#include "editoraids/formatter/SQLFormatterOptionHand.h"

#include "editoraids/formatter/KSQLFormatter.h"

#include "editoraids/editor/SqlEditor.h"
#include "querytab/tabform/TabForm.h"
#include "shell/tabs/MainTabWidget.h"

#include <QAction>
#include <QApplication>
#include <QTabBar>

// Answers questions about the tabs and carries out requests that concern the window around them.
// The state is read from the tabs at each call instead of being mirrored here: the Stop action is
// worked out from the current tab, and the busy and editing checks walk through the tabs until one
// matches. The current editor and grid manager are fetched through GetCurrentTabForm(true), so a
// busy tab raises an exception and a window without tabs gives null.
bool TMainForm::GetStopEnabled() const
{
    return ScriptStopAction->isEnabled();
}

// The argument is ignored. The action is worked out from the current tab, so a run that starts or
// ends in a background tab cannot switch Stop for the tab in front. The tab bar is repainted
// because its colours depend on which tabs are busy.
void TMainForm::SetStopEnabled(bool)
{
    UpdateStopAction();
    MainPageControl->tabBar()->update();
}

void TMainForm::UpdateStopAction()
{
    // Looked up by index and not through GetCurrentTabForm, which would write a status message
    // when there is no tab.
    const int i = CurrentTabIndex();
    const TTabForm *tab = i >= 0 ? TabAt(i) : nullptr;
    ScriptStopAction->setEnabled(tab && (tab->isBusy() || tab->isExporting()));
}

bool TMainForm::IsAnyTabBusy() const
{
    for (int i = 0; i < TabCount(); ++i)
        if (const TTabForm *tab = TabAt(i); tab && tab->isBusy())
            return true;
    return false;
}

bool TMainForm::IsAnyTabEditing() const
{
    for (int i = 0; i < TabCount(); ++i)
        if (const TTabForm *tab = TabAt(i); tab && tab->isEditingData())
            return true;
    return false;
}

SqlEditor *TMainForm::GetCurrentEditor(bool NewTab)
{
    // CreateTab makes the new tab the current one, so the lookup below finds it.
    if (NewTab)
        CreateTab(QString());
    TTabForm *tab = GetCurrentTabForm(true);
    return tab ? tab->ScriptText : nullptr;
}

TGridMgr *TMainForm::GetCurrentGridManager()
{
    TTabForm *tab = GetCurrentTabForm(true);
    // The address of a member of the tab: it must not be kept after the tab is closed.
    return tab ? &tab->GridManager : nullptr;
}

QList<QIcon> TMainForm::GetToolbarImages(int Size)
{
    Q_UNUSED(Size);
    // The image lists come with the toolbars.
    return {};
}

void TMainForm::ShowOptionsPage(bool SQLBuilderPage)
{
    // Set before OptionsClick, so that the page name is in place when that command runs.
    if (SQLBuilderPage)
        GetOptionHandler()->CurrentPageName = QStringLiteral("SQLBuilder");
    OptionsClick(); // it obeys "NoOptions" as the menu command does
}

void TMainForm::NoteEditorModified(SqlEditor &Editor)
{
    // The flag is only raised here; an editor that is no longer modified does not clear it.
    if (!WorkspaceFile.isEmpty() && !WorkspaceDirty && Editor.Modified())
        WorkspaceDirty = true;
    MainPageControl->tabBar()->update();
}

// The text laid out by the formatter with the "SQLFormatterOptions" settings, or the text as
// given when the formatter cannot lay it out or its layout changes more than blanks.
QString TMainForm::FormatSQLText(const QString &SQL)
{
    if (SQL.isEmpty())
        return SQL;
    TKSQLFormatter formatter;
    FFormatterOptions->ApplyTo(formatter, *GetOptionHandler(),
                               FConn.Connected() ? FConn.GetProtocol() : QString());
    QString formatted;
    if (formatter.FormatSQLStatement(SQL, formatted) &&
        formatter.ValidateFormatting(SQL, formatted))
        return formatted;
    return SQL;
}

void TMainForm::AddToRecentFiles(const QString &FileName)
{
    ::AddToRecentFiles(FileName);
}

// 2 is dark, 1 is light and 0 is neither; HookTab compares with 2 when it paints the tabs.
int TMainForm::ThemeKind() const
{
    if (TKVStyleSimpleMenu::ThemeIsDark())
        return 2;
    if (TKVStyleSimpleMenu::ThemeIsLight())
        return 1;
    return 0;
}

void TMainForm::SetTabImage(QWidget *Tab, int ImageIndex)
{
    Q_UNUSED(ImageIndex);
    Q_UNUSED(Tab);
    MainPageControl->tabBar()->update();
}

QString TMainForm::TabCaption(const QWidget *Tab) const
{
    const int i = MainPageControl->indexOf(const_cast<QWidget *>(Tab));
    return i >= 0 ? MainPageControl->Caption(i) : QString();
}

bool TMainForm::IsActiveTab(const QWidget *Tab) const
{
    return Tab && MainPageControl->currentWidget() == Tab;
}

void TMainForm::MakeActiveTab(QWidget *Tab)
{
    if (MainPageControl->indexOf(Tab) >= 0)
        MainPageControl->setCurrentWidget(Tab);
}

void TMainForm::Beep()
{
    QApplication::beep();
    UpdateMainCaption();
}
