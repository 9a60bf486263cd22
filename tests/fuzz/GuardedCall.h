#pragma once
// Runs one call on a worker thread of its own, as an order's worker runs it, so that the link
// sees a running thread that can be asked to stop: the link retries a request until it is
// answered or its thread is stopped, and a logger that never answers is given up after a while.

#include "comm/ubTransferCom.h"
#include "core/ubClasses.h"
#include "core/ubExceptions.h"

#include <QDeadlineTimer>
#include <functional>

namespace quvfuzz {

class CallThread : public quv::TBaseThread {
public:
    explicit CallThread(const std::function<void()>& call) : quv::TBaseThread(nullptr), call_(call) {}
    ~CallThread() override { wait(); }
    bool ok = false;

protected:
    void run() override
    {
        try {
            call_();
            ok = true;
        } catch (const quv::EQuv&) {
        }
    }

private:
    const std::function<void()>& call_;
};

// True when the call ended without EQuv; a call still waiting after giveUpMs is stopped.
inline bool RunGuarded(quv::TTransferCom& link, const std::function<void()>& call, int giveUpMs)
{
    CallThread worker(call);
    link.setThread(&worker);
    worker.start();
    if (!worker.wait(QDeadlineTimer(giveUpMs))) {
        worker.requestInterruption();
        worker.wait();
    }
    link.setThread(nullptr);
    return worker.ok;
}

} // namespace quvfuzz
