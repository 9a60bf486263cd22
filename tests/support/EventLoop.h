#pragma once
// Event-loop helpers for tests that wait on posted messages and self-deleting workers.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <functional>

namespace quvtest {

// Processes events (deferred deletes included) until done() holds or the time runs out.
inline void spinUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

inline void spinFor(int ms)
{
    spinUntil([] { return false; }, ms);
}

} // namespace quvtest
