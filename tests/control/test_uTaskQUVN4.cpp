// ctest-label: control control-n4 wlan sim
// A second-family logger end to end: the controller runs its orders on the worker thread
// against the simulated logger, with its simulated WLAN module behind transparent mode, over a
// pseudo-terminal. The request log is judged by the section bracket checker, which reads the log
// alone; the module's frames are encoded by the simulator apart from the program's client.
#include "N4LoggerRig.h"
#include "comm/ubRegisteredQUV.h"
#include "comm/uCommandQUVN4.h"
#include "control/uControllerQUVN4.h"
#include "control/uQUVN4.h"
#include "core/ubExceptions.h"
#include "core/ubQuvID.h"
#include "core/ucQuvDateTime.h"
#include "sim/SimQUVN4.h"
#include "sim/t2_brackets.h"
#include "support/ScopedTimeZone.h"

#include <QDateTime>
#include <QTimeZone>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace quv;
using quvtest::Message;
using quvtest::RecordingWindow;
using quvtest::floatBits;
using quvtest::padded;
using quvtest::secondsSince2000;
using quvtest::split;
using quvtest::N4Rig;
using quvtest::describeLoggerN4;
constexpr std::uint32_t kSerial = quvtest::kSerialN4;

TEST(LoggerN4, InitialInfoFillsTheModel)
{
    N4Rig rig;
    rig.expectSuccess(orderReadInitialInfo);
    const TQUVN4& live = rig.live();
    EXPECT_EQ(live.ID.MCLASS, MCLASS_QUVN4);
    EXPECT_EQ(live.QUVNAME, QStringLiteral("Boiler room"));
    EXPECT_EQ(live.MODUL_CFG, 0x0024) << "2.24 reports the module configuration";
    EXPECT_EQ(live.ACCU_CAPACITY, 2600);
    EXPECT_EQ(live.KE_TYPE, 2);
    EXPECT_TRUE(live.hasWLAN());
    ASSERT_EQ(live.Channels().Count(), 2);
    EXPECT_EQ(live.Channels()[1].FlexChannelType, 1);
    // This is 12345678 in decimal, the number of the plug-in sensor on the second channel.
    EXPECT_EQ(live.Channels()[1].FlexChannelSN, 0x00BC614Eu);
    EXPECT_FLOAT_EQ(live.Channels()[1].fValue, 21.5f);
    ASSERT_EQ(live.Tasks().Count(), 1);
    EXPECT_EQ(live.Tasks()[0].Name, QStringLiteral("Heating"));
    EXPECT_EQ(live.Limits().Count(), 2);
    EXPECT_TRUE(live.VALID_DIFFTIME);
    // The logger's clock is set 120 s off. The tolerance of 5 s covers the time that passes while
    // the order runs.
    EXPECT_NEAR(live.DIFFTIME, 120, 5);
    // The logger counts its zone in quarter hours and the model in half hours, so 4 becomes 2,
    // both meaning one hour.
    EXPECT_EQ(live.RTC_OFFSET, 2) << "4 quarter hours";
    EXPECT_EQ(live.RTC_RULE, 1);
    EXPECT_EQ(rig.requests(2, 40), 0) << "a logger read the first time has no module type yet";
    EXPECT_EQ(rig.requests(7, 50), 1) << "the plug-in sensor's number only";

    // The next reading knows the module and asks for its state.
    rig.withLogger([](auto& n4) { n4.wlanModuleState = 2; });
    rig.expectSuccess(orderReadInitialInfo);
    EXPECT_EQ(rig.requests(2, 40), 1);
    EXPECT_EQ(rig.live().KEWLANstate().modul_state, 2);
    EXPECT_EQ(rig.live().KEWLANstate().rssi, -60);
}

TEST(LoggerN4, OlderFirmwareSkipsWhatItDoesNotHave)
{
    // Version 2.23 is the last without module configuration, battery capacity and limits. The
    // fields must keep their zeros, and the requests must not be sent at all.
    N4Rig rig(MakeID(2, 23));
    rig.readAll();
    const TQUVN4& stored = rig.stored();
    EXPECT_EQ(stored.MODUL_CFG, 0);
    EXPECT_EQ(stored.ACCU_CAPACITY, 0);
    EXPECT_EQ(rig.requests(1, 4), 0);
    EXPECT_EQ(rig.requests(7, 21), 0) << "no limits before 2.24";
    EXPECT_EQ(stored.LIMIT_CFG0, 0);
}

TEST(LoggerN4, AllSectionsAreReadOnceWithTheModule)
{
    N4Rig rig;
    rig.readAll();
    for (const TOrder order : {orderReadCfgDevice, orderReadCfgRecord, orderReadCfgCalibration})
        EXPECT_TRUE(rig.section(order).isRead);
    const TQUVN4& stored = rig.stored();
    EXPECT_EQ(stored.ViewTableList().Count(), 8) << "eight display lines up to 2.26";
    ASSERT_EQ(stored.ViewGraphicList2().Count(), 4);
    EXPECT_EQ(stored.ViewGraphicList1().Count(), 4);
    EXPECT_EQ(stored.ViewGraphicList2()[3].color, 7);
    EXPECT_EQ(stored.ViewGraphicList2().ystep, 1.0f);
    ASSERT_EQ(stored.Limits().Count(), 2);
    EXPECT_EQ(stored.Limits()[0].ble_condition, 2);
    EXPECT_EQ(stored.Limits()[0].rec_condition, 2);
    EXPECT_EQ(stored.LIMIT_CFG0, 0) << "the simulated logger has external control";
    EXPECT_EQ(stored.WLAN_CFG, 3);
    EXPECT_EQ(stored.WLAN_TIME_FROM, 480);
    EXPECT_EQ(stored.BLE_PWD, DefaultBLEPassword()) << "a WLAN logger keeps the default";
    EXPECT_EQ(stored.WLAN_CFG_SSID, "Home");
    EXPECT_EQ(stored.WLAN_CFG_PWD, "key1");
    EXPECT_EQ(stored.WLAN_CFG_HOST, "upload.example.invalid");
    EXPECT_EQ(stored.WLAN_CFG_MAC, "00:1A:2B:3C:4D:5E");
    EXPECT_TRUE(stored.WLAN_CFG_POR.startsWith("v2.07  : "));
    EXPECT_EQ(rig.requests(2, 48), 1) << "transparent mode once";
    // One request for each of the two channels, although several sections need the base level. A
    // second round would double the count.
    EXPECT_EQ(rig.requests(7, 10), 2) << "base level of each channel once";
    EXPECT_EQ(rig.requests(1, 4), 0) << "the initial reading brought the general information";
    // During transparent mode the bytes go to the WLAN module and not to the logger. If the mode
    // were left on, the next order would talk to the wrong partner.
    EXPECT_FALSE(rig.sim->transparent()) << "the link is back with the logger";

    // Back at 9600 baud: the next order talks to the logger.
    rig.expectSuccess(orderUpdateLoggerState);
    ASSERT_FALSE(rig.sim->commands().empty());
    EXPECT_EQ(rig.sim->commands().front().portRate, 0);
}

TEST(LoggerN4, EachSectionIsWrittenInsideItsBrackets)
{
    struct Case {
        TOrder section;
        const char* trace;
    };
    // In the traces every C with a number is followed by the A with the same number before the
    // next C comes. The parts 1, 6, 3 and 4 are written for all three sections; the device adds 5
    // and 7, the record 0, 9 and 7.
    const Case cases[] = {
        {orderReadCfgDevice, "C1 T T A1 R C6 A6 C3 A3 C4 A4 R C5 A5 R C7 A7"},
        {orderReadCfgRecord, "C1 T T A1 R C0 A0 R C6 A6 C3 A3 C4 A4 R C9 A9 C7 A7"},
        {orderReadCfgCalibration, "C1 T T A1 R C6 A6 C3 A3 C4 A4 R"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(OrderText(c.section).toStdString());
        N4Rig rig;
        rig.readAll();
        // All edits are made in every case, but only one section is marked for writing. That is
        // how an edit leaking out with a foreign section would be noticed.
        TQUVN4& stored = rig.stored();
        stored.QUVNAME = QStringLiteral("Boiler room north, second floor"); // 31 characters
        dynamic_cast<TChannelQUVN4&>(stored.Channels()[0]).BaseInfo.sName = QStringLiteral("Air");
        stored.Limits()[1].limit_L2 = 42.0;
        stored.WLAN_CFG_SSID = QStringLiteral("Plant-Net");
        stored.WLAN_CFG_PWD = QStringLiteral("new key");
        stored.WLAN_CFG_PWD_WRITE = true;
        rig.section(c.section).enqWrite = true;
        rig.section(c.section).isChanged = true;

        rig.expectSuccess(orderApplyConfig);
        // The trace fixes the exact sequence, while the bracket check judges the rules from the
        // log alone. A change that reorders the writing on purpose needs new traces but must still
        // pass the second check.
        EXPECT_EQ(quvsim::t2SectionTrace(rig.sim->log()), split(c.trace));
        EXPECT_EQ(quvsim::n4BracketViolations(rig.sim->log()), std::vector<std::string>{});
        // The six requests come with each of the three sections. Where the device section is not
        // marked they do not carry the new name, as the check of the logger's store below shows.
        EXPECT_EQ(rig.requests(4, 13), 6) << "24 characters, four at a time";
        EXPECT_EQ(rig.requests(6, 16), 0) << "this family writes no task names";
        rig.withLogger([&](quvsim::SimQUVN4& n4) {
            // Each edit reaches the logger with its own section only.
            const bool device = c.section == orderReadCfgDevice;
            EXPECT_EQ(std::string(n4.store.quvName.begin(), n4.store.quvName.end()) == "Boiler room north, secon",
                      device);
            EXPECT_EQ(std::string(n4.store.channels[0].level[1].name.begin(),
                                  n4.store.channels[0].level[1].name.begin() + 3) == "Air",
                      device);
            // The limits belong to the record section. The names and the module's network and key
            // go with the device section, so the calibration case changes none of them.
            EXPECT_EQ(n4.store.channels[1].limitL2 == floatBits(42.0f), c.section == orderReadCfgRecord);
            EXPECT_EQ(n4.store.channels[1].rateL, 0) << "record rate words 0 and 0";
            EXPECT_EQ(n4.wlanModule.ssid == quvsim::Bytes({'P', 'l', 'a', 'n', 't', '-', 'N', 'e', 't', 0}), device);
            EXPECT_EQ(n4.wlanModule.key == quvsim::Bytes({'n', 'e', 'w', ' ', 'k', 'e', 'y', 0}), device);
        });
        EXPECT_FALSE(rig.sim->transparent());
    }
}

// The live copy is the GUI thread's, which writes it while orders run (a view's change, what an
// order left settling): the section reads and writes that ask it for the logger's module take
// it under the copies' lock. ThreadSanitizer tells when they do not.
TEST(LoggerN4, SectionsAskTheLiveCopyForTheModuleWhileTheGUIThreadWritesIt)
{
    N4Rig rig;
    rig.expectSuccess(orderReadInitialInfo);
    // Starts the order without waiting for it, because the test's own thread has to keep writing
    // to the live copy while the worker runs. Both logs are emptied first, so that the message
    // found and the requests counted belong to this order.
    const auto runWhileWritingLive = [&rig](TOrder order) {
        rig.log.clear();
        rig.sim->clearLog();
        rig.controller->startOrder(order, rig.respond.handle());
        quvtest::spinUntil(
            [&rig] {
                // The very fields the module and the limits depend on, written as they are.
                rig.controller->Copies().editLive([](TQUV& live) {
                    auto& n4 = dynamic_cast<TQUVN4&>(live);
                    // Assigning a field its own value is still a real write that ThreadSanitizer
                    // sees, yet the order's outcome cannot depend on when it happens.
                    n4.ID = TQuvID(n4.ID);
                    n4.KE_TYPE = std::uint16_t(n4.KE_TYPE);
                });
                return !rig.controller->isOrderBusy();
            },
            60000);
        // The order no longer being busy does not tell how it ended. Only the closing message says
        // whether it succeeded.
        const auto done = std::find_if(rig.log.begin(), rig.log.end(),
                                       [](const Message& m) { return m.message == WM_QUV_ORDER_DONE; });
        ASSERT_NE(done, rig.log.end());
        EXPECT_EQ(done->kind, kOrderSucceeded) << OrderText(order).toStdString();
    };

    runWhileWritingLive(orderReadAllSections);
    EXPECT_EQ(rig.requests(2, 48), 1) << "the WLAN module's configuration was read";
    EXPECT_EQ(rig.requests(7, 21), 2) << "the limits of both channels were read";
    EXPECT_EQ(rig.stored().WLAN_CFG_SSID, "Home");

    // A change of the network name that has to go through the module, so the write path also needs
    // to know which module the logger has.
    rig.stored().WLAN_CFG_SSID = QStringLiteral("Plant-Net");
    for (const TOrder section : {orderReadCfgDevice, orderReadCfgRecord})
        rig.section(section).enqWrite = true;
    runWhileWritingLive(orderApplyConfig);
    rig.withLogger([](quvsim::SimQUVN4& n4) {
        EXPECT_EQ(n4.wlanModule.ssid, quvsim::Bytes({'P', 'l', 'a', 'n', 't', '-', 'N', 'e', 't', 0}));
    });
}

// Both sections on their own would write the parts 1, 6, 3, 4 and 7. Done one after the other they
// would appear twice, so the apply has to join the two sections and go through each part once.
TEST(LoggerN4, DeviceAndRecordInOneApplyWriteEachLoggerSectionOnce)
{
    N4Rig rig;
    rig.readAll();
    rig.section(orderReadCfgDevice).enqWrite = true;
    rig.section(orderReadCfgRecord).enqWrite = true;
    rig.expectSuccess(orderApplyConfig);
    const auto trace = quvsim::t2SectionTrace(rig.sim->log());
    for (const char* s : {"C1", "C6", "C3", "C4", "C5", "C7", "C9"})
        EXPECT_EQ(std::count(trace.begin(), trace.end(), s), 1) << s;
    EXPECT_EQ(quvsim::n4BracketViolations(rig.sim->log()), std::vector<std::string>{});
}

TEST(LoggerN4, ClockZoneWithTheSummerTimeRule)
{
    // Whichever of two zones keeps summer time today: the logger is told the standard offset
    // when its rule adds the summer hour itself, the full offset otherwise.
    const char* zone = nullptr;
    // One zone lies in the northern and one in the southern half of the world, so on most days one
    // of them keeps summer time and the test does not depend on the season.
    for (const char* z : {"Europe/Berlin", "Australia/Sydney"})
        if (QTimeZone(z).isDaylightTime(QDateTime::currentDateTimeUtc()))
            zone = z;
    if (!zone)
        GTEST_SKIP() << "neither zone keeps summer time today";
    const quvtest::ScopedTimeZone tz(zone);
    // Qt gives seconds, and 1800 of them make half an hour: Berlin has 3600 / 1800 = 2, Sydney
    // 36000 / 1800 = 20.
    const int standardHalfHours = QTimeZone(zone).standardTimeOffset(QDateTime::currentDateTimeUtc()) / 1800;
    // The rule is set in the logger and read into the model, and the calibration section then
    // writes the clock with it.
    for (const std::uint8_t rule : {1, 0}) {
        SCOPED_TRACE(int(rule));
        N4Rig rig;
        rig.withLogger([rule](auto& n4) { n4.n4.rtcRule = rule; });
        rig.readAll();
        rig.section(orderReadCfgCalibration).enqWrite = true;
        rig.expectSuccess(orderApplyConfig);
        for (const auto& e : rig.sim->commands()) {
            if (e.code() == 4 && e.sub() == 16 && e.bytes[2] == 1) {
                // The byte is a signed count of quarter hours, so it is cast before halving; zones
                // west of Greenwich would otherwise turn into large positive numbers. Berlin in
                // summer sends 4 under rule 1 and 8 under rule 0, giving 2 and 4 half hours.
                const int halfHours = static_cast<std::int8_t>(e.bytes[3]) / 2;
                EXPECT_EQ(halfHours, rule == 1 ? standardHalfHours : standardHalfHours + 2);
                // The byte is shared: the low four bits hold the rule and the top bit the request
                // to synchronise the local time.
                EXPECT_EQ(e.bytes[4] & 0x0F, rule);
                EXPECT_EQ(e.bytes[4] & 0x80, 0x80) << "2.24 synchronises the local time";
            }
        }
    }
}

TEST(LoggerN4, StartStopAndFormat)
{
    N4Rig rig;
    rig.expectSuccess(orderReadInitialInfo);
    // Not recording: a stop sends nothing and fails.
    const Message idle = rig.run(orderStop);
    EXPECT_EQ(idle.kind, kOrderFailed);
    EXPECT_EQ(rig.requests(2, 9), 0);

    rig.expectSuccess(orderStart);
    ASSERT_EQ(rig.requests(2, 8), 1);
    for (const auto& e : rig.sim->commands())
        if (e.code() == 2 && e.sub() == 8)
            EXPECT_EQ(e.bytes[2] & 0x80, 0x80) << "the start carries the zone";
    EXPECT_TRUE(rig.live().getRecordActive());

    // A recording logger refuses writes and a format.
    rig.section(orderReadCfgCalibration).enqWrite = true;
    for (const TOrder order : {orderApplyConfig, orderFormat}) {
        const Message refused = rig.run(order);
        EXPECT_EQ(refused.kind, kOrderFailed);
        EXPECT_EQ(refused.value, tecRECORD_RUNNING);
    }
    // Only after this stop does the same format order go through.
    rig.expectSuccess(orderStop);
    EXPECT_EQ(rig.requests(2, 9), 1);
    EXPECT_FALSE(rig.live().getRecordActive());

    rig.withLogger([](auto& n4) {
        n4.formatType = 2;
        n4.busyPolls = 0;
    });
    rig.expectSuccess(orderFormat);
    EXPECT_EQ(rig.requests(10, 6), 33) << "33 sectors, last to first";
    EXPECT_EQ(rig.sim->commands().size() > 0, true);
}

TEST(LoggerN4, LiveValuesReadBeforeOrAfterStartingTheTasks)
{
    struct Case { TOrder order; const char* sequence; std::uint16_t mask; };
    // In the sequences M is a reading of a measured value and S the start of the tasks. Two
    // channels give two M, while the calibration order reads its single channel. The mask is what
    // the logger was told to start: all tasks, or just the one asked for.
    const Case cases[] = {
        {orderUpdateSensorData, "M M S", 0xFFFF},     // reading first, tasks started for next time
        {orderUpdateSensorDataWait, "S M M", 0xFFFF}, // tasks started, then fresh values
        {orderStartRealTime, "M M S", 0xFFFF},        // the whole setup read, reading first
        {orderReadCalValue, "S M", 0x0001},           // only the calibrated channel's task
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(OrderText(c.order).toStdString());
        N4Rig rig;
        rig.expectSuccess(orderReadInitialInfo);
        // The initial reading has already brought 21.5 for this channel. Only an order that reads
        // again can show -7.25.
        rig.withLogger([](auto& n4) { n4.store.channels[1].measValue = floatBits(-7.25f); });
        // Channel and mask are set for every order, but only the calibration order may heed them.
        // The others must still start 0xFFFF.
        rig.controller->QUVWork()->calTaskChannel = 1;
        rig.controller->QUVWork()->calTaskMask = 1;
        rig.expectSuccess(c.order);
        EXPECT_EQ(quvtest::liveValueSequence(*rig.sim), c.sequence);
        EXPECT_EQ(rig.withLogger([](auto& n4) { return n4.tasksMask; }), c.mask);
        // A calibration value goes into the work copy and leaves the live one alone; the other
        // orders fill the live copy.
        const TQUVN4& shown = c.order == orderReadCalValue ? *rig.controller->QUVWork() : rig.live();
        EXPECT_EQ(shown.Channels()[1].fValue, -7.25f);
    }
}

TEST(LoggerN4, BleSettingsAndPassword)
{
    N4Rig rig(MakeID(2, 24), 1);
    // Four characters packed into one word, first character lowest: 0x41 is A, 0x42 is B, and the
    // two 0x20 are blanks that are cut off on reading.
    rig.withLogger([](auto& n4) { n4.n4.blePassword = 0x20204241; }); // "AB"
    rig.readAll();
    TQUVN4& stored = rig.stored();
    EXPECT_TRUE(stored.hasBLE());
    EXPECT_EQ(stored.BLE_PWD, "AB");
    EXPECT_EQ(stored.BLE_IF, 15);
    EXPECT_EQ(rig.requests(2, 48), 0) << "no WLAN module to talk to";

    // A password shorter than four characters must be filled up again on writing. Z is 0x5A and q
    // is 0x71, so the word becomes 0x2020715A.
    stored.BLE_PWD = QStringLiteral("Zq");
    stored.BLE_CFG = 0x0101;
    rig.section(orderReadCfgRecord).enqWrite = true;
    rig.expectSuccess(orderApplyConfig);
    rig.withLogger([](auto& n4) {
        EXPECT_EQ(n4.n4.blePassword, 0x2020715Au) << "two characters, two blanks";
        EXPECT_EQ(n4.n4.bleCfg, 0x0101);
    });
    // The write that carries the password is marked in the request log, so that its content does
    // not stand there in the clear.
    for (const auto& e : rig.sim->commands())
        if (e.code() == 4 && e.sub() == 80 && e.bytes[2] == 3)
            EXPECT_EQ(e.note, "masked");
}

TEST(LoggerN4, AModuleThatNeverAnswersGivesTheLinkBack)
{
    N4Rig rig;
    // The module type is known and the record section is read before the module falls silent, so
    // the failure below belongs to the device section alone.
    rig.expectSuccess(orderReadInitialInfo);
    rig.expectSuccess(orderReadCfgRecord);
    rig.withLogger([](auto& n4) { n4.wlanModule.fault = quvsim::ModuleFault::Silent; });
    const QString ssidBefore = rig.stored().WLAN_CFG_SSID;
    const Message done = rig.run(orderReadCfgDevice);
    EXPECT_EQ(done.kind, kOrderFailed);
    EXPECT_EQ(done.value, tecKE_TIMEOUT);
    // The section must stay unread, or later orders would take the stored copy for the logger's
    // real configuration.
    EXPECT_FALSE(rig.section(orderReadCfgDevice).isRead);
    EXPECT_EQ(rig.stored().WLAN_CFG_SSID, ssidBefore) << "nothing stored changed";
    // The simulator may leave transparent mode a little after the order has reported its failure,
    // so the test waits for it and does not look just once.
    EXPECT_TRUE(rig.sim->waitFor([&](const auto&) { return !rig.sim->transparent(); }, 5000));

    // The logger answers again at 9600 baud, and a module that answers is read.
    rig.withLogger([](auto& n4) { n4.wlanModule.fault = quvsim::ModuleFault::None; });
    rig.expectSuccess(orderUpdateLoggerState);
    rig.expectSuccess(orderReadCfgDevice);
    EXPECT_EQ(rig.stored().WLAN_CFG_SSID, "Home");
}

TEST(LoggerN4, DisplayLinesAndTheViewsWritten)
{
    // Past 2.26 of the second version word the display has four table lines.
    N4Rig rig(MakeID(2, 24), 2, MakeID(2, 27));
    rig.readAll();
    TQUVN4& stored = rig.stored();
    ASSERT_EQ(stored.ViewTableList().Count(), 4);
    EXPECT_EQ(stored.ViewGraphicList1().Count(), 4);

    const struct {
        int tableEntries;
        bool firstGraphicKept; // else its curve list is emptied
        int tableWrites;
        int curveWrites;
    } cases[] = {{3, true, 0, 4}, {4, false, 1, 2}, {8, false, 2, 2}}; // the second graphic keeps its four curves
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tableEntries);
        stored.ViewTableList().clear();
        for (int i = 0; i < c.tableEntries; ++i)
            stored.ViewTableList().addNew()->channel = static_cast<std::uint8_t>(i);
        if (!c.firstGraphicKept)
            stored.ViewGraphicList1().clear();
        rig.section(orderReadCfgDevice).enqWrite = true;
        rig.expectSuccess(orderApplyConfig);
        EXPECT_EQ(rig.requests(4, 33), c.tableWrites);
        EXPECT_EQ(rig.requests(4, 37), c.curveWrites) << "only a graphic with its four curves";
        // Three requests for each graphic, also for the one whose curve list is empty.
        EXPECT_EQ(rig.requests(4, 36), 6) << "both graphics' settings always";
    }
}

TEST(LoggerN4, TimedStartKeepsItsPassAndOneInTheGapIsRefusedBeforeAnythingIsCleared)
{
    const quvtest::ScopedTimeZone berlin("Europe/Berlin");
    // 02:30 on 2026-10-25 comes twice: 00:30 UTC in summer time, 01:30 UTC in standard time.
    const struct {
        QDateTime utc;
        TLocalPass pass;
    } passes[] = {
        {QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC), TLocalPass::lpFirst},
        {QDateTime(QDate(2026, 10, 25), QTime(1, 30), Qt::UTC), TLocalPass::lpSecond},
    };
    // Local time alone cannot tell the two moments apart, as both read 02:30. The pass stored
    // beside it decides, and writing the section back must give the very seconds that were read;
    // without the pass one of the two would move by an hour.
    for (const auto& c : passes) {
        SCOPED_TRACE(c.utc.toString(Qt::ISODate).toStdString());
        N4Rig rig;
        const std::uint32_t seconds = secondsSince2000(c.utc);
        rig.withLogger([&](auto& n4) {
            // Mode 2 is the start at a set time, the case in which the start time has a meaning.
            n4.store.startMode = 2;
            n4.store.rtcStart = seconds;
        });
        rig.readAll();
        EXPECT_EQ(rig.stored().REC_STARTPASS, c.pass);
        EXPECT_EQ(TimeOf(rig.stored().REC_STARTTIME), QTime(2, 30));
        rig.section(orderReadCfgDevice).enqWrite = true;
        rig.section(orderReadCfgDevice).isChanged = true;
        rig.expectSuccess(orderApplyConfig);
        rig.withLogger([&](auto& n4) { EXPECT_EQ(n4.store.rtcStart, seconds); });
    }

    // 02:30 on 2026-03-29 does not exist: the clocks go from 02:00 to 03:00.
    N4Rig rig;
    rig.readAll();
    rig.stored().REC_STARTMODE = 2;
    rig.stored().REC_STARTTIME = EncodeDateTime(2026, 3, 29, 2, 30);
    rig.section(orderReadCfgRecord).enqWrite = true;
    rig.section(orderReadCfgRecord).isChanged = true;
    const int clears = rig.requests(2, 17);
    const int writes = rig.requests(4);
    // The time has to be converted before the first section is cleared with 2/17. If the error
    // came up later, the logger would be left with a cleared section and nothing to put in it.
    const Message refused = rig.run(orderApplyConfig);
    EXPECT_EQ(refused.kind, kOrderFailed);
    EXPECT_EQ(rig.requests(2, 17), clears) << "no section cleared";
    EXPECT_EQ(rig.requests(4), writes) << "nothing written";
}

TEST(LoggerN4, AStartAndStopTimeTheLoggerCannotGiveLeaveNoneBehind)
{
    N4Rig rig;
    // Start and stop lie one and two hours ahead, so the first reading takes in two proper times.
    const std::uint32_t now = secondsSince2000(QDateTime::currentDateTimeUtc());
    rig.withLogger([now](auto& n4) {
        n4.store.startMode = 2;
        n4.store.stopMode = 2;
        n4.store.rtcStart = now + 3600;
        n4.store.rtcStop = now + 7200;
    });
    rig.readAll();
    EXPECT_NE(rig.stored().REC_STARTTIME, 0);
    EXPECT_NE(rig.stored().REC_STOPTIME, 0);
    // Erased times on the next read.
    rig.withLogger([](auto& n4) {
        // All bits set is what an erased time reads as. The model shows it as 0, its value for no
        // time.
        n4.store.rtcStart = 0xFFFFFFFF;
        n4.store.rtcStop = 0xFFFFFFFF;
    });
    // The sections count as read after the first pass. They are reset so that the second pass
    // fetches them anew and meets the erased times.
    rig.controller->TaskQUVN4()->ResetAllSections();
    rig.readAll();
    EXPECT_EQ(rig.stored().REC_STARTTIME, 0) << "the old start does not survive";
    EXPECT_EQ(rig.stored().REC_STOPTIME, 0);
}
