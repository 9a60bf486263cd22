// ctest-label: serial sim
#include "SerialTestSupport.h"
#include "comm/ubCommand.h"

#include <gtest/gtest.h>

using namespace quv;
using quvsim::Fault;

namespace {

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The three values differ from one another, so a mix-up of the two versions or the class
        // shows in the results.
        quvsim::Persona p;
        p.classId = 0x6617;
        p.version = 0x0218;
        p.versionPc = 0x021A;
        sim = quvtest::startSim(p);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a null
        // sim.
        ASSERT_TRUE(sim);
        link.setTiming(quvtest::fastTiming());
        link.openComport(QString::fromStdString(sim->slavePath()));
        cmd.setTransfer(&link);
        // The binding goes both ways: cmd sends through the link, and the link calls back into cmd
        // to switch the rate.
        link.setTxBaudrateProc(cmd.baudrateProc());
    }

    // Members are destroyed in reverse order, so cmd and link go before the simulator whose port
    // they use.
    std::unique_ptr<quvsim::SimLogger> sim;
    TTransferCom link;
    TCommand cmd;
};

} // namespace

TEST_F(CommandTest, DetectQUVReadsTheClassAnswer)
{
    std::uint16_t cls = 0, ver = 0, verPc = 0;
    ASSERT_TRUE(cmd.DetectQUV(cls, ver, verPc));
    EXPECT_EQ(cls, 0x6617);
    EXPECT_EQ(ver, 0x0218);
    EXPECT_EQ(verPc, 0x021A);
    const auto log = sim->log();
    // Guards the four index accesses below. The expected order is two wake-ups, the echo (code 0),
    // then the class query (code 1, sub 0).
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0].kind, quvsim::LogEntry::WakeUp);
    EXPECT_EQ(log[1].kind, quvsim::LogEntry::WakeUp);
    EXPECT_EQ(log[2].code(), 0);
    EXPECT_EQ(log[3].code(), 1);
    EXPECT_EQ(log[3].sub(), 0);
}

TEST_F(CommandTest, DetectQUVAcceptsTheFifthEchoOnly)
{
    std::uint16_t cls = 0, ver = 0, verPc = 0;
    // The first four echoes (code 0) come back wrong and the fifth is right, which is the last
    // attempt DetectQUV makes.
    sim->injectFault(Fault::WrongEcho, 4, 0);
    ASSERT_TRUE(cmd.DetectQUV(cls, ver, verPc));
    EXPECT_EQ(quvtest::countCommands(sim->log(), 0), 5);
    EXPECT_EQ(cls, 0x6617);

    sim->clearLog();
    sim->injectFault(Fault::WrongEcho, 5, 0);
    // Clears the 0x6617 left by the first call, so the check below proves that a failed detection
    // does not write the class.
    cls = 0;
    EXPECT_FALSE(cmd.DetectQUV(cls, ver, verPc));
    EXPECT_EQ(quvtest::countCommands(sim->log(), 0), 5);
    EXPECT_EQ(quvtest::countCommands(sim->log(), 1), 0) << "no class query after five wrong echoes";
    EXPECT_EQ(cls, 0);
}

TEST_F(CommandTest, WrongAnswerCodeWithRightCrc)
{
    sim->injectFault(Fault::WrongCode, 1, 1);
    std::uint16_t cls, ver, verPc;
    try {
        cmd.GetClass(cls, ver, verPc);
        FAIL() << "no error";
    } catch (const EQuv& e) {
        EXPECT_EQ(e.code(), tecCOMMAND_ANSWER);
    }
    EXPECT_EQ(quvtest::countCommands(sim->log(), 1), 1) << "the link does not retry a sound frame";

    // The fault applies once: the first echo uses it up, and the second shows that the link still
    // works.
    sim->injectFault(Fault::WrongCode, 1, 0);
    EXPECT_FALSE(cmd.Echo()) << "the echo reports failures, it raises nothing";
    EXPECT_TRUE(cmd.Echo());
}

TEST_F(CommandTest, DetectQUVFailsQuietlyWhenCancelled)
{
    sim->injectFault(Fault::Silent, 1000000);
    // Starts as true, so only a real false from DetectQUV passes the check.
    bool found = true;
    // Closed here so that the worker opens the port itself and the whole exchange runs on its
    // thread.
    link.closeComport();
    quvtest::BodyThread worker([&] {
        link.openComport(QString::fromStdString(sim->slavePath()));
        std::uint16_t cls, ver, verPc;
        found = cmd.DetectQUV(cls, ver, verPc);
    });
    link.setThread(&worker);
    worker.start();
    // Gives the worker time to get into the detection before it is interrupted.
    QThread::msleep(300);
    worker.requestInterruption();
    ASSERT_TRUE(worker.wait(3000));
    EXPECT_FALSE(found);
    EXPECT_FALSE(worker.failure) << "DetectQUV raises nothing";
    // The worker is local to this test while the link belongs to the fixture, so the pointer must
    // not outlive it.
    link.setThread(nullptr);
}

TEST_F(CommandTest, UnsupportedCommandSetNeverSwitchesRate)
{
    TCommandUNSUPPORTED unsupported;
    unsupported.setTransfer(&link);
    link.setTxBaudrateProc(unsupported.baudrateProc());
    // Starts as true to prove that setBaudrate writes the refusal.
    bool ok = true;
    unsupported.setBaudrate(4, ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(link.changeBaudrate(4, true));
    EXPECT_EQ(link.IdxCurrentBaudrate(), 0);
    EXPECT_TRUE(sim->commands().empty());
}

TEST(CommandUnbound, NoLinkIsAPortError)
{
    TCommand cmd;
    std::uint16_t a, b, c;
    try {
        cmd.GetClass(a, b, c);
        FAIL() << "no error";
    } catch (const EQuv& e) {
        EXPECT_EQ(e.code(), tecPORT_ERROR);
    }
    // DetectQUV turns the port error that GetClass throws into a plain false.
    EXPECT_FALSE(cmd.DetectQUV(a, b, c));
}

TEST(CommandPage, PagePacketHoldsCodeAndCrcAroundThePage)
{
    TCommand cmd;
    cmd.setMemoryPageSize(1056);
    // 1056 page bytes plus one for the code in front and one for the CRC behind; the page
    // therefore starts at index 1.
    EXPECT_EQ(cmd.PagePacket().size(), 1058);
    EXPECT_EQ(cmd.getMemoryPagePointer(), cmd.PagePacket().Data.data() + 1);
}
