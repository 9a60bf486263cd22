// ctest-label: serial
#include "SerialTestSupport.h"
#include "comm/ucRS232.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <random>

using namespace quv;

TEST(ucRS232, CrcCheckValueAndSelfCheck)
{
    const std::uint8_t text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // 0xA1 is the catalogue check value of CRC-8/MAXIM for these nine digits.
    EXPECT_EQ(CalcPacketCrc(text, 9), 0xA1);
    EXPECT_EQ(CalcPacketCrc(text, 0), 0x00);

    std::uint8_t frame[8] = {0x81, 0x03, 0x00, 0x12, 0x34, 0x56, 0x78, 0};
    frame[7] = CalcPacketCrc(frame, 7);
    // With a start value of zero and no final inversion, the CRC over data and its own CRC byte is
    // zero, so a receiver can check all 8 bytes in one pass.
    EXPECT_EQ(CalcPacketCrc(frame, 8), 0x00);
    const std::uint8_t zeros[7] = {};
    EXPECT_EQ(CalcPacketCrc(zeros, 7), 0x00) << "the wake-up frame must carry a correct CRC";
}

TEST(ucRS232, CrcAgreesWithBitwiseCrcOfTheSimulator)
{
    // The fixed seed gives the same buffers on each run, so a mismatch can be repeated. Lengths
    // run from 0 to 1057, because the remainder stays below the buffer size.
    std::mt19937 rng(7);
    std::vector<std::uint8_t> buf(1058);
    for (int round = 0; round < 200; ++round) {
        const auto n = static_cast<std::size_t>(rng() % buf.size());
        for (auto& b : buf)
            b = static_cast<std::uint8_t>(rng());
        ASSERT_EQ(CalcPacketCrc(buf.data(), static_cast<std::uint16_t>(n)), quvsim::crc8Maxim(buf.data(), n));
    }
}

TEST(ucRS232, BaudrateTable)
{
    const struct {
        std::uint8_t index;
        int rate;
    } cases[] = {{0, 9600}, {1, 19200}, {2, 38400}, {3, 57600}, {4, 115200}, {5, 230400}, {6, 9600}, {255, 9600}};
    // Indexes past 5 fall back to 9600: 6 is the first of them and 255 the largest a byte can
    // hold.
    for (const auto& c : cases)
        EXPECT_EQ(BaudrateFromIndex(c.index), c.rate) << int(c.index);
}

TEST(ucRS232, MissingPortFailsAndNamesThePort)
{
    QString error;
    auto port = OpenComPort("/dev/quv-no-such-port", 9600, 1, &error);
    EXPECT_FALSE(port);
    EXPECT_TRUE(error.contains("/dev/quv-no-such-port")) << error.toStdString();
    CloseComPort(port); // no-op on an empty handle
    CloseComPort(port);
}

TEST(ucRS232, PortHeldByAnotherOwnerIsRefused)
{
    auto sim = quvtest::startSim();
    ASSERT_TRUE(sim);
    const QString path = QString::fromStdString(sim->slavePath());
    auto first = OpenComPort(path, 9600, 1);
    ASSERT_TRUE(first) << "a pty must open although it has no modem lines";
    // The refusal does not depend on the open mode: the port is held in mode 1 and asked for in
    // mode 3.
    EXPECT_FALSE(OpenComPort(path, 9600, 3));
    CloseComPort(first);
    // Closing also empties the caller's handle, which is why a second close does nothing.
    EXPECT_FALSE(first);
    auto again = OpenComPort(path, 9600, 3);
    EXPECT_TRUE(again) << "closing must release the port";
}

TEST(ucRS232, SilentPeerReadReturnsAfterTheTotalTimeout)
{
    auto sim = quvtest::startSim();
    ASSERT_TRUE(sim);
    auto port = OpenComPort(QString::fromStdString(sim->slavePath()), 9600, 1);
    ASSERT_TRUE(port);
    std::uint8_t buf[8];
    QElapsedTimer t;
    t.start();
    // A timeout is reported as 0 bytes and not as an error. The lower bound shows that the read
    // really waited, the upper one that the wait of about half a second is not run twice.
    EXPECT_EQ(port->read(buf, 8), 0);
    EXPECT_GE(t.elapsed(), 490);
    EXPECT_LT(t.elapsed(), 800);
}

TEST(ucRS232, ModemLinesOfEachOpenMode)
{
    // What each open mode does to the lines, in order; "wait" is the settling pause.
    class Lines : public TModemLines {
    public:
        std::vector<std::string> steps;
        std::string refuse;
        bool setDtr(bool high) override { return record(high ? "DTR high" : "DTR low"); }
        bool setRts(bool high) override { return record(high ? "RTS high" : "RTS low"); }
        void settle(int ms) override { steps.push_back("wait " + std::to_string(ms)); }

    private:
        // The step is noted before it is refused, so a refused step still appears in the list. A
        // refusal matches the start of the text: "RTS" refuses both "RTS high" and "RTS low". An
        // empty text would match any step, hence the second condition.
        bool record(const std::string& step)
        {
            steps.push_back(step);
            return step.rfind(refuse, 0) != 0 || refuse.empty();
        }
    };
    struct Case {
        std::uint8_t mode;
        std::vector<std::string> steps;
    };
    // DTR is raised in all four modes. The even ones also raise RTS and then pause, the odd ones
    // lower RTS and go on at once.
    const Case cases[] = {
        {0, {"DTR high", "RTS high", "wait 500"}},
        {1, {"DTR high", "RTS low"}},
        {2, {"DTR high", "RTS high", "wait 500"}},
        {3, {"DTR high", "RTS low"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        Lines lines;
        EXPECT_EQ(ApplyModemLines(lines, c.mode), nullptr);
        EXPECT_EQ(lines.steps, c.steps);
    }
    Lines refusing;
    refusing.refuse = "RTS";
    // The result names the line that was refused; null means success.
    EXPECT_STREQ(ApplyModemLines(refusing, 1), "RTS");
    refusing.refuse = "DTR";
    refusing.steps.clear();
    EXPECT_STREQ(ApplyModemLines(refusing, 0), "DTR");
    // After a refused DTR, neither RTS nor the pause may follow. The steps had to be cleared
    // first, as the earlier call left its own.
    EXPECT_EQ(refusing.steps, std::vector<std::string>{"DTR high"});
}
