// ctest-label: serial sim
#include "SerialTestSupport.h"
#include "comm/ubTransferCom.h"
#include "comm/ucQuvConstants.h"

#include <gtest/gtest.h>

#include <QThread>

using namespace quv;
using quvsim::Fault;
using quvsim::LogEntry;

namespace {

// Runs the transfer link against a simulated logger and judges it by what it returns and by what
// the simulator logged. The fixture starts the simulator, opens the link on its port and installs
// the request that changes the baud rate; most tests then inject a fault, send an echo and count
// the commands and wake-ups that arrived. Retries, the fall-back to index 0 and the return to the
// target rate are read from that log, so it is cleared where earlier traffic would spoil a count.
// The cancel and cable tests run the link on a worker thread, and the last test needs no
// simulator.
class TransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim = quvtest::startSim();
        // A failed assertion in SetUp keeps the test body from running, so the tests can use sim
        // without checking it.
        ASSERT_TRUE(sim);
        link.setTiming(quvtest::fastTiming());
        link.openComport(QString::fromStdString(sim->slavePath()));
        // The family's baud-rate request: code 2, sub 32, index in byte 2, no answer.
        link.setTxBaudrateProc([this](std::uint8_t idx, bool& ok) {
            TPacket p(8);
            // The simulator's log reads 0x82 as code 2, just as it reads the echo's 0x80 as code
            // 0.
            p.Data = {0x82, 32, idx, 0, 0, 0, 0, 0};
            link.txPacket(p);
            // With no answer to wait for, ok can only say that the request was sent. The tests
            // prove that the logger followed by sending an echo at the new rate.
            ok = true;
        });
    }

    // An echo request; true when the answer holds the echo rule's bytes.
    bool echo()
    {
        // Bytes 1 to 6 carry the test pattern and byte 7 stays 0 here, because the link puts the
        // checksum there. The loop compares each answer byte with EchoRule of the byte sent, so an
        // answer that merely repeats the request does not pass unless the rule leaves the bytes as
        // they are.
        TPacket tx(8), rx(8);
        tx.Data = {0x80, 0, 0, 0, 0, 0, 0, 0};
        for (int i = 0; i < 6; ++i)
            tx.Data[1 + i] = firmware::kEchoTestBytes[i];
        link.txRxPacket(tx, rx);
        for (int i = 0; i < 6; ++i)
            if (rx.Data[1 + i] != firmware::EchoRule(firmware::kEchoTestBytes[i]))
                return false;
        // The answer must start with 0, not with the 0x80 that opened the request.
        return rx.Data[0] == 0;
    }

    // Wake-ups logged between the first and the last command.
    static int wakeUpsBetweenCommands(const std::vector<LogEntry>& log)
    {
        // Wake-ups before the first command are left out because commands is still 0 then. A log
        // of wake-up, command, wake-up, wake-up, command gives 2.
        int n = 0, commands = 0;
        for (const auto& e : log) {
            commands += e.kind == LogEntry::Command;
            n += e.kind == LogEntry::WakeUp && commands > 0;
        }
        return n;
    }

    // Declared before link, so that link is destroyed first and the simulator still exists while
    // the link goes down.
    std::unique_ptr<quvsim::SimLogger> sim;
    TTransferCom link;
};

} // namespace

// The checksum covers bytes 0 to 6 and is stored in byte 7. A single logged command also shows
// that a sound first answer causes no repeat.
TEST_F(TransferTest, ExchangeWritesTheRequestCrc)
{
    ASSERT_TRUE(echo());
    const auto cmds = sim->commands();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].bytes[7], quvsim::crc8Maxim(cmds[0].bytes.data(), 7));
    EXPECT_TRUE(cmds[0].answered);
    EXPECT_EQ(link.IdxCurrentBaudrate(), 0);
}

TEST_F(TransferTest, DamagedAnswersAreRetriedUntilASoundOne)
{
    const struct {
        const char* name;
        Fault fault;
        int count;
    } cases[] = {
        {"silent three times", Fault::Silent, 3}, {"wrong crc", Fault::WrongCrc, 1},
        {"short answer", Fault::Short, 2},        {"all zero", Fault::AllZero, 1},
        {"garbage before", Fault::GarbageBefore, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty log, or the commands of the case before would be added to its
        // counts.
        sim->clearLog();
        sim->injectFault(c.fault, c.count);
        ASSERT_TRUE(echo());
        const auto log = sim->log();
        // Every failed attempt costs one more echo: three silent answers give 4 commands and 2 * 3
        // = 6 wake-ups.
        EXPECT_EQ(quvtest::countCommands(log, 0), c.count + 1);
        EXPECT_EQ(wakeUpsBetweenCommands(log), 2 * c.count) << "two wake-ups after every failed attempt";
        EXPECT_EQ(quvtest::countCommands(log, 2, 32), 0) << "no fall-back at 9600";
    }
}

// The readout decodes one page while the next is on the wire: the begun exchange must leave the
// answer packet as it is until its answer is taken, and ask again with the same request.
TEST_F(TransferTest, BegunExchangeLeavesTheAnswerPacketAloneUntilTaken)
{
    TPacket tx(8), rx(8);
    tx.Data = {0x80, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 6; ++i)
        tx.Data[1 + i] = firmware::kEchoTestBytes[i];
    // Recognisable filler that differs from a good answer already in byte 0, so an early write to
    // rx would show.
    const ArrByte held = {0x0B, 1, 2, 3, 4, 5, 6, 7};
    rx.Data = held;
    sim->injectFault(Fault::WrongCrc, 1);
    link.beginTxRxPacket(tx, rx);
    // Waits until the damaged answer has been sent before looking at rx. Checked sooner, an
    // untouched packet would prove nothing.
    ASSERT_TRUE(sim->waitFor([](const auto& log) { return quvtest::countCommands(log, 0) == 1 && log.back().answered; },
                             2000));
    EXPECT_EQ(rx.Data, held);

    // Takes the damaged answer, rejects it and repeats the request, so rx is filled only from the
    // second, sound answer.
    link.finishTxRxPacket(tx, rx);
    EXPECT_EQ(rx.Data[0], 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rx.Data[1 + i], firmware::EchoRule(firmware::kEchoTestBytes[i]));
    const auto cmds = sim->commands();
    ASSERT_EQ(cmds.size(), 2u) << "the damaged answer is asked for again";
    // The comparison covers all bytes of the command, the checksum included.
    EXPECT_EQ(cmds[1].bytes, cmds[0].bytes);
}

TEST_F(TransferTest, LateAnswerIsDiscardedAndTheRequestRepeated)
{
    // Far beyond the 68 ms read time-out even when a loaded machine stalls the test for a while.
    sim->setLateMs(1500);
    sim->injectFault(Fault::Late, 1);
    ASSERT_TRUE(echo());
    // The late answer may fall into a later attempt's window and be taken for that attempt's
    // answer while the simulator has not yet read the repeats waiting on the line.
    EXPECT_TRUE(sim->waitFor([](const auto& log) { return quvtest::countCommands(log, 0) >= 2; }, 2000))
        << "the request was not repeated";
    // A second exchange must succeed too, even if an answer to an earlier attempt is still on its
    // way.
    ASSERT_TRUE(echo());
}

// Rates are given as indices, not as bits per second. IdxBaudrate is the target and
// IdxCurrentBaudrate the rate in use; after a successful change both are 4. The log's portRate
// shows the rate at which the command really arrived.
TEST_F(TransferTest, BaudChangeAndBack)
{
    ASSERT_TRUE(link.changeBaudrate(4, true));
    EXPECT_EQ(link.IdxBaudrate(), 4);
    EXPECT_EQ(link.IdxCurrentBaudrate(), 4);
    ASSERT_TRUE(echo()) << "the logger answers only when the port follows it";
    EXPECT_EQ(sim->commands().back().portRate, 4);

    ASSERT_TRUE(link.changeBaudrate(0, true));
    ASSERT_TRUE(echo());
    EXPECT_EQ(sim->commands().back().portRate, 0);
    EXPECT_EQ(sim->loggerRate(), 0);
}

TEST_F(TransferTest, FallsBackOnTheFourthFailureAndReturnsToTheTarget)
{
    ASSERT_TRUE(link.changeBaudrate(4, true));
    sim->clearLog();
    sim->injectFault(Fault::Silent, 4, 0);
    // This one call covers the whole sequence: four failures, the switch down and the fifth
    // attempt, so the caller sees only a success.
    ASSERT_TRUE(echo());
    auto cmds = sim->commands();
    // Four silent echoes at the fast rate, the request for index 0 sent at that rate, then the
    // fifth echo answered at 9600.
    ASSERT_EQ(cmds.size(), 6u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cmds[i].portRate, 4) << i;
    EXPECT_EQ(cmds[4].code(), 2);
    EXPECT_EQ(cmds[4].sub(), 32);
    EXPECT_EQ(cmds[4].bytes[2], 0);
    EXPECT_EQ(cmds[5].portRate, 0);
    EXPECT_TRUE(cmds[5].answered);
    EXPECT_EQ(link.IdxBaudrate(), 4) << "the fall-back keeps the target";
    // Target 4 and current 0 now differ, and that difference makes the next request switch up
    // again before it is sent.
    EXPECT_EQ(link.IdxCurrentBaudrate(), 0);

    sim->clearLog();
    ASSERT_TRUE(echo());
    cmds = sim->commands();
    ASSERT_EQ(cmds.size(), 2u) << "the next request switches back up first";
    EXPECT_EQ(cmds[0].sub(), 32);
    EXPECT_EQ(cmds[0].bytes[2], 4);
    EXPECT_EQ(cmds[1].portRate, 4);
    EXPECT_EQ(link.IdxCurrentBaudrate(), 4);
}

// Three failures are one short of the limit, so the fourth echo is still sent at index 4 and
// answered there, with no baud-rate request in the log.
TEST_F(TransferTest, NoFallBackBeforeTheFourthFailure)
{
    ASSERT_TRUE(link.changeBaudrate(4, true));
    sim->clearLog();
    sim->injectFault(Fault::Silent, 3, 0);
    ASSERT_TRUE(echo());
    EXPECT_EQ(quvtest::countCommands(sim->log(), 2, 32), 0);
    EXPECT_EQ(link.IdxCurrentBaudrate(), 4);
}

// Without a callback, or with one that reports failure, the logger has not been told to change.
// The link must then keep its port and rate, or the two sides would no longer understand each
// other. Comparing the pointers shows that the port object was not replaced.
TEST_F(TransferTest, ChangeBaudrateWithoutCallbackLeavesThePort)
{
    link.setTxBaudrateProc({});
    TComPort* before = link.getFHPort();
    EXPECT_FALSE(link.changeBaudrate(4, true));
    EXPECT_EQ(link.getFHPort(), before);
    EXPECT_EQ(link.IdxBaudrate(), 0);
    link.setTxBaudrateProc([](std::uint8_t, bool& ok) { ok = false; });
    EXPECT_FALSE(link.changeBaudrate(4, true));
    EXPECT_EQ(link.getFHPort(), before);
}

TEST_F(TransferTest, ShortRequestIsRefused)
{
    // One byte short of the 8 a request needs. Both ways of sending must throw before anything
    // reaches the line, which the empty command log confirms at the end.
    TPacket tx(7), rx(8);
    try {
        link.txRxPacket(tx, rx);
        FAIL() << "no error";
    } catch (const EQuv& e) {
        EXPECT_EQ(e.code(), tecNO_QUV_EXCEPTION);
        EXPECT_EQ(e.message(), "Length SourcePacket wrong");
    }
    EXPECT_THROW(link.txPacket(tx), EQuv);
    EXPECT_TRUE(sim->commands().empty());
}

TEST_F(TransferTest, CancelEndsTheEndlessRetryWithinOneTimeout)
{
    // Production time-outs: the cancel must take effect within one read time-out.
    link.setTiming(TLinkTiming{});
    // A count far too high to be used up during the test, so only the cancel can end the retries.
    sim->injectFault(Fault::Silent, 1000000);
    // The worker opens the port itself, so the one opened by SetUp is closed first.
    link.closeComport();
    quvtest::BodyThread worker([this] {
        link.openComport(QString::fromStdString(sim->slavePath()));
        echo();
    });
    // Must be set before the worker starts, so that the link already knows which thread's
    // interruption to watch.
    link.setThread(&worker);
    worker.start();
    QThread::msleep(1200);
    ASSERT_TRUE(worker.isRunning()) << "a silent logger keeps the link retrying";
    // Started just before the request, so that endedAtMs measures the cancel alone and not the
    // 1200 ms of retrying before it. The limit below is 508 + 150 = 658 ms.
    worker.clock.start();
    worker.requestInterruption();
    ASSERT_TRUE(worker.wait(3000));
    ASSERT_TRUE(worker.failure);
    EXPECT_EQ(*worker.failure, tecCANCEL);
    EXPECT_LT(worker.endedAtMs, 508 + 150);
    // The worker is local to the test while link belongs to the fixture and lives longer, so the
    // link must not keep its pointer.
    link.setThread(nullptr);
}

// Silence is retried, but a lost line has to end the exchange with an error by itself, without a
// cancel.
TEST_F(TransferTest, PulledCableEndsInPortError)
{
    sim->injectFault(Fault::Disconnect);
    link.closeComport();
    quvtest::BodyThread worker([this] {
        link.openComport(QString::fromStdString(sim->slavePath()));
        echo();
    });
    link.setThread(&worker);
    worker.start();
    // The result is kept rather than asserted at once, so that a worker still retrying is asked to
    // stop before the test fails.
    const bool ended = worker.wait(3000);
    if (!ended)
        worker.requestInterruption();
    ASSERT_TRUE(ended) << "a dead line must not keep the link retrying";
    ASSERT_TRUE(worker.failure);
    EXPECT_EQ(*worker.failure, tecPORT_ERROR);
    link.setThread(nullptr);
}

// A failed open reports tecPORT_OPEN with the path in its message. Sending afterwards is a
// different error, tecPORT_ERROR, because no port is open.
TEST(TransferOpen, PortThatCannotBeOpenedIsNamed)
{
    TTransferCom link;
    try {
        link.openComport("/dev/quv-missing");
        FAIL() << "no error";
    } catch (const EQuv& e) {
        EXPECT_EQ(e.code(), tecPORT_OPEN);
        EXPECT_TRUE(e.message().contains("/dev/quv-missing")) << e.message().toStdString();
    }
    EXPECT_FALSE(link.isPortOpen());
    TPacket p(8);
    try {
        link.txPacket(p);
        FAIL() << "no error";
    } catch (const EQuv& e) {
        EXPECT_EQ(e.code(), tecPORT_ERROR);
    }
}
