#pragma once

#include "ScriptRunContext.h"
#include "shared/tasks/TaskResult.h"

#include <QObject>

class TScriptCommands;

// Runs a query tab's editor text as a script: one statement after another, each either a
// script command done at once or SQL handed to the background worker; a statement's
// completion starts the next. Main thread only.
class TScriptRunner : public QObject
{
    Q_OBJECT
public:
    TScriptRunner(TScriptRunContext Context, TScriptCommands &Commands, QObject *parent = nullptr);
    ~TScriptRunner() override;

    // Refuses, or starts the run from the event loop.
    void RunQuery();
    void StartScript();
    void StartRunStatement();
    void StatementDone(TTaskResult &R);
    void ScriptDone();
    // Stop: sets the cancel event and asks the server to abort; true unless the abort failed.
    bool SQLBreak();
    void ResetRunState();
    bool isBusy() const;
};
