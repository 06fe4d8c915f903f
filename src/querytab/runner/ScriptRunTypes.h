#pragma once

#include "platform/Exception.h"

#include <QFlags>
#include <QString>

// What a run covers: the whole text, from the statement under the caret to the end, only the
// statement under the caret, or the selected text.
enum TScriptRunType
{
    rtScript,
    rtScriptFromCursor,
    rtSingleStatement,
    rtSelection
};

enum TScriptOption
{
    soEditMode = 1,    // the result is to be edited
    soNoCaretMove = 2, // the caret stays where it is
};
Q_DECLARE_FLAGS(TScriptOptions, TScriptOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TScriptOptions)

// What WHENEVER SQLERROR EXIT does with the open transaction at that exit: nothing of its own
// (the run's end asks, as after any run), or COMMIT or ROLLBACK as written.
enum class TExitTransaction
{
    Unsaid,
    Commit,
    Rollback
};

enum TScriptErrorType
{
    seWarning,
    seError,
    seAbort
};

// A script command's failure. seError stops the run with a message, seAbort stops it silently
// (a cancelled PAUSE or PROMPT), seWarning only logs.
class EScriptError : public Exception
{
public:
    EScriptError(const QString &Msg, TScriptErrorType ErrorType);
    TScriptErrorType ErrorType;
};
