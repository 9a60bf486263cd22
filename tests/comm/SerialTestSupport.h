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

// A family's command set on a fast link to a started simulator that speaks as Family. The
// simulated logger comes first and goes last, so that the link never talks to a half-made one.
template <class Family, class Command>
class CommandFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim = startSim();
        ASSERT_TRUE(sim);
        logger = std::make_unique<Family>(*sim);
        link.setTiming(fastTiming());
        link.openComport(QString::fromStdString(sim->slavePath()));
        cmd.setTransfer(&link);
        link.setTxBaudrateProc(cmd.baudrateProc());
    }

    // The first seven bytes of a request the logger received: the last one, or `back` before it.
    std::vector<std::uint8_t> lastRequest(int back = 0) const
    {
        const auto cmds = sim->commands();
        if (static_cast<int>(cmds.size()) <= back)
            return {};
        const auto& f = cmds[cmds.size() - 1 - static_cast<std::size_t>(back)].bytes;
        return {f.begin(), f.begin() + 7};
    }

    // The simulated logger's state, under the simulator's lock: its thread serves from it.
    quvsim::SimLogger::Locked<Family> state() { return sim->locked(*logger); }

    std::unique_ptr<quvsim::SimLogger> sim;
    std::unique_ptr<Family> logger;
    quv::TTransferCom link;
    Command cmd;
};

} // namespace quvtest
