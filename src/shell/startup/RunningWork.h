#pragma once

class TMainForm;
class TZConnManager;

// What a signal stops before the program ends.
namespace RunningWork {

// Every tab that runs a statement is asked to stop it.
void StopScripts(TMainForm &form);
// The open transaction is rolled back without a question; true when one was. A server that
// does not answer holds this; the signal's grace time ends the process then.
bool RollBack(TZConnManager &connection);

} // namespace RunningWork
