#include "SessionEnd.h"

#include "platform/registry/RegistryBatch.h"
#include "shell/mainwindow/MainForm.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int gTermPipe[2] = {-1, -1};

extern "C" void onTerminateSignal(int)
{
    // Only async-signal-safe work here: one byte into the pipe.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(gTermPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

TSessionEnd::TSteps TSessionEnd::StepsFor(TMainForm &form)
{
    TSteps steps;
    steps.CloseRequest = [&form] { return form.close(); };
    steps.SaveState = [&form] {
        TRegistryBatch batch; // the window's state in one rewrite of the settings file
        form.SaveState();
    };
    steps.Quit = [] { QCoreApplication::quit(); };
    return steps;
}

TSessionEnd::TSessionEnd(TSteps steps, QObject *parent) : QObject(parent), FSteps(std::move(steps))
{
}

TSessionEnd::~TSessionEnd()
{
    if (!FNotifier)
        return;
    std::signal(SIGTERM, SIG_DFL);
    delete FNotifier;
    ::close(gTermPipe[0]);
    ::close(gTermPipe[1]);
    gTermPipe[0] = gTermPipe[1] = -1;
}

void TSessionEnd::WatchSessionManager()
{
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this,
            &TSessionEnd::AnswerSessionManager, Qt::DirectConnection);
}

bool TSessionEnd::WatchTerminateSignal()
{
    if (FNotifier || gTermPipe[0] >= 0)
        return false;
    if (::pipe2(gTermPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    FNotifier = new QSocketNotifier(gTermPipe[0], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (::read(gTermPipe[0], bytes, sizeof bytes) > 0) {
        }
        Terminate();
    });
    struct sigaction action
    {
    };
    action.sa_handler = onTerminateSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0;
}

bool TSessionEnd::CommitData(bool interactionAllowed)
{
    if (interactionAllowed)
        return FSteps.CloseRequest();
    // Nobody may be asked: keep at least what the window shows and the settings.
    FSteps.SaveState();
    return true;
}

void TSessionEnd::Terminate()
{
    FTerminated = true;
    FSteps.SaveState();
    FSteps.Quit();
}

void TSessionEnd::AnswerSessionManager(QSessionManager &manager)
{
    const bool interaction = manager.allowsInteraction();
    const bool mayEnd = CommitData(interaction);
    if (interaction)
        manager.release();
    if (!mayEnd)
        manager.cancel();
}
