#pragma once
// Helpers shared by the link tests: a worker thread whose termination request the link sees,
// short link timings, and the simulated logger on a pty.

#include "sim/SimLogger.h"
#include "comm/ubTransferCom.h"
#include "core/ubClasses.h"
#include "core/ubExceptions.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <functional>
#include <memory>
#include <optional>

namespace quvtest {

// Runs a body on its own thread, like an order's worker, and records how it ended.
class BodyThread : public quv::TBaseThread {
public:
    explicit BodyThread(std::function<void()> body) : TBaseThread(nullptr), body_(std::move(body)) {}
    ~BodyThread() override { wait(); }

    std::optional<quv::TQuvExceptionCode> failure; // set when the body raised EQuv
    bool otherFailure = false;
    qint64 endedAtMs = -1;
    QElapsedTimer clock;

protected:
    void run() override
    {
        try {
            body_();
        } catch (const quv::EQuv& e) {
            failure = e.code();
        } catch (...) {
            otherFailure = true;
        }
        endedAtMs = clock.isValid() ? clock.elapsed() : -1;
    }

private:
    std::function<void()> body_;
};

// Short waits so that a fault costs tens of milliseconds, not seconds.
// Polls the memory until it is ready; the polls it took (at most 10).
template <class Command>
int pollsUntilReady(Command& cmd)
{
    int polls = 1;
    while (cmd.F10_3_IsBusy() && polls < 10)
        ++polls;
    return polls;
}

inline quv::TLinkTiming fastTiming()
{
    quv::TLinkTiming t;
    t.readTimeoutConstantMs = 60;
    t.fallbackWaitMs = 40;
    t.reopenWaitMs = 5;
    return t;
}

inline std::unique_ptr<quvsim::SimLogger> startSim(quvsim::Persona persona = {})
{
    auto sim = std::make_unique<quvsim::SimLogger>(persona);
    sim->addCommonCommands();
    if (!sim->start())
        return nullptr;
    sim->setLateMs(150);
    return sim;
}

// The request frames of one code in the simulator's log.
inline int countCommands(const std::vector<quvsim::LogEntry>& log, int code, int sub = -1)
{
    int n = 0;
    for (const auto& e : log)
        if (e.kind == quvsim::LogEntry::Command && e.code() == code && (sub < 0 || e.sub() == sub))
            ++n;
    return n;
}

// The call raises EQuv with that code.
inline void expectRaises(const std::function<void()>& call, quv::TQuvExceptionCode code)
{
    try {
        call();
        ADD_FAILURE() << "no error";
    } catch (const quv::EQuv& e) {
        EXPECT_EQ(static_cast<int>(e.code()), static_cast<int>(code)) << e.what();
    }
}

} // namespace quvtest
