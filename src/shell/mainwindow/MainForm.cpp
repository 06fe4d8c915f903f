// The main window's creation, the one-time post-start-up step and the orderly shutdown.
#include "MainForm.h"

#include "editoraids/completion/TypingPopupForm.h"

#include "editoraids/formatter/SQLFormatterOptionHand.h"
#include "shell/actions/MainActionList.h"
#include "shell/instance/InstanceHandOver.h"
#include "shell/files/MRUMenuHandler.h"
#include "shell/look/StyleMenu.h"
#include "shell/startup/ShellExceptionHandler.h"

#include "CloseQuery.h"
#include "PostStartupPlan.h"

#include "connections/connmanager/ZConnManager.h"
#include "connections/loginwindow/LoginWindow.h"
#include "connections/loginwindow/LoginWindowSetup.h"
#include "editoraids/editor/SqlEditor.h"
#include "editoraids/findreplace/FindDialog.h"
#include "foundation/cmdline/KVCLManager.h"
#include "foundation/crypto/Crypt.h"
#include "foundation/crypto/LoginPassphrase.h"
#include "foundation/dialogs/UnattendedDialogProvider.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/settings/App.h"
#include "foundation/settings/FormPosition.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "platform/files/FileNames.h"
#include "output/printing/PrintingSystem.h"
#include "foundation/settings/RegistryLock.h"
#include "platform/ApplicationExceptions.h"
#include "platform/registry/RegistryBatch.h"
#include "querytab/runner/ScriptRunner.h"
#include "querytab/tabform/TabForm.h"
#include "shell/tabs/MainTabBar.h"
#include "shell/tabs/MainTabWidget.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>

#include <optional>

namespace {

const QString kLocalSettings = QStringLiteral("LocalSettings");
const QString kMenuChecks = QStringLiteral("MenuChecks");

TOptionHandler &Opt()
{
    return *GetOptionHandler();
}

} // namespace

TMainForm::TMainForm(TZConnManager &Conn, QWidget *parent) : QMainWindow(parent), FConn(Conn)
{
    setObjectName(QStringLiteral("MainForm"));
    TerminateApplication = [] {
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    };
    KeyState = [] { return QGuiApplication::queryKeyboardModifiers(); };
    if (!Opt().Exists(QStringLiteral("TabSize")))
        Opt().SetupOptions();
    FFormatterOptions =
        std::make_unique<SQLFormatterOptionHand::TOptionHandler>(GetAppManager().RegKey());
    FFormatterOptions->SetupOptions();
    FFormatterOptions->LoadFromRegistry();
    SQLFormatterOptionHand::SetFormatterOptions(FFormatterOptions.get());
    BuildWidgets();
    BuildActionList();
    // The ReadOnly restriction exists once the restrictions were applied at start-up.
    AllowEditing = !(Opt().Exists(QStringLiteral("ReadOnly")) &&
                     Opt().GetBooleanOption(QStringLiteral("ReadOnly")));
    if (const TKVCLManager *cl = CLManager())
        Opt().Debug = cl->CLParamExists(QStringLiteral("debug"));

    FPreviousExceptionHandler = SetApplicationExceptionHandler(
        [this](const std::exception &e) { ApplicationException(e); });
    qApp->installEventFilter(this);
    FFocusWatch = connect(qApp, &QApplication::focusChanged, this,
                          [this] { HideAllPopups(QStringLiteral("Focus Change"), false); });
    SetApplicationMainWindow(this);

    FStartFolder = FileNames::CurrentFolder();
    LoadMainWindowState();
    BuildLookMenus();
    LoadToolbars();
    ApplyOptions(true);
    TakeToolbarBaseline();

    FConn.ConnectEvent = [this](QObject *) { ConnectionOpened(); };
    FConn.DisconnectEvent = [this](QObject *) { ConnectionClosed(); };
    FConn.StartTransactionEvent = [this](QObject *) { TransactionStarted(); };
    FConn.CommitEvent = [this](QObject *) { TransactionCommitted(); };
    FConn.RollbackEvent = [this](QObject *) { TransactionRolledBack(); };
    FConn.SetStatusbarTextEvent = [this](QObject *, const QString &t) { StatusbarTextChanged(t); };
    InstallLoginWindows(FConn, this, GetAppManager(), GetOptionHandler());
    UpdateMainCaption();
    UpdateTransactionActions();

    // Later copies hand their files over from now on, also while the post-start-up login
    // window is up: a copy started meanwhile must not become a second running copy.
    SetInstanceTriggerProc([this](const TInstanceHandOver &h, const TInstanceSenderPresent &p) {
        return HandOver(h, p);
    });

    // The post-start-up step runs once the window is shown and the event loop runs.
    QTimer::singleShot(20, this, [this] { PostStartupWhenNoBoxIsUp(); });
}

void TMainForm::PostStartupWhenNoBoxIsUp()
{
    if (FPostStartupDone)
        return;
    // A box already up (a settings warning) is answered first: a login window opened inside
    // its modal loop would keep its OK from returning until the login ends.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(50, this, [this] { PostStartupWhenNoBoxIsUp(); });
        return;
    }
    WMPostStartup();
}

TMainForm::~TMainForm()
{
    // Focus moves while the window goes: nothing may reach the half-destroyed window.
    disconnect(FFocusWatch);
    SetInstanceTriggerProc({});
    SQLFormatterOptionHand::SetFormatterOptions(nullptr);
    IdleTimer->stop();
    SaveMainWindowState();
    SaveToolbars();
    FClosing = true;
    // The schema browser goes before the connection it lists.
    DisconnectSchemaBrowser(true);
    // Tabs go before the connection events are released: a tab's runner may still report.
    while (MainPageControl->count() > 0) {
        QWidget *page = MainPageControl->widget(0);
        MainPageControl->removeTab(0);
        delete page;
    }
    FConn.ConnectEvent = nullptr;
    FConn.DisconnectEvent = nullptr;
    FConn.StartTransactionEvent = nullptr;
    FConn.CommitEvent = nullptr;
    FConn.RollbackEvent = nullptr;
    FConn.SetStatusbarTextEvent = nullptr;
    qApp->removeEventFilter(this);
    SetApplicationExceptionHandler(FPreviousExceptionHandler);
    SetApplicationMainWindow(nullptr);
}

void TMainForm::HideAllPopups(const QString &Description, bool ForceHide)
{
    HideEditorPopups(Description, ForceHide);
}

void TMainForm::BuildWidgets()
{
    resize(1000, 700);
    MainSplitter = new QSplitter(Qt::Horizontal, this);
    MainSplitter->setObjectName(QStringLiteral("MainSplitter"));
    MainPageControl = new TMainTabWidget(MainSplitter);
    MainPageControl->setObjectName(QStringLiteral("MainPageControl"));
    RightPanel = new QWidget(MainSplitter);
    RightPanel->setObjectName(QStringLiteral("RightPanel"));
    RightPanel->hide(); // the schema browser starts closed
    MainSplitter->setStretchFactor(0, 61);
    MainSplitter->setStretchFactor(1, 39);
    setCentralWidget(MainSplitter);

    StatusBarLabel = new QLabel(QStringLiteral("Welcome to Tavrimoor!"), this);
    StatusBarLabel->setObjectName(QStringLiteral("StatusBarLabel"));
    statusBar()->addWidget(StatusBarLabel, 1);
    FPassingStatusTimer = new QTimer(this);
    FPassingStatusTimer->setSingleShot(true);
    connect(FPassingStatusTimer, &QTimer::timeout, this, [this] { SetStatus(QString()); });

    IdleTimer = new QTimer(this);
    IdleTimer->setInterval(1000);
    connect(IdleTimer, &QTimer::timeout, this, [this] { GuardedCall([&] { IdleTimerTimer(); }); });

    TMainTabBar *bar = MainPageControl->Bar();
    connect(MainPageControl, &QTabWidget::currentChanged, this,
            [this](int i) { GuardedCall([&] { MainPageControlChange(i); }); });
    connect(MainPageControl, &QTabWidget::tabCloseRequested, this, [this](int i) {
        GuardedCall([&] {
            SetCurrentTabIndex(i);
            CloseTab(false, false);
        });
    });
    connect(bar, &TMainTabBar::emptyAreaDoubleClicked, this,
            [this] { GuardedCall([&] { CreateTab(QString()); }); });
    connect(bar, &TMainTabBar::tabMiddleClicked, this, [this](int i) {
        SetCurrentTabIndex(i);
        FileCloseClick();
    });
    connect(bar, &TMainTabBar::tabRightClicked, this,
            [this](int i, QPoint p) { GuardedCall([&] { TabBarRightClick(i, p); }); });
    connect(bar, &QTabBar::tabMoved, this, [this](int, int) {
        if (!WorkspaceFile.isEmpty())
            WorkspaceDirty = true;
    });
}

QString TMainForm::WorkspaceExtension() const
{
    if (!FWorkspaceExtension.isEmpty())
        return FWorkspaceExtension;
    QString ext = Opt().GetOption(QStringLiteral("WorkspaceExtension")).toUpper();
    if (!ext.isEmpty() && !ext.startsWith(QLatin1Char('.')))
        ext.prepend(QLatin1Char('.'));
    return ext;
}

void TMainForm::LoadMainWindowState()
{
    RunLockedRegUpdate([this] {
        TKorvaneAppManager &app = GetAppManager();
        try {
            // A folder that is gone leaves the current one in place.
            const QString dir =
                app.ReadString(kLocalSettings, QStringLiteral("LocalDir"), FileNames::CurrentFolder());
            FileNames::SetCurrentFolder(dir);
        } catch (const std::exception &e) {
            ShowMessageDialog(QString::fromUtf8(e.what()), mtError, {mbOK});
        }
        app.LoadFormStateEx(this, TFormStateOptions(fsoPosition | fsoSize | fsoMaximized));
        if (!app.RegKey().isEmpty())
            FindDlg->LoadOptionsFromReg(app.GetRegPath(kLocalSettings),
                                        QStringLiteral("FindOptions"));
    });
    LoadStoredShortcuts();
}

void TMainForm::SaveState()
{
    SaveMainWindowState();
    SaveToolbars();
}

void TMainForm::SaveMainWindowState()
{
    RunLockedRegUpdate([this] {
        TKorvaneAppManager &app = GetAppManager();
        // The settings file holds text: a folder named with stray bytes would come back as
        // its UTF-8 twin, so the last folder that can be kept stays.
        if (const QString folder = FileNames::CurrentFolder(); !FileNames::HoldsStrayBytes(folder))
            app.WriteString(kLocalSettings, QStringLiteral("LocalDir"), folder);
        // The panes and the window's place, where a person sees them: a run no one sees
        // (offscreen) leaves the desktop's as they are.
        if (app.StoresWindowLayout()) {
            // At exit the window is already hidden: what counts is whether the pane is shown.
            const bool paneShown = RightPanel->isVisibleTo(this);
            if (paneShown)
                app.WriteInteger(kLocalSettings, QStringLiteral("MainSplitterPercent"),
                                 SplitterPercent());
            app.WriteBool(kLocalSettings, QStringLiteral("SQLBuilderShowing"), paneShown);
            if (FEditorPercentMoved)
                GetOptionHandler()->WriteSingleOptionToRegistry(QStringLiteral("EditorPercent"));
            app.SaveFormStateEx(this);
        }
        SaveFavouriteMenuChecks();
        if (!app.RegKey().isEmpty())
            FindDlg->SaveOptionsToReg(app.GetRegPath(kLocalSettings),
                                      QStringLiteral("FindOptions"));
        // "-notheme" runs without a style; they never overwrite the one chosen.
        const TKVCLManager *cl = CLManager();
        if (!(cl && cl->CLParamExists(QStringLiteral("notheme"))) && !app.StyleName().isEmpty())
            app.WriteString(kLocalSettings, QStringLiteral("ThemeName"),
                            TKVStyleSimpleMenu::GetThemeNameFromStyleName(app.StyleName()));
    });
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!FShown) {
        FShown = true;
        // The design size, or a placement saved on a larger screen, fits the one shown on.
        MakeFullyVisible(this);
        FormShow();
        // Restoring the dock state and the first layout pass after showing may still change
        // the saved state without the user: the baseline is taken again once that has run.
        QTimer::singleShot(0, this, [this] { TakeToolbarBaseline(); });
    }
}

void TMainForm::FormShow()
{
    // Taken now and applied when the right pane is shown: the hidden pane has no size to set.
    FSplitterPercent = qBound(
        0, GetAppManager().ReadInteger(kLocalSettings, QStringLiteral("MainSplitterPercent"), 60),
        100);
    LoadFavouriteMenuChecks();
    UpdateMainCaption();
    setAcceptDrops(true);
}

bool TMainForm::FileExists(const QString &Name) const
{
    return FileNames::IsRegularFile(Name);
}

QString TMainForm::BaseFolder() const
{
    const QString scripts = Opt().GetOption(QStringLiteral("DefaultScriptDir"));
    if (!scripts.isEmpty())
        return scripts;
    if (Opt().GetBooleanOption(QStringLiteral("FavAsDefault")) &&
        !Opt().GetOption(QStringLiteral("FavoritesRoot")).isEmpty())
        return Opt().GetOption(QStringLiteral("FavoritesRoot"));
    return FStartFolder;
}

void TMainForm::WMPostStartup()
{
    if (FPostStartupDone)
        return;
    FPostStartupDone = true;
    const TKVCLManager *cl = CLManager();
    TPostStartupInput in;
    if (cl) {
        in.UnmatchedQuote = cl->CLError;
        in.Minimise = cl->CLParamExists(QStringLiteral("m"));
        in.HasUser = cl->CLParamExists(QStringLiteral("u"));
        in.User = cl->CLParamValue(QStringLiteral("u"));
        in.EncryptedPw = cl->CLParamValue(QStringLiteral("e"));
        in.PlainPw = cl->CLParamValue(QStringLiteral("p"));
        in.HasStartFile = cl->CLParamExists(QStringLiteral("a"));
        in.StartFile = cl->CLParamValue(QStringLiteral("a"));
        in.Files = cl->CLFileList;
    }
    in.WorkspaceExtension = WorkspaceExtension();
    in.BaseFolder = BaseFolder();
    in.StartupTabs = Opt().GetIntegerOption(QStringLiteral("StartupTabs"), 1);
    in.FileExists = [this](const QString &f) { return FileExists(f); };
    in.NotAScript = &TPostStartupPlanner::NotAScriptReason;
    const bool unattended = dynamic_cast<TUnattendedDialogProvider *>(&GetDialogProvider());
    in.OneLineMessages = unattended;
    in.Decrypt = [](const QString &hex) { return DecryptHexString(hex, LoginPassphrase()); };
    const TPostStartupPlan plan = TPostStartupPlanner::Plan(in);

    if (plan.Terminate) {
        ShowMessageDialog(plan.TerminateMessage, mtError, {mbOK}, mbOK, this);
        if (TerminateApplication)
            TerminateApplication();
        return;
    }
    if (plan.Minimise)
        setWindowState(windowState() | Qt::WindowMinimized);
    ScriptStopAction->setEnabled(false);
    // What the start stores (the program's path, a "-u" login, recent files) reaches the
    // settings file in one rewrite, at the end of this step. The login window is not batched:
    // what the user saves there is stored at once.
    std::optional<TRegistryBatch> starting(std::in_place);
    GetAppManager().WriteString(QStringLiteral("Tools"), QStringLiteral("Tavrimoor"),
                                QCoreApplication::applicationFilePath(),
                                QStringLiteral("\\Software\\Korvane"));
    GuardedCall([&] { ApplyFavouriteOptions(); });
    if (plan.LoginKey.isEmpty())
        starting.reset();
    GuardedCall([&] { DoLogin(plan.LoginKey, plan.LoginPw); });

    for (const QString &m : plan.StartMessages)
        ShowMessageDialog(m, mtInformation, {mbOK}, mbOK, this);
    ResetTabScanAnswers();
    for (const TPostStartupOpen &o : plan.Opens) {
        if (!o.Exists) {
            ShowMessageDialog(TPostStartupPlanner::MissingFileMessage(o.FileName), mtInformation,
                              {mbOK}, mbOK, this);
            continue;
        }
        GuardedCall([&] {
            if (o.Workspace)
                OpenWorkspaceFile(o.FileName);
            else
                CreateTab(o.FileName);
        });
    }
    if (!plan.StartFile.isEmpty()) {
        FLastStartFile = plan.StartFile;
        GuardedCall([&] {
            TTabForm *tab = CreateTab(plan.StartFile);
            if (!tab)
                return;
            tab->State.ScriptRunType = rtScript;
            tab->State.ScriptOptions = {};
            tab->VarManager.ArgsDefine(TPostStartupPlanner::ArgsText(plan.StartArgs));
            tab->RunQuery();
        });
    } else {
        for (int i = 0; i < plan.StartupTabs; ++i) {
            try {
                if (TTabForm *tab = CreateTab(QString()))
                    tab->IsStartupTab = true;
            } catch (const std::exception &) {
                // One tab that cannot be made is skipped.
            }
        }
        // "-x" ends the program when a run ends; where no one can start one, none would. A
        // script named but not found was said already.
        if (cl && cl->CLParamExists(QStringLiteral("x")) && unattended &&
            plan.StartMessages.isEmpty())
            ShowMessageDialog(TPostStartupPlanner::NoStartFileMessage(), mtError, {mbOK}, mbOK,
                              this);
    }
    QFont f = MainPageControl->font();
    f.setPointSizeF(f.pointSizeF() + 1);
    MainPageControl->setFont(f);
    if (MainPageControl->count() > 0)
        SetCurrentTabIndex(0);
    if (!Opt().GetBooleanOption(QStringLiteral("FavAsDefault"))) {
        const QString dir = GetAppManager().ReadString(kLocalSettings, QStringLiteral("LocalDir"),
                                                       FileNames::CurrentFolder());
        FileNames::SetCurrentFolder(dir);
    }
    const bool noBrowser = cl && cl->CLParamExists(QStringLiteral("x"));
    // Read on every start, so that a stored value of the wrong type is told before the exit
    // writes over it.
    const bool browserWasShown =
        GetAppManager().ReadBool(kLocalSettings, QStringLiteral("SQLBuilderShowing"), false);
    if (!noBrowser && !Opt().GetBooleanOption(QStringLiteral("NoBuilder")) &&
        Opt().GetBooleanOption(QStringLiteral("RememberSQLBuilderOpen")) && browserWasShown) {
        if (!RightPanel->isVisibleTo(this))
            SQLBuilderButtonClick(); // shows the pane and makes the browser
    }
    IdleTimer->start();
}

bool TMainForm::FormCloseQuery()
{
    TCloseQuerySteps steps;
    steps.IsAnyTabBusy = [this] { return IsAnyTabBusy(); };
    steps.IsAnyTabEditing = [this] { return IsAnyTabEditing(); };
    steps.Inform = [this](const QString &m) {
        ShowMessageDialog(m, mtInformation, {mbOK}, mbOK, this);
    };
    steps.EndTransaction = [this] { return FConn.EndTransaction(); };
    steps.CloseAllTabs = [this] { return CloseAllTabs(); };
    steps.Logout = [this] { return FConn.Logout(); };
    return TCloseQuery::Run(steps);
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    bool ok = false;
    GuardedCall([&] { ok = FormCloseQuery(); });
    if (!ok) {
        event->ignore();
        return;
    }
    IdleTimer->stop();
    event->accept();
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // Whether a command can run is decided when its key is pressed: Qt asks for the override
    // before it looks the key up among the enabled shortcuts, and the update timer's last
    // tick may lie before the change that enables the command (a selection, a login).
    if (event->type() == QEvent::ShortcutOverride && ActionList &&
        QApplication::activeWindow() == this &&
        ActionList->IsShortcut(static_cast<QKeyEvent *>(event)->keyCombination()))
        GuardedCall([&] { UpdateMainActions(); });
    // The mouse's back and forward buttons switch tabs anywhere in the program.
    if (event->type() == QEvent::MouseButtonRelease && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == this) {
        const auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::XButton2 || me->button() == Qt::XButton1) {
            MainPageControl->SelectNextPage(me->button() == Qt::XButton2);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TMainForm::event(QEvent *event)
{
    if (event->type() == QEvent::StatusTip) {
        QString hint = static_cast<QStatusTipEvent *>(event)->tip();
        hint.replace(QLatin1Char('\r'), QLatin1Char(' '));
        SetStatus(hint.isEmpty() ? QStringLiteral(" ") : hint);
        return true;
    }
    return QMainWindow::event(event);
}

void TMainForm::SetStatus(const QString &Text)
{
    // A new text outlives the passing one it replaces.
    FPassingStatusTimer->stop();
    StatusBarLabel->setText(Text);
}

void TMainForm::SetPassingStatus(const QString &Text)
{
    SetStatus(Text);
    FPassingStatusTimer->start(PassingStatusMs);
}

QString TMainForm::StatusText() const
{
    return StatusBarLabel->text();
}

// Offered to this window's connection manager first (a lost connection is re-established);
// the command's error is shown in any case, never swallowed.
void TMainForm::ApplicationException(const std::exception &E)
{
    ShellExceptionHandler::Handle(
        E, [this](const std::exception &lost) { return FConn.HandleException(lost); });
}
