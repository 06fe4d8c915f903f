/*
 * A filter in front of the Qt message handler that was installed before it.
 */
#include "ProgramLog.h"

#include <cstring>

Q_LOGGING_CATEGORY(lcProgram, "tavrimoor")

namespace {

QtMessageHandler gPrevious = nullptr;

void dropQtNoise(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const bool own = context.category && std::strcmp(context.category, "tavrimoor") == 0;
    if (!own && (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg))
        return;
    if (gPrevious)
        gPrevious(type, context, message);
}

} // namespace

void DropQtNoise()
{
    QtMessageHandler previous = qInstallMessageHandler(dropQtNoise);
    // On a second call the filter itself comes back; kept as gPrevious, it would call itself
    // without end.
    if (previous != dropQtNoise)
        gPrevious = previous;
}
