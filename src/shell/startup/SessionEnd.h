#pragma once

#include <QObject>

#include <functional>

class QSessionManager;
class TMainForm;

// How the program ends with the desktop session. When the session manager asks (log-out,
// shut-down) and lets the program talk to the user, the main window gets the same close
// request as Exit: unsaved tabs are asked about, and "Cancel" keeps the session going. When
// it may not talk to the user, the window state and settings are saved. At SIGTERM a running
// script is stopped and the open transaction rolled back, then the state is saved and the
// program quits, whatever window is open.
class TSessionEnd : public QObject
{
    Q_OBJECT

public:
    struct TSteps
    {
        std::function<bool()> CloseRequest; // true when the program may close (it then does)
        std::function<void()> StopWork;     // running scripts and the open transaction
        std::function<void()> SaveState;
        std::function<void()> Quit; // ends the event loops, an open message box's too
    };

    // The steps for the program's main window.
    static TSteps StepsFor(TMainForm &form);

    explicit TSessionEnd(TSteps steps, QObject *parent = nullptr);

    // Answers the application's commitDataRequest.
    void WatchSessionManager();

    // The session is ending; false when the user kept the program running.
    bool CommitData(bool interactionAllowed);
    // SIGTERM arrived.
    void Terminate();
    // Ended by SIGTERM: nobody is there to answer a box at the exit.
    bool Terminated() const { return FTerminated; }

private:
    void AnswerSessionManager(QSessionManager &manager);

    TSteps FSteps;
    bool FTerminated = false;
};
