#include "TavrimoorStartup.h"

#include "ImageFormatWarmUp.h"
#include "MainWindowFactory.h"
#include "ProcessObjects.h"
#include "RegistryWarningsNotice.h"
#include "RunSignals.h"
#include "SampleLogin.h"
#include "SecretArguments.h"
#include "SessionEnd.h"
#include "ShellExceptionHandler.h"
#include "StartupLook.h"
#include "StartupProbe.h"
#include "TavrimoorApplication.h"

#include "foundation/cmdline/KVCLManager.h"
#include "foundation/dialogs/UnattendedDialogProvider.h"
#include "foundation/help/HelpKeyFilter.h"
#include "foundation/settings/App.h"
#include "foundation/settings/FormPosition.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "platform/ApplicationExceptions.h"
#include "platform/ProcessExitStatus.h"
#include "platform/ProgramLog.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryBatch.h"
#include "shell/instance/InstanceCheck.h"
#include "shell/instance/InstanceHandOver.h"
#include "shell/instance/InstanceServer.h"
#include "querytab/tabform/TabForm.h"
#include "shell/mainwindow/MainForm.h"

#include <QDir>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <optional>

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

// The statements running are stopped and the event loop ends; what follows (the disconnect
// that rolls back uncommitted work) gets the signal guard's grace time.
void StopUnattendedRun(TMainForm &form, int signalNumber)
{
    const int status = TRunSignals::ExitStatusOf(signalNumber);
    SetProcessFailure(QStringLiteral("The run was stopped by %1; uncommitted work is rolled back.")
                          .arg(TRunSignals::NameOf(signalNumber)),
                      status);
    for (int i = 0; i < form.TabCount(); ++i)
        if (TTabForm *tab = form.TabAt(i); tab && tab->isBusy())
            tab->SQLBreak();
    QCoreApplication::exit(status);
}

} // namespace

int RunTavrimoor(int argc, char **argv)
{
    // Past a file-size limit (ulimit -f) a write must fail with EFBIG and its message, as a full
    // disk does, instead of the process being killed without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    // Before any application object: a later copy hands over and ends here.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const TInstanceCheck::TResult instance = TInstanceCheck::Run(arguments, QDir::currentPath());
    if (instance.End) {
        if (!instance.HandedOver && !instance.Problem.isEmpty())
            std::fprintf(stderr, "tavrimoor: %s\n", qUtf8Printable(instance.Problem));
        return instance.ExitCode;
    }

    // A "-x" start where there is no display at all runs unattended, as offscreen does,
    // rather than ending in Qt's abort for want of a platform.
    if (TKVCLManager(arguments).CLParamExists(QStringLiteral("x")) &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    TTavrimoorApplication app(argc, argv);
    // The settings a user action stores reach the file in one rewrite once it is handled, the
    // wait for another copy's lock off the window's thread.
    GatherMainThreadRegistryWrites();
    // Parsed once; then the password values leave the arguments every local user can read.
    const TKVCLManager *commandLine = CLManager();
    SecretArguments::Hide(argc, argv);
    // A "-x" run where no person sees the screen never waits for an answer.
    TUnattendedDialogProvider unattended;
    std::optional<TDialogProviderScope> unattendedScope;
    if (commandLine->CLParamExists(QStringLiteral("x")) &&
        !TUnattendedDialogProvider::DisplayIsVisible())
        unattendedScope.emplace(unattended);
    if (unattendedScope)
        DropQtNoise();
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
    appManager.SetStyleName(StartupLook::StyleNameFromThemeName(
        appManager.ReadString(QStringLiteral("LocalSettings"), QStringLiteral("ThemeName"),
                              QStringLiteral("Windows Default"))));
    StartupLook::ApplyStyle(appManager.StyleName(),
                            CLManager()->CLParamExists(QStringLiteral("notheme")));

    SampleLogin::AddAtStartupWhenAsked();
    // Once, in the program's own style, naming any settings file kept aside. A run no one
    // watches has them on stderr already: a settings problem never changes its status.
    std::optional<TRegistryWarningsScope> registryWarnings;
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
    // The end of the desktop session asks as Exit does; SIGTERM keeps the window's state.
    std::unique_ptr<TSessionEnd> sessionEnd;
    std::unique_ptr<TRunSignals> runSignals;
    if (auto *form = qobject_cast<TMainForm *>(mainWindow.get())) {
        sessionEnd = std::make_unique<TSessionEnd>(TSessionEnd::StepsFor(*form));
        sessionEnd->WatchSessionManager();
        // A run no one watches ends at SIGTERM, SIGINT or SIGHUP within a few seconds,
        // whatever its server does, and says so; the desktop's SIGTERM keeps the window's state.
        if (unattendedScope)
            runSignals = std::make_unique<TRunSignals>([form](int signalNumber) {
                StopUnattendedRun(*form, signalNumber);
            });
        if (!runSignals || !runSignals->Watch())
            sessionEnd->WatchTerminateSignal();
    }
    mainWindow->show();
    const int exitCode = unattended.Ending() ? ProcessExitStatus() : app.exec();
    runSignals.reset();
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
    if (!FlushRegistryWrites() && registryWarnings && !terminated)
        RegistryWarningsNotice::ShowNotSaved();
    return exitCode != 0 ? exitCode : ProcessExitStatus();
}
