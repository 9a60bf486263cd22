#pragma once
// Event-loop helpers for tests that wait on posted messages and self-deleting workers.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>
#include <functional>

namespace quvtest {

// Processes events (deferred deletes included) until done() holds or the time runs out; true
// when done() held. Sleeps a little between rounds, so that waiting tests leave the processor to
// the threads they wait for.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

inline void spinFor(int ms)
{
    spinUntil([] { return false; }, ms);
}

} // namespace quvtest
