#include "TavrimoorStartup.h"

#include "DisplayLossGuard.h"
#include "ImageFormatWarmUp.h"
#include "MainWindowFactory.h"
#include "ProcessObjects.h"
#include "RegistryWarningsNotice.h"
#include "RunningWork.h"
#include "SampleLogin.h"
#include "SecretArguments.h"
#include "SessionEnd.h"
#include "ShellExceptionHandler.h"
#include "SignalWatcher.h"
#include "StartupLook.h"
#include "StartupProbe.h"
#include "TavrimoorApplication.h"

#include "foundation/cmdline/KVCLManager.h"
#include "foundation/dialogs/UnattendedDialogProvider.h"
#include "foundation/help/HelpKeyFilter.h"
#include "foundation/settings/App.h"
#include "foundation/settings/FormPosition.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "connections/connmanager/ZConnManager.h"
#include "platform/ApplicationExceptions.h"
#include "platform/db/DbConnection.h"
#include "platform/files/FileNames.h"
#include "platform/ProcessExitStatus.h"
#include "platform/ProgramLog.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryBatch.h"
#include "platform/sync/ResourceShortage.h"
#include "shell/instance/InstanceCheck.h"
#include "shell/instance/InstanceHandOver.h"
#include "shell/instance/InstanceServer.h"
#include "querytab/tabform/TabForm.h"
#include "shell/mainwindow/MainForm.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include <csignal>
#include <pthread.h>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

// Settings problems are shown as they come while the program runs.
struct TRegistryWarningsScope
{
    TRegistryWarningsScope()
    {
        RegistryWarningsNotice::ShowPending();
        RegistryWarningsNotice::ShowLaterOnes();
    }
    ~TRegistryWarningsScope() { RegistryWarningsNotice::Stop(); }
};

// The exception handler goes before the objects it reaches.
struct TExceptionHandlerScope
{
    TExceptionHandlerScope() { ShellExceptionHandler::Install(); }
    ~TExceptionHandlerScope() { SetApplicationExceptionHandler({}); }
};

// A run started with "-x" ends at SIGTERM, SIGINT and SIGHUP with 128 + n; the desktop
// ends at SIGTERM. The grace times bound what the program still does after the signal.
constexpr int kRunGraceMs = 3000;
constexpr int kDesktopGraceMs = 10000;

// What stderr says at once when a run is stopped (a statement that commits, not yet answered,
// may still take effect at the server).
QString RunStoppedText(int signalNumber)
{
    const QString name = TSignalWatcher::NameOf(signalNumber);
    if (TDbConnection::CommitAwaitingAnswer())
        return QStringLiteral("The run was stopped by %1 while a statement that may commit "
                              "awaited the server's answer: whether it took effect is unknown.")
            .arg(name);
    return QStringLiteral("The run was stopped by %1; uncommitted work is rolled back.").arg(name);
}

TSignalWatcher::TSettings SignalSettings(bool commandLineRun)
{
    TSignalWatcher::TSettings settings;
    if (commandLineRun) {
        settings.Signals = {SIGTERM, SIGINT, SIGHUP};
        settings.GraceMs = kRunGraceMs;
        settings.Arrived = [](int signalNumber) {
            SetProcessStopped(RunStoppedText(signalNumber),
                              TSignalWatcher::ExitStatusOf(signalNumber));
        };
    } else {
        settings.Signals = {SIGTERM};
        settings.GraceMs = kDesktopGraceMs;
        // The desktop ends at SIGTERM with 0 wherever it stands, as the session end expects.
        settings.GraceStatus = [](int) { return 0; };
    }
    return settings;
}

// The statements running are stopped and the event loops end (an open window's too); the
// disconnect that follows rolls back what was not committed.
void StopCommandLineRun(TMainForm &form, int signalNumber)
{
    RunningWork::StopScripts(form);
    QCoreApplication::exit(TSignalWatcher::ExitStatusOf(signalNumber));
}

int RunProgram(int argc, char **argv, const QStringList &arguments, bool commandLineRun,
               TSignalWatcher &signalWatcher);

// In a forked child: only async-signal-safe calls.
extern "C" void defaultFileSizeSignal()
{
    struct sigaction action
    {
    };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGXFSZ, &action, nullptr);
}

} // namespace

int RunTavrimoor(int argc, char **argv)
{
    // Past a file-size limit (ulimit -f) a write must fail with EFBIG and its message, as a full
    // disk does, instead of the process being killed without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    // A program HOST starts gets the default back, as it gets the signal mask back: an ignored
    // signal stays ignored across exec.
    static const bool forkHook = ::pthread_atfork(nullptr, nullptr, defaultFileSizeSignal) == 0;
    (void)forkHook;
    // Past an address-space or thread limit the run ends with a line and status 1, never in
    // an abort or a wait for a thread that was never made.
    ResourceShortage::FitAddressSpaceLimit();
    ResourceShortage::EndOnUncaughtShortage();
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(FileNames::FromNative(argv[i]));
    TKVCLManager::SetProcessArguments(arguments);
    // Before any other thread starts: every thread leaves the signals to the watcher.
    const bool commandLineRun = TKVCLManager(arguments).CLParamExists(QStringLiteral("x"));
    TSignalWatcher signalWatcher(SignalSettings(commandLineRun));
    signalWatcher.Watch();
    const int exitCode = RunProgram(argc, argv, arguments, commandLineRun, signalWatcher);
    if (const int signalNumber = signalWatcher.Caught()) {
        // Our own cleanup is done; exit() would run the client libraries' exit handlers, which
        // may race their own shutdown.
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(commandLineRun ? TSignalWatcher::ExitStatusOf(signalNumber) : 0);
    }
    return exitCode;
}

namespace {

int RunProgram(int argc, char **argv, const QStringList &arguments, bool commandLineRun,
               TSignalWatcher &signalWatcher)
{
    // Before any application object: a later copy hands over and ends here.
    const TInstanceCheck::TResult instance = TInstanceCheck::Run(arguments, FileNames::CurrentFolder());
    if (instance.End) {
        if (!instance.HandedOver && !instance.Problem.isEmpty())
            std::fprintf(stderr, "tavrimoor: %s\n", qUtf8Printable(instance.Problem));
        return instance.ExitCode;
    }

    // A "-x" start where there is no display at all runs unattended, as offscreen does,
    // rather than ending in Qt's abort for want of a platform.
    if (commandLineRun && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    TTavrimoorApplication app(argc, argv);
    // While memory is still to be had, before the settings are read.
    ResourceShortage::KeepDrawingThreads();
    // The settings a user action stores reach the file in one rewrite once it is handled, the
    // wait for another copy's lock off the window's thread.
    GatherMainThreadRegistryWrites();
    // Parsed once; then the password values leave the arguments every local user can read.
    CLManager();
    SecretArguments::Hide(argc, argv);
    // A "-x" run where no person sees the screen never waits for an answer.
    TUnattendedDialogProvider unattended;
    std::optional<TDialogProviderScope> unattendedScope;
    if (commandLineRun && !TUnattendedDialogProvider::DisplayIsVisible())
        unattendedScope.emplace(unattended);
    if (unattendedScope)
        DropQtNoise();
    const TDisplayLossGuard displayLoss(signalWatcher, commandLineRun);
    TImageFormatWarmUp imageFormats;
    if (!instance.Problem.isEmpty())
        qCWarning(lcProgram, "Single-instance hand-over not available: %s", qUtf8Printable(instance.Problem));
    QApplication::setFont(StartupLook::CappedDefaultFont(QApplication::font()));
    THelpKeyFilter::Install();

    TProcessObjects processObjects;
    TInstanceServer instanceServer;
    instanceServer.Adopt(instance.ListenFd);
    TExceptionHandlerScope exceptionHandler;

    TKorvaneAppManager &appManager = GetAppManager();
    // The sizes of windows no person sees are the platform's, not the user's.
    appManager.SetStoresWindowLayout(TUnattendedDialogProvider::DisplayIsVisible());
    appManager.SetStyleName(StartupLook::StyleNameFromThemeName(
        appManager.ReadString(QStringLiteral("LocalSettings"), QStringLiteral("ThemeName"),
                              QStringLiteral("Windows Default"))));
    StartupLook::ApplyStyle(appManager.StyleName(),
                            CLManager()->CLParamExists(QStringLiteral("notheme")));

    SampleLogin::AddAtStartupWhenAsked();
    // Once, in the program's own style, naming any settings file kept aside. A run no one
    // watches has them on stderr already: a settings problem never changes its status.
    std::optional<TRegistryWarningsScope> registryWarnings;
    // Until the window's own action is set (below), a signal closes a box of the start-up (a
    // settings warning) so that the start goes on to that action.
    signalWatcher.SetAction([](int) {
        if (auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            box->reject();
    });
    if (unattendedScope)
        TakeRegistryWarnings();
    else
        registryWarnings.emplace();

    // What the main window's making stores (options, window state, the build) reaches the
    // settings file in one rewrite.
    std::optional<TRegistryBatch> creation(std::in_place);
    std::unique_ptr<QWidget> mainWindow = CreateMainWindow();
    creation.reset();
    if (!mainWindow) {
        StartupProbe::ReportNoMainWindow();
        return 0;
    }
    SetApplicationMainWindow(mainWindow.get());
    StartupProbe::WatchFirstPaint(mainWindow.get());
    StartupProbe::WatchLoginWindowPaint();
    // The end of the desktop session asks as Exit does. A "-x" run, whatever its display,
    // ends at a signal within a few seconds and says so; the desktop's SIGTERM stops what runs,
    // rolls back and keeps the window's state.
    std::unique_ptr<TSessionEnd> sessionEnd;
    if (auto *form = qobject_cast<TMainForm *>(mainWindow.get())) {
        sessionEnd = std::make_unique<TSessionEnd>(TSessionEnd::StepsFor(*form));
        sessionEnd->WatchSessionManager();
        if (commandLineRun)
            signalWatcher.SetAction(
                [form](int signalNumber) { StopCommandLineRun(*form, signalNumber); });
        else
            signalWatcher.SetAction([session = sessionEnd.get()](int) { session->Terminate(); });
    }
    mainWindow->show();
    const int exitCode = unattended.Ending() ? ProcessExitStatus() : app.exec();
    signalWatcher.SetAction({});
    // A run that ended with its transaction open says what became of the work (the question at
    // the end, answered for no one, has said it already).
    if (unattendedScope && !signalWatcher.Caught() && RunningWork::RollBack(ConnManager()) &&
        !unattended.OutcomeSaid())
        WriteProcessNote(QStringLiteral("The open transaction was rolled back."));
    const bool terminated = sessionEnd && sessionEnd->Terminated();
    sessionEnd.reset();
    SetInstanceTriggerProc({});
    SetApplicationMainWindow(nullptr);
    {
        // Everything stored at exit (window state, toolbars, options) in one rewrite.
        TRegistryBatch exiting;
        mainWindow.reset();
    }
    // The person who closed the window hears when the session's settings could not be saved
    // (a run no one watches has the reason on stderr).
    if (QStringList reasons; !FlushRegistryWrites(&reasons) && registryWarnings && !terminated)
        RegistryWarningsNotice::ShowNotSaved(reasons);
    return exitCode != 0 ? exitCode : ProcessExitStatus();
}

} // namespace
