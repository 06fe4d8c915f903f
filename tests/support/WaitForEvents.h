#pragma once

#include <QApplication>
#include <QElapsedTimer>

#include <functional>

namespace TestSupport {

// Processes events until done() holds; false when timeoutMs passed first.
inline bool WaitForEvents(const std::function<bool()> &done, int timeoutMs = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace TestSupport
