// ctest-label: commands-t2 sim
#include "support/ScopedTimeZone.h"
#include "SerialTestSupport.h"
#include "comm/uCommandQUVT2.h"
#include "comm/ucQuvConstants.h"
#include "core/ucConvert.h"
#include "core/ucQuvDateTime.h"
#include "sim/SimQUVT2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace quv;
using quvsim::Fault;

namespace {

// Bit pattern of a word in erased memory. Taken as a float it is a NaN, so the tests that store it
// in a float field expect the command set to hand out 0.0 instead.
constexpr std::uint32_t kErased = 0xFFFFFFFF;
std::uint32_t bits(float f) { return quvsim::floatBits(f); }
// Copies at most six characters and leaves the rest as zero bytes, not blanks: "mV" gives 'm',
// 'V', 0, 0, 0, 0. A text of six or more characters has no terminator, and what goes beyond six is
// cut off.
std::array<std::uint8_t, 6> text6(const char* s)
{
    std::array<std::uint8_t, 6> a{};
    std::memcpy(a.data(), s, std::min<std::size_t>(6, std::strlen(s)));
    return a;
}

// The tests fill the simulated logger's tables through t2(), call a method of cmd and then check
// what it returned, the request bytes or the simulator's own state. A log entry's note is empty
// unless the simulator objected to the request, so bytes that look right but break a rule of the
// device can still fail a test.
class T2Test : public quvtest::CommandFixture<quvsim::SimQUVT2, TCommandQUVT2> {
protected:
    // The handle is a temporary in these tests and ends with its statement. Where several changes
    // have to appear as one step, the tests hold sim->mutex() around them as well.
    quvsim::SimLogger::Locked<quvsim::SimQUVT2> t2() { return state(); }
};

// One call and the request it must produce. Byte 0 is the command group with bit 7 set (group 2 is
// 0x82, group 15 is 0x8F), byte 1 the sub command, and bytes 2 to 6 carry the arguments, with
// zeros where there are none. Numbers of several bytes go low byte first: 86400 = 0x00015180 is
// sent as 80 51 01 00.
struct RequestCase {
    const char* name;
    std::function<void(TCommandQUVT2&)> call;
    std::vector<std::uint8_t> request; // bytes 0..6 as the logger receives them
};

// Runs the cases in order against the same command set and simulator, so a case sees what earlier
// ones left behind. After each call the newest request is compared. The function is no member of
// the fixture, hence lastRequest comes in as a callable.
void expectRequests(T2Test* t, const std::vector<RequestCase>& cases,
                    const std::function<std::vector<std::uint8_t>(int)>& lastRequest, TCommandQUVT2& cmd)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An exception leaves this function and skips the remaining cases, but not the calling
        // test: its lines after expectRequests still run.
        ASSERT_NO_THROW(c.call(cmd));
        EXPECT_EQ(lastRequest(0), c.request);
    }
}

} // namespace

// Values put into the simulator's tables must come back through the getters, beside those it
// starts with, such as serial number 4711. The two words of the state answer differ in byte order,
// so each has unequal bytes: 0x0102 read the wrong way round would be 0x0201.
TEST_F(T2Test, IdentityAndStateAnswers)
{
    t2()->store.channels.resize(3);
    t2()->store.channels[2].measStat = 5;
    t2()->store.channels[2].measValue = kErased;
    t2()->store.channels[1].measValue = bits(21.5f);
    t2()->recCap = 42;
    t2()->recPage = 0x1234;
    t2()->recPos = 0x0056;

    std::uint8_t baud = 0;
    cmd.F1_2_GetMaxBaudrate(baud);
    EXPECT_EQ(baud, 4);
    std::uint32_t sn = 0;
    std::uint16_t app = 0;
    cmd.F1_3_GetSN(sn, app);
    EXPECT_EQ(sn, 4711u);
    EXPECT_EQ(app, 2);
    std::uint16_t c0, c1, c2, accu;
    cmd.F1_4_0_getCfg(c0, c1, c2);
    EXPECT_EQ(lastRequest(), (std::vector<std::uint8_t>{0x81, 4, 0, 0, 0, 0, 0}));
    EXPECT_EQ(std::vector<int>({c0, c1, c2}), std::vector<int>({0x1001, 0x0203, 0x0405}));
    cmd.F1_4_2_getAccuInfo(accu);
    EXPECT_EQ(lastRequest(), (std::vector<std::uint8_t>{0x81, 4, 2, 0, 0, 0, 0}));
    EXPECT_EQ(accu, 3100);
    std::uint16_t error, state;
    std::uint8_t recError;
    cmd.F1_16_GetState(error, recError, state);
    EXPECT_EQ(error, 0x0102) << "error word low byte first";
    EXPECT_EQ(state, 0x0304) << "state word high byte first";
    EXPECT_EQ(recError, 7);
    std::uint8_t ctrl, cap;
    std::uint16_t page, pos;
    cmd.F1_32_GetRecordStateCap(ctrl, cap, page, pos);
    EXPECT_EQ(cap, 42);
    EXPECT_EQ(page, 0x1234);
    EXPECT_EQ(pos, 0x56);

    std::uint8_t stat = 0;
    // Starts at -1, so the 0.0 expected for the erased value must have been written by the call.
    float value = -1;
    cmd.F1_48_GetMeasurement(2, stat, value);
    // The channel number goes into byte 3 here, after a zero; the requests of groups 7 and 8 carry
    // it in byte 2.
    EXPECT_EQ(lastRequest(), (std::vector<std::uint8_t>{0x81, 48, 0, 2, 0, 0, 0}));
    EXPECT_EQ(stat, 5);
    EXPECT_EQ(value, 0.0f) << "erased value reads 0.0";
    cmd.F1_48_GetMeasurement(1, stat, value);
    EXPECT_EQ(value, 21.5f);

    // Two of the six bytes are set and the others answer 0xFF. The result has exactly six
    // characters and keeps the control character 0x01, which the name getters would turn into a
    // blank.
    t2()->intInfo[0] = 0x01;
    t2()->intInfo[1] = 'Q';
    EXPECT_EQ(cmd.F1_64_getIntInfo(0), QString::fromLatin1("\x01Q\xFF\xFF\xFF\xFF", 6)) << "kept as received";
}

// The answered commands are checked in a table, the unanswered reset by itself. Section 5 is
// cleared before it is activated, because the clear opens a section for writing and the activation
// closes it.
TEST_F(T2Test, ControlRequestsAndGuardWords)
{
    // The guard word goes out low byte first, so it is split here in that order.
    const std::uint8_t resetLo = firmware::kResetGuard & 0xFF, resetHi = firmware::kResetGuard >> 8;
    std::uint8_t res = 0xEE;
    const std::vector<RequestCase> cases = {
        {"select mission", [&](auto& c) { c.F2_0_SelectMission(3, res); }, {0x82, 0, 3, 0, 0, 0, 0}},
        {"start tasks", [](auto& c) { c.F2_6_StartTasks(0x0105); }, {0x82, 6, 0, 0x05, 0x01, 0, 0}},
        {"start record", [&](auto& c) { c.F2_8_StartRecord(res); }, {0x82, 8, 0, 0, 0, 0, 0}},
        {"stop record", [](auto& c) { c.F2_9_StopRecord(); }, {0x82, 9, 0, 0, 0, 0, 0}},
        {"clear section", [](auto& c) { c.F2_17_ClearSection(5); }, {0x82, 17, 5, 0, 0, 0, 0}},
        {"activate section", [](auto& c) { c.F2_16_ActivateSection(5); }, {0x82, 16, 5, 0, 0, 0, 0}},
        {"refresh limits", [](auto& c) { c.F2_20_refreshLimits(); }, {0x82, 20, 1, 0, 0, 0, 0}},
    };
    expectRequests(this, cases, [this](int b) { return lastRequest(b); }, cmd);
    // The mission and start cases share res, and the start ran last, so this zero is the start's
    // answer.
    EXPECT_EQ(res, 0);

    // Requests without answer return at once; the logger still sees them.
    cmd.F2_128_Reset();
    // The wait has to come before lastRequest(), which could otherwise still give the request of
    // the last table case.
    ASSERT_TRUE(sim->waitFor([](const auto& log) { return quvtest::countCommands(log, 2, 128) == 1; }, 1000));
    EXPECT_EQ(lastRequest(), (std::vector<std::uint8_t>{0x82, 128, 0, resetLo, resetHi, 0, 0}));
    EXPECT_EQ(t2()->resets, 1) << "the simulator accepted the guard word";
    EXPECT_TRUE(sim->commands().back().note.empty()) << sim->commands().back().note;
}

// The device counts UTC seconds from 2000-01-01, so the conversion must use the offset valid on
// the given day, not today's. With the winter offset this start would be sent as 11:00 UTC, an
// hour late.
TEST_F(T2Test, StartAtLocalTimeSendsTheUtcSecondsOfThatMoment)
{
    const quvtest::ScopedTimeZone berlin("Europe/Berlin");
    std::uint8_t res = 0xEE;
    // 2024-07-01 12:00 local in summer is 10:00 UTC.
    cmd.F2_8_1_startRecord(EncodeDateTime(2024, 7, 1, 12, 0, 0), res);
    // 24 years of 365 days are 8760 days, the 6 leap days make 8766, and the 182 days from 1
    // January to 1 July 2024 make 8948; with ten hours that is 773143200. The leap day of 2024 is
    // already among the 182.
    const std::uint32_t expected = 24 * 365 * 86400u + 6 * 86400u /* leap days 2000..2020 */ + 182 * 86400u + 10 * 3600u;
    const auto req = lastRequest();
    // le32 below gets a bare pointer to byte 3 and needs four bytes there, so a short request must
    // stop the test here.
    ASSERT_EQ(req.size(), 7u);
    EXPECT_EQ(req[1], 8);
    EXPECT_EQ(req[2], 1);
    EXPECT_EQ(quvsim::le32(&req[3]), expected);
}

TEST_F(T2Test, StartAtLocalTimeRoundsLikeTheDeviceSecondsAndRefusesASkippedHour)
{
    {
        // In UTC the local time equals the device time, so the expected count depends on the
        // fraction alone. The block ends this zone before the Berlin one is set.
        const quvtest::ScopedTimeZone utc("UTC");
        std::uint8_t res = 0xEE;
        // 2.5 s after the epoch: half a second rounds to the even count.
        cmd.F2_8_1_startRecord(EncodeDateTime(2000, 1, 1, 0, 0, 2, 500), res);
        // Rounding halves up would give 3.
        EXPECT_EQ(quvsim::le32(&lastRequest()[3]), 2u);
    }
    const quvtest::ScopedTimeZone berlin("Europe/Berlin");
    // An unchanged count after the call shows that the exception came before anything was sent. On
    // that day the clock in Berlin went from 02:00 straight to 03:00, so 02:30 has no UTC moment
    // to convert to.
    const auto sent = sim->commands().size();
    std::uint8_t res = 0xEE;
    // 02:30 on the last Sunday of March does not exist in Berlin: nothing may be programmed.
    EXPECT_THROW(cmd.F2_8_1_startRecord(EncodeDateTime(2024, 3, 31, 2, 30, 0), res), ELocalTimeInvalid);
    EXPECT_EQ(sim->commands().size(), sent);
}

// Follows a configuration through its life: a section is cleared, written and activated, and the
// new contents can be read after a reset. Section 2 brackets the name and section 7 the start
// time. A write without its bracket is still sent, and the simulator notes it.
TEST_F(T2Test, ConfigurationTimesNamesAndSectionBrackets)
{
    const TDateTime when = EncodeDateTime(2021, 3, 4, 5, 6, 7);
    // The expected seconds come from the library's own conversion, so this test covers byte order
    // and storage; the local time test above works its number out by hand.
    const std::uint32_t secs = DateTimeToSeconds2000(when);

    cmd.F2_17_ClearSection(2);
    // Each call gets the whole name and an offset, and sends the four characters from there: 0
    // sends "Cell", 4 sends "ar p" and 8 sends "robe".
    cmd.F4_13_SetQuvName(0, "Cellar probe");
    EXPECT_EQ(lastRequest(), (std::vector<std::uint8_t>{0x84, 13, 0, 'C', 'e', 'l', 'l'}));
    cmd.F4_13_SetQuvName(4, "Cellar probe");
    cmd.F4_13_SetQuvName(8, "Cellar probe");
    cmd.F2_16_ActivateSection(2);
    cmd.F2_17_ClearSection(7);
    cmd.F4_17_SetRtcStartTimeUTC(when);
    EXPECT_EQ(lastRequest(), (std::vector<std::uint8_t>{0x84, 17, 0, std::uint8_t(secs), std::uint8_t(secs >> 8),
                                                        std::uint8_t(secs >> 16), std::uint8_t(secs >> 24)}));
    cmd.F2_16_ActivateSection(7);
    EXPECT_EQ(cmd.F3_13_GetQuvName(0), QString(6, QChar(0xFF))) << "not in effect before the reset";
    // The reset puts the activated sections into effect. It is not answered, so the test waits for
    // its log entry before reading back.
    cmd.F2_128_Reset();
    ASSERT_TRUE(sim->waitFor([](const auto& log) { return quvtest::countCommands(log, 2, 128) == 1; }, 1000));
    // Has to run before the write outside a bracket further down, which leaves a note on purpose.
    for (const auto& e : sim->commands())
        EXPECT_TRUE(e.note.empty()) << int(e.code()) << "/" << int(e.sub()) << ": " << e.note;

    // Read 24 characters, written 12: the clear blanked the rest.
    QString name;
    // A read returns six characters where a write sends four, so the offsets step by six here.
    for (int addr : {0, 6, 12, 18})
        name += cmd.F3_13_GetQuvName(static_cast<std::uint8_t>(addr));
    EXPECT_EQ(name, QString("Cellar probe") + QString(12, QLatin1Char(' ')));
    TDateTime start = 0;
    EXPECT_TRUE(cmd.F3_17_GetRtcStartTimeUTC(start));
    EXPECT_EQ(DateTimeToSeconds2000(start), secs);

    // A write outside its section's bracket shows in the log.
    cmd.F4_24_setLimitCfg(0x0102);
    EXPECT_EQ(lastRequest(), (std::vector<std::uint8_t>{0x84, 24, 0, 0x02, 0x01, 0, 0}));
    // The limit configuration belongs to section 3, and no clear of section 3 went before this
    // write.
    EXPECT_EQ(sim->commands().back().note, "write outside section 3");
}

TEST_F(T2Test, NamePaddingAndControlCharacters)
{
    // Address 8 with a three-character name: the name is padded to 12, so four blanks go out.
    cmd.F4_13_SetQuvName(8, "abc");
    EXPECT_EQ(lastRequest(), (std::vector<std::uint8_t>{0x84, 13, 8, ' ', ' ', ' ', ' '}));
    // Text goes out as Latin-1, one byte a character. In UTF-8 these two letters would fill all
    // four bytes and leave no room for the blanks.
    cmd.F4_12_SetCfgName(0, QString::fromLatin1("\xE4\xF6"));
    EXPECT_EQ(lastRequest(), (std::vector<std::uint8_t>{0x84, 12, 0, 0xE4, 0xF6, ' ', ' '}));

    // The control characters 0x07 and 0x00 come back as blanks. The blanks at the end stay,
    // because a name is read in pieces and trimming a piece would lose blanks inside the joined
    // name.
    t2()->store.cfgName[0] = 'A';
    t2()->store.cfgName[1] = 0x07;
    t2()->store.cfgName[2] = ' ';
    t2()->store.cfgName[3] = 0xE4;
    t2()->store.cfgName[4] = 0x00;
    t2()->store.cfgName[5] = ' ';
    EXPECT_EQ(cmd.F3_12_GetCfgName(0), QString::fromLatin1("A  \xE4  ")) << "blanks kept, not trimmed";
}

TEST_F(T2Test, TaskRequests)
{
    quvsim::T2Task task;
    task.id = 0x0203;
    task.cfg = 0x0405;
    task.channelBase = 4;
    task.channelCount = 2;
    task.config = 0x0A0B;
    task.rate = 0x01020304;
    task.rateMin = 16;
    // The eight characters are read in two halves. In the first, 0x01 becomes a blank and gives
    // "Te p"; in the second, the 0xFF bytes are kept as characters.
    task.name = {'T', 'e', 0x01, 'p', 'A', 0xFF, 0xFF, 0xFF};
    // Task 0 keeps its defaults and the filled task sits at index 1, so a request that lost the
    // index would be answered with other values.
    t2()->store.tasks = {quvsim::T2Task{}, task};

    std::uint8_t count = 0, base = 0, chCount = 0;
    cmd.F5_0_GetTasks(count);
    EXPECT_EQ(count, 2);
    std::uint16_t id = 0, cfg = 0, config = 0;
    cmd.F5_1_GetTaskInfo(1, id, cfg, base, chCount);
    EXPECT_EQ(lastRequest(), (std::vector<std::uint8_t>{0x85, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(id, 0x0203);
    EXPECT_EQ(cfg, 0x0405);
    EXPECT_EQ(base, 4);
    EXPECT_EQ(chCount, 2);
    std::uint32_t rate = 0;
    cmd.F5_2_GetTaskConfigMeasRate(1, config, rate);
    EXPECT_EQ(config, 0x0A0B);
    EXPECT_EQ(rate, 0x01020304u);
    QString n1, n2;
    cmd.F5_16_GetTaskName1(1, n1);
    cmd.F5_17_GetTaskName2(1, n2);
    EXPECT_EQ(n1, "Te p");
    EXPECT_EQ(n2, QString::fromLatin1("A\xFF\xFF\xFF"));

    // Both name calls get the whole text: name 1 takes "Floo", name 2 takes the 'd' and fills up
    // with blanks. The numbers fill bytes 3 to 6, low byte first, so option 0x100 goes out as 0,
    // 1, 0, 0.
    const std::vector<RequestCase> cases = {
        {"rate", [](auto& c) { c.F6_2_SetTaskMeasRate(1, 0x0A0B0C0D); }, {0x86, 2, 1, 0x0D, 0x0C, 0x0B, 0x0A}},
        {"pretime", [](auto& c) { c.F6_4_SetTaskPreTime(1, 7); }, {0x86, 4, 1, 7, 0, 0, 0}},
        {"options", [](auto& c) { c.F6_5_setTaskOptions(1, 0x100); }, {0x86, 5, 1, 0, 1, 0, 0}},
        {"name 1", [](auto& c) { c.F6_16_SetTaskName1(1, "Flood"); }, {0x86, 16, 1, 'F', 'l', 'o', 'o'}},
        {"name 2: fifth character and three blanks", [](auto& c) { c.F6_17_SetTaskName2(1, "Flood"); },
         {0x86, 17, 1, 'd', ' ', ' ', ' '}},
    };
    expectRequests(this, cases, [this](int b) { return lastRequest(b); }, cmd);
}

// A channel has three levels with texts, gain and offset of their own: device (0), base (1) and
// display (2). The plain name, the unit and the gain read with the control word come from level 2.
// Unlike values on each level show up a getter that reads the wrong one.
TEST_F(T2Test, ChannelReadsOnTheirLevels)
{
    quvsim::T2Channel ch;
    // The two top bits are the enabled and math flags, and the id is what remains: 0xC005 less
    // 0xC000 is 5.
    ch.ctrlWord = 0xC005;
    // The format byte 0xFB is 11111011, whose low three bits give 3. The word 0x8001 has its top
    // bit set to show that, unlike the control word, it is handed out whole, with no flag taken
    // from it.
    ch.level[0] = {text6("Dev"), text6("mV"), 0x8001, bits(2.0f), 0xFB, 9, bits(-1.0f), true};
    ch.level[1] = {text6("\x01 Base"), text6("degC"), 0x0102, kErased, 0x83, 1, kErased, false};
    ch.level[2] = {{'A', 'B', 0x00, ' ', ' ', ' '}, text6(" %  "), 7, bits(0.5f), 0x03, 2, bits(3.0f), true};
    ch.limitCtrl = 0x11;
    ch.limitCtrl2 = 0x22;
    ch.limitL1 = bits(10.0f);
    ch.limitL2 = kErased;
    ch.calFlag = 0x80;
    ch.calP1S = bits(1.5f);
    ch.calP1I = kErased;
    ch.recCfg = 3;
    ch.recMask = 0x0F;
    ch.rateL = 0x0201;
    ch.rateH = 0x0403;
    t2()->store.channels = {quvsim::T2Channel{}, ch};

    QString s;
    cmd.F7_2_GetChannelName(1, s);
    EXPECT_EQ(lastRequest(), (std::vector<std::uint8_t>{0x87, 2, 1, 0, 0, 0, 0}));
    EXPECT_EQ(s, "AB") << "control characters become blanks, then trimmed";
    cmd.F7_3_GetChannelUnit(1, s);
    EXPECT_EQ(s, "%");
    cmd.F7_10_GetChannelBaseName(1, s);
    EXPECT_EQ(s, "Base");
    cmd.F7_6_GetChannelDeviceName(1, s);
    EXPECT_EQ(s, "Dev");

    // Only blanks are trimmed: no-break space (0xA0) and NEL (0x85) are characters of the name.
    {
        // The simulator is already answering requests, so the table is changed under its mutex.
        const std::lock_guard lock(sim->mutex());
        t2()->store.channels[1].level[1].name = {' ', 0xA0, 'A', 0x85, ' ', ' '};
    }
    cmd.F7_10_GetChannelBaseName(1, s);
    // The literal is in three parts because 'A' is a hex digit and would be read as part of the
    // escape before it. QString::trimmed() would fail this check, as it counts both special
    // characters as white space.
    EXPECT_EQ(s, QString::fromLatin1("\xA0" "A" "\x85"));

    std::uint16_t id = 0;
    bool enabled = false, math = false;
    float f = -1;
    cmd.F7_4_GetChannelCtrlGain(1, id, enabled, math, f);
    EXPECT_EQ(id, 5);
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(math);
    EXPECT_EQ(f, 0.5f);

    std::uint8_t format = 0, cfg = 0;
    cmd.F7_8_GetChannelDeviceGain(1, id, f);
    EXPECT_EQ(id, 0x8001) << "all 16 bits";
    EXPECT_EQ(f, 2.0f);
    cmd.F7_9_GetChannelDeviceOfs(1, format, cfg, f);
    EXPECT_EQ(format, 3) << "bits 0-2 only";
    EXPECT_EQ(f, -1.0f);
    cmd.F7_12_GetChannelBaseGain(1, id, f);
    EXPECT_EQ(f, 0.0f) << "erased gain reads 0.0";
    // enabled still holds true from the control word read, so false must come from this call. The
    // display read after it expects true again, which also differs from the value before it.
    cmd.F7_13_GetChannelBaseOfs(1, enabled, format, cfg, f);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(format, 3);
    EXPECT_EQ(f, 0.0f);
    cmd.F7_17_GetChannelDispOfs(1, enabled, format, cfg, f);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(format, 3);
    EXPECT_EQ(cfg, 2);

    std::uint8_t c1 = 0, c2 = 0;
    cmd.F7_21_getLimitSettingsAndL1(1, c1, c2, f);
    EXPECT_EQ(c1, 0x11);
    EXPECT_EQ(c2, 0x22);
    EXPECT_EQ(f, 10.0f);
    cmd.F7_22_getLimitL2(1, f);
    EXPECT_EQ(f, 0.0f);
    cmd.F7_32_GetChannelCalP1S(1, enabled, f);
    EXPECT_FALSE(enabled) << "0x80 is disabled";
    EXPECT_EQ(f, 1.5f);
    cmd.F7_33_GetChannelCalP1I(1, f);
    EXPECT_EQ(f, 0.0f);
    std::uint16_t rl = 0, rh = 0;
    cmd.F7_48_GetRecordCfgRate(1, c1, c2, rl, rh);
    EXPECT_EQ(std::vector<int>({c1, c2, rl, rh}), std::vector<int>({3, 0x0F, 0x0201, 0x0403}));
}

TEST_F(T2Test, ChannelWrites)
{
    t2()->store.channels.resize(2);
    const std::uint32_t g = bits(1.25f);
    // 1.25f is 0x3FA00000, so its bytes go out as 00 00 A0 3F.
    const std::uint8_t g0 = g & 0xFF, g1 = (g >> 8) & 0xFF, g2 = (g >> 16) & 0xFF, g3 = g >> 24;
    // Bit 7 of the format byte means disabled: format 2 disabled goes out as 0x82, while 0x85
    // enabled loses the bit and goes out as 0x05. Names and units are split over two requests of
    // three characters, so "degC" becomes "deg" and "C" with two blanks. For P2I the enable state
    // has no byte of its own but picks the sub command, 35 for disabled and 36 for enabled.
    const std::vector<RequestCase> cases = {
        {"base format and name, disabled", [](auto& c) { c.F8_2_SetChannelBaseFormatName(1, false, 2, "AB"); },
         {0x88, 2, 1, 0x82, 'A', 'B', ' '}},
        {"base cfg and name rest", [](auto& c) { c.F8_3_SetChannelBaseCfgName(1, 9, "AB"); }, {0x88, 3, 1, 9, ' ', ' ', ' '}},
        {"base unit 1", [](auto& c) { c.F8_4_SetChannelBaseUnit1(1, "degC"); }, {0x88, 4, 1, 0, 'd', 'e', 'g'}},
        {"base unit 2", [](auto& c) { c.F8_5_SetChannelBaseUnit2(1, "degC"); }, {0x88, 5, 1, 0, 'C', ' ', ' '}},
        {"base gain", [](auto& c) { c.F8_6_SetChannelBaseGain(1, 1.25f); }, {0x88, 6, 1, g0, g1, g2, g3}},
        {"display format, enabled", [](auto& c) { c.F8_8_SetChannelDispFormatName(1, true, 0x85, "xyz1"); },
         {0x88, 8, 1, 0x05, 'x', 'y', 'z'}},
        {"display gain", [](auto& c) { c.F8_12_SetChannelDispGain(1, 1.25f); }, {0x88, 12, 1, g0, g1, g2, g3}},
        {"limit settings", [](auto& c) { c.F8_20_setLimitSettings(1, 0x31, 0x02); }, {0x88, 20, 1, 0x31, 0x02, 0, 0}},
        {"cal P2I disabled", [](auto& c) { c.F8_35_36_SetChannelCalP2I(1, false, 1.25f); }, {0x88, 35, 1, g0, g1, g2, g3}},
        {"cal P2I enabled", [](auto& c) { c.F8_35_36_SetChannelCalP2I(1, true, 1.25f); }, {0x88, 36, 1, g0, g1, g2, g3}},
        {"record cfg", [](auto& c) { c.F8_48_SetRecordCfg(1, 4, 0x0F); }, {0x88, 48, 1, 4, 0x0F, 0, 0}},
        {"record rate", [](auto& c) { c.F8_49_SetRecordRate(1, 0x0102, 0x0304); }, {0x88, 49, 1, 2, 1, 4, 3}},
    };
    expectRequests(this, cases, [this](int b) { return lastRequest(b); }, cmd);
}

TEST_F(T2Test, MemoryControlEraseAndPages)
{
    const std::uint8_t eLo = firmware::kEraseGuard & 0xFF, eHi = firmware::kEraseGuard >> 8;
    t2()->busyPolls = 2;
    cmd.F10_1_WakeUp();
    EXPECT_EQ(cmd.F10_5_GetFormatType(), 1);
    // Byte 2 tells the erases apart: 0 for a block, 1 for a sector, 2 for the chip. The block or
    // sector number follows low byte first, zero for the chip, and the guard word comes last.
    cmd.F10_6_EraseBlock(0x0102);
    EXPECT_EQ(lastRequest(), (std::vector<std::uint8_t>{0x8A, 6, 0, 0x02, 0x01, eLo, eHi}));
    // Busy for the two polls, then ready (b1 = 0x80); a poll the link had to repeat under load
    // counts one more busy answer.
    EXPECT_TRUE(cmd.F10_3_IsBusy());
    EXPECT_LE(quvtest::pollsUntilReady(cmd), 3);
    cmd.F10_6_EraseSector(3);
    EXPECT_EQ(lastRequest(), (std::vector<std::uint8_t>{0x8A, 6, 1, 3, 0, eLo, eHi}));
    cmd.F10_6_EraseChip();
    EXPECT_EQ(lastRequest(), (std::vector<std::uint8_t>{0x8A, 6, 2, 0, 0, eLo, eHi}));
    cmd.F10_2_Sleep();
    for (const auto& e : sim->commands())
        EXPECT_TRUE(e.note.empty()) << e.note;

    // Page 8191 is the highest one a page read accepts. The factor 7 is odd, so any 256 bytes in a
    // row differ and a shift by a few bytes shows. The last byte is 7385 modulo 256, which is 217.
    for (int i = 0; i < 1056; ++i)
        t2()->pages[8191][static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7);
    // The size has to be set before the read, because the request carries it: page 8191 is 0x1FFF
    // and size 1056 is 0x0420, both low byte first.
    cmd.setMemoryPageSize(1056);
    cmd.readMemoryPage(8191);
    EXPECT_EQ(lastRequest(), (std::vector<std::uint8_t>{0x8B, 0, 0, 0xFF, 0x1F, 0x20, 0x04}));
    // The pointer leads to the page's data, not to the start of the packet: page[0] is 0, while
    // the packet begins with 11, the command group without bit 7.
    const std::uint8_t* page = cmd.getMemoryPagePointer();
    EXPECT_EQ(page[0], 0);
    EXPECT_EQ(page[1055], static_cast<std::uint8_t>(1055 * 7));
    EXPECT_EQ(cmd.PagePacket().Data.front(), 11);

    cmd.setMemoryPageSize(8);
    // Byte 2 is 1 for the RAM page and the page number stays zero. The size is again the one set
    // just before.
    cmd.F11_1_ReadRamPage();
    EXPECT_EQ(lastRequest(), (std::vector<std::uint8_t>{0x8B, 0, 1, 0, 0, 8, 0}));
}

TEST_F(T2Test, FactoryAndService)
{
    t2()->store.tasks.resize(3);
    t2()->store.channels.resize(1);
    const std::uint8_t sLo = firmware::kServiceGuard & 0xFF, sHi = firmware::kServiceGuard >> 8;

    // Sent on purpose before the access code. The call raises nothing; the refusal shows in the
    // note, and the note check further down leaves out sub command 9 for this reason.
    cmd.F15_9_SetCfg(0x0102);
    EXPECT_EQ(sim->commands().back().note, "not in factory mode") << "the logger needs the access code first";

    cmd.F15_0_ActivateFactoryMode();
    EXPECT_EQ(lastRequest(), (std::vector<std::uint8_t>{0x8F, 0, 0, 0xD8, 0xC9, 0, 0})) << "51672 low byte first";
    EXPECT_TRUE(t2()->factoryMode());
    // For sub commands 16 and 17, byte 2 holds two numbers: the high nibble picks the part (0 to 2
    // configuration, 3 and 4 name), the low nibble the task. Task 2 thus gives 0x12 for
    // configuration 1 and 0x42 for name 2. The device format 0xFA is cut to its low three bits, 2.
    const std::vector<RequestCase> cases = {
        {"set SN", [](auto& c) { c.F15_5_SetSN(0x01020304); }, {0x8F, 5, 0, 4, 3, 2, 1}},
        {"activate section", [](auto& c) { c.F15_6_ActivateSection(2); }, {0x8F, 6, 2, sLo, sHi, 0, 0}},
        {"clear section", [](auto& c) { c.F15_7_ClearSection(2); }, {0x8F, 7, 2, sLo, sHi, 0, 0}},
        {"activate update", [](auto& c) { c.F15_10_ActivateUpdate(); }, {0x8F, 10, 0, sLo, sHi, 0, 0}},
        {"int info padded", [](auto& c) { c.F15_12_setIntInfo(4, "AB"); }, {0x8F, 12, 4, 'A', 'B', ' ', ' '}},
        {"task config 1", [](auto& c) { c.F15_17_setTaskConfig1(2, 0x0A0B, 0x0C0D); }, {0x8F, 17, 0x12, 0x0B, 0x0A, 0x0D, 0x0C}},
        {"task name 2", [](auto& c) { c.F15_17_setTaskName2(2, "Factory1"); }, {0x8F, 17, 0x42, 'o', 'r', 'y', '1'}},
        {"device format", [](auto& c) { c.F15_32_SetChannelDeviceFormatName(0, 0xFA, "Vol"); }, {0x8F, 32, 0, 2, 'V', 'o', 'l'}},
        {"device unit 2", [](auto& c) { c.F15_35_SetChannelDeviceUnit2(0, "mV"); }, {0x8F, 35, 0, 0, ' ', ' ', ' '}},
    };
    expectRequests(this, cases, [this](int b) { return lastRequest(b); }, cmd);
    for (const auto& e : sim->commands()) {
        if (e.code() == 15 && e.sub() != 9) {
            EXPECT_TRUE(e.note.empty()) << int(e.sub()) << ": " << e.note;
        }
    }
    EXPECT_EQ(sim->persona().serial, 0x01020304u);

    std::uint16_t c2 = 0, eif = 0;
    cmd.F15_16_getTaskConfig1(2, c2, eif);
    EXPECT_EQ(lastRequest(), (std::vector<std::uint8_t>{0x8F, 16, 0x12, 0, 0, 0, 0}));
    EXPECT_EQ(c2, 0x0A0B);
    EXPECT_EQ(eif, 0x0C0D);
    QString name;
    cmd.F15_16_getTaskName2(2, name);
    EXPECT_EQ(name, "ory1");

    cmd.setFactoryAccessCode(12345);
    // Leaving works although the code was just changed, because this request sends zeros in place
    // of a code. The activation after it sends 12345 = 0x3039, which the simulator does not
    // accept.
    cmd.F15_0_DeactivateFactoryMode();
    EXPECT_FALSE(t2()->factoryMode());
    cmd.F15_0_ActivateFactoryMode();
    EXPECT_EQ(lastRequest(), (std::vector<std::uint8_t>{0x8F, 0, 0, 0x39, 0x30, 0, 0})) << "the set code, not the default";
    EXPECT_EQ(sim->commands().back().note, "wrong access code");

    // A new command set takes the code from the registry configuration.
    RegistryConfig.iRegFactoryAccessCode = 4321;
    EXPECT_EQ(TCommandQUVT2().FactoryAccessCode(), 4321);
    // RegistryConfig is not part of the fixture, so the value is put back; command sets created
    // later would otherwise start with 4321.
    RegistryConfig.iRegFactoryAccessCode = 51672;
    EXPECT_EQ(TCommandQUVT2().FactoryAccessCode(), 51672);
}

TEST_F(T2Test, OutOfRangeArgumentsAreRefusedBeforeSending)
{
    // Channel and task numbers travel in one byte, so without the check 256 would arrive as 0, -1
    // as 255 and 300 as 44. Factory tasks have just a nibble, 0 to 15: 16 is 0x10 and lies in the
    // bits that pick the part. Pages run from 0 to 8191, and a wrong one raises the general code,
    // not one of its own.
    const struct {
        const char* name;
        std::function<void()> call;
        TQuvExceptionCode code;
    } cases[] = {
        {"channel 256", [&] { QString s; cmd.F7_2_GetChannelName(256, s); }, tecCHANNEL_INVALID},
        {"channel -1", [&] { cmd.F8_6_SetChannelBaseGain(-1, 1.0f); }, tecCHANNEL_INVALID},
        {"measurement channel", [&] { std::uint8_t s; float v; cmd.F1_48_GetMeasurement(300, s, v); }, tecCHANNEL_INVALID},
        {"task 256", [&] { cmd.F6_2_SetTaskMeasRate(256, 1); }, tecTASK_INVALID},
        {"factory task 16 would hit the part bits", [&] { cmd.F15_17_setTaskName1(16, "x"); }, tecTASK_INVALID},
        {"page 8192", [&] { cmd.F11_0_ReadPage(8192); }, tecNO_QUV_EXCEPTION},
        {"page -1", [&] { cmd.F11_0_ReadPage(-1); }, tecNO_QUV_EXCEPTION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        quvtest::expectRaises(c.call, c.code);
    }
    EXPECT_TRUE(sim->commands().empty());
}

TEST_F(T2Test, WrongAnswerCodeRaisesCommandAnswer)
{
    sim->injectFault(Fault::WrongCode, 1, 7);
    std::uint8_t n = 0;
    // EXPECT_THROW would check the exception's type alone; here its code is compared as well.
    // FAIL() leaves the test with a return, so the catch does not see it.
    try {
        cmd.F7_0_GetChannels(n);
        FAIL() << "no error";
    } catch (const EQuv& e) {
        EXPECT_EQ(e.code(), tecCOMMAND_ANSWER);
    }
}

TEST_F(T2Test, BaudRequestGoesThroughTheLink)
{
    ASSERT_TRUE(link.changeBaudrate(3, true));
    // Sent without an answer: the simulator may log it a moment after the call returned.
    ASSERT_TRUE(sim->waitFor([](const auto& log) { return quvtest::countCommands(log, 2, 32) == 1; }, 2000));
    ASSERT_EQ(sim->commands().size(), 1u);
    EXPECT_EQ(lastRequest(), (std::vector<std::uint8_t>{0x82, 32, 3, 0, 0, 0, 0}));
    std::uint8_t baud = 0;
    cmd.F1_2_GetMaxBaudrate(baud);
    // The log keeps the port rate of each request, so 3 here shows that the request after the
    // change came in at the new rate.
    EXPECT_EQ(sim->commands().back().portRate, 3);
}

// Answers from fixed bytes, not from the simulated logger's tables, so that a field position read
// wrongly by both sides still shows: b1..b6 = 11 22 33 44 55 66.
TEST_F(T2Test, AnswerFieldsAtTheirBytePositions)
{
    // Makes the simulator answer one group and sub command with fixed bytes. They are captured by
    // value because the handler outlives this call. It stays in place for later calls, so one
    // answer(15, 16) serves both task configuration reads below.
    const auto answer = [this](int code, int sub, quvsim::Bytes d = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66}) {
        sim->setHandler(static_cast<std::uint8_t>(code), sub, [d](const quvsim::Request&) -> quvsim::Answer { return d; });
    };
    std::uint8_t a = 0, b = 0, c = 0, e = 0;
    std::uint16_t w1 = 0, w2 = 0, w3 = 0;
    std::uint32_t l = 0;
    float f = 0;
    bool flag = false;

    answer(1, 3);
    cmd.F1_3_GetSN(l, w1);
    // b1 to b4 form the number, low byte first: 11 22 33 44 reads as 0x44332211.
    EXPECT_EQ(l, 0x44332211u);
    EXPECT_EQ(w1, 0x6655);
    answer(1, 2);
    cmd.F1_2_GetMaxBaudrate(a);
    EXPECT_EQ(a, 0x33);
    answer(1, 16);
    cmd.F1_16_GetState(w1, a, w2);
    // The error word takes b1 and b2 low byte first, the state word b5 and b6 high byte first:
    // 0x5566, not 0x6655.
    EXPECT_EQ(std::vector<int>({w1, a, w2}), std::vector<int>({0x2211, 0x33, 0x5566}));
    answer(1, 20);
    cmd.F1_20_GetSDInfo(a, b, w1, w2);
    EXPECT_EQ(std::vector<int>({a, b, w1, w2}), std::vector<int>({0x11, 0x22, 0x4433, 0x6655}));
    answer(1, 21);
    cmd.F1_21_GetSDInfo2(l, w1);
    EXPECT_EQ(l, 0x44332211u);
    EXPECT_EQ(w1, 0x6655);
    answer(1, 32);
    cmd.F1_32_GetRecordState(a, w1, w2);
    EXPECT_EQ(std::vector<int>({a, w1, w2}), std::vector<int>({0x11, 0x4433, 0x6655}));
    answer(1, 33);
    cmd.F1_33_GetRecordPages(w1, w2);
    EXPECT_EQ(std::vector<int>({w1, w2}), std::vector<int>({0x2211, 0x4433}));
    answer(1, 4);
    cmd.F1_4_0_getCfg(w1, w2, w3);
    EXPECT_EQ(std::vector<int>({w1, w2, w3}), std::vector<int>({0x2211, 0x4433, 0x6655}));

    answer(2, 0);
    cmd.F2_0_SelectMission(1, a);
    EXPECT_EQ(a, 0x11);
    answer(2, 8);
    cmd.F2_8_StartRecord(a);
    EXPECT_EQ(a, 0x22) << "this family answers the start in b2";
    answer(4, 2);
    cmd.F4_2_SetRecordMode(1, 2, 3, a);
    EXPECT_EQ(a, 0x11);

    answer(3, 2);
    cmd.F3_2_GetRecordMode(a, b, w1);
    // The first byte comes from b2; b1 and b4 go into none of the results.
    EXPECT_EQ(std::vector<int>({a, b, w1}), std::vector<int>({0x22, 0x33, 0x6655}));
    answer(3, 24);
    cmd.F3_24_getLimitCfg(w1);
    EXPECT_EQ(w1, 0x4433);
    // Times stand in b3 to b6, low byte first: 80 51 01 00 is 0x00015180, one day after
    // 2000-01-01.
    answer(3, 16, {0, 0, 0x80, 0x51, 0x01, 0x00}); // 86400 s
    TDateTime t = 0;
    EXPECT_TRUE(cmd.F3_16_GetRtcTimeUTC(t));
    EXPECT_EQ(DateTimeToMs(t), DateTimeToMs(EncodeDateTime(2000, 1, 2)));

    answer(5, 1);
    cmd.F5_1_GetTaskInfo(0, w1, w2, a, b);
    EXPECT_EQ(std::vector<int>({w1, w2, a, b}), std::vector<int>({0x2211, 0x4433, 0x55, 0x66}));
    answer(5, 2);
    cmd.F5_2_GetTaskConfigMeasRate(0, w1, l);
    EXPECT_EQ(w1, 0x2211);
    EXPECT_EQ(l, 0x66554433u);
    for (int sub : {3, 4, 5}) {
        answer(5, sub);
        // Cleared in each pass, because the three reads expect the same number and a value left
        // from the pass before would satisfy the check.
        l = 0;
        if (sub == 3) cmd.F5_3_GetTaskMeasRateMin(0, l);
        if (sub == 4) cmd.F5_4_GetTaskPreTime(0, l);
        if (sub == 5) cmd.F5_5_getTaskOptions(0, l);
        EXPECT_EQ(l, 0x66554433u) << "sub " << sub;
    }

    answer(7, 5);
    cmd.F7_5_GetChannelOfs(0, a, b, f);
    EXPECT_EQ(std::vector<int>({a, b}), std::vector<int>({0x11, 0x22}));
    // Comparing the bits instead of the floats checks each of the four bytes exactly.
    EXPECT_EQ(bits(f), 0x66554433u) << "float low byte in b3";
    answer(7, 9);
    cmd.F7_9_GetChannelDeviceOfs(0, a, b, f);
    // The device format keeps the low three bits, so 0x11 gives 0x01. The display format below
    // keeps 0x11, and its clear bit 7 means enabled.
    EXPECT_EQ(a, 0x01);
    answer(7, 17);
    cmd.F7_17_GetChannelDispOfs(0, flag, a, b, f);
    EXPECT_TRUE(flag);
    EXPECT_EQ(a, 0x11);
    answer(7, 16);
    cmd.F7_16_GetChannelDispGain(0, w1, f);
    EXPECT_EQ(w1, 0x2211);
    answer(7, 48);
    cmd.F7_48_GetRecordCfgRate(0, a, b, w1, w2);
    EXPECT_EQ(std::vector<int>({a, b, w1, w2}), std::vector<int>({0x11, 0x22, 0x4433, 0x6655}));

    answer(10, 3);
    EXPECT_TRUE(cmd.F10_3_IsBusy()) << "bit 7 of 0x11 is clear";
    answer(10, 5);
    EXPECT_EQ(cmd.F10_5_GetFormatType(), 0x11);

    answer(15, 8);
    cmd.F15_8_GetCfg(w1);
    EXPECT_EQ(w1, 0x4433);
    answer(15, 16);
    cmd.F15_16_getTaskConfig0(1, a, b, w1);
    // Configuration 0 is two single bytes and a word from b3 on, configuration 2 is two words from
    // the same place.
    EXPECT_EQ(std::vector<int>({a, b, w1}), std::vector<int>({0x33, 0x44, 0x6655}));
    cmd.F15_16_getTaskConfig2(1, w1, w2);
    EXPECT_EQ(std::vector<int>({w1, w2}), std::vector<int>({0x4433, 0x6655}));
    answer(15, 18);
    cmd.F15_18_GetDisabledTask(1, a);
    EXPECT_EQ(a, 0x33);
    answer(15, 20);
    cmd.F15_20_GetTasksCtrl(a, b, c, e);
    EXPECT_EQ(std::vector<int>({a, b, c, e}), std::vector<int>({0x11, 0x22, 0x33, 0x44}));
    answer(15, 21);
    cmd.F15_21_GetTaskInfo(1, w1, w2, a, b);
    EXPECT_EQ(std::vector<int>({w1, w2, a, b}), std::vector<int>({0x2211, 0x4433, 0x55, 0x66}));
}

// Request layouts the tests above do not reach through the logger's state.
TEST_F(T2Test, RemainingRequestLayouts)
{
    // Several cases take local time. With UTC, day2 gives the same four bytes through the local
    // and the UTC calls.
    const quvtest::ScopedTimeZone utc("UTC");
    t2()->store.tasks.resize(3);
    t2()->store.channels.resize(2);
    const TDateTime day2 = EncodeDateTime(2000, 1, 2); // 86400 s = 80 51 01 00
    // -2.5f is 0xC0200000, sent as 00 00 20 C0.
    const std::uint32_t g = bits(-2.5f);
    const std::uint8_t g0 = g & 0xFF, g1 = (g >> 8) & 0xFF, g2 = (g >> 16) & 0xFF, g3 = g >> 24;
    // These variables merely receive the answers; the test compares the requests.
    std::uint8_t u8 = 0;
    std::uint16_t u16 = 0, v16 = 0;
    std::uint32_t u32 = 0;
    float f = 0;
    bool flag = false;
    TDateTime t = 0;
    QString s;
    // The factory cases run without the access code, since bytes are compared here and not the
    // simulator's notes. Task 2 appears in byte 2 as 0x02, 0x22 and 0x32 for parts 0, 2 and 3. The
    // second request of a text takes what follows the third character: "def" of "abcdef", 't' and
    // two blanks for "Volt".
    const std::vector<RequestCase> cases = {
        {"max baud", [&](auto& c) { c.F1_2_GetMaxBaudrate(u8); }, {0x81, 2, 0, 0, 0, 0, 0}},
        {"SN", [&](auto& c) { c.F1_3_GetSN(u32, u16); }, {0x81, 3, 0, 0, 0, 0, 0}},
        {"state", [&](auto& c) { c.F1_16_GetState(u16, u8, v16); }, {0x81, 16, 0, 0, 0, 0, 0}},
        {"record state", [&](auto& c) { c.F1_32_GetRecordState(u8, u16, v16); }, {0x81, 32, 0, 0, 0, 0, 0}},
        {"int info", [&](auto& c) { c.F1_64_getIntInfo(6); }, {0x81, 64, 6, 0, 0, 0, 0}},
        {"start record, result", [&](auto& c) { c.F2_8_1_startRecord(day2, u8); }, {0x82, 8, 1, 0x80, 0x51, 0x01, 0}},
        {"cfg time", [&](auto& c) { c.F3_1_getCfgTimeUTC(t); }, {0x83, 1, 0, 0, 0, 0, 0}},
        {"record mode", [&](auto& c) { c.F3_2_GetRecordMode(u8, u8, u16); }, {0x83, 2, 0, 0, 0, 0, 0}},
        {"cfg name", [&](auto& c) { c.F3_12_GetCfgName(6); }, {0x83, 12, 6, 0, 0, 0, 0}},
        {"clock", [&](auto& c) { c.F3_16_GetRtcTimeLocal(t); }, {0x83, 16, 0, 0, 0, 0, 0}},
        {"start time", [&](auto& c) { c.F3_17_GetRtcStartTimeLocal(t); }, {0x83, 17, 0, 0, 0, 0, 0}},
        {"stop time", [&](auto& c) { c.F3_18_GetRtcStopTimeLocal(t); }, {0x83, 18, 0, 0, 0, 0, 0}},
        {"limit cfg", [&](auto& c) { c.F3_24_getLimitCfg(u16); }, {0x83, 24, 0, 0, 0, 0, 0}},
        {"set cfg time", [&](auto& c) { c.F4_1_setCfgTimeLocal(day2); }, {0x84, 1, 0, 0x80, 0x51, 0x01, 0}},
        {"set record mode", [&](auto& c) { c.F4_2_SetRecordMode(3, 4, 0x0506, u8); }, {0x84, 2, 3, 4, 0, 0x06, 0x05}},
        {"set clock", [&](auto& c) { c.F4_16_SetRtcTimeLocal(day2); }, {0x84, 16, 0, 0x80, 0x51, 0x01, 0}},
        {"set stop time", [&](auto& c) { c.F4_18_SetRtcStopTimeUTC(day2); }, {0x84, 18, 0, 0x80, 0x51, 0x01, 0}},
        {"task min rate", [&](auto& c) { c.F5_3_GetTaskMeasRateMin(2, u32); }, {0x85, 3, 2, 0, 0, 0, 0}},
        {"task pretime", [&](auto& c) { c.F5_4_GetTaskPreTime(2, u32); }, {0x85, 4, 2, 0, 0, 0, 0}},
        {"task options", [&](auto& c) { c.F5_5_getTaskOptions(2, u32); }, {0x85, 5, 2, 0, 0, 0, 0}},
        {"channels", [&](auto& c) { c.F7_0_GetChannels(u8); }, {0x87, 0, 0, 0, 0, 0, 0}},
        {"display unit", [&](auto& c) { c.F7_15_GetChannelDispUnit(1, s); }, {0x87, 15, 1, 0, 0, 0, 0}},
        {"device gain", [&](auto& c) { c.F7_8_GetChannelDeviceGain(1, u16, f); }, {0x87, 8, 1, 0, 0, 0, 0}},
        {"base ofs", [&](auto& c) { c.F7_13_GetChannelBaseOfs(1, flag, u8, u8, f); }, {0x87, 13, 1, 0, 0, 0, 0}},
        {"cal P2I", [&](auto& c) { c.F7_35_GetChannelCalP2I(1, f); }, {0x87, 35, 1, 0, 0, 0, 0}},
        {"base ofs write", [&](auto& c) { c.F8_7_SetChannelBaseOfs(1, -2.5f); }, {0x88, 7, 1, g0, g1, g2, g3}},
        {"display cfg and name", [&](auto& c) { c.F8_9_SetChannelDispCfgName(1, 7, "abcdef"); }, {0x88, 9, 1, 7, 'd', 'e', 'f'}},
        {"display unit 1", [&](auto& c) { c.F8_10_SetChannelDispUnit1(1, "mbar"); }, {0x88, 10, 1, 0, 'm', 'b', 'a'}},
        {"display unit 2", [&](auto& c) { c.F8_11_SetChannelDispUnit2(1, "mbar"); }, {0x88, 11, 1, 0, 'r', ' ', ' '}},
        {"limit L2", [&](auto& c) { c.F8_22_setLimitL2(1, -2.5f); }, {0x88, 22, 1, g0, g1, g2, g3}},
        {"cal P1S", [&](auto& c) { c.F8_32_SetChannelCalP1S(1, -2.5f); }, {0x88, 32, 1, g0, g1, g2, g3}},
        {"cal P2S", [&](auto& c) { c.F8_34_SetChannelCalP2S(1, -2.5f); }, {0x88, 34, 1, g0, g1, g2, g3}},
        {"leave factory mode", [&](auto& c) { c.F15_0_DeactivateFactoryMode(); }, {0x8F, 0, 0, 0, 0, 0, 0}},
        {"module cfg", [&](auto& c) { c.F15_9_SetCfg(0x0102); }, {0x8F, 9, 0, 0x02, 0x01, 0, 0}},
        {"app id", [&](auto& c) { c.F15_11_setApp(0x0304); }, {0x8F, 11, 0, 0x04, 0x03, 0, 0}},
        {"task config 0 read", [&](auto& c) { c.F15_16_getTaskConfig0(2, u8, u8, u16); }, {0x8F, 16, 0x02, 0, 0, 0, 0}},
        {"task name 1 read", [&](auto& c) { c.F15_16_getTaskName1(2, s); }, {0x8F, 16, 0x32, 0, 0, 0, 0}},
        {"task config 0", [&](auto& c) { c.F15_17_setTaskConfig0(2, 5, 6, 0x0708); }, {0x8F, 17, 0x02, 5, 6, 0x08, 0x07}},
        {"task config 2", [&](auto& c) { c.F15_17_setTaskConfig2(2, 0x0A0B, 0x0C0D); }, {0x8F, 17, 0x22, 0x0B, 0x0A, 0x0D, 0x0C}},
        {"task name 1", [&](auto& c) { c.F15_17_setTaskName1(2, "Ab"); }, {0x8F, 17, 0x32, 'A', 'b', ' ', ' '}},
        {"disabled task", [&](auto& c) { c.F15_19_SetDisabledTask(2, 9); }, {0x8F, 19, 2, 9, 0, 0, 0}},
        {"tasks ctrl", [&](auto& c) { c.F15_20_GetTasksCtrl(u8, u8, u8, u8); }, {0x8F, 20, 0, 0, 0, 0, 0}},
        {"device cfg and name", [&](auto& c) { c.F15_33_SetChannelDeviceCfgName(1, 4, "Volt"); }, {0x8F, 33, 1, 4, 't', ' ', ' '}},
        {"device unit 1", [&](auto& c) { c.F15_34_SetChannelDeviceUnit1(1, "mV"); }, {0x8F, 34, 1, 0, 'm', 'V', ' '}},
        {"device gain", [&](auto& c) { c.F15_36_SetChannelDeviceGain(1, -2.5f); }, {0x8F, 36, 1, g0, g1, g2, g3}},
        {"device ofs", [&](auto& c) { c.F15_37_SetChannelDeviceOfs(1, -2.5f); }, {0x8F, 37, 1, g0, g1, g2, g3}},
    };
    expectRequests(this, cases, [this](int b) { return lastRequest(b); }, cmd);
}

// The simulated logger records as its start and stop modes say: the record control the program
// reads shows armed (bit 0) and recording (bit 1), and the values begin and end where the modes
// put them. A task measures its one recorded channel every second.
class T2RecordingTest : public T2Test {
protected:
    static constexpr std::uint32_t kNow = 850000000; // device seconds

    void SetUp() override
    {
        T2Test::SetUp();
        // The lock comes after the base SetUp, because restart() has reset sim and the base
        // creates it again.
        std::lock_guard lock(sim->mutex());
        t2()->setClock(clock);
        // The clock object outlives restart() and has moved on by then, so the device time is put
        // back to kNow. The expected times can therefore be given relative to it.
        t2()->rtcNow = kNow;
        t2()->store.channels.resize(2);
        t2()->store.channels[0].recMask = 1;
        t2()->store.channels[0].measValue = bits(12.0f);
        quvsim::T2Task task;
        task.channelCount = 2; // the second channel is not recorded
        // A rate of 512 gives one value a second.
        task.rate = 512;
        t2()->store.tasks = {task};
    }
    // A fresh logger for the next case; the family goes before the line it answers on.
    void restart()
    {
        link.closeComport();
        logger.reset();
        sim.reset();
        // Fills the new simulator with the clock, channels and task. Modes and times have to be
        // set after restart(), as earlier settings are gone with the old logger.
        SetUp();
    }
    // Asks over the link, as the program does, instead of looking into the simulator's state.
    std::uint8_t ctrl()
    {
        std::uint8_t c = 0;
        std::uint16_t page = 0, pos = 0;
        cmd.F1_32_GetRecordState(c, page, pos);
        return c;
    }
    // Seconds from kNow of the first and last value recorded; -1, -1 without any.
    std::pair<double, double> span()
    {
        std::lock_guard lock(sim->mutex());
        const auto& made = t2()->recordings();
        if (made.empty() || made.back().samples.empty())
            return {-1, -1};
        // kNow is widened before the multiplication, because 8.5e17 nanoseconds fit into 64 bits
        // but not 32. The difference is taken in integers, since a double holds whole numbers
        // exactly only up to about 9e15.
        const auto at = [](const quvsim::MemSample& s) { return (s.timeNs - std::int64_t{kNow} * 1000000000) / 1e9; };
        return {at(made.back().samples.front()), at(made.back().samples.back())};
    }

    std::shared_ptr<quvsim::SimClock> clock = std::make_shared<quvsim::SimClock>();
};

TEST_F(T2RecordingTest, StartAndStopModes)
{
    struct Case {
        const char* name;
        std::uint8_t startMode, stopMode;
        int startIn, stopIn;               // seconds from now of the configured times
        std::uint8_t armedCtrl, laterCtrl; // after the start request, ten minutes on
        std::pair<double, double> span;
    };
    // Start modes are 1 at once, 2 at the start time, 3 by button; stop modes are 0 on request, 2
    // at the stop time, 3 by button. Control 0x01 means armed and waiting, 0x03 recording, 0x00
    // ended. The start second is recorded and the stop second is not, so a stop at 300 leaves 299
    // as the last value.
    const Case cases[] = {
        {"immediate, until stopped", 1, 0, 0, 0, 0x03, 0x03, {0, 600}},
        {"at its start time", 2, 0, 120, 0, 0x01, 0x03, {120, 600}},
        {"immediate, until its stop time", 1, 2, 0, 300, 0x03, 0x00, {0, 299}},
        {"from start to stop time", 2, 2, 120, 300, 0x01, 0x00, {120, 299}},
        {"by the button, never pressed", 3, 3, 0, 0, 0x01, 0x01, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        {
            std::lock_guard lock(sim->mutex());
            t2()->store.startMode = c.startMode;
            t2()->store.stopMode = c.stopMode;
            t2()->store.rtcStart = kNow + static_cast<std::uint32_t>(c.startIn);
            t2()->store.rtcStop = kNow + static_cast<std::uint32_t>(c.stopIn);
        }
        std::uint8_t res = 0xEE;
        cmd.F2_8_StartRecord(res);
        EXPECT_EQ(res, 0);
        EXPECT_EQ(ctrl(), c.armedCtrl);
        // Simulated time jumps ten minutes without a real wait; the value due at second 600 is
        // recorded too.
        clock->advance(std::chrono::minutes(10));
        EXPECT_EQ(ctrl(), c.laterCtrl);
        EXPECT_EQ(span(), c.span);
        // The stop's answer is never read: the logger's own state tells, once it has the request.
        cmd.F2_9_StopRecord();
        // Looks at the newest entry, which exists because the start request was logged before.
        // Without the wait the state could be read ahead of the stop.
        ASSERT_TRUE(sim->waitFor([](const auto& log) { return log.back().code() == 2 && log.back().sub() == 9; }, 5000));
        std::lock_guard lock(sim->mutex());
        // The stop clears both bits, also when the recording never began or had already ended.
        EXPECT_EQ(t2()->recCtrl & 0x03, 0);
    }
}

// With the ring memory off a recording ends when the next page still holds data; with it on the
// recording goes on over it. A refused start records nothing.
TEST_F(T2RecordingTest, FullMemoryAndRefusedStart)
{
    for (const bool ring : {false, true}) {
        SCOPED_TRACE(ring ? "ring memory" : "no ring memory");
        restart();
        {
            std::lock_guard lock(sim->mutex());
            // 0xFF is the erased state, so the memory starts empty and the one changed byte below
            // marks page 3 as holding data.
            std::vector<quvsim::MemPage> pages(quvsim::kMemPages, quvsim::MemPage(quvsim::kMemPageSize, 0xFF));
            pages[3][0] = 0x00; // an older recording's page
            quvsim::installMemory(*logger, std::move(pages), 0, false);
            t2()->store.startMode = 1;
            // Bit 0 set turns the ring memory off.
            t2()->store.recordOptions = ring ? 0x0000 : 0x0001;
        }
        std::uint8_t res = 0;
        cmd.F2_8_StartRecord(res);
        clock->advance(std::chrono::hours(1));
        std::uint8_t c = 0;
        std::uint16_t page = 0, pos = 0;
        cmd.F1_32_GetRecordState(c, page, pos);
        std::lock_guard lock(sim->mutex());
        const auto& made = t2()->recordings();
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].startPage, 0u);
        EXPECT_EQ(c, ring ? 0x03 : 0x00);
        // An hour gives 3601 values, as both ends count. With the ring, 13 full pages take 3406 of
        // them and the other 195 go onto a fourteenth. Without it, pages 0 to 2 are filled and the
        // data in page 3 ends the recording.
        EXPECT_EQ(made[0].pageCount, ring ? 14u : 3u); // 3600 values of 4 bytes, 262 to a page
        EXPECT_EQ(page, made[0].pageCount - 1);
        // The values of a page start at byte 8, so 195 of them end at 8 + 780 = 788. The recording
        // that ended by itself stands at the end of its last full page.
        EXPECT_EQ(pos, ring ? 8 + 4 * (3601 - 13 * 262) : quvsim::kMemPageSize);
    }
    restart();
    // A refusal comes back as the result value and not as an exception, so a caller has to look at
    // res.
    t2()->startRes = 4;
    std::uint8_t res = 0;
    cmd.F2_8_StartRecord(res);
    EXPECT_EQ(res, 4);
    EXPECT_EQ(ctrl(), 0);
}
