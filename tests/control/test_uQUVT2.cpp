// ctest-label: model
#include "support/ModelJsonCheck.h"
#include "control/uQUVT2.h"

#include "control/uPageQUVT2.h"
#include "control/uSensorsQUVT2.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

using namespace quv;
using quvtest::pythonCheck;

namespace {

// The model's list keeps the channel. The returned pointer is there so that a test can go on
// editing the same object, and the channel's position in the list is the number a task refers to
// it by.
TChannelQUVT2* addChannel(TQUVT2& model, bool enabled, bool recorded)
{
    auto* ch = model.Channels().addNew<TChannelQUVT2>();
    ch->Enabled = enabled;
    ch->RecActive = recorded;
    return ch;
}

// A task of the model serving the given channel numbers.
TMTaskQUVT2* addTask(TQUVT2& model, std::uint16_t id, std::uint32_t measRate, std::initializer_list<int> channels)
{
    auto* task = model.Tasks().addNew<TMTaskQUVT2>();
    task->ID = id;
    // The rate counts in steps of 1/512 s, so 512 is one second and 614400 is 20 minutes.
    task->MeasRate = measRate;
    for (const int n : channels)
        task->addChannel(n);
    return task;
}

// Asks the model for a runtime in hours and checks the result code with it. The code is 1 for
// types 0 and 1, even where the answer is 0 hours, and -3 for any other type tried here.
double predict(const TQUVT2& model, int type, int expectedError = 1)
{
    // Starts at 0, which no caller expects, so a calculation that forgot to set the code would
    // fail the check below.
    int error = 0;
    const double hours = model.calculatePredictionTime(type, error);
    EXPECT_EQ(error, expectedError) << "type " << type;
    return hours;
}

} // namespace

// The average current of a sensor that draws A for B ms of each interval x and C for the rest is
// (B*A + (x-B)*C) / x. For id 4 with A 150, B 10 and C 2, an interval of 1000 ms gives (1500 +
// 1980) / 1000 = 3.48 µA.
TEST(SensorsQUVT2, CurrentByTaskType)
{
    struct Case { std::uint16_t id, reg; double x; bool fast; double uA; };
    // The rows also fix the order of the checks. An interval of zero or less gives C before
    // anything else is looked at, then fast peak gives D, then an interval no longer than B gives
    // A, and only then is the average formed.
    const Case cases[] = {
        {1, 0x0000, 1000, false, 12.7},   // (100*30 + 10*970) / 1000
        {1, 0x0001, 1000, false, 109.0},  // other bits: the default constants
        {1, 0x0100, 1000, false, 12.7},   // bits above 2 do not count
        {4, 0, 1000, false, 3.48},
        {4, 0, 10, false, 150},           // at most B: A
        {4, 0, 0, false, 2},              // not measuring: C
        {4, 0, -5, true, 2},              // not measuring wins over fast peak
        {4, 0, 1000, true, 200},          // fast peak: D
        {29, 0, 200, false, 501},         // (1000*100 + 2*100) / 200
        {7, 0, 0, false, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.reg << " " << c.x);
        EXPECT_NEAR(calcSensorCurrent(c.id, c.reg, c.x, c.fast), c.uA, 1e-9);
    }
}

TEST(QUVT2, PredictionsWithoutTasks)
{
    const TQUVT2 model;
    // With no task the 30 µA base current remains: 1000 * 1000 µAh divided by 30 µA is about 33333
    // hours. Type 0 is the battery runtime.
    EXPECT_NEAR(predict(model, 0), 1000.0 * 1000 / 30, 1e-9);
    // Type 1 is the time until the memory is full. With no bytes coming in it is reported as 0
    // hours with result code 1, not as an error or an infinite time.
    EXPECT_EQ(predict(model, 1), 0.0);
    EXPECT_EQ(predict(model, 2, -3), 0.0);
    EXPECT_EQ(predict(model, -1, -3), 0.0);
}

TEST(QUVT2, PredictionsOfOneTaskAgainstHandValues)
{
    TQUVT2 model;
    addChannel(model, true, true);
    addChannel(model, true, true);
    addChannel(model, false, true);  // recorded but off: no bytes
    addTask(model, 4, 512, {0, 1, 2});  // one second
    // 4 µA task: 3.48; 8 B/s fill a page in 132000 ms, which adds 600000/132000 µA.
    EXPECT_NEAR(predict(model, 0), 26298.173472315197, 1e-6);
    // The memory holds 8192 pages of 1056 bytes, that is 8650752 bytes. At two channels of 4 bytes
    // each second this lasts 1081344 s, or 300.37 hours.
    EXPECT_NEAR(predict(model, 1), 300.37333333333333, 1e-9);
}

// At an interval of about 1.95 ms the sensor never leaves its peak and costs its full 150 µA. With
// 30 base and 20000 for writing, the sum is 20180 µA and one million µAh last 49.55 hours.
TEST(QUVT2, PredictionWhenPagesFillFast)
{
    TQUVT2 model;
    auto* task = addTask(model, 4, 1, {});  // 1/512 s
    // Channel i is added right before its number goes to the task, so number and list position
    // agree. All 18 deliver 4 bytes each.
    for (int i = 0; i < 18; ++i) {
        addChannel(model, true, true);
        task->addChannel(i);
    }
    // 72 bytes 512 times a second fill a page in 28.6 ms: the flat 20000 µA.
    EXPECT_NEAR(predict(model, 0), 49.554013875123886, 1e-9);
    // 8650752 bytes at 72 * 512 = 36864 bytes a second are full after 234.67 s, which is 0.0652
    // hours.
    EXPECT_NEAR(predict(model, 1), 0.06518518518518518, 1e-12);
}

// A task counts as measuring only when one of its channels is recorded. Otherwise it draws the
// idle constant of its sensor, 2 µA for id 4, whatever its rate and options say.
TEST(QUVT2, TaskWithNothingRecordedCostsItsIdleCurrent)
{
    TQUVT2 model;
    addChannel(model, true, false);
    TMTaskQUVT2* task = addTask(model, 4, 512, {0});
    // This bit makes fast peak available. Both it and the option are set, so only the missing
    // recording can keep the current down.
    task->reg_config = 0x0100;
    task->Options = 1;  // fast peak only counts while recording
    EXPECT_EQ(task->calculateCurrent_uA(model), 2.0);
    EXPECT_EQ(task->calculateBytesPerSeconds(model), 0.0);
    // 30 µA base and 2 µA idle make 32 µA, hence 31250 hours.
    EXPECT_NEAR(predict(model, 0), 1e6 / 32, 1e-9);
    EXPECT_EQ(predict(model, 1), 0.0);

    // The task looks at the model's channels on each call, so switching one flag is enough to go
    // from 2 to the 200 µA of fast peak.
    model.Channels()[0].RecActive = true;
    EXPECT_EQ(task->calculateCurrent_uA(model), 200.0);
}

// A rate of 0 must give a byte rate of 0, not a division by zero. With 614400 steps the interval
// is 614400 / 512 = 1200 s, and one recorded channel yields 4 bytes in that time.
TEST(QUVT2, MeasuringIntervals)
{
    TQUVT2 model;
    addChannel(model, true, true);
    TMTaskQUVT2* task = addTask(model, 29, 0, {0});
    EXPECT_EQ(task->getMeasureTime_s(), 0.0);
    EXPECT_EQ(task->calculateBytesPerSeconds(model), 0.0);
    task->MeasRate = 614400;  // 20 min in 1/512 s
    EXPECT_EQ(task->getMeasureTime_s(), 1200.0);
    EXPECT_NEAR(task->calculateBytesPerSeconds(model), 4.0 / 1200, 1e-15);
}

// Fast peak lives in bit 0 of Options and may be set only if reg_config has 0x0100. Without that
// bit the request is dropped silently and Options stays as it was.
TEST(QUVT2, FastPeakOnlyWhereAvailable)
{
    TMTaskQUVT2 task;
    task.setFastPeak(true);
    EXPECT_EQ(task.Options, 0u);
    EXPECT_FALSE(task.isFastPeakActive());
    task.reg_config = 0x0100;
    // Bit 0x10 belongs to another option. Switching fast peak on and off has to leave it standing,
    // first as 0x11 and then as 0x10 again.
    task.Options = 0x10;
    task.setFastPeak(true);
    EXPECT_EQ(task.Options, 0x11u);
    EXPECT_TRUE(task.isFastPeakActive());
    task.setFastPeak(false);
    EXPECT_EQ(task.Options, 0x10u);
    task.task_config = 0x0003;
    EXPECT_TRUE(task.isHidden());
}

TEST(QUVT2, MemoryCapacityText)
{
    struct Case { std::uint16_t state; std::uint8_t ctrl; std::uint16_t page; const char* text; };
    // The text is the free share of 8192 pages, cut to a whole percent: page 4096 leaves exactly
    // half, page 1 leaves 99.99 and reads 99%, page 8191 leaves 0.01 and reads 0%. The full state
    // and the control values 1 and 5 give 100% even at page 8191, while 2 and 3 go by the page.
    const Case cases[] = {
        {0, 0, 4096, "50%"}, {0, 0, 8191, "0%"}, {0, 0, 0, "100%"}, {0, 0, 1, "99%"},
        {1, 0, 8191, "100%"},   // memory full
        {0, 1, 8191, "100%"},   // recording control 1
        {0, 2, 4096, "50%"},    {0, 3, 4096, "50%"}, {0, 5, 8191, "100%"},
        {0, 0, 0xFFFF, "0%"},   // a page beyond the memory gives no negative fill
    };
    TQUVT2 model;
    model.REC_CAP = 42;  // not used by this family
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        model.STATE = c.state;
        model.REC_CTRL = c.ctrl;
        model.REC_PAGE = c.page;
        EXPECT_EQ(model.getMemoryCapacity(), QLatin1String(c.text));
    }
}

TEST(QUVT2, IdentityAndCapabilities)
{
    TQUVT2 model;
    struct Case { std::uint16_t mclass, ver; const char* type; };
    // The type name needs both the right class and at least version 6.0. Version 5.99 is one step
    // too old, and 0x6617 is another class with a version that would do.
    const Case cases[] = {{0x6601, MakeID(5, 99), "?"}, {0x6601, MakeID(6, 0), "QUVT2"},
                          {0x6601, MakeID(7, 12), "QUVT2"}, {0x6617, MakeID(6, 0), "?"}};
    for (const Case& c : cases) {
        model.ID.MCLASS = c.mclass;
        model.ID.VER = c.ver;
        EXPECT_EQ(model.getTypeStr(), QLatin1String(c.type)) << c.mclass << " " << c.ver;
    }

    // External control takes two things, version 6.0 or later and bit 0x02 of INT_CFG. The bit is
    // set while the version fits and the version is then lowered, so each condition is seen to
    // count. The SD card bit 0x04 has no such version limit and already holds at 5.99.
    model.ID.VER = MakeID(6, 0);
    EXPECT_FALSE(model.hasExternalControl());
    model.INT_CFG = TSET_INT_CFG_QUVT2::fromBits(0x02);
    EXPECT_TRUE(model.hasExternalControl());
    EXPECT_FALSE(model.hasSDCard());
    model.ID.VER = MakeID(5, 99);
    EXPECT_FALSE(model.hasExternalControl());
    model.INT_CFG = TSET_INT_CFG_QUVT2::fromBits(0x04);
    EXPECT_TRUE(model.hasSDCard());
    EXPECT_FALSE(model.hasRecordInfo());

    // Control values 1 and 2 mean a running recording. The value 4 shows that not everything other
    // than zero does.
    for (const auto& [ctrl, active] : {std::pair{0, false}, {1, true}, {2, true}, {4, false}}) {
        model.REC_CTRL = static_cast<std::uint8_t>(ctrl);
        EXPECT_EQ(model.getRecordActive(), active) << ctrl;
    }
    // The casts check the dynamic type: the base interface must hand out this family's memory
    // description and page class, or pages would be decoded by the wrong layout.
    EXPECT_NE(dynamic_cast<TMemInfo2*>(&model.MemInfo()), nullptr);
    const std::unique_ptr<TPage> page = model.getREF_Page()(nullptr);
    EXPECT_NE(dynamic_cast<TPageQUVT2*>(page.get()), nullptr);
    EXPECT_EQ(model.MemInfo().getPageSize(), 1056u);
}

// Setting the flag of a task reaches the channels it lists and no others: task 0 serves 0 and 2,
// so channel 1 stays off. Task positions that do not exist read as not recording, and setting them
// does nothing.
TEST(QUVT2, RecordingFlagsOfATask)
{
    TQUVT2 model;
    addChannel(model, true, false);
    addChannel(model, true, false);
    addChannel(model, true, false);
    addTask(model, 1, 512, {0, 2});
    addTask(model, 4, 512, {1, 9, -1});  // channel numbers outside the list are passed over
    EXPECT_FALSE(model.isRecActive(0));
    model.setRecActive(0, true);
    EXPECT_TRUE(model.isRecActive(0));
    EXPECT_TRUE(model.Channels()[0].RecActive && model.Channels()[2].RecActive);
    EXPECT_FALSE(model.Channels()[1].RecActive);
    EXPECT_FALSE(model.isRecActive(1));
    // The task also lists 9 and -1. They have to be skipped without ending the walk or touching
    // memory outside the channel list.
    model.setRecActive(1, true);
    EXPECT_TRUE(model.Channels()[1].RecActive);
    EXPECT_FALSE(model.isRecActive(5));
    EXPECT_FALSE(model.isRecActive(-1));
    model.setRecActive(5, false);  // nothing
    EXPECT_TRUE(model.isRecActive(1));
}

TEST(QUVT2, PositionsBeyondTheChannelCountAreNotWalked)
{
    TQUVT2 model;
    addChannel(model, true, false);
    addChannel(model, true, true);
    // The walk over a task's entries stops at the model's channel count, here 2. Positions 0 and 1
    // both name channel 0, which is not recorded; the recorded channel 1 stands at position 2 and
    // is not reached.
    addTask(model, 1, 512, {0, 0, 1});  // position 2 is at the channel count
    EXPECT_FALSE(model.isRecActive(0));
}

TEST(QUVT2, DeepCopyOfEveryField)
{
    TQUVT2 source;
    // Each field gets a value of its own, so that a field left out of copyFrom, or swapped with a
    // neighbour, shows up below. A new field of the model belongs both here and in the checks.
    source.ID = {0x6601, MakeID(6, 5), 0};
    source.SN = 123;
    source.STATE = 0x8001;
    source.CFG_TIME = 45000.5;
    source.DIFFTIME = -17;
    source.VALID_DIFFTIME = true;
    source.REC_STARTTIME = 45001.25;
    source.REC_STOPTIME = 45002.75;
    source.REC_STARTMODE = 2;
    source.REC_STOPMODE = 3;
    source.INT_CFG = {cINT_CFG_ACCU, cINT_CFG_MEM_VMCU};
    source.ACCU_CAPACITY = 0xA5A5;
    source.RTC_RULE = 1;
    source.REC_OPT = 0x11;
    source.REC_OPT2 = 0x5A5A;
    source.REC_CTRL = 2;
    source.REC_PAGE = 4000;
    source.REC_POS = 300;
    source.REC_CAP = 48;
    source.REC_START_RESULT = 7;
    source.SDCARD_INTERN = 1;
    source.SDCARD_CTRL = 2;
    source.SDCARD_CLASS = 10;
    source.SDCARD_VERSION = 0x0200;
    source.LIMIT_CFG0 = 0x0001;
    TChannelQUVT2* ch = addChannel(source, true, true);
    ch->Cfg = 9;
    ch->RecRateH = 77;
    ch->DispInfo.sUnit = QStringLiteral("bar");
    TMTaskQUVT2* task = addTask(source, 29, 614400, {0});
    task->MeasRateMin = 5;
    task->PreTime = 6;
    TQuvChannelLimit* limit = source.Limits().addNew();
    limit->rec_condition = 6;
    limit->limit_L1 = -12.5;
    limit->bReaderRead = true;

    TQUVT2 copy;
    // The target starts with two limits while the source has one. A count of 1 afterwards proves
    // that the list is replaced and not appended to.
    copy.Limits().addNew();
    copy.Limits().addNew();
    copy.copyFrom(source);
    EXPECT_EQ(copy.SN, 123u);
    EXPECT_EQ(copy.STATE, 0x8001);
    EXPECT_EQ(copy.CFG_TIME, 45000.5);
    EXPECT_EQ(copy.DIFFTIME, -17);
    EXPECT_TRUE(copy.VALID_DIFFTIME);
    EXPECT_EQ(copy.REC_STARTTIME, 45001.25);
    EXPECT_EQ(copy.REC_STOPTIME, 45002.75);
    EXPECT_EQ(copy.REC_STARTMODE, 2);
    EXPECT_EQ(copy.REC_STOPMODE, 3);
    EXPECT_EQ(copy.INT_CFG, source.INT_CFG);
    EXPECT_EQ(copy.ACCU_CAPACITY, 0xA5A5);
    EXPECT_EQ(copy.RTC_RULE, 1);
    EXPECT_EQ(copy.REC_OPT, 0x11);
    EXPECT_EQ(copy.REC_OPT2, 0x5A5A);
    EXPECT_EQ(copy.REC_CTRL, 2);
    EXPECT_EQ(copy.REC_PAGE, 4000);
    EXPECT_EQ(copy.REC_POS, 300);
    EXPECT_EQ(copy.REC_CAP, 48);
    EXPECT_EQ(copy.REC_START_RESULT, 7);
    EXPECT_EQ(copy.SDCARD_INTERN, 1);
    EXPECT_EQ(copy.SDCARD_CTRL, 2);
    EXPECT_EQ(copy.SDCARD_CLASS, 10);
    EXPECT_EQ(copy.SDCARD_VERSION, 0x0200);
    EXPECT_EQ(copy.LIMIT_CFG0, 0x0001);

    ASSERT_EQ(copy.Limits().Count(), 1);
    // A different address means the copy owns its own limit object and does not share the
    // source's.
    EXPECT_NE(copy.Limits().getItem(0), limit);
    EXPECT_EQ(copy.Limits()[0].rec_condition, 6);
    EXPECT_EQ(copy.Limits()[0].limit_L1, -12.5);
    EXPECT_TRUE(copy.Limits()[0].bReaderRead);
    // A recording condition and a limit value do not make a limit enabled.
    EXPECT_FALSE(copy.Limits()[0].Enabled());

    const auto* chCopy = dynamic_cast<const TChannelQUVT2*>(copy.Channels().getItem(0));
    ASSERT_NE(chCopy, nullptr);  // the family's channel class survives the copy
    EXPECT_EQ(chCopy->Cfg, 9);
    EXPECT_EQ(chCopy->RecRateH, 77);
    EXPECT_EQ(chCopy->DispInfo.sUnit, "bar");
    const auto* taskCopy = dynamic_cast<const TMTaskQUVT2*>(copy.Tasks().getItem(0));
    ASSERT_NE(taskCopy, nullptr);
    EXPECT_EQ(taskCopy->MeasRate, 614400u);
    EXPECT_EQ(taskCopy->MeasRateMin, 5u);
    EXPECT_EQ(taskCopy->PreTime, 6u);
    EXPECT_EQ(taskCopy->getChannel(0), 0);

    // Changing the source after the copy must not show through, neither in the limits nor in the
    // strings of a channel.
    limit->limit_L2 = 99;
    ch->DispInfo.sUnit = QStringLiteral("Pa");
    EXPECT_EQ(copy.Limits()[0].limit_L2, 0.0);
    EXPECT_EQ(chCopy->DispInfo.sUnit, "bar");

    // createCopy is called for a base class pointer, so the object behind it must still be the
    // full family type with its lists.
    const std::unique_ptr<TBaseQUV> detached = source.createCopy();
    const auto* typed = dynamic_cast<const TQUVT2*>(detached.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->REC_POS, 300);
    EXPECT_EQ(typed->Limits().Count(), 1);
}

TEST(QUVT2, CopyingFromAnotherFamilyRaises)
{
    TQUVT2 model;
    model.STATE = 3;
    const TQUV other;
    // The copy casts the source reference to its own family, and a failed reference cast throws
    // std::bad_cast. STATE is still 3 afterwards, so the cast comes before that field is assigned.
    EXPECT_THROW(model.copyFrom(other), std::bad_cast);
    EXPECT_THROW(model.copyRecState(other), std::bad_cast);
    EXPECT_EQ(model.STATE, 3);

    TChannelQUVT2 channel;
    EXPECT_THROW(channel.copyFrom(TChannelQUV()), std::bad_cast);
    TMTaskQUVT2 task;
    EXPECT_THROW(task.copyFrom(TMTaskQUV()), std::bad_cast);
}

// Only the progress of the recording moves over: control, page, position and capacity. REC_OPT2
// differs between the two models, so a copy that took in configuration as well would turn 0x0004
// into 0.
TEST(QUVT2, RecordingStateCopyLeavesTheConfiguration)
{
    TQUVT2 stored, work;
    stored.REC_OPT2 = 0x0004;
    stored.REC_STARTMODE = 2;
    work.REC_CTRL = 2;
    work.REC_PAGE = 1234;
    work.REC_POS = 56;
    work.REC_CAP = 15;
    work.REC_OPT2 = 0;
    stored.copyRecState(work);
    EXPECT_EQ(stored.REC_CTRL, 2);
    EXPECT_EQ(stored.REC_PAGE, 1234);
    EXPECT_EQ(stored.REC_POS, 56);
    EXPECT_EQ(stored.REC_CAP, 15);
    EXPECT_EQ(stored.REC_OPT2, 0x0004);
    EXPECT_EQ(stored.REC_STARTMODE, 2);
}

TEST(QUVT2, ListsReadByPython)
{
    TQUVT2 model;
    TChannelQUVT2* ch = addChannel(model, true, true);
    ch->MTaskNo = 0;
    ch->Cfg = 0x81;
    ch->RecRateL = 512;
    ch->DeviceInfo.sName = QStringLiteral("Temperature");
    ch->DeviceInfo.dGain = 0.01f;
    ch->BaseInfo.chID = 65535;
    ch->DispInfo.nDispFmt = 2;
    TMTaskQUVT2* task = addTask(model, 4, 512, {0});
    task->Name = QStringLiteral("Temp");
    task->reg_config = 0x0100;
    task->MeasRateMin = 1;
    // The largest 32-bit value must appear as 4294967295 and not as -1.
    task->Options = 4294967295u;
    TQuvChannelLimit* limit = model.Limits().addNew();
    limit->alarm_condition = 5;
    limit->global_trigger_enabled = true;
    limit->ble_condition = 3;
    limit->limit_L1 = -40.25;
    // Far below the float range and far too small for fixed decimals, so it survives only as a
    // double written with an exponent.
    limit->limit_L2 = 1e-300;

    // Info, BaseInfo and DispInfo write null for each field not set, which keeps "not set" apart
    // from zero. DeviceInfo instead writes plain defaults such as 0 and an empty text.
    const QByteArray info = R"({"bEnabled": null, "sName": null, "sUnit": null, "dGain": null, "dOfs": null,
                                "nDispFmt": null, "nOption": null, "chID": null})";
    const QByteArray channels = R"([{"Enabled": true, "Math": false, "RTSelected": false, "FlexChannelType": 0,
        "FlexChannelSN": 0, "RecActive": true, "MTaskNo": 0, "bCalAllowed": false, "RecMask": 0, "fValue": 0,
        "Info": )" + info + R"(,
        "Cal": {"bEnabled": false, "P1S": 0, "P1I": 0, "P2S": 0, "P2I": 0},
        "Cfg": 129, "RecRateL": 512, "RecRateH": 0,
        "DeviceInfo": {"bEnabled": false, "sName": "Temperature", "sUnit": "", "dGain": 0.01, "dOfs": 0,
                       "nDispFmt": 0, "nOption": 0, "chID": 0},
        "BaseInfo": {"bEnabled": null, "sName": null, "sUnit": null, "dGain": null, "dOfs": null,
                     "nDispFmt": null, "nOption": null, "chID": 65535},
        "DispInfo": {"bEnabled": null, "sName": null, "sUnit": null, "dGain": null, "dOfs": null,
                     "nDispFmt": 2, "nOption": null, "chID": null}}])";
    EXPECT_EQ(pythonCheck(model.Channels().SerializeList(), channels), "ok");
    EXPECT_EQ(pythonCheck(model.Tasks().SerializeList(),
                          R"([{"ID": 4, "Name": "Temp", "task_config": 0, "reg_config": 256, "MeasRate": 512,
                               "MeasRateMin": 1, "PreTime": 0, "Options": 4294967295}])"),
              "ok");
    EXPECT_EQ(pythonCheck(model.Limits().SerializeList(),
                          R"([{"rec_condition": 0, "alarm_condition": 5, "global_trigger_enabled": true,
                               "ble_condition": 3, "limit_L1": -40.25, "limit_L2": 1e-300, "bReaderRead": false}])"),
              "ok");

    // And back into a model of the same shape.
    TQUVT2 back;
    // Reading the text fills objects that are already there, so the target first gets one channel,
    // one task and one limit of the right classes.
    addChannel(back, false, false);
    addTask(back, 0, 0, {});
    back.Limits().addNew();
    back.Channels().DeserializeList(model.Channels().SerializeList());
    back.Tasks().DeserializeList(model.Tasks().SerializeList());
    back.Limits().DeserializeList(model.Limits().SerializeList());
    const auto& chBack = static_cast<const TChannelQUVT2&>(back.Channels()[0]);
    EXPECT_EQ(chBack.Cfg, 0x81);
    EXPECT_EQ(chBack.DeviceInfo, ch->DeviceInfo);
    EXPECT_EQ(chBack.BaseInfo.chID, 65535);
    const auto& taskBack = static_cast<const TMTaskQUVT2&>(back.Tasks()[0]);
    EXPECT_EQ(taskBack.Name, "Temp");
    EXPECT_EQ(taskBack.Options, 4294967295u);
    EXPECT_EQ(taskBack.ChannelCount(), 0);  // the channel numbers are not part of the text
    EXPECT_EQ(back.Limits()[0].limit_L2, 1e-300);
    EXPECT_TRUE(back.Limits()[0].global_trigger_enabled);
}
