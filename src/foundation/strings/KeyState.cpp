#include "KeyState.h"

#include <QGuiApplication>
#include <QThread>

namespace {

Qt::KeyboardModifiers modifiers()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return Qt::NoModifier;
    // The window system is asked on the main thread only; elsewhere the state of the last
    // input event is the best there is.
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        return QGuiApplication::keyboardModifiers();
    return QGuiApplication::queryKeyboardModifiers();
}

} // namespace

bool IsShiftDown()
{
    return modifiers().testFlag(Qt::ShiftModifier);
}

bool IsCtrlDown()
{
    return modifiers().testFlag(Qt::ControlModifier);
}

bool IsAltDown()
{
    return modifiers().testFlag(Qt::AltModifier);
}

bool IsShiftDownAsync()
{
    return IsShiftDown();
}

bool IsCtrlDownAsync()
{
    return IsCtrlDown();
}
