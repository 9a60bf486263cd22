// ctest-label: wlan sim
// The WLAN module client against the simulated module behind a simulated second-family
// logger's transparent mode, over a real pseudo-terminal reopened at 57600 baud as the task
// does it. Frame checks are held against the catalogue check values and against frames written
// out by hand; the module's own frames are encoded by the simulator apart from the client.
#include "SerialTestSupport.h"
#include "comm/uCommandQUVN4.h"
#include "comm/ucKE.h"
#include "sim/SimQUVN4.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <chrono>
#include <string>
#include <thread>

using namespace quv;
using quvsim::ModuleFault;

namespace {

std::vector<std::uint8_t> bytesOf(const char* s)
{
    return {s, s + std::strlen(s)};
}

class KETest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim = quvtest::startSim();
        ASSERT_TRUE(sim);
        n4 = std::make_unique<quvsim::SimQUVN4>(*sim);
        module()->quietMs = 100;
        link.setTiming(quvtest::fastTiming());
        link.openComport(QString::fromStdString(sim->slavePath()));
        cmd.setTransfer(&link);
        ke.setTiming({1500, 1});
    }

    // The simulated module's state, under the simulator's lock: its thread serves from it.
    quvsim::SimLogger::Locked<quvsim::SimWlanModule> module() { return sim->locked(n4->wlanModule); }

    // Transparent mode, then the port at 57600 for the module client.
    void enterModule()
    {
        cmd.F2_48_selectTransparentMode(1);
        link.closeComport();
        port = OpenComPort(QString::fromStdString(sim->slavePath()), 57600, 1);
        ASSERT_TRUE(port);
        ke.FhPort = port.get();
    }

    // The port back at 9600: the logger takes the line back and answers commands again.
    void leaveModule()
    {
        CloseComPort(port);
        link.openComport(QString::fromStdString(sim->slavePath()));
        ASSERT_TRUE(sim->waitFor([this](const auto&) { return !sim->transparent(); }, 3000));
        std::uint16_t cfg = 0, accu = 0;
        cmd.F1_4_getCfg(cfg, accu);
        EXPECT_EQ(accu, 2600);
    }

    void expectKE(const std::function<void()>& call, TQuvExceptionCode code)
    {
        quvtest::expectRaises(call, code);
    }

    std::unique_ptr<quvsim::SimLogger> sim;
    std::unique_ptr<quvsim::SimQUVN4> n4;
    TTransferCom link;
    TCommandQUVN4 cmd;
    TComHandle port;
    TKE ke;
};

} // namespace

TEST(KEFrames, ChecksAgainstCatalogueValuesAndHandWrittenFrames)
{
    const auto digits = bytesOf("123456789");
    EXPECT_EQ(TKE::CalcFrameCrc8(digits), 0x2F);
    EXPECT_EQ(TKE::CalcFrameCrc16(digits), 0x906E) << "CRC-16/X-25";
    EXPECT_EQ(quvsim::moduleCrc8(digits.data(), digits.size()), 0x2F);
    EXPECT_EQ(quvsim::moduleCrc16(digits.data(), digits.size()), 0x906E);
    const std::vector<std::uint8_t> close = {0x38, 0x01, 0x05}, readSsid = {0x38, 0x01, 0x29}, ack = {0x08, 0x00};
    EXPECT_EQ(TKE::CalcFrameCrc8(close), 0xCA);
    EXPECT_EQ(TKE::CalcFrameCrc8(readSsid), 0xFB);
    EXPECT_EQ(TKE::CalcFrameCrc8(ack), 0xFE);
    EXPECT_EQ(TKE::FrameType(0x78), 15);
    EXPECT_TRUE(TKE::IsLongFrame(0x78));
    EXPECT_EQ(TKE::FrameType(0x38), 7);
}

TEST(KEFrames, BannerTextsAndVersionPrefix)
{
    const auto frame = [](std::vector<std::uint8_t> data) {
        std::vector<std::uint8_t> f = {0x08, static_cast<std::uint8_t>(data.size())};
        f.insert(f.end(), data.begin(), data.end());
        f.push_back(TKE::CalcFrameCrc8(f));
        return f;
    };
    // Total lengths 10, 11 and 12: too short for the numbers and B, shown as bytes.
    for (int n : {7, 8, 9}) {
        const auto f = frame(std::vector<std::uint8_t>(static_cast<std::size_t>(n), 0x01));
        const QString text = TKE::BannerText(f);
        SCOPED_TRACE(n);
        EXPECT_TRUE(text.startsWith(QStringLiteral("POR%1: 08 %2 01 ").arg(n + 3).arg(n, 2, 16, QLatin1Char('0')).toUpper()));
        EXPECT_EQ(text.count(QLatin1Char(' ')), 1 + n + 3);
        EXPECT_EQ(TKE::FormatModuleVersion(text), text);
    }
    // Total 13: the decoded form.
    const auto full = frame({0x01, 0, 0x01, 0x00, 0x02, 0x00, 0x03, 0x01, 2, 7});
    EXPECT_EQ(TKE::BannerText(full), "CL1 PF2 PR259 V2 B7 []");
    EXPECT_EQ(TKE::FormatModuleVersion(TKE::BannerText(full)), "v2.07  : CL1 PF2 PR259 V2 B7 []");
    EXPECT_EQ(TKE::FormatModuleVersion("V2 B12 x"), "v2.12  : V2 B12 x");
    EXPECT_EQ(TKE::FormatModuleVersion("V300 B12"), "V300 B12");
    EXPECT_EQ(TKE::FormatModuleVersion("V B7 V3x"), "V B7 V3x");
    quvtest::expectRaises([&] { TKE::BannerText(frame({0x00, 0, 1, 0, 2, 0, 3, 0, 2, 7})); }, tecKE_POR);
    quvtest::expectRaises([&] { TKE::BannerText(frame({0x01, 0, 1, 0, 2, 0})); }, tecKE_POR);
    auto request = frame({0x01, 0, 1, 0, 2, 0, 3, 0, 2, 7});
    request[0] = 0x38;
    quvtest::expectRaises([&] { TKE::BannerText(request); }, tecKE_POR);
}

TEST_F(KETest, WritesAndReadsTheSettingsThroughTransparentMode)
{
    enterModule();
    QString por;
    const QString host = QStringLiteral("cloud.example.invalid:8443/quv/upload"); // 37 characters
    ke.writeCfg(por, "Cellar-Net", "secret key 42", host, true);
    EXPECT_EQ(por, "v2.07  : CL1 PF2 PR3 V2 B7 [QUV WLAN V2 B7]");
    EXPECT_TRUE(module()->closed());
    EXPECT_EQ(module()->events(), (std::vector<std::string>{"enter", "banner", "ack", "write 40", "write 42",
                                                            "write 50", "write 51", "close"}));
    EXPECT_EQ(module()->host, host.toStdString());
    auto keyWithTerminator = bytesOf("secret key 42");
    keyWithTerminator.push_back(0);
    EXPECT_EQ(module()->key, keyWithTerminator);
    leaveModule();

    // A second session reads them back.
    enterModule();
    QString mac, ssid, pwd, hostBack;
    ke.readCfg(por, mac, ssid, pwd, hostBack);
    EXPECT_EQ(ssid, "Cellar-Net");
    EXPECT_EQ(pwd, "secret key 42");
    EXPECT_EQ(hostBack, host);
    EXPECT_EQ(mac, "00:1A:2B:3C:4D:5E");
    EXPECT_TRUE(por.startsWith("v2.07  : "));
    leaveModule();
}

TEST_F(KETest, HostAndValueLengthBoundaries)
{
    const struct {
        int length;
        std::vector<std::string> writes; // the host parts sent
    } cases[] = {
        {27, {"write 50"}},
        {28, {"write 50", "write 51"}},
        {29, {"write 50", "write 51"}},
        {56, {"write 50", "write 51"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        QString host;
        for (int i = 0; i < c.length; ++i)
            host.append(QChar(u'a' + i % 26));
        enterModule();
        QString por;
        ke.writeCfg(por, "n", "", host, false);
        auto events = module()->events();
        std::vector<std::string> hostWrites;
        std::copy_if(events.begin(), events.end(), std::back_inserter(hostWrites), [](const std::string& e) { return e.rfind("write 5", 0) == 0; });
        EXPECT_EQ(hostWrites, c.writes);
        EXPECT_EQ(std::count(events.begin(), events.end(), "write 42"), 0) << "the key is not written unasked";
        leaveModule();
        enterModule();
        QString mac, ssid, pwd, back;
        ke.readCfg(por, mac, ssid, pwd, back);
        EXPECT_EQ(back, host);
        leaveModule();
    }

    // 29 characters do not fit a module setting: refused before the module is even asked.
    enterModule();
    QString por;
    const QString key29(29, QChar(u'k'));
    expectKE([&] { ke.writeCfg(por, "n", key29, "h", true); }, tecKE_ERROR);
    expectKE([&] { ke.writeCfg(por, QString(29, QChar(u's')), "", "h", false); }, tecKE_ERROR);
    expectKE([&] { ke.writeCfg(por, "n", "", QString(57, QChar(u'h')), false); }, tecKE_ERROR);
    try {
        ke.writeCfg(por, "n", key29, "h", true);
    } catch (const EQuv& e) {
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains(key29)) << "the key never stands in an error";
    }
    EXPECT_FALSE(module()->sawAck());
    // 28 characters are written whole, without a terminator.
    ke.writeCfg(por, "n", QString(28, QChar(u'k')), "h", true);
    EXPECT_EQ(module()->key, quvsim::Bytes(28, 'k'));
    leaveModule();
}

TEST_F(KETest, NamesAndKeysReachTheModuleAsUtf8Bytes)
{
    // The bytes written by hand: what an access point broadcasts for these names.
    const struct {
        const char* name;
        QString value;
        std::vector<std::uint8_t> bytes; // without the terminator; empty: refused
    } cases[] = {
        {"ASCII", QStringLiteral("Cellar-Net"), bytesOf("Cellar-Net")},
        {"Latin-1", QStringLiteral("Caf\u00E9"), {'C', 'a', 'f', 0xC3, 0xA9}},
        {"euro sign", QStringLiteral("\u20AC-Net"), {0xE2, 0x82, 0xAC, '-', 'N', 'e', 't'}},
        {"emoji", QStringLiteral("Net\U0001F600"), {'N', 'e', 't', 0xF0, 0x9F, 0x98, 0x80}},
        {"28 bytes", QString(28, QLatin1Char('n')), std::vector<std::uint8_t>(28, 'n')},
        {"29 bytes", QString(29, QLatin1Char('n')), {}},
        {"27 characters, 29 bytes", QString(25, QLatin1Char('n')) + QStringLiteral("\u00E9\u00E9"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        enterModule();
        QString por;
        if (c.bytes.empty()) {
            expectKE([&] { ke.writeCfg(por, c.value, "", "h", false); }, tecKE_ERROR);
            expectKE([&] { ke.writeCfg(por, "n", c.value, "h", true); }, tecKE_ERROR);
            EXPECT_FALSE(module()->sawAck()) << "refused before the module is asked";
            leaveModule();
            continue;
        }
        ke.writeCfg(por, c.value, c.value, "h", true);
        auto terminated = c.bytes;
        if (terminated.size() < 28)
            terminated.push_back(0);
        EXPECT_EQ(module()->ssid, terminated);
        EXPECT_EQ(module()->key, terminated);
        leaveModule();
        enterModule();
        QString mac, ssid, pwd, host;
        ke.readCfg(por, mac, ssid, pwd, host);
        EXPECT_EQ(ssid, c.value);
        EXPECT_EQ(pwd, c.value);
        leaveModule();
    }
}

TEST_F(KETest, BannerVariants)
{
    // Twelve bytes: the B byte would be the check; shown as bytes.
    module()->bannerData = {0x01, 0, 1, 0, 2, 0, 3, 0, 2};
    enterModule();
    QString por, mac, ssid, pwd, host;
    ASSERT_NO_THROW(ke.readCfg(por, mac, ssid, pwd, host));
    EXPECT_TRUE(por.startsWith("POR12: 08 09 01 00 ")) << por.toStdString();
    leaveModule();
    module()->bannerData = {0x01, 0, 1, 0, 2, 0, 3, 0, 2, 9};
    enterModule();
    ASSERT_NO_THROW(ke.readCfg(por, mac, ssid, pwd, host));
    EXPECT_EQ(por, "v2.09  : CL1 PF2 PR3 V2 B9 []");
    leaveModule();
    module()->bannerData.clear();
    module()->mac = {1, 2, 3, 4};
    module()->fault = ModuleFault::LongAnswers;
    enterModule();
    ASSERT_NO_THROW(ke.readCfg(por, mac, ssid, pwd, host));
    EXPECT_EQ(mac, "? 4");
    leaveModule();
}

TEST_F(KETest, MisbehavingModules)
{
    const struct {
        const char* name;
        ModuleFault fault;
        TQuvExceptionCode code;
    } cases[] = {
        {"banner flag clear", ModuleFault::BannerFlagClear, tecKE_POR},
        {"bad check", ModuleFault::BadCrc, tecKE_CRC},
        {"silent after the banner", ModuleFault::Silent, tecKE_TIMEOUT},
        {"no banner", ModuleFault::NoBanner, tecKE_TIMEOUT},
        {"hostile length", ModuleFault::HostileLength, tecKE_ERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        module()->fault = c.fault;
        enterModule();
        QElapsedTimer clock;
        clock.start();
        QString por, mac, ssid, pwd, host;
        expectKE([&] { ke.readCfg(por, mac, ssid, pwd, host); }, c.code);
        EXPECT_LT(clock.elapsed(), 6000) << "within the frame limit";
        leaveModule();
    }
    // Garbage: a check error or the limit, never a crash or an over-read.
    module()->fault = ModuleFault::Garbage;
    enterModule();
    QString por, mac, ssid, pwd, host;
    try {
        ke.readCfg(por, mac, ssid, pwd, host);
        ADD_FAILURE() << "no error";
    } catch (const EQuv& e) {
        EXPECT_TRUE(e.code() == tecKE_CRC || e.code() == tecKE_TIMEOUT || e.code() == tecKE_ERROR) << e.code();
    }
    leaveModule();
}

TEST_F(KETest, AFrameArrivingInPiecesIsReadWhole)
{
    module()->fault = ModuleFault::SplitAnswer;
    module()->splitPauseMs = 700; // longer than one port read
    module()->ssid = quvsim::Bytes(bytesOf("Split"));
    enterModule();
    QString por, mac, ssid, pwd, host;
    ke.readCfg(por, mac, ssid, pwd, host);
    EXPECT_EQ(ssid, "Split");
    leaveModule();
}

TEST_F(KETest, AReopenBeforeTheAcknowledgementKeepsTheModuleOnTheLine)
{
    // The task opens the port at 57600 twice. A closing port falls back to the rate it was
    // opened over, so in between the line rests at 9600, the longer the busier the machine:
    // before or after the banner, that is no give-back.
    const struct {
        const char* name;
        int atFastRateMs; // before the port is closed again
    } cases[] = {{"before the banner", 40}, {"banner sent", 300}};
    module()->ssid = quvsim::Bytes(bytesOf("Home"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        enterModule();
        std::this_thread::sleep_for(std::chrono::milliseconds(c.atFastRateMs));
        CloseComPort(port);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        port = OpenComPort(QString::fromStdString(sim->slavePath()), 57600, 1);
        ASSERT_TRUE(port);
        ke.FhPort = port.get();
        QString por, mac, ssid, pwd, host;
        ASSERT_NO_THROW(ke.readCfg(por, mac, ssid, pwd, host));
        EXPECT_EQ(ssid, "Home");
        leaveModule();
    }
}
