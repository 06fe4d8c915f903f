#pragma once

class QString;

// The status the program ends with when its event loop ends normally. A run started from the
// command line that did not end as planned sets a failing status, so that whoever started the
// program can tell failure from success. The reason goes to stderr, each of its lines after
// "tavrimoor: ", once however often it is set.
void SetProcessFailure(const QString &Reason, int Status = 1);
// The run was stopped (a signal): Reason is the last line stderr gets; what the stop makes
// fail afterwards (a statement it broke off) is its consequence, not a reason of its own.
void SetProcessStopped(const QString &Reason, int Status);
// 0 until a failure was set; then the first failure's status.
int ProcessExitStatus();
// A line for whoever started the program, on stderr like a failure's (one line too); the
// status stays as it is.
void WriteProcessNote(const QString &Note);
