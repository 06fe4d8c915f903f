// Login, logout, transactions and what the main window shows of the connection.
#include "MainForm.h"

#include "MainCaption.h"
#include "TransactionActions.h"

#include "connections/aliases/AliasManager.h"
#include "connections/connmanager/ZConnManager.h"
#include "connections/logins/LoginItem.h"
#include "editoraids/completion/TypingPopupForm.h"
#include "editoraids/routines/SharedEditorObjects.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "platform/db/DbConnection.h"
#include "platform/sync/OffThreadCall.h"
#include "querytab/tabform/TabForm.h"
#include "shell/tabs/MainTabWidget.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTabBar>

#include <utility>

void TMainForm::DoLogin(const QString &LoginKey, const QString &LoginPw)
{
    DisconnectEditorPopups(); // their lists belong to the session that ends
    FLoginRunning = true;
    FRefreshAfterLogin = false;
    struct TLoginEnd
    {
        TMainForm &Form;
        ~TLoginEnd()
        {
            Form.FLoginRunning = false;
            if (std::exchange(Form.FRefreshAfterLogin, false))
                Form.RefreshSchemaBrowser();
        }
    } end{*this};
    FConn.Login(LoginKey, LoginPw);
}

void TMainForm::Login1Click()
{
    for (int i = 0; i < TabCount(); ++i) {
        TTabForm *tab = TabAt(i);
        if (!tab)
            continue;
        QString refusal;
        if (tab->isBusy())
            refusal = QStringLiteral(
                "The database connection can't be changed while a query is running.");
        else if (tab->GridManager.GetEditRow() > 0)
            refusal = QStringLiteral("Changing your login will close your current session.  Please "
                                     "finish editing first.");
        if (!refusal.isEmpty()) {
            ShowMessageDialog(refusal, mtWarning, {mbOK}, mbOK, this);
            SetCurrentTabIndex(i);
            return;
        }
    }
    DoLogin(QString(), QString());
}

void TMainForm::Disconnect1Click()
{
    if (IsAnyTabBusy() || IsAnyTabEditing()) {
        ShowMessageDialog(
            QStringLiteral("Can't disconnect while a tab is currently running or in edit mode."),
            mtInformation, {mbOK}, mbOK, this);
        return;
    }
    // Results stay visible only when the grid keeps its own copy of the rows.
    const bool retain =
        GetOptionHandler()->GetBooleanOption(QStringLiteral("DataGridRetainData"));
    for (int i = 0; i < TabCount(); ++i)
        if (TTabForm *tab = TabAt(i); tab && retain)
            tab->PutDataGridInCachedMode();
        else if (tab && !tab->GridManager.IsGridRetainingData())
            tab->ClearSpreadsheet();
    DisconnectEditorPopups();
    if (FConn.Logout())
        UpdateMainCaption();
}

bool TMainForm::TransactionRefused(bool Start)
{
    QString refusal;
    if (!AllowEditing || FConn.ReadOnly())
        refusal = QStringLiteral("User is in read only mode.");
    else if (IsAnyTabBusy())
        refusal =
            QStringLiteral("A tab is currently running a script, please wait for it to finish.");
    else if (IsAnyTabEditing())
        refusal = Start
                      ? QStringLiteral(
                            "A record is currently being edited.  Please finish editing first.")
                      : QStringLiteral("A tab's datagrid is currently in Edit mode.  Please finish "
                                       "editing first.");
    if (refusal.isEmpty())
        return false;
    ShowMessageDialog(refusal, mtInformation, {mbOK}, mbOK, this);
    return true;
}

void TMainForm::ScriptStartTransactionActionExecute()
{
    if (TransactionRefused(true) || !FConn.ZConn())
        return;
    CallOffMainThread([conn = FConn.ZConn()] { conn->StartTransaction(); });
}

void TMainForm::SQLCommitClick()
{
    if (TransactionRefused(false) || !FConn.ZConn())
        return;
    CallOffMainThread([conn = FConn.ZConn()] { conn->Commit(); });
}

void TMainForm::SQLRollbackClick()
{
    if (TransactionRefused(false) || !FConn.ZConn())
        return;
    CallOffMainThread([conn = FConn.ZConn()] { conn->Rollback(); });
}

TTransactionActionInput TMainForm::TransactionInput() const
{
    TTransactionActionInput in;
    in.ReadOnly = !AllowEditing || FConn.ReadOnly();
    in.Connected = FConn.Connected();
    const TDbConnection *conn = FConn.ZConn();
    in.InTransaction = in.Connected && conn && conn->InTransaction();
    // An explicit transaction suspends auto-commit until it is committed or rolled back; the
    // connection keeps its auto-commit setting meanwhile.
    in.AutoCommit = !conn || (conn->AutoCommit() && !in.InTransaction);
    return in;
}

// The transaction commands follow the action list's rules like every other command; a login,
// logout or transaction event updates them at once instead of at the next update tick.
void TMainForm::UpdateTransactionActions()
{
    UpdateMainActions();
}

void TMainForm::UpdateMainCaption()
{
    TMainCaptionInput in;
    in.Connected = FConn.Connected();
    if (in.Connected) {
        if (const TLoginItem *item = FConn.LoginItem())
            in.KeyName = item->KeyName();
        in.ProtocolName = FConn.GetOurProtocol();
        if (const TDbConnection *conn = FConn.ZConn()) {
            in.User = conn->Properties().User;
            in.Database = conn->Properties().Database;
        }
    }
    in.WorkspaceFile = WorkspaceFile;
    in.AppDisplayName = GetAppManager().AppDisplayName();
    if (const int i = CurrentTabIndex(); i >= 0)
        if (const TTabForm *tab = TabAt(i))
            in.TabFile = tab->FileInfo.Filename;
    in.AllowEditing = AllowEditing;
    const QString caption = TMainCaption::Build(in);
    setWindowTitle(caption);
}

void TMainForm::IdleTimerTimer()
{
    if (!isEnabled() || QApplication::activeModalWidget())
        return;
    for (int i = 0; i < TabCount(); ++i)
        if (TTabForm *tab = TabAt(i))
            tab->UpdateTimer();
    if (GetOptionHandler()->GetBooleanOption(QStringLiteral("KeepAlive")) && FConn.Connected() &&
        FConn.PingElapsedMS() >= 180000 && !IsAnyTabBusy()) {
        try {
            FConn.PingServer();
        } catch (const std::exception &) {
            // A lost connection shows at the next command, where it is reconnected.
        }
    }
}

void TMainForm::ConnectionOpened()
{
    UpdateTransactionActions();
    UpdateMainCaption();
    // The editors read names and comments as the connected server does (backticks on MariaDB).
    SetSharedHighlighterProtocol(FConn.GetOurProtocol());
    // The aliases of the saved login in use, stored as they are made.
    const TLoginItem *item = FConn.LoginItem();
    GetAliasManager().Setup(GetAppManager().RegKey(), item ? item->KeyName() : QString());
    // A login lists the new connection's objects once it has read the connected schema; a
    // reconnect at once.
    if (FLoginRunning)
        FRefreshAfterLogin = true;
    else
        RefreshSchemaBrowser();
    update();
    MainPageControl->tabBar()->update();
}

void TMainForm::ConnectionClosed()
{
    if (FClosing || !MainPageControl)
        return;
    // Nothing of the session that ends stays in the browser: objects, columns nor alias.
    DisconnectSchemaBrowser();
    if (!FConn.Connected())
        SetSharedHighlighterProtocol(QString());
    if (FConn.Connected())
        for (int i = 0; i < TabCount(); ++i)
            if (TTabForm *tab = TabAt(i); tab && !tab->GridManager.IsGridRetainingData())
                tab->ClearSpreadsheet();
    UpdateMainCaption();
    UpdateTransactionActions();
    MainPageControl->tabBar()->update();
}

void TMainForm::TransactionStarted()
{
    UpdateTransactionActions();
    SetStatus(QStringLiteral("Transaction started."));
}

void TMainForm::TransactionCommitted()
{
    UpdateTransactionActions();
    SetStatus(QStringLiteral("Transaction committed."));
}

void TMainForm::TransactionRolledBack()
{
    UpdateTransactionActions();
    SetStatus(QStringLiteral("Transaction rolled back.  You may have to refresh data views."));
}

void TMainForm::StatusbarTextChanged(const QString &Text)
{
    SetStatus(Text);
}
