// ctest-label: control control-t2 sim
// A first-family logger end to end: the controller runs its orders on the worker thread against
// the simulated logger over a pseudo-terminal.
#include "T2LoggerRig.h"
#include "comm/ubRegisteredQUV.h"
#include "control/uControllerQUVT2.h"
#include "control/uQUVT2.h"
#include "core/ubExceptions.h"
#include "core/ucQuvDateTime.h"
#include "sim/SimQUVT2.h"
#include "sim/t2_brackets.h"

#include <QDateTime>
#include <QTimeZone>
#include <QPointer>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>
#include <set>

using namespace quv;
using quvtest::Message;
using quvtest::RecordingWindow;
using quvtest::floatBits;
using quvtest::padded;
using quvtest::secondsSince2000;
using quvtest::split;
using quvtest::T2Rig;
using quvtest::kSerial;
using quvtest::describeLogger;

TEST(LoggerT2, InitialInfoFillsLiveAndStoredModel)
{
    T2Rig rig;
    rig.expectSuccess(orderReadInitialInfo);
    TQUVT2& live = rig.live();
    EXPECT_EQ(live.SN, kSerial);
    EXPECT_EQ(live.ID.MCLASS, MCLASS_QUVT2);
    EXPECT_EQ(live.QUVNAME, QStringLiteral("Cellar north"));
    ASSERT_EQ(live.Channels().Count(), 2);
    EXPECT_EQ(live.Channels()[1].Info.sName.trimmed(), QStringLiteral("Hum"));
    EXPECT_EQ(live.Channels()[1].Info.sUnit.trimmed(), QStringLiteral("%rH"));
    EXPECT_EQ(live.Channels()[1].MTaskNo, 0);
    ASSERT_EQ(live.Tasks().Count(), 1);
    EXPECT_EQ(live.Tasks()[0].Name, QStringLiteral("Climate"));
    EXPECT_TRUE(live.INT_CFG.contains(cINT_CFG_SDCARD));
    EXPECT_EQ(live.SDCARD_CTRL, 2);
    EXPECT_TRUE(live.VALID_DIFFTIME);
    EXPECT_NEAR(live.DIFFTIME, 3600, 5);
    EXPECT_EQ(rig.stored().QUVNAME, live.QUVNAME);
    EXPECT_EQ(rig.withLogger([](auto& t2) { return t2.tasksMask; }), 0xFFFF); // tasks started last
    EXPECT_EQ(rig.requests(1, 3), 1);
}

TEST(LoggerT2, SectionReadsAskTheLoggerOnceAndLimitsStayOnePerChannel)
{
    T2Rig rig;
    rig.expectSuccess(orderReadInitialInfo);
    rig.expectSuccess(orderReadAllSections);
    for (const TOrder order : {orderReadCfgDevice, orderReadCfgRecord, orderReadCfgCalibration})
        EXPECT_TRUE(rig.section(order).isRead);
    EXPECT_EQ(rig.requests(1, 3), 1);  // general information once for three sections
    EXPECT_EQ(rig.requests(7, 10), 2); // base level of each channel once
    EXPECT_EQ(rig.requests(7, 21), 2); // limits of each channel once
    const TQUVT2& stored = rig.stored();
    ASSERT_EQ(stored.Limits().Count(), 2);
    const TQuvChannelLimit& limit = stored.Limits()[0];
    EXPECT_EQ(limit.rec_condition, 2);
    EXPECT_EQ(limit.alarm_condition, 1);
    EXPECT_TRUE(limit.global_trigger_enabled);
    EXPECT_DOUBLE_EQ(limit.limit_L1, 5.5);
    EXPECT_DOUBLE_EQ(limit.limit_L2, -1.25);
    EXPECT_EQ(dynamic_cast<const TChannelQUVT2&>(stored.Channels()[0]).BaseInfo.sName.trimmed(), QStringLiteral("Temp"));
    EXPECT_TRUE(stored.Channels()[0].bCalAllowed);

    // A section already read completes without a word to the logger.
    const Message done = rig.run(orderReadCfgRecord);
    EXPECT_EQ(done.kind, kOrderSucceeded);
    EXPECT_TRUE(rig.sim->commands().empty());

    // Writing forgets what was read; reading again leaves one limit per channel.
    rig.section(orderReadCfgRecord).enqWrite = true;
    rig.expectSuccess(orderApplyConfig);
    for (int i = 0; i < rig.controller->Sections().Count(); ++i)
        rig.controller->Sections().getItem(i)->isRead = false;
    rig.expectSuccess(orderReadAllSections);
    EXPECT_EQ(rig.requests(1, 3), 1);
    EXPECT_EQ(rig.stored().Limits().Count(), 2);
}

TEST(LoggerT2, EachSectionIsWrittenInsideItsBrackets)
{
    struct Case { TOrder section; const char* trace; };
    const Case cases[] = {
        {orderReadCfgDevice, "T C2 A2 C1 A1 C7 A7 R C4 A4 C5 A5 C6 A6 R"},
        {orderReadCfgRecord, "T C2 A2 C1 A1 C7 A7 R C0 A0 R C4 A4 C5 A5 C6 A6 R C3 A3"},
        {orderReadCfgCalibration, "T C2 A2 C1 A1 C7 A7 R C4 A4 C5 A5 C6 A6 R"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(OrderText(c.section).toStdString());
        T2Rig rig;
        rig.expectSuccess(orderReadInitialInfo);
        rig.expectSuccess(orderReadAllSections);
        TQUVT2& stored = rig.stored();
        stored.QUVNAME = QStringLiteral("Attic sensor with a long name");
        dynamic_cast<TChannelQUVT2&>(stored.Channels()[0]).BaseInfo.sName = QStringLiteral("Air");
        stored.Limits()[1].limit_L2 = 42.0;
        rig.section(c.section).enqWrite = true;
        rig.section(c.section).isChanged = true;

        rig.expectSuccess(orderApplyConfig);
        EXPECT_EQ(quvsim::t2SectionTrace(rig.sim->log()), split(c.trace));
        EXPECT_TRUE(quvsim::t2BracketViolations(rig.sim->log()).empty());
        EXPECT_TRUE(rig.section(c.section).isRead);
        EXPECT_FALSE(rig.section(c.section).enqWrite);
        EXPECT_FALSE(rig.section(c.section).isChanged);

        // In effect after the reset, with the device section only: twelve characters of the
        // name, the base level's name.
        rig.withLogger([&](quvsim::SimQUVT2& t2) {
            const bool device = c.section == orderReadCfgDevice;
            EXPECT_EQ(std::string(t2.store.quvName.begin(), t2.store.quvName.begin() + 12) == "Attic sensor", device);
            EXPECT_EQ(std::string(t2.store.channels[0].level[1].name.begin(),
                                  t2.store.channels[0].level[1].name.begin() + 3) == "Air",
                      device);
            EXPECT_EQ(t2.store.channels[1].limitL2 == floatBits(42.0f), c.section == orderReadCfgRecord);
        });
    }
}

// The alarm output chosen in the record wizard sits in bit 0 of the limit configuration word: a
// logger with the control input gets it with the record section's write and gives it back with
// its read; a logger without one is neither asked nor told.
TEST(LoggerT2, AlarmOutputTravelsWithTheRecordSection)
{
    struct Case {
        const char* name;
        std::uint16_t intCfg;   // what the logger reports in its first configuration word
        std::uint16_t firstRead; // LIMIT_CFG0 after the first read
        int writes;              // requests of the word: 3/24 by the read, 4/24 by the write
        std::uint16_t onLogger;  // the logger's word afterwards
    };
    const Case cases[] = {
        {"control input", 0x1021, 0x0100, 1, 0x0201},
        {"no control input", 0x1001, 0x0000, 0, 0x0100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        T2Rig rig;
        rig.withLogger([&](quvsim::SimQUVT2& t2) {
            t2.intCfg = c.intCfg;
            t2.store.limitCfg = 0x0100;
        });
        rig.expectSuccess(orderReadInitialInfo);
        rig.expectSuccess(orderReadAllSections);
        EXPECT_EQ(rig.stored().LIMIT_CFG0, c.firstRead);
        EXPECT_EQ(rig.requests(3, 24), c.writes);

        rig.stored().LIMIT_CFG0 = 0x0201; // alarm output "open (3 V)", and a bit the logger keeps
        rig.section(orderReadCfgRecord).enqWrite = true;
        rig.expectSuccess(orderApplyConfig);
        EXPECT_TRUE(quvsim::t2BracketViolations(rig.sim->log()).empty());
        std::vector<std::array<std::uint8_t, 2>> written;
        for (const auto& e : rig.sim->commands())
            if (e.code() == 4 && e.sub() == 24)
                written.push_back({e.bytes[3], e.bytes[4]});
        ASSERT_EQ(static_cast<int>(written.size()), c.writes);
        if (c.writes > 0) {
            EXPECT_EQ(written[0], (std::array<std::uint8_t, 2>{0x01, 0x02})); // low byte first
        }
        EXPECT_EQ(rig.requests(3, 24), 0) << "the write does not read the word";
        EXPECT_EQ(rig.withLogger([](quvsim::SimQUVT2& t2) { return t2.store.limitCfg; }), c.onLogger);

        // The next read takes the word from the logger, not from the copies.
        rig.live().LIMIT_CFG0 = 0x7777;
        rig.stored().LIMIT_CFG0 = 0x7777;
        for (int i = 0; i < rig.controller->Sections().Count(); ++i)
            rig.controller->Sections().getItem(i)->isRead = false;
        rig.expectSuccess(orderReadAllSections);
        EXPECT_EQ(rig.stored().LIMIT_CFG0, c.writes > 0 ? 0x0201 : 0x0000);
    }
}

TEST(LoggerT2, StartNowStartAtATimeAndStop)
{
    T2Rig rig;
    rig.expectSuccess(orderReadInitialInfo);
    rig.expectSuccess(orderStart);
    EXPECT_TRUE(rig.withLogger([](auto& t2) { return (t2.recCtrl & 1) != 0; }));
    EXPECT_TRUE(rig.live().getRecordActive());
    EXPECT_TRUE(rig.stored().getRecordActive());

    // A running recording is not started twice.
    const Message again = rig.run(orderStart);
    EXPECT_EQ(again.kind, kOrderFailed);
    EXPECT_EQ(rig.requests(2, 8), 0);

    rig.expectSuccess(orderStop);
    EXPECT_FALSE(rig.withLogger([](auto& t2) { return (t2.recCtrl & 3) != 0; }));
    EXPECT_FALSE(rig.live().getRecordActive());
    rig.expectSuccess(orderStop); // an idle logger still gets the stop
    EXPECT_EQ(rig.requests(2, 9), 1);

    // Start at a time: the recording section carries the start mode and time.
    rig.expectSuccess(orderReadAllSections);
    const QDateTime at(QDate::currentDate().addDays(1), QTime(8, 30));
    rig.stored().REC_STARTMODE = 2;
    rig.stored().REC_STARTTIME = QDateTimeToDateTime(at);
    rig.section(orderReadCfgRecord).enqWrite = true;
    rig.expectSuccess(orderApplyConfigAndStart);
    rig.withLogger([&](quvsim::SimQUVT2& t2) {
        EXPECT_EQ(t2.store.startMode, 2);
        EXPECT_EQ(t2.store.rtcStart, secondsSince2000(at.toUTC()));
    });
    rig.expectSuccess(orderStart); // the follow-up the setup view chains
    EXPECT_TRUE(rig.withLogger([](auto& t2) { return (t2.recCtrl & 1) != 0; }));
}

TEST(LoggerT2, RunningRecordingRefusesWriteAndFormat)
{
    T2Rig rig;
    rig.expectSuccess(orderReadInitialInfo);
    rig.expectSuccess(orderReadAllSections);
    rig.withLogger([](quvsim::SimQUVT2& t2) { t2.recCtrl = 2; });
    for (const TOrder order : {orderApplyConfig, orderFormat}) {
        SCOPED_TRACE(OrderText(order).toStdString());
        rig.section(orderReadCfgDevice).enqWrite = true;
        const Message done = rig.run(order);
        EXPECT_EQ(done.kind, kOrderFailed);
        EXPECT_EQ(done.value, tecRECORD_RUNNING);
        EXPECT_EQ(rig.requests(2, 17), 0); // no section was cleared
        EXPECT_EQ(rig.requests(10, 6), 0); // nothing erased
    }
}

TEST(LoggerT2, FormatErasesSectorsAndFailsOnAMemoryThatStaysBusy)
{
    T2Rig rig;
    rig.controller->Task()->setDeviceWait([](int ms) { InterruptibleSleep(ms / 500); });
    rig.withLogger([](quvsim::SimQUVT2& t2) {
        t2.formatType = 2;
        t2.busyPolls = 18; // the most busy waits a sector may need
    });
    rig.expectSuccess(orderFormat);
    std::vector<int> sectors;
    for (const auto& e : rig.sim->commands())
        if (e.code() == 10 && e.sub() == 6)
            sectors.push_back(e.bytes[3] | e.bytes[4] << 8);
    ASSERT_EQ(sectors.size(), 33u);
    EXPECT_EQ(sectors.front(), 32);
    EXPECT_EQ(sectors.back(), 0);
    int maximum = -1, last = -1;
    for (const Message& m : rig.log) {
        if (m.window == 'P' && m.kind == pkMaximum)
            maximum = m.value;
        if (m.window == 'P' && m.kind == pkPosition)
            last = m.value;
    }
    EXPECT_EQ(maximum, 33);
    EXPECT_EQ(last, 33);
    EXPECT_FALSE(rig.withLogger([](auto& t2) { return t2.memoryAwake(); }));

    rig.withLogger([](quvsim::SimQUVT2& t2) { t2.busyPolls = 19; });
    const Message done = rig.run(orderFormat);
    EXPECT_EQ(done.kind, kOrderFailed);
    EXPECT_EQ(done.value, tecFORMAT);
    EXPECT_EQ(rig.requests(10, 6), 1); // no sector after the failed one
    EXPECT_EQ(rig.requests(10, 2), 1); // the memory was put to sleep
}

TEST(LoggerT2, LoggerPulledMidWriteFailsAndARePluggedLoggerWorks)
{
    T2Rig rig;
    rig.expectSuccess(orderReadInitialInfo);
    rig.expectSuccess(orderReadAllSections);
    TController* before = rig.controller;
    rig.stored().QUVNAME = QStringLiteral("Garage");
    rig.section(orderReadCfgDevice).enqWrite = true;
    rig.section(orderReadCfgDevice).isChanged = true;
    rig.sim->injectFault(quvsim::Fault::Disconnect, 1, 8); // at the first channel write

    const Message done = rig.run(orderApplyConfig);
    EXPECT_EQ(done.kind, kOrderFailed);
    EXPECT_EQ(done.value, tecPORT_ERROR);
    // Not marked written: the section still waits for its write.
    EXPECT_TRUE(rig.section(orderReadCfgDevice).enqWrite);
    EXPECT_TRUE(rig.section(orderReadCfgDevice).isChanged);
    EXPECT_FALSE(rig.controller->Transfer()->isPortOpen());

    rig.plugIn(); // the same logger on another port: the same controller
    EXPECT_EQ(rig.controller, before);
    rig.expectSuccess(orderApplyConfig);
    EXPECT_TRUE(quvsim::t2BracketViolations(rig.sim->log()).empty());
    rig.withLogger([](quvsim::SimQUVT2& t2) {
        EXPECT_EQ(std::string(t2.store.quvName.begin(), t2.store.quvName.begin() + 6), "Garage");
    });
}

TEST(LoggerT2, ChannelNumbersFromTheLoggerAreChecked)
{
    struct Case { const char* name; int channels; int taskChannels; TOrder order; int code; };
    const Case cases[] = {
        {"task reaches past the channels", 2, 5, orderSetup, -1},
        {"channel without task, plain reading", 3, 2, orderSetup, tecCHANNEL_INVALID},
        {"channel without task, first reading", 3, 2, orderReadInitialInfo, tecINVALID_QUV_EXCEPTION_CODE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        T2Rig rig(c.channels, c.taskChannels);
        const Message done = rig.run(c.order);
        if (c.code < 0) {
            EXPECT_EQ(done.kind, kOrderSucceeded);
            EXPECT_EQ(rig.live().Channels()[1].MTaskNo, 0);
            continue;
        }
        EXPECT_EQ(done.kind, kOrderFailed);
        EXPECT_EQ(done.value, c.code);
    }

    T2Rig rig;
    rig.expectSuccess(orderReadInitialInfo);
    rig.controller->QUVWork()->calTaskChannel = 7; // no such channel
    const Message done = rig.run(orderReadCalValue);
    EXPECT_EQ(done.kind, kOrderFailed);
    EXPECT_EQ(done.value, tecCHANNEL_INVALID);
}

TEST(LoggerT2, FirstReadingEdgeCases)
{
    const auto secondsFromNow = [](std::int64_t s) {
        return static_cast<std::uint32_t>(secondsSince2000(QDateTime::currentDateTimeUtc()) + s);
    };
    struct Case {
        const char* name;
        std::function<void(quvsim::SimQUVT2&)> setup;
        std::function<void(T2Rig&)> check;
    };
    const Case cases[] = {
        {"erased names",
         [](quvsim::SimQUVT2& t2) {
             t2.store.quvName.fill(0xFF);
             t2.store.channels[0].level[2].name.fill(0xFF);
         },
         [](T2Rig& rig) {
             EXPECT_TRUE(rig.live().QUVNAME.isEmpty());
             EXPECT_TRUE(rig.live().Channels()[0].Info.sName.isEmpty());
             EXPECT_EQ(rig.live().Channels()[1].Info.sName.trimmed(), QStringLiteral("Hum"));
         }},
        {"no SD card bit", [](quvsim::SimQUVT2& t2) { t2.intCfg = 0x0001; },
         [](T2Rig& rig) {
             EXPECT_EQ(rig.requests(1, 20), 0);
             EXPECT_EQ(rig.live().SDCARD_CTRL, 0);
             EXPECT_TRUE(rig.live().INT_CFG.contains(cINT_CFG_ACCU));
         }},
        {"start at a time is asked for only in mode 2",
         [](quvsim::SimQUVT2& t2) { t2.store.stopMode = 2; },
         [](T2Rig& rig) {
             EXPECT_EQ(rig.requests(3, 17), 0);
             EXPECT_EQ(rig.requests(3, 18), 1);
         }},
        {"clock 9 days 23 hours ahead", [&](quvsim::SimQUVT2& t2) { t2.rtcNow = secondsFromNow(9 * 86400 + 23 * 3600); },
         [](T2Rig& rig) {
             EXPECT_TRUE(rig.live().VALID_DIFFTIME);
             EXPECT_NEAR(rig.live().DIFFTIME, 9 * 86400 + 23 * 3600, 5);
         }},
        {"clock ten days ahead", [&](quvsim::SimQUVT2& t2) { t2.rtcNow = secondsFromNow(10 * 86400 + 2); },
         [](T2Rig& rig) { EXPECT_FALSE(rig.live().VALID_DIFFTIME); }},
        {"no channels and no tasks",
         [](quvsim::SimQUVT2& t2) {
             t2.store.channels.clear();
             t2.store.tasks.clear();
         },
         [](T2Rig& rig) {
             EXPECT_EQ(rig.live().Channels().Count(), 0);
             EXPECT_EQ(rig.requests(7), 1); // the count, nothing per channel
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        T2Rig rig;
        rig.withLogger([&](quvsim::SimQUVT2& t2) { c.setup(t2); });
        rig.expectSuccess(orderReadInitialInfo);
        c.check(rig);
    }
}

TEST(LoggerT2, WritingSkipsDisabledChannelsAndPadsTheName)
{
    T2Rig rig;
    rig.expectSuccess(orderReadInitialInfo);
    rig.expectSuccess(orderReadAllSections);
    TQUVT2& stored = rig.stored();
    stored.QUVNAME = QStringLiteral("Box");
    stored.Channels()[0].Cal.bEnabled = true;
    stored.Channels()[1].Enabled = false;
    rig.section(orderReadCfgDevice).enqWrite = true; // the name and the enabled channels
    rig.section(orderReadCfgCalibration).enqWrite = true;
    rig.expectSuccess(orderApplyConfig);

    std::vector<std::string> nameParts;
    std::set<int> channelOneSubs;
    for (const auto& e : rig.sim->commands()) {
        if (e.code() == 4 && e.sub() == 13)
            nameParts.emplace_back(e.bytes.begin() + 3, e.bytes.begin() + 7);
        if (e.code() == 8 && e.bytes[2] == 1)
            channelOneSubs.insert(e.sub());
    }
    // The device and the calibration write each send the name, padded to twelve characters.
    EXPECT_EQ(nameParts, (std::vector<std::string>{"Box ", "    ", "    ", "Box ", "    ", "    "}));
    // The disabled channel keeps its levels and calibration; only its recording is written.
    EXPECT_EQ(channelOneSubs, (std::set<int>{48, 49}));
    EXPECT_FALSE(rig.stored().Channels()[0].bCalAllowed);
    EXPECT_EQ(rig.withLogger([](auto& t2) { return t2.store.channels[0].calFlag; }), 1);
}

TEST(LoggerT2, CancelEndsADeviceWaitAtOnce)
{
    T2Rig rig;
    rig.controller->Task()->setDeviceWait({}); // the real waits
    rig.withLogger([](quvsim::SimQUVT2& t2) {
        t2.formatType = 3; // a chip erase polls once a second
        t2.busyPolls = 1000;
    });
    rig.log.clear();
    rig.controller->startOrder(orderFormat, rig.respond.handle());
    quvtest::spinUntil([&] { return rig.requests(10, 3) >= 1; });
    QElapsedTimer sinceCancel;
    sinceCancel.start();
    rig.controller->cancelOrder();
    quvtest::spinUntil([&] { return !rig.controller->isOrderBusy(); });
    EXPECT_LT(sinceCancel.elapsed(), 500);
    ASSERT_FALSE(rig.log.empty());
    const Message& done = rig.log.back();
    EXPECT_EQ(done.message, WM_QUV_ORDER_DONE);
    EXPECT_EQ(done.value, tecCANCEL);
}

TEST(LoggerT2, LiveValuesReadBeforeOrAfterStartingTheTasks)
{
    struct Case { TOrder order; const char* sequence; std::uint16_t mask; };
    const Case cases[] = {
        {orderUpdateSensorData, "M M S", 0xFFFF},     // reading first, tasks started for next time
        {orderUpdateSensorDataWait, "S M M", 0xFFFF}, // tasks started, then fresh values
        {orderReadCalValue, "S M", 0x0001},           // only the calibrated channel's task
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(OrderText(c.order).toStdString());
        T2Rig rig;
        rig.expectSuccess(orderReadInitialInfo);
        rig.controller->QUVWork()->calTaskChannel = 1;
        rig.controller->QUVWork()->calTaskMask = 1;
        rig.expectSuccess(c.order);
        EXPECT_EQ(quvtest::liveValueSequence(*rig.sim), c.sequence);
        EXPECT_EQ(rig.withLogger([](auto& t2) { return t2.tasksMask; }), c.mask);
        const TQUVT2& shown = c.order == orderReadCalValue ? *rig.controller->QUVWork() : rig.live();
        EXPECT_FLOAT_EQ(shown.Channels()[1].fValue, 21.5f);
    }
}

// Notes what probe sees of the copies at each message of an order, and finishes it at its end.
class LiveSampler : public QObject {
public:
    LiveSampler(TController& controller, std::function<float()> probe)
        : FController(controller), FProbe(std::move(probe))
    {
    }

    struct Seen {
        int message;
        int kind;
        float value;
    };
    std::vector<Seen> seen;

    bool event(QEvent* e) override
    {
        const int message = windowMessageOf(e);
        if (message == 0)
            return QObject::event(e);
        const auto* m = static_cast<const WindowMessageEvent*>(e);
        seen.push_back({message, UnpackOrderMessage(m->lParam()).kind, FProbe()});
        if (message == WM_QUV_ORDER_DONE)
            FController.finishOrder();
        return true;
    }

private:
    TController& FController;
    std::function<float()> FProbe;
};

// The worker leaves the copies the GUI thread reads alone: what a refresh found reaches the live
// copy on the GUI thread, before the tile and the respond window hear that the order ended.
TEST(LoggerT2, ARefreshReachesTheLiveCopyOnTheGuiThreadBeforeItsEndIsHeard)
{
    T2Rig rig;
    rig.expectSuccess(orderReadInitialInfo);
    rig.expectSuccess(orderUpdateSensorData);
    const float before = rig.live().Channels()[0].fValue;
    ASSERT_FLOAT_EQ(before, 20.5f);
    rig.withLogger([](quvsim::SimQUVT2& t2) { t2.store.channels[0].measValue = floatBits(31.25f); });
    LiveSampler sampler(*rig.controller, [&rig] { return rig.live().Channels()[0].fValue; });
    rig.controller->GUI()->setDatalogger(&sampler);
    ASSERT_TRUE(rig.controller->startOrder(orderUpdateSensorData, windowHandle(&sampler)));
    const QPointer<TQuvThread> worker = rig.controller->Thread();
    ASSERT_TRUE(worker);
    worker->wait();
    EXPECT_FLOAT_EQ(rig.live().Channels()[0].fValue, before) << "the worker wrote the live copy";

    ASSERT_TRUE(quvtest::spinUntil([&] { return !rig.controller->isOrderBusy(); }));
    EXPECT_FLOAT_EQ(rig.live().Channels()[0].fValue, 31.25f);
    ASSERT_GE(sampler.seen.size(), 3u);
    EXPECT_EQ(sampler.seen.front().kind, pkStarted);
    EXPECT_FLOAT_EQ(sampler.seen.front().value, before);
    const auto& end = sampler.seen.end();
    EXPECT_EQ(end[-2].kind, pkDone);
    EXPECT_EQ(end[-1].message, WM_QUV_ORDER_DONE);
    for (const auto& heard : {end[-2], end[-1]})
        EXPECT_FLOAT_EQ(heard.value, 31.25f) << "message " << heard.message;
}

// The same for what a configuration order reads: the live and stored copies take the sections
// on the GUI thread, before the order's end is heard.
TEST(LoggerT2, ASectionReadReachesTheCopiesOnTheGuiThreadBeforeItsEndIsHeard)
{
    T2Rig rig;
    rig.expectSuccess(orderReadInitialInfo);
    const QString renamed = QStringLiteral("Cellar south");
    ASSERT_NE(rig.live().QUVNAME, renamed);
    rig.withLogger([](quvsim::SimQUVT2& t2) { t2.store.quvName = padded<24>("Cellar south"); });
    // How many of the live and stored copies show the logger's new name.
    const auto renamedCopies = [&] {
        return static_cast<float>((rig.live().QUVNAME == renamed) + (rig.stored().QUVNAME == renamed));
    };
    LiveSampler sampler(*rig.controller, renamedCopies);
    rig.controller->GUI()->setDatalogger(&sampler);
    ASSERT_TRUE(rig.controller->startOrder(orderReadAllSections, windowHandle(&sampler)));
    const QPointer<TQuvThread> worker = rig.controller->Thread();
    ASSERT_TRUE(worker);
    worker->wait();
    EXPECT_EQ(renamedCopies(), 0.0f) << "the worker wrote the live or stored copy";

    ASSERT_TRUE(quvtest::spinUntil([&] { return !rig.controller->isOrderBusy(); }));
    EXPECT_EQ(renamedCopies(), 2.0f);
    ASSERT_FALSE(sampler.seen.empty());
    EXPECT_EQ(sampler.seen.back().message, WM_QUV_ORDER_DONE);
    EXPECT_EQ(sampler.seen.back().value, 2.0f);
}

TEST(LoggerT2, BracketCheckerReportsBrokenRules)
{
    const auto entry = [](std::uint8_t code, std::uint8_t sub, std::uint8_t b2 = 0) {
        quvsim::LogEntry e;
        e.bytes = {static_cast<std::uint8_t>(code | 0x80), sub, b2, 0, 0, 0, 0, 0};
        return e;
    };
    const std::vector<quvsim::LogEntry> log = {
        entry(2, 17, 2), entry(4, 13, 0), entry(2, 16, 2),  // a correct bracket
        entry(8, 6, 0),                                     // base gain outside section 4
        entry(2, 16, 5),                                    // activate without clear
        entry(2, 17, 7), entry(2, 128),                     // reset while 7 is open
    };
    const std::vector<std::string> found = quvsim::t2BracketViolations(log);
    ASSERT_EQ(found.size(), 4u);
    EXPECT_NE(found[0].find("section 4 outside"), std::string::npos);
    EXPECT_NE(found[1].find("activated without clear"), std::string::npos);
    EXPECT_NE(found[2].find("reset while section 7"), std::string::npos);
    EXPECT_NE(found[3].find("left open"), std::string::npos);
}
