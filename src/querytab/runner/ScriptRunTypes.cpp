#include "ScriptRunTypes.h"

namespace {
QString ScriptErrorMessage(const QString &Msg, TScriptErrorType ErrorType)
{
    // A warning always reads the same, whatever the command said.
    if (ErrorType == seWarning)
        return QStringLiteral("Unsupported script statement:");
    return Msg.isEmpty() ? QStringLiteral("Unsupported script statement: ") : Msg;
}
} // namespace

EScriptError::EScriptError(const QString &Msg, TScriptErrorType ErrorType)
    : Exception(ScriptErrorMessage(Msg, ErrorType)), ErrorType(ErrorType)
{}
