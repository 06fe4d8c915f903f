#include "TempCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace {
bool haveGuiApplication()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}
} // namespace

// The application's override-cursor stack remembers the cursor that was showing; popping our
// entry brings it back.
TTempCursor::TTempCursor(Qt::CursorShape ACursor)
{
    if (haveGuiApplication()) {
        QGuiApplication::setOverrideCursor(QCursor(ACursor));
        FPushed = true;
    }
}

TTempCursor::~TTempCursor()
{
    if (FPushed && haveGuiApplication())
        QGuiApplication::restoreOverrideCursor();
}

std::shared_ptr<ITempCursor> CreateTempCursor(Qt::CursorShape ACursor)
{
    return std::make_shared<TTempCursor>(ACursor);
}
