#include "SessionEnd.h"

#include "RunningWork.h"

#include "connections/connmanager/ZConnManager.h"
#include "platform/registry/RegistryBatch.h"
#include "shell/mainwindow/MainForm.h"

#include <QGuiApplication>
#include <QSessionManager>

TSessionEnd::TSteps TSessionEnd::StepsFor(TMainForm &form)
{
    TSteps steps;
    steps.CloseRequest = [&form] { return form.close(); };
    steps.StopWork = [&form] {
        RunningWork::StopScripts(form);
        RunningWork::RollBack(ConnManager());
    };
    steps.SaveState = [&form] {
        TRegistryBatch batch; // the window's state in one rewrite of the settings file
        form.SaveState();
    };
    // exit(), not quit(): quitting asks the windows to close (a question a person must answer),
    // and leaves a message box's own loop running.
    steps.Quit = [] { QCoreApplication::exit(0); };
    return steps;
}

TSessionEnd::TSessionEnd(TSteps steps, QObject *parent) : QObject(parent), FSteps(std::move(steps))
{
}

void TSessionEnd::WatchSessionManager()
{
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this,
            &TSessionEnd::AnswerSessionManager, Qt::DirectConnection);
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
    if (FSteps.StopWork)
        FSteps.StopWork();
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
