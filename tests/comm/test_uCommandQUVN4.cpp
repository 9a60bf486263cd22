// ctest-label: commands-n4 sim
// The second family's command set, checked three ways: request frames against bytes written by
// hand from the command tables, answer fields against fixed answer bytes (so that a position
// both the program and the simulator read wrongly still shows), and round trips through the
// simulated second-family logger over a pseudo-terminal.
#include "support/ScopedTimeZone.h"
#include "SerialTestSupport.h"
#include "comm/uCommandQUVN4.h"
#include "comm/ucQuvConstants.h"
#include "comm/ucUTC.h"
#include "core/ucConvert.h"
#include "core/ucQuvDateTime.h"
#include "sim/SimQUVN4.h"

#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

using namespace quv;
using quvsim::Fault;

namespace {

// All bits set is what erased flash memory reads as. As a float this pattern is a NaN, and as a
// time it stands for "not set" in the tests below.
constexpr std::uint32_t kErased = 0xFFFFFFFF;
// Floats are compared through their bits where a NaN may occur: a NaN is unequal even to itself,
// so a plain comparison would fail on the right value.
std::uint32_t bits(float f) { return quvsim::floatBits(f); }
// The bits are copied, not converted: 0x7F800001 becomes the NaN with that pattern, where a cast
// would give a number near 2.1 billion.
float fromBits(std::uint32_t u)
{
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

using Req = std::vector<std::uint8_t>;

class N4Test : public quvtest::CommandFixture<quvsim::SimQUVN4, TCommandQUVN4> {
protected:
    // The returned object holds the simulator's lock. In an expression such as n4()->raw it lives
    // to the end of the statement, which covers the access. Keeping one alive across a command
    // would hold back the thread that has to answer it.
    quvsim::SimLogger::Locked<quvsim::SimQUVN4> n4() { return state(); }

    // Answers (code, sub) with fixed data bytes b1..b6, whatever the simulated logger keeps.
    void answer(int code, int sub, quvsim::Bytes d = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66})
    {
        // The handler gets its own copy of the bytes and stays until another is set for the same
        // pair. It goes by code and sub-code alone, so answer(3, 80) serves F3_80_0, F3_80_1 and
        // F3_80_10 alike, whatever address byte follows.
        sim->setHandler(static_cast<std::uint8_t>(code), sub, [d](const quvsim::Request&) -> quvsim::Answer { return d; });
    }

    // The simulator puts a note on a request it objects to, such as a write outside its section.
    // This looks at the whole log since the fixture started, so one early slip fails each later
    // call too.
    void expectNoNotes() const
    {
        for (const auto& e : sim->commands())
            EXPECT_TRUE(e.note.empty()) << int(e.code()) << "/" << int(e.sub()) << ": " << e.note;
    }
};

// Byte 0 of an expected request is the group number with the top bit set, so group 4 is 0x84 and
// group 11 is 0x8B; byte 1 is the sub-code. What the frame carries after byte 6 is not compared.
struct RequestCase {
    const char* name;
    std::function<void(TCommandQUVN4&)> call;
    Req request; // bytes 0..6 as the logger receives them
};

} // namespace

// Every request of the family's own groups, byte for byte.
TEST_F(N4Test, RequestFrames)
{
    // The calls with a local time convert through the host's zone. In UTC day2 stays exactly 86400
    // s and the zone part of the start request is zero, so the expected bytes hold on each
    // machine.
    const quvtest::ScopedTimeZone utc("UTC");
    // Several cases address channel 2, so the simulated logger needs three channels to have it.
    n4()->store.channels.resize(3);
    n4()->store.tasks.resize(2);
    const TDateTime day2 = EncodeDateTime(2000, 1, 2); // 86400 s = 80 51 01 00
    const std::uint32_t g = bits(-2.5f);
    // The float travels low byte first: -2.5f is 0xC0200000, which gives 00 00 20 C0.
    const std::uint8_t g0 = g & 0xFF, g1 = (g >> 8) & 0xFF, g2 = (g >> 16) & 0xFF, g3 = g >> 24;
    // The cases share these variables as outputs. Their values are ignored here, since this test
    // looks at requests; the answer positions have a test of their own.
    std::uint8_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    std::uint16_t w = 0, v = 0, x = 0;
    std::int16_t s1 = 0, s2 = 0, s3 = 0;
    std::uint32_t l = 0;
    float fl = 0;
    bool flag = false;
    TDateTime t = 0;
    TPacket ram(8);
    // The packed clock splits the seconds: 14:07:45 on 9 March 2025 sends minute 7, then 0xAE and
    // 0xA8. Their low five bits are hour 14 and day 8, counted from 0; their top three bits hold
    // 45 = 5 * 8 + 5, one half each. Month 2 counts from 0 and year 25 from 2000. Display
    // addresses hold the screen in the high four bits and the element in the low four, so 0x12 is
    // screen 1, element 2. Delays and angles of element n use addresses 2 + 2n and 3 + 2n.
    const std::vector<RequestCase> cases = {
        {"max baud index", [&](auto& k) { k.F1_2_getMaxBaudrateIndex(a); }, {0x81, 2, 0, 0, 0, 0, 0}},
        {"SN", [&](auto& k) { k.F1_3_getSN(l, w); }, {0x81, 3, 0, 0, 0, 0, 0}},
        {"cfg", [&](auto& k) { k.F1_4_getCfg(w, v); }, {0x81, 4, 0, 0, 0, 0, 0}},
        {"state", [&](auto& k) { k.F1_16_getState(a, b, w); }, {0x81, 16, 0, 0, 0, 0, 0}},
        {"record state", [&](auto& k) { k.F1_32_getRecordState(a, w, v); }, {0x81, 32, 0, 0, 0, 0, 0}},
        {"measurement", [&](auto& k) { k.F1_48_getMeasurement(2, fl); }, {0x81, 48, 0, 2, 0, 0, 0}},
        {"three measurements", [&](auto& k) { k.F1_48_getMeasurements(1, 2, 0, s1, s2, s3); }, {0x81, 48, 1, 1, 2, 0, 0}},
        {"int info", [&](auto& k) { k.F1_64_getIntInfo(6); }, {0x81, 64, 6, 0, 0, 0, 0}},
        {"mission", [&](auto& k) { k.F2_0_selectMission(3, a); }, {0x82, 0, 3, 0, 0, 0, 0}},
        {"start tasks", [&](auto& k) { k.F2_6_startTasks(0xFFFF); }, {0x82, 6, 0, 0xFF, 0xFF, 0, 0}},
        {"start now", [&](auto& k) { k.F2_8_startRecord(a); }, {0x82, 8, 0, 0, 0, 0, 0}},
        {"start at", [&](auto& k) { k.F2_8_1_startRecord(day2, a); }, {0x82, 8, 1, 0x80, 0x51, 0x01, 0}},
        {"start at, local form in UTC", [&](auto& k) { k.F2_8_1_startRecordLocal(day2, a); }, {0x82, 8, 0x80, 0x80, 0x51, 0x01, 0}},
        {"stop", [&](auto& k) { k.F2_9_stopRecord(); }, {0x82, 9, 0, 0, 0, 0, 0}},
        {"clear section", [&](auto& k) { k.F2_17_clearSection(7); }, {0x82, 17, 7, 0, 0, 0, 0}},
        {"activate section", [&](auto& k) { k.F2_16_activateSection(7); }, {0x82, 16, 7, 0, 0, 0, 0}},
        {"refresh limits", [&](auto& k) { k.F2_20_refreshLimits(); }, {0x82, 20, 1, 0, 0, 0, 0}},
        {"WLAN start", [&](auto& k) { k.F2_40_controlWLAN(1, w, a, b, s1, c); }, {0x82, 40, 1, 0, 0, 0, 0}},
        {"BLE stop", [&](auto& k) { k.F2_40_controlBLE(2, a, b, w); }, {0x82, 40, 2, 0, 0, 0, 0}},
        {"cfg time", [&](auto& k) { k.F3_1_0_getCfgTimeLocal(t); }, {0x83, 1, 0, 0, 0, 0, 0}},
        {"variable cfg time", [&](auto& k) { k.F3_1_1_getVarCfgTimeLocal(t); }, {0x83, 1, 1, 0, 0, 0, 0}},
        {"set cfg time", [&](auto& k) { k.F4_1_0_setCfgTimeLocal(day2); }, {0x84, 1, 0, 0x80, 0x51, 0x01, 0}},
        {"record control online", [&](auto& k) { k.F3_2_GetRecordControl(true, a, b, c, d); }, {0x83, 2, 1, 0, 0, 0, 0}},
        {"record control", [&](auto& k) { k.F3_2_GetRecordControl(false, a, b, c, d); }, {0x83, 2, 0, 0, 0, 0, 0}},
        {"set record control", [&](auto& k) { k.F4_2_setRecordControl(2, 3, 0x41, a); }, {0x84, 2, 2, 3, 0x41, 0, 0}},
        {"limit cfg", [&](auto& k) { k.F3_24_getLimitCfg(w); }, {0x83, 24, 0, 0, 0, 0, 0}},
        {"set limit cfg", [&](auto& k) { k.F4_24_setLimitCfg(0x0102); }, {0x84, 24, 0, 0x02, 0x01, 0, 0}},
        {"cfg name", [&](auto& k) { k.F3_12_getCfgName(6); }, {0x83, 12, 6, 0, 0, 0, 0}},
        {"logger name", [&](auto& k) { k.F3_13_getQuvName(18); }, {0x83, 13, 18, 0, 0, 0, 0}},
        {"set cfg name", [&](auto& k) { k.F4_12_setCfgName(0, "Cfg"); }, {0x84, 12, 0, 'C', 'f', 'g', ' '}},
        {"name, address 4: fifth, sixth, blanks", [&](auto& k) { k.F4_13_setQuvName(4, "Abcdef"); }, {0x84, 13, 4, 'e', 'f', ' ', ' '}},
        {"name, address 0", [&](auto& k) { k.F4_13_setQuvName(0, "Abcdef"); }, {0x84, 13, 0, 'A', 'b', 'c', 'd'}},
        {"name, address 20", [&](auto& k) { k.F4_13_setQuvName(20, "Abcdef"); }, {0x84, 13, 20, ' ', ' ', ' ', ' '}},
        {"clock", [&](auto& k) { k.F3_16_getRtcTimeLocal(t); }, {0x83, 16, 0, 0, 0, 0, 0}},
        {"UTC info", [&](auto& k) { bool s; k.F3_16_1_getRtcUTC(s1, a, s); }, {0x83, 16, 1, 0, 0, 0, 0}},
        {"start time", [&](auto& k) { k.F3_17_getRtcStartTimeLocal(t); }, {0x83, 17, 0, 0, 0, 0, 0}},
        {"stop time", [&](auto& k) { k.F3_18_getRtcStopTime(t); }, {0x83, 18, 0, 0, 0, 0, 0}},
        {"set clock", [&](auto& k) { k.F4_16_setRtcTimeLocal(day2); }, {0x84, 16, 0, 0x80, 0x51, 0x01, 0}},
        {"UTC info +15 h clamped", [&](auto& k) { k.F4_16_1_setRtcUTC(30, 1, true); }, {0x84, 16, 1, 48, 0x81, 0, 0}},
        {"UTC info -15 h clamped", [&](auto& k) { k.F4_16_1_setRtcUTC(-30, 3, false); }, {0x84, 16, 1, 0xD0, 0x03, 0, 0}},
        {"set start time", [&](auto& k) { k.F4_17_setRtcStartTimeLocal(day2); }, {0x84, 17, 0, 0x80, 0x51, 0x01, 0}},
        {"set stop time", [&](auto& k) { k.F4_18_setRtcStopTimeLocal(day2); }, {0x84, 18, 0, 0x80, 0x51, 0x01, 0}},
        {"packed clock", [&](auto& k) { k.F4_16_setRtcTime(EncodeDateTime(2025, 3, 9, 14, 7, 45)); }, {0x84, 16, 7, 0xAE, 0xA8, 2, 25}},
        {"packed start, no seconds", [&](auto& k) { k.F4_17_setRtcStartTime(EncodeDateTime(2025, 3, 9, 14, 7, 45)); },
         {0x84, 17, 7, 14, 8, 2, 25}},
        {"packed stop, no seconds", [&](auto& k) { k.F4_18_setRtcStopTime(EncodeDateTime(2031, 12, 31, 23, 59, 59)); },
         {0x84, 18, 59, 23, 30, 11, 31}},
        {"prepare segment", [&](auto& k) { k.F4_100_prepareSegment(4); }, {0x84, 100, 4, 0, 0, 0, 0}},
        {"write segment", [&](auto& k) { k.F4_101_writeSegment(2, 0x0102, 0x0304); }, {0x84, 101, 2, 2, 1, 4, 3}},
        {"display info", [&](auto& k) { k.F3_32_getDisplayInfo(a, b, w); }, {0x83, 32, 0, 0, 0, 0, 0}},
        {"set display info", [&](auto& k) { k.F4_32_setDisplayInfo(30, 3, 0x0102); }, {0x84, 32, 0, 30, 3, 2, 1}},
        {"table lines 4-7", [&](auto& k) { k.F3_33_getViewTableChannels(0, 1, a, b, c, d); }, {0x83, 33, 0x01, 0, 0, 0, 0}},
        {"set table lines", [&](auto& k) { k.F4_33_setViewTableChannels(0, 1, 1, 2, 3, 4); }, {0x84, 33, 0x01, 1, 2, 3, 4}},
        {"graphic format", [&](auto& k) { k.F3_36_getViewGraphicConfig(1, 0, a, b); }, {0x83, 36, 0x10, 0, 0, 0, 0}},
        {"screen 1 element 2", [&](auto& k) { k.F3_36_getViewGraphicConfig(1, 2, fl); }, {0x83, 36, 0x12, 0, 0, 0, 0}},
        {"set graphic format", [&](auto& k) { k.F4_36_setViewGraphicConfig(1, 0, 2, 3); }, {0x84, 36, 0x10, 2, 3, 0, 0}},
        {"set y step", [&](auto& k) { k.F4_36_setViewGraphicConfig(1, 2, -2.5f); }, {0x84, 36, 0x12, g0, g1, g2, g3}},
        {"graphic curves", [&](auto& k) { k.F3_37_getViewGraphicChannels(0, 1, a, b, c, d); }, {0x83, 37, 0x01, 0, 0, 0, 0}},
        {"set graphic curves", [&](auto& k) { k.F4_37_setViewGraphicChannels(1, 1, 5, 6, 7, 8); }, {0x84, 37, 0x11, 5, 6, 7, 8}},
        {"older display layout", [&](auto& k) { k.F3_33_getDisplayChannels(2, a, b, c, d, e, f); }, {0x83, 33, 2, 0, 0, 0, 0}},
        {"older display write", [&](auto& k) { k.F4_33_setDisplayChannel(2, 5, 0x0F); }, {0x84, 33, 2, 5, 0x0F, 0, 0}},
        {"module type", [&](auto& k) { k.F3_79_0_getKeType(w); }, {0x83, 79, 0, 0, 0, 0, 0}},
        {"BLE version", [&](auto& k) { k.F3_80_0_getBLEVersion(w, v, x); }, {0x83, 80, 0, 0, 0, 0, 0}},
        {"BLE cfg", [&](auto& k) { k.F3_80_1_getBLECfg(w, v); }, {0x83, 80, 1, 0, 0, 0, 0}},
        {"BLE time", [&](auto& k) { k.F3_80_2_getBLETime(w, v); }, {0x83, 80, 2, 0, 0, 0, 0}},
        {"BLE password", [&](auto& k) { k.F3_80_3_getBLEPassword(l); }, {0x83, 80, 3, 0, 0, 0, 0}},
        {"WLAN version", [&](auto& k) { k.F3_80_10_getWLANVersion(w, v); }, {0x83, 80, 10, 0, 0, 0, 0}},
        {"WLAN platform", [&](auto& k) { k.F3_80_11_getWLANVersion(w, v); }, {0x83, 80, 11, 0, 0, 0, 0}},
        {"WLAN cfg", [&](auto& k) { k.F3_80_12_getWLANCfg(w, v); }, {0x83, 80, 12, 0, 0, 0, 0}},
        {"WLAN time", [&](auto& k) { k.F3_80_13_getWLANTime(w, v); }, {0x83, 80, 13, 0, 0, 0, 0}},
        {"WLAN time 2", [&](auto& k) { k.F3_80_14_getWLANTime2(w, v); }, {0x83, 80, 14, 0, 0, 0, 0}},
        {"set BLE cfg", [&](auto& k) { k.F4_80_1_setBLECfg(0x0102, 0x0304); }, {0x84, 80, 1, 2, 1, 4, 3}},
        {"set BLE time", [&](auto& k) { k.F4_80_2_setBLETime(0x0102, 0x0304); }, {0x84, 80, 2, 2, 1, 4, 3}},
        {"set WLAN cfg", [&](auto& k) { k.F4_80_12_setWLANCfg(0x0102, 0x0304); }, {0x84, 80, 12, 2, 1, 4, 3}},
        {"set WLAN time", [&](auto& k) { k.F4_80_13_setWLANTime(0x0102, 0x0304); }, {0x84, 80, 13, 2, 1, 4, 3}},
        {"set WLAN time 2", [&](auto& k) { k.F4_80_14_setWLANTime2(0x0102, 0x0304); }, {0x84, 80, 14, 2, 1, 4, 3}},
        {"channel mapping", [&](auto& k) { k.F3_48_getChannelMapping(1, a, b, c, d, e, f); }, {0x83, 48, 1, 0, 0, 0, 0}},
        {"set channel mapping", [&](auto& k) { k.F4_48_setChannelMapping(1, 9); }, {0x84, 48, 1, 9, 0, 0, 0}},
        {"ext sensor info", [&](auto& k) { k.F3_49_getExtSensorInfo(a, b); }, {0x83, 49, 0, 0, 0, 0, 0}},
        {"set ext sensor info", [&](auto& k) { k.F4_49_setExtSensorInfo(1, 2); }, {0x84, 49, 0, 1, 2, 0, 0}},
        {"ext sensor addr high", [&](auto& k) { k.F3_49_getExtSensorAddr(false, a, b, c, d); }, {0x83, 49, 2, 0, 0, 0, 0}},
        {"set ext sensor addr low", [&](auto& k) { k.F4_49_setExtSensorAddr(true, 1, 2, 3, 4); }, {0x84, 49, 1, 1, 2, 3, 4}},
        {"LCD", [&](auto& k) { k.F3_50_getLcdCfg(a, b, w); }, {0x83, 50, 0, 0, 0, 0, 0}},
        {"set LCD leaves b2 at 0", [&](auto& k) { k.F4_50_setLcdCfg(7, 8, 0x0102); }, {0x84, 50, 0, 7, 8, 2, 1}},
        {"events", [&](auto& k) { k.F3_64_getEvents(a); }, {0x83, 64, 0, 0, 0, 0, 0}},
        {"set event", [&](auto& k) { k.F4_64_setEventChannelAndMode(1, 2, 3); }, {0x84, 64, 1, 2, 3, 0, 0}},
        {"event limit 1", [&](auto& k) { k.F3_65_getEventChannelAndLimit1(1, a, fl); }, {0x83, 65, 1, 0, 0, 0, 0}},
        {"set event limit 1", [&](auto& k) { k.F4_65_setEventLimit1(1, -2.5f); }, {0x84, 65, 1, g0, g1, g2, g3}},
        {"event limit 2", [&](auto& k) { k.F3_66_getEventModeAndLimit2(1, a, fl); }, {0x83, 66, 1, 0, 0, 0, 0}},
        {"set event limit 2", [&](auto& k) { k.F4_66_setEventLimit2(1, -2.5f); }, {0x84, 66, 1, g0, g1, g2, g3}},
        {"math", [&](auto& k) { k.F3_70_getMathControl(2, a, b, c); }, {0x83, 70, 2, 0, 0, 0, 0}},
        {"set math", [&](auto& k) { k.F4_70_setMathControl(2, 1, 3, 4); }, {0x84, 70, 2, 1, 3, 4, 0}},
        {"72 id", [&](auto& k) { k.F3_72_0_getIDCtrl(w, v); }, {0x83, 72, 0, 0, 0, 0, 0}},
        {"72 ctrl and wait", [&](auto& k) { k.F4_72_0_setIDCtrl(0x0102, 0x0304); }, {0x84, 72, 0, 2, 1, 4, 3}},
        {"72 on/off", [&](auto& k) { k.F3_72_1_getOnOff(w, v); }, {0x83, 72, 1, 0, 0, 0, 0}},
        {"72 set on/off", [&](auto& k) { k.F4_72_1_setOnOff(0x0102, 0x0304); }, {0x84, 72, 1, 2, 1, 4, 3}},
        {"delay of element 3", [&](auto& k) { k.F3_72_getDelay(3, w); }, {0x83, 72, 8, 0, 0, 0, 0}},
        {"angles of element 3", [&](auto& k) { k.F3_72_getAngleFromTo(3, s1, s2); }, {0x83, 72, 9, 0, 0, 0, 0}},
        {"set delay", [&](auto& k) { k.F4_72_setDelay(0, 0x0102); }, {0x84, 72, 2, 2, 1, 0, 0}},
        {"set angles 45 and -10", [&](auto& k) { k.F4_72_setAngleFromTo(0, 45, -10); }, {0x84, 72, 3, 0xC2, 0x01, 0x9C, 0xFF}},
        {"control word", [&](auto& k) { k.F7_4_GetChannelCtrlGain(2, w, flag, flag, a, fl); }, {0x87, 4, 2, 0, 0, 0, 0}},
        {"flex SN", [&](auto& k) { k.F7_50_getFlexChannelSN(2, l); }, {0x87, 50, 2, 0, 0, 0, 0}},
        {"flex EE", [&](auto& k) { k.F7_90_ReadFlexEE(2, 5, a); }, {0x87, 90, 2, 5, 0, 0, 0}},
        {"flex changed", [&](auto& k) { k.F7_91_isFlexConfigChanged(); }, {0x87, 91, 0, 0, 0, 0, 0}},
        {"RAM page selected by b1", [&](auto& k) { k.F11_1_ReadRamPage(ram); }, {0x8B, 1, 0, 0, 0, 6, 0}},
        {"page", [&](auto& k) { k.setMemoryPageSize(1056); k.F11_0_ReadPage(0x0102); }, {0x8B, 0, 0, 0x02, 0x01, 0x20, 0x04}},
    };
    // The cases run in order on one command set. The last one sets its page size, which stays in
    // force for any case added behind it.
    for (const auto& rc : cases) {
        SCOPED_TRACE(rc.name);
        // A call that throws ends the test here. Going on would compare the expected bytes with
        // the request of the case before.
        ASSERT_NO_THROW(rc.call(cmd));
        EXPECT_EQ(lastRequest(), rc.request);
    }
    // The packet starts with the code of the answer, 11, without the top bit, and data follows
    // from byte 1. That also fits the RAM page request above: a packet of 8 bytes asked for 6.
    EXPECT_EQ(ram.byteAt(0), 11);
}

// Send-only requests: nothing is read, so the next request is the next thing on the line.
TEST_F(N4Test, SendOnlyRequests)
{
    // The guard word is sent low byte first, so it is split that way for the comparison.
    const std::uint8_t lo = firmware::kResetGuard & 0xFF, hi = firmware::kResetGuard >> 8;
    n4()->keType = 1; // BLE: no module takes the line
    cmd.F2_48_selectTransparentMode(1);
    cmd.F2_128_reset();
    std::uint16_t cfg = 0, accu = 0;
    // This request does wait for an answer. It shows that the two before it left no stray bytes to
    // be taken for that answer, and once it returns they have reached the log.
    cmd.F1_4_getCfg(cfg, accu);
    const auto cmds = sim->commands();
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(Req(cmds[0].bytes.begin(), cmds[0].bytes.begin() + 7), (Req{0x82, 48, 1, 0, 0, 0, 0}));
    EXPECT_EQ(Req(cmds[1].bytes.begin(), cmds[1].bytes.begin() + 7), (Req{0x82, 128, 0, lo, hi, 0, 0}));
    EXPECT_FALSE(cmds[0].answered);
    EXPECT_EQ(n4()->transparentRequests, 1);
    EXPECT_EQ(n4()->resets, 1) << "the simulator accepted the guard word";
    EXPECT_EQ(cfg, 0x0024);
    EXPECT_EQ(accu, 2600);

    // The link sends its baud rate request through the procedure the fixture took from the command
    // set, so the new index, 4, arrives as request 2/32.
    ASSERT_TRUE(link.changeBaudrate(4, true));
    // Nothing is read back for this request, so it may still be under way when the call returns.
    // The log is awaited for up to 2 s before it is checked.
    ASSERT_TRUE(sim->waitFor([](const auto& log) { return quvtest::countCommands(log, 2, 32) == 1; }, 2000));
    EXPECT_EQ(lastRequest(), (Req{0x82, 32, 4, 0, 0, 0, 0}));
}

// Fixed answer bytes b1..b6 = 11 22 33 44 55 66 unless a case gives its own.
TEST_F(N4Test, AnswerFieldsAtTheirBytePositions)
{
    // The zone matters for the configuration time further down, which is converted to local time.
    const quvtest::ScopedTimeZone utc("UTC");
    std::uint8_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    std::uint16_t w1 = 0, w2 = 0, w3 = 0;
    std::int16_t s1 = 0, s2 = 0, s3 = 0;
    std::uint32_t l = 0;
    float fl = 0;
    bool flag = false, flag2 = false;

    // The six bytes all differ, so a wrong value shows which position was read: 0x2211 is b1 and
    // b2 with the low byte first.
    answer(1, 4);
    cmd.F1_4_getCfg(w1, w2);
    EXPECT_EQ(std::vector<int>({w1, w2}), std::vector<int>({0x2211, 0x4433}));
    answer(1, 16);
    cmd.F1_16_getState(a, b, w1);
    EXPECT_EQ(std::vector<int>({a, b, w1}), std::vector<int>({0x33, 0x44, 0x5566})) << "state word high byte first";
    answer(1, 32);
    cmd.F1_32_GetRecordStateCap(a, b, w1, w2);
    EXPECT_EQ(std::vector<int>({a, b, w1, w2}), std::vector<int>({0x11, 0x22, 0x4433, 0x6655}));
    // The same bytes are read in two ways. The float takes b3..b6, while the three integers take
    // b1..b6 in pairs: 01 80 is 0x8001, as a signed number -32767.
    answer(1, 48, {0x01, 0x80, 0xFF, 0xFF, 0xFF, 0xFF});
    cmd.F1_48_getMeasurement(0, fl);
    EXPECT_EQ(bits(fl), 0u) << "erased reads 0.0, not NaN";
    cmd.F1_48_getMeasurements(0, 1, 2, s1, s2, s3);
    EXPECT_EQ(std::vector<int>({s1, s2, s3}), std::vector<int>({-32767, -1, -1}));

    answer(2, 8);
    cmd.F2_8_startRecord(a);
    EXPECT_EQ(a, 0x11) << "this family answers the start in b1";
    // For WLAN, b5 is signed: 0xC4 is -60. The BLE form reads the same answer by another layout,
    // with b3 and b4 as one word, low byte first: 02 05 gives 0x0502.
    answer(2, 40, {0x80, 0x00, 0x02, 0x05, 0xC4, 0x07});
    std::uint8_t ms = 0, me = 0, err = 0;
    cmd.F2_40_controlWLAN(0, w1, ms, me, s1, err);
    EXPECT_EQ(std::vector<int>({w1, ms, me, s1, err}), std::vector<int>({0x0080, 2, 5, -60, 7}));
    cmd.F2_40_controlBLE(0, a, b, w1);
    EXPECT_EQ(std::vector<int>({a, b, w1}), std::vector<int>({0x80, 0x00, 0x0502}));
    answer(4, 2);
    cmd.F4_2_setRecordControl(1, 2, 3, a);
    EXPECT_EQ(a, 0x11);

    answer(3, 2);
    cmd.F3_2_GetRecordControl(false, a, b, c, d);
    EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({0x22, 0x33, 0x44, 0x55}));
    answer(3, 24);
    cmd.F3_24_getLimitCfg(w1);
    EXPECT_EQ(w1, 0x4433);
    // b3 is a signed count of quarter hours, halved on reading: 0xFC is -4 and gives -2 half
    // hours. In b4 the top bit is the sync flag and the rest is the rule, so 0x81 means sync on,
    // rule 1.
    answer(3, 16, {0x11, 0x22, 0xFC, 0x81, 0, 0});
    std::uint8_t rule = 0;
    EXPECT_TRUE(cmd.F3_16_1_getRtcUTC(s1, rule, flag));
    EXPECT_EQ(std::vector<int>({s1, rule, flag}), std::vector<int>({-2, 1, 1})) << "-4 quarter hours";
    answer(3, 16, {0, 0, 0x05, 0x03, 0, 0});
    cmd.F3_16_1_getRtcUTC(s1, rule, flag);
    EXPECT_EQ(std::vector<int>({s1, rule, flag}), std::vector<int>({2, 3, 0})) << "5 quarter hours truncate toward zero";
    // b3..b6 are seconds since 2000, low byte first: 80 51 01 00 is 86400, one day after 1
    // January.
    answer(3, 1, {0x11, 0x22, 0x80, 0x51, 0x01, 0x00});
    TDateTime t = 0;
    EXPECT_TRUE(cmd.F3_1_1_getVarCfgTimeLocal(t));
    EXPECT_EQ(DateTimeToMs(t), DateTimeToMs(EncodeDateTime(2000, 1, 2)));

    answer(3, 32);
    cmd.F3_32_getDisplayInfo(a, b, w1);
    EXPECT_EQ(std::vector<int>({a, b, w1}), std::vector<int>({0x33, 0x44, 0x6655}));
    // Two layouts share request 3/33: the table lines take b3..b6, while the older display form
    // takes all six bytes from b1 on.
    answer(3, 33);
    cmd.F3_33_getViewTableChannels(0, 0, a, b, c, d);
    EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({0x33, 0x44, 0x55, 0x66}));
    cmd.F3_33_getDisplayChannels(0, a, b, c, d, e, f);
    EXPECT_EQ(std::vector<int>({a, b, c, d, e, f}), std::vector<int>({0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
    answer(3, 36);
    cmd.F3_36_getViewGraphicConfig(0, 0, a, b);
    EXPECT_EQ(std::vector<int>({a, b}), std::vector<int>({0x33, 0x44}));
    // These bytes read as 0.0 in a measurement but stay NaN here. Whether an erased float becomes
    // zero is decided field by field.
    answer(3, 36, {0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    cmd.F3_36_getViewGraphicConfig(0, 1, fl);
    EXPECT_EQ(bits(fl), kErased) << "a plain single: erased stays NaN";
    answer(3, 37);
    cmd.F3_37_getViewGraphicChannels(0, 0, a, b, c, d);
    EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({0x33, 0x44, 0x55, 0x66}));
    answer(3, 79);
    cmd.F3_79_0_getKeType(w1);
    EXPECT_EQ(w1, 0x2211);
    // One fixed answer serves the whole 3/80 group. The version requests start at b1, while the
    // settings, times and password start at b3.
    answer(3, 80);
    cmd.F3_80_0_getBLEVersion(w1, w2, w3);
    EXPECT_EQ(std::vector<int>({w1, w2, w3}), std::vector<int>({0x2211, 0x4433, 0x6655}));
    cmd.F3_80_1_getBLECfg(w1, w2);
    EXPECT_EQ(std::vector<int>({w1, w2}), std::vector<int>({0x4433, 0x6655}));
    cmd.F3_80_3_getBLEPassword(l);
    EXPECT_EQ(l, 0x66554433u) << "bytes 1 and 2 are not part of it";
    cmd.F3_80_10_getWLANVersion(w1, w2);
    EXPECT_EQ(std::vector<int>({w1, w2}), std::vector<int>({0x2211, 0x4433}));
    cmd.F3_80_14_getWLANTime2(w1, w2);
    EXPECT_EQ(std::vector<int>({w1, w2}), std::vector<int>({0x4433, 0x6655}));
    answer(3, 48);
    cmd.F3_48_getChannelMapping(0, a, b, c, d, e, f);
    EXPECT_EQ(std::vector<int>({a, f}), std::vector<int>({0x11, 0x66}));
    answer(3, 49);
    cmd.F3_49_getExtSensorInfo(a, b);
    EXPECT_EQ(std::vector<int>({a, b}), std::vector<int>({0x33, 0x44}));
    cmd.F3_49_getExtSensorAddr(true, a, b, c, d);
    EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({0x33, 0x44, 0x55, 0x66}));
    answer(3, 50);
    cmd.F3_50_getLcdCfg(a, b, w1);
    EXPECT_EQ(std::vector<int>({a, b, w1}), std::vector<int>({0x33, 0x44, 0x6655}));
    answer(3, 64);
    cmd.F3_64_getEvents(a);
    EXPECT_EQ(a, 0x11);
    answer(3, 65, {0, 0x07, 0xFF, 0xFF, 0xFF, 0xFF});
    cmd.F3_65_getEventChannelAndLimit1(0, a, fl);
    EXPECT_EQ(a, 7);
    EXPECT_TRUE(std::isnan(fl)) << "event limits are plain singles";
    answer(3, 66);
    cmd.F3_66_getEventModeAndLimit2(0, a, fl);
    EXPECT_EQ(a, 0x22);
    EXPECT_EQ(bits(fl), 0x66554433u);
    answer(3, 70);
    cmd.F3_70_getMathControl(0, a, b, c);
    EXPECT_EQ(std::vector<int>({a, b, c}), std::vector<int>({0x33, 0x44, 0x55}));
    // Angles are stored in tenths of a degree: 9C FF is -100 and reads as -10, C2 01 is 450 and
    // reads as 45.
    answer(3, 72, {0, 0, 0x9C, 0xFF, 0xC2, 0x01});
    cmd.F3_72_getAngleFromTo(0, s1, s2);
    EXPECT_EQ(std::vector<int>({s1, s2}), std::vector<int>({-10, 45})) << "signed tenths";
    // F9 FF is -7 tenths. Truncation gives 0, where rounding down would give -1.
    answer(3, 72, {0, 0, 0xF9, 0xFF, 0x0F, 0x00});
    cmd.F3_72_getAngleFromTo(0, s1, s2);
    EXPECT_EQ(std::vector<int>({s1, s2}), std::vector<int>({0, 1})) << "-0.7 and 1.5 truncate toward zero";
    // Address 0 of the same group is read as plain words, so the bytes that were -7 tenths come
    // out as 0xFFF9.
    cmd.F3_72_0_getIDCtrl(w1, w2);
    EXPECT_EQ(std::vector<int>({w1, w2}), std::vector<int>({0xFFF9, 0x000F}));

    // Channel singles: plain (erased stays NaN) or erased-as-0.0, field by field.
    const quvsim::Bytes erased = {0x05, 0xB0, 0xFF, 0xFF, 0xFF, 0xFF};
    std::uint16_t id = 0;
    // All these sub-codes get the same answer, so the differences in the table below come from how
    // each method treats an erased float.
    for (int sub : {4, 5, 8, 9, 12, 13, 16, 17, 21, 22, 32, 33, 34, 35})
        answer(7, sub, erased);
    // b1 and b2 form 0xB005: the channel number is 5, and the upper bits carry the enable, maths
    // and sensor flags.
    cmd.F7_4_GetChannelCtrlGain(0, id, flag, flag2, a, fl);
    EXPECT_EQ(std::vector<int>({id, flag, flag2, a}), std::vector<int>({5, 1, 0, 1})) << "0xB005";
    EXPECT_EQ(bits(fl), 0u) << "control word's gain";
    // The last column tells whether the erased value survives as NaN (true) or is turned into 0.0
    // (false).
    const struct {
        const char* name;
        std::function<float()> read;
        bool nan;
    } floats[] = {
        {"7/5 offset", [&] { float v; cmd.F7_5_GetChannelOfs(0, a, b, v); return v; }, true},
        {"7/8 gain", [&] { float v; cmd.F7_8_GetChannelDeviceGain(0, id, v); return v; }, true},
        {"7/9 offset", [&] { float v; cmd.F7_9_GetChannelDeviceOfs(0, a, b, v); return v; }, true},
        {"7/12 gain", [&] { float v; cmd.F7_12_GetChannelBaseGain(0, id, v); return v; }, true},
        {"7/13 offset", [&] { float v; cmd.F7_13_GetChannelBaseOfs(0, flag, a, b, v); return v; }, true},
        {"7/16 gain", [&] { float v; cmd.F7_16_GetChannelDispGain(0, id, v); return v; }, true},
        {"7/17 offset", [&] { float v; cmd.F7_17_GetChannelDispOfs(0, flag, a, b, v); return v; }, true},
        {"7/21 L1", [&] { float v; cmd.F7_21_getLimitSettingsAndL1(0, a, b, v); return v; }, false},
        {"7/22 L2", [&] { float v; cmd.F7_22_getLimitL2(0, v); return v; }, false},
        {"7/32 P1S", [&] { float v; cmd.F7_32_GetChannelCalP1S(0, flag, v); return v; }, false},
        {"7/33 P1I", [&] { float v; cmd.F7_33_GetChannelCalP1I(0, v); return v; }, true},
        {"7/34 P2S", [&] { float v; cmd.F7_34_GetChannelCalP2S(0, v); return v; }, false},
        {"7/35 P2I", [&] { float v; cmd.F7_35_GetChannelCalP2I(0, v); return v; }, false},
    };
    for (const auto& fc : floats) {
        SCOPED_TRACE(fc.name);
        // The comparison goes through the bits because a NaN would not equal itself.
        EXPECT_EQ(bits(fc.read()), fc.nan ? kErased : 0u);
    }
    // 0x8000 is set in each of these words. 0x4000 marks a maths channel. 0x2000 gives sensor kind
    // 1, with or without 0x1000, and 0x1000 alone gives kind 2: 0xB005 holds both and reads 1,
    // 0x9005 reads 2, 0x8005 reads 0.
    const struct {
        std::uint16_t word;
        int flex;
        bool math;
    } words[] = {{0xB005, 1, false}, {0x9005, 2, false}, {0xF005, 1, true}, {0x8005, 0, false}};
    for (const auto& wc : words) {
        answer(7, 4, {std::uint8_t(wc.word & 0xFF), std::uint8_t(wc.word >> 8), 0, 0, 0, 0});
        cmd.F7_4_GetChannelCtrlGain(0, id, flag, flag2, a, fl);
        EXPECT_EQ(a, wc.flex) << std::hex << wc.word;
        EXPECT_EQ(flag2, wc.math) << std::hex << wc.word;
    }
    // 0x83 must read as not enabled with format 3, so the top bit works against the enable flag
    // and is kept out of the format.
    answer(7, 13, {0x83, 0, 0, 0, 0, 0});
    cmd.F7_13_GetChannelBaseOfs(0, flag, a, b, fl);
    EXPECT_FALSE(flag);
    EXPECT_EQ(a, 3);
    // 0x80 reads as false and 0x01, below, as true, so a test for a byte other than zero would be
    // wrong here.
    answer(7, 32, {0x80, 0, 0, 0, 0, 0});
    cmd.F7_32_GetChannelCalP1S(0, flag, fl);
    EXPECT_FALSE(flag);
    answer(7, 32, {0x01, 0, 0, 0, 0, 0});
    cmd.F7_32_GetChannelCalP1S(0, flag, fl);
    EXPECT_TRUE(flag);
    answer(7, 50);
    cmd.F7_50_getFlexChannelSN(0, l);
    EXPECT_EQ(l, 0x44332211u);
    answer(7, 90);
    cmd.F7_90_ReadFlexEE(0, 1, a);
    EXPECT_EQ(a, 0x11);
    answer(7, 91, {1, 0, 0, 0, 0, 0});
    EXPECT_TRUE(cmd.F7_91_isFlexConfigChanged());
    // Now b1 is 0x11. It is neither zero nor has a clear lowest bit, yet it must read as
    // unchanged: the value 1 itself is what counts.
    answer(7, 91);
    EXPECT_FALSE(cmd.F7_91_isFlexConfigChanged());
    // The top bit of b1 means ready, so an answer of zero means busy.
    answer(10, 3, {0x00, 0, 0, 0, 0, 0});
    EXPECT_TRUE(cmd.F10_3_IsBusy());
    answer(10, 3, {0x80, 0, 0, 0, 0, 0});
    EXPECT_FALSE(cmd.F10_3_IsBusy());
}

// Written through the command set, read back through it from the simulated logger's store.
TEST_F(N4Test, ConfigurationRoundTripsThroughTheLogger)
{
    // In UTC the start time written and the one read back can't be shifted by the host's zone.
    const quvtest::ScopedTimeZone utc("UTC");
    std::uint8_t res = 0xEE;
    // Writes go between clearing a section and activating it: 1 for the names and record settings,
    // 5 for the display and 7 for WLAN and BLE. A write outside its own section earns a note in
    // the log, which the loop after the reset would report.
    cmd.F2_17_clearSection(1);
    // Each call gets the whole name and sends the four characters at its address, so six calls
    // cover 24 characters. At address 20 these are "de" and two blanks.
    for (int addr : {0, 4, 8, 12, 16, 20})
        cmd.F4_13_setQuvName(static_cast<std::uint8_t>(addr), "Boiler room north side");
    cmd.F4_2_setRecordControl(2, 1, 0x21, res);
    cmd.F4_17_setRtcStartTimeLocal(EncodeDateTime(2030, 5, 6, 7, 8, 9));
    cmd.F2_16_activateSection(1);
    cmd.F2_17_clearSection(5);
    cmd.F4_32_setDisplayInfo(40, 4, 0x0301);
    cmd.F4_33_setViewTableChannels(0, 0, 1, 2, 3, 4);
    cmd.F4_33_setViewTableChannels(0, 1, 5, 6, 7, 8);
    cmd.F4_37_setViewGraphicChannels(1, 1, 9, 10, 11, 12);
    cmd.F4_36_setViewGraphicConfig(1, 0, 2, 3);
    cmd.F4_36_setViewGraphicConfig(1, 1, -2.5f);
    cmd.F2_16_activateSection(5);
    cmd.F2_17_clearSection(7);
    cmd.F4_80_12_setWLANCfg(0x0005, 0x001F);
    cmd.F4_80_14_setWLANTime2(480, 1020);
    cmd.F4_80_3_setBLEPassword(BlePasswordToWord("AB"));
    cmd.F2_16_activateSection(7);

    std::uint8_t a = 0, b = 0, c = 0, d = 0;
    std::uint16_t w1 = 0, w2 = 0;
    // Activating the section has not changed what the logger reports: the display value is still
    // 30, not the 40 written above. The reset below brings the new one into effect.
    cmd.F3_32_getDisplayInfo(a, b, w1);
    EXPECT_EQ(a, 30) << "not in effect before the reset";
    cmd.F2_128_reset();
    // The reset is not answered, so its arrival in the log is awaited before the settings are read
    // again.
    ASSERT_TRUE(sim->waitFor([](const auto& log) { return quvtest::countCommands(log, 2, 128) == 1; }, 2000));
    // The password write is the request that may carry a note here, "masked"; any other note means
    // the simulator objected.
    for (const auto& e : sim->commands())
        EXPECT_TRUE(e.note.empty() || e.note == "masked") << int(e.code()) << "/" << int(e.sub()) << ": " << e.note;

    QString name;
    // Reads bring six characters each where writes send four, so the addresses step by 6, and the
    // name is put together from other pieces than it was written in.
    for (int addr : {0, 6, 12, 18})
        name += cmd.F3_13_getQuvName(static_cast<std::uint8_t>(addr));
    EXPECT_EQ(name, "Boiler room north side  ") << "24 characters, blank-padded";
    cmd.F3_2_GetRecordControl(false, a, b, c, d);
    EXPECT_EQ(std::vector<int>({a, b, c}), std::vector<int>({2, 1, 0x21}));
    TDateTime t = 0;
    EXPECT_TRUE(cmd.F3_17_getRtcStartTimeLocal(t));
    EXPECT_EQ(DateTimeToMs(t), DateTimeToMs(EncodeDateTime(2030, 5, 6, 7, 8, 9)));
    cmd.F3_32_getDisplayInfo(a, b, w1);
    EXPECT_EQ(std::vector<int>({a, b, w1}), std::vector<int>({40, 4, 0x0301}));
    std::uint8_t ch[4] = {};
    cmd.F3_33_getViewTableChannels(0, 1, ch[0], ch[1], ch[2], ch[3]);
    EXPECT_EQ(std::vector<int>(ch, ch + 4), std::vector<int>({5, 6, 7, 8}));
    cmd.F3_37_getViewGraphicChannels(1, 1, ch[0], ch[1], ch[2], ch[3]);
    EXPECT_EQ(std::vector<int>(ch, ch + 4), std::vector<int>({9, 10, 11, 12}));
    float f = 0;
    cmd.F3_36_getViewGraphicConfig(1, 1, f);
    EXPECT_EQ(f, -2.5f);
    cmd.F3_36_getViewGraphicConfig(1, 0, a, b);
    EXPECT_EQ(std::vector<int>({a, b}), std::vector<int>({2, 3}));
    cmd.F3_80_12_getWLANCfg(w1, w2);
    EXPECT_EQ(std::vector<int>({w1, w2}), std::vector<int>({5, 0x1F}));
    cmd.F3_80_14_getWLANTime2(w1, w2);
    EXPECT_EQ(std::vector<int>({w1, w2}), std::vector<int>({480, 1020}));
    std::uint32_t pwd = 0;
    cmd.F3_80_3_getBLEPassword(pwd);
    // 'A' is 0x41 in the lowest byte, 'B' is 0x42 above it, and two blanks of 0x20 fill the rest.
    EXPECT_EQ(pwd, 0x20204241u) << "\"AB\": first character lowest, blank-padded";
    EXPECT_EQ(WordToBlePassword(pwd), "AB");

    // The password never stands in the request log.
    for (const auto& e : sim->commands()) {
        // Byte 2 is the address within group 80, and 3 is the password. Byte 3 of the request
        // would be 0x41, the 'A', if the log kept it as sent.
        if (e.code() == 4 && e.sub() == 80 && e.bytes[2] == 3) {
            EXPECT_EQ(e.note, "masked");
            EXPECT_NE(e.bytes[3], 0x41);
        }
    }
}

// The clock in device seconds with the zone the logger is told, under several host zones.
TEST_F(N4Test, ClockAndZoneUnderSeveralTimeZones)
{
    struct Case {
        const char* zone;
        TDateTime local;     // a start time of the PC
        std::uint8_t start;  // the local-start byte expected
        std::int8_t written; // quarter hours F4_16_1_setRtcUTC sends for the zone's offset then
    };
    // The start byte has the top bit set for the local form, 0x40 for summer time and the offset
    // as six signed bits of half hours. Berlin in July gives 0x80 + 0x40 + 4 = 0xC4. New York in
    // January gives -10, which is 0x36 in six bits, so 0xB6. Tonga's 26 half hours still fit,
    // giving 0x9A, while the separate zone setting is clamped at 24.
    const Case cases[] = {
        {"Europe/Berlin", EncodeDateTime(2024, 7, 1, 12, 0, 0), 0xC4, 8},    // UTC+2 with summer time
        {"Europe/Berlin", EncodeDateTime(2024, 1, 15, 12, 0, 0), 0x82, 4},    // UTC+1
        {"America/New_York", EncodeDateTime(2024, 1, 15, 12, 0, 0), 0xB6, -20}, // UTC-5: -10 half hours
        {"Asia/Kathmandu", EncodeDateTime(2024, 7, 1, 12, 0, 0), 0x8C, 24},  // +5:45 rounds to 12 half hours
        {"Pacific/Tongatapu", EncodeDateTime(2024, 7, 1, 12, 0, 0), 0x9A, 48}, // +13: 26, clamped to 24 on write
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        // The zone holds for one round of the loop, so each case starts from the host's own zone
        // again.
        const quvtest::ScopedTimeZone zone(c.zone);
        std::uint8_t res = 0xEE;
        cmd.F2_8_1_startRecordLocal(c.local, res);
        const auto req = lastRequest();
        EXPECT_EQ(req[2], c.start);
        std::uint32_t expected = 0;
        // The expected seconds come from the program's own conversion. What is compared is that
        // they stand in bytes 3 to 6, low byte first.
        LocalToDeviceSeconds(c.local, expected);
        EXPECT_EQ(quvsim::le32(&req[3]), expected) << "UTC seconds of the start";

        std::int16_t halfHours = 0;
        bool dst = false;
        // The offset is the one in force at that moment, so Berlin gives 4 half hours in July and
        // 2 in January. The write doubles it to quarter hours.
        LocalToDeviceSecondsZone(c.local, halfHours, dst);
        cmd.F4_16_1_setRtcUTC(halfHours, 1, true);
        EXPECT_EQ(static_cast<std::int8_t>(lastRequest()[3]), c.written);
        std::int16_t read = 0;
        std::uint8_t rule = 0;
        bool sync = false;
        cmd.F3_16_1_getRtcUTC(read, rule, sync);
        // The value read back is the clamped one: 26 half hours for Tonga were stored as 48
        // quarter hours and come back as 24.
        EXPECT_EQ(read, std::clamp<int>(halfHours, -24, 24));
        EXPECT_EQ(rule, 1);
        EXPECT_TRUE(sync);

        // Device seconds round trip through the logger's clock.
        cmd.F4_16_setRtcTimeLocal(c.local);
        TDateTime back = 0;
        EXPECT_TRUE(cmd.F3_16_getRtcTimeLocal(back));
        EXPECT_EQ(DateTimeToMs(back), DateTimeToMs(c.local));
    }

    // The logger's own +5:45 (23 quarter hours) reads as +5:30: the read keeps half hours.
    // (Writes outside a section bracket take effect at once in the simulated logger.)
    n4()->n4.utcQuarterHours = 23;
    std::int16_t read = 0;
    std::uint8_t rule = 0;
    bool sync = false;
    cmd.F3_16_1_getRtcUTC(read, rule, sync);
    // 23 quarter hours halved and truncated are 11 half hours, so the last quarter hour is lost on
    // reading.
    EXPECT_EQ(read, 11);
}

TEST_F(N4Test, UnsetTimesLeaveTheOutputAlone)
{
    const quvtest::ScopedTimeZone berlin("Europe/Berlin");
    n4()->store.rtcStart = kErased;
    n4()->n4.varCfgTime = kErased;
    // An unlikely value that no conversion here yields, so any write to the output would show.
    TDateTime t = 1234.5;
    EXPECT_FALSE(cmd.F3_17_getRtcStartTimeLocal(t));
    EXPECT_EQ(t, 1234.5);
    EXPECT_FALSE(cmd.F3_1_1_getVarCfgTimeLocal(t));
    EXPECT_EQ(t, 1234.5);
    // 0 s is 01:00 local in Berlin: after the epoch, so valid.
    n4()->store.cfgTime = 0;
    // Zero is a real time and must not be confused with the erased pattern, which alone means
    // unset here.
    EXPECT_TRUE(cmd.F3_1_0_getCfgTimeLocal(t));
    EXPECT_EQ(DateTimeToMs(t), DateTimeToMs(EncodeDateTime(2000, 1, 1, 1, 0, 0)));
    // A start inside the hour skipped in spring is refused before anything is sent.
    const auto sent = sim->commands().size();
    std::uint8_t res = 0;
    // On 31 March 2024 clocks in Berlin go from 02:00 straight to 03:00, so 02:30 does not exist.
    // The exception comes before the request, which the unchanged log size confirms.
    EXPECT_THROW(cmd.F2_8_1_startRecordLocal(EncodeDateTime(2024, 3, 31, 2, 30, 0), res), ELocalTimeInvalid);
    EXPECT_EQ(sim->commands().size(), sent);
}

// Older firmware keeps its clock in calendar fields: packed writes, field-wise reads.
TEST_F(N4Test, CalendarFieldClockOfOlderFirmware)
{
    // A zone other than UTC is needed to notice a conversion: in UTC a wrongly converted time
    // would look the same.
    const quvtest::ScopedTimeZone berlin("Europe/Berlin");
    // This makes the simulated logger keep calendar fields instead of seconds, which is the form
    // the packed writes are meant for.
    n4()->utcClock = false;
    const TDateTime when = EncodeDateTime(2025, 3, 9, 14, 7, 45);
    cmd.F4_16_setRtcTime(when);
    TDateTime back = 0;
    EXPECT_TRUE(cmd.F3_16_getRtcTime(back));
    EXPECT_EQ(DateTimeToMs(back), DateTimeToMs(when)) << "no zone conversion either way";
    // The start time carries no seconds, so the 45 of the source time are gone when it is read
    // back.
    cmd.F4_17_setRtcStartTime(when);
    EXPECT_TRUE(cmd.F3_17_getRtcStartTime(back));
    EXPECT_EQ(DateTimeToMs(back), DateTimeToMs(EncodeDateTime(2025, 3, 9, 14, 7, 0))) << "start times without seconds";

    // Fields that are no date: false, and the output is 2000-01-01 00:00.
    answer(3, 18, {0, 0, 0, 0, 12, 25});
    // The output gets another value first, so that the 2000 date can be seen to be written. In the
    // positions of the packed form the answer holds month 12 counted from 0, one past December.
    back = 5;
    EXPECT_FALSE(cmd.F3_18_getRtcStopTime(back));
    EXPECT_EQ(back, DateTime2000);
}

TEST_F(N4Test, NamesAndTextsWithoutTerminator)
{
    // Six characters fill the answer: no terminator, nothing read beyond.
    std::copy_n("ABCDEFGHIJKLMNOPQRSTUVWX", 24, n4()->store.quvName.begin());
    // Address 18 is the last one with six characters left in the 24, so the answer is full and a
    // reader looking for a terminator would run on.
    EXPECT_EQ(cmd.F3_13_getQuvName(18), "STUVWX");
    // The rest of the name still holds 0xFF, which reads as a Latin-1 character and is kept. Only
    // the control character becomes a blank.
    n4()->store.cfgName[0] = 0x07;
    n4()->store.cfgName[1] = 'x';
    EXPECT_EQ(cmd.F3_12_getCfgName(0), QString::fromLatin1(" x\xFF\xFF\xFF\xFF")) << "control characters blank, not trimmed";
    n4()->intInfo[0] = 0x01;
    // Unlike the names, this text keeps its control characters.
    EXPECT_EQ(cmd.F1_64_getIntInfo(0).at(0), QChar(1)) << "taken as received";
    EXPECT_EQ(BlePasswordToWord("AB"), 0x20204241u);
    EXPECT_EQ(BlePasswordToWord("951734"), BlePasswordToWord("9517")) << "the first four characters";
    // The bytes are taken from the lowest up: 39 35 31 37 spell "9517".
    EXPECT_EQ(WordToBlePassword(0x37313539), "9517");
}

// Erased floats read as NaN keep their bits when written back, and any NaN stays that NaN.
TEST_F(N4Test, ErasedAndNaNValuesKeepTheirBits)
{
    n4()->store.channels.resize(2);
    n4()->store.channels[1].calP1I = kErased;
    // This NaN differs from the erased pattern, so a write that replaced each NaN with one
    // standard value would be noticed.
    n4()->store.channels[1].level[1].ofs = 0x7FC12345;
    float p1i = 0, ofs = 0;
    cmd.F7_33_GetChannelCalP1I(1, p1i);
    bool enabled = false;
    std::uint8_t format = 0, cfg = 0;
    cmd.F7_13_GetChannelBaseOfs(1, enabled, format, cfg, ofs);
    ASSERT_TRUE(std::isnan(p1i));
    ASSERT_TRUE(std::isnan(ofs));
    // The calibration value and the base offset belong to different sections, 3 and 6, so each
    // gets its own clear and activate.
    cmd.F2_17_clearSection(3);
    cmd.F8_33_SetChannelCalP1I(1, p1i);
    cmd.F2_16_activateSection(3);
    cmd.F2_17_clearSection(6);
    cmd.F8_7_SetChannelBaseOfs(1, ofs);
    // A signalling NaN turns into 0x7FC00001 if anything quiets it on the way. Passing it through
    // the write shows that the bits are sent untouched.
    cmd.F8_21_setLimitL1(1, fromBits(0x7F800001));
    cmd.F2_16_activateSection(6);
    const auto cmds = sim->commands();
    // Searches from the newest request back, so the last write with this sub-code counts, and
    // takes the four value bytes from byte 3 on. It returns 0 if there was none, which matches
    // none of the expected values.
    const auto le32Of = [&](int sub) {
        for (auto it = cmds.rbegin(); it != cmds.rend(); ++it)
            if (it->code() == 8 && it->sub() == sub)
                return quvsim::le32(&it->bytes[3]);
        return 0u;
    };
    EXPECT_EQ(le32Of(33), kErased);
    EXPECT_EQ(le32Of(7), 0x7FC12345u);
    EXPECT_EQ(le32Of(21), 0x7F800001u) << "a signalling NaN is not quieted";
    // The last request is the activation of section 6, so this says that the section was accepted.
    EXPECT_EQ(cmds.back().note, "") << "section 6 is the base level";
    // The limit went outside its own section (9): the logger's log says so.
    bool flagged = false;
    for (const auto& e : cmds)
        flagged |= e.code() == 8 && e.sub() == 21 && e.note == "write outside section 9";
    EXPECT_TRUE(flagged);
}

TEST_F(N4Test, SharedGroupsAgainstTheLogger)
{
    // Task, channel and raw value are put straight into the simulator's store, so the reads below
    // don't depend on any write command.
    quvsim::T2Task task;
    task.id = 0x0203;
    task.channelCount = 2;
    task.rate = 1024;
    // The fifth character is a zero byte. It must come out as a blank and not end the name.
    task.name = {'F', 'l', 'o', 'w', 0x00, ' ', ' ', ' '};
    n4()->store.tasks = {task};
    quvsim::T2Channel ch;
    // In 0xA007 the low part gives channel number 7, 0x8000 enables it, and 0x2000 makes it sensor
    // kind 1.
    ch.ctrlWord = 0xA007; // enabled, plug-in sensor of the first kind
    ch.measValue = bits(21.5f);
    n4()->store.channels = {ch};
    n4()->flexSerials = {0x01020304};
    n4()->raw = {-5};

    std::uint8_t count = 0;
    cmd.F5_0_GetTasks(count);
    EXPECT_EQ(count, 1);
    QString n1, n2;
    cmd.F5_16_GetTaskName1(0, n1);
    cmd.F5_17_GetTaskName2(0, n2);
    // The name comes in two halves of four characters. The second consists of the zero byte and
    // three blanks.
    EXPECT_EQ(n1 + n2, "Flow    ") << "not trimmed, controls as blanks";
    std::uint16_t id = 0;
    bool enabled = false, math = false;
    std::uint8_t flex = 0;
    float gain = 0;
    cmd.F7_4_GetChannelCtrlGain(0, id, enabled, math, flex, gain);
    EXPECT_EQ(std::vector<int>({id, enabled, math, flex}), std::vector<int>({7, 1, 0, 1}));
    // The gain was not set above, so 1.0 is what a new simulated channel starts with.
    EXPECT_EQ(gain, 1.0f);
    std::uint32_t sn = 0;
    cmd.F7_50_getFlexChannelSN(0, sn);
    EXPECT_EQ(sn, 0x01020304u);
    float value = 0;
    cmd.F1_48_getMeasurement(0, value);
    EXPECT_EQ(value, 21.5f);
    std::int16_t r0 = 0, r1 = 0, r2 = 0;
    cmd.F1_48_getMeasurements(0, 0, 0, r0, r1, r2);
    // The raw list has one entry, for channel 0, and the first of the three values is the one
    // checked.
    EXPECT_EQ(r0, -5);

    // The new rate is written inside section 1, activated and then followed by a reset, the order
    // in which the display settings above came into effect too.
    cmd.F2_17_clearSection(1);
    cmd.F6_2_SetTaskMeasRate(0, 2048);
    cmd.F8_48_SetRecordCfg(0, 0, 1);
    cmd.F8_49_SetRecordRate(0, 0, 0);
    cmd.F2_16_activateSection(1);
    cmd.F2_128_reset();
    // The read below has to come after the unanswered reset has been received, so the log is
    // awaited first.
    ASSERT_TRUE(sim->waitFor([](const auto& log) { return quvtest::countCommands(log, 2, 128) == 1; }, 2000));
    std::uint16_t config = 0;
    std::uint32_t rate = 0;
    cmd.F5_2_GetTaskConfigMeasRate(0, config, rate);
    EXPECT_EQ(rate, 2048u);
    expectNoNotes();

    // Memory: the format, the erase guard and a page of the second family's ring.
    const std::uint8_t eLo = firmware::kEraseGuard & 0xFF, eHi = firmware::kEraseGuard >> 8;
    // The simulator reports busy once after the erase and ready from then on.
    n4()->busyPolls = 1;
    cmd.F10_1_WakeUp();
    cmd.F10_6_EraseSector(2);
    // The sector number stands in bytes 3 and 4 and the guard word in bytes 5 and 6, both low byte
    // first.
    EXPECT_EQ(lastRequest(), (Req{0x8A, 6, 1, 2, 0, eLo, eHi}));
    // Busy, then ready; a poll the link had to repeat under load counts one more busy answer.
    EXPECT_TRUE(cmd.F10_3_IsBusy());
    // One poll was already used up above. The first poll here is normally ready, and the limit of
    // 2 leaves room for one repeated request.
    EXPECT_LE(quvtest::pollsUntilReady(cmd), 2);
    cmd.F10_2_Sleep();
    n4()->pages[100][0] = 0x20;
    n4()->ramPage.assign(1056, 0x5A);
    // The page size has to be set before the page is read, because the request carries it as the
    // length to send.
    cmd.setMemoryPageSize(1056);
    cmd.readMemoryPage(100);
    EXPECT_EQ(cmd.getMemoryPagePointer()[0], 0x20);
    // The packet needs two bytes more than the 1056 of the page. Byte 0 holds the code, so the
    // data runs from byte 1 to byte 1056, and both ends are checked.
    TPacket ram(1058);
    cmd.F11_1_ReadRamPage(ram);
    EXPECT_EQ(ram.byteAt(1), 0x5A);
    EXPECT_EQ(ram.byteAt(1056), 0x5A);
    expectNoNotes();
}

TEST_F(N4Test, FactoryGroupTakesTheConfiguredAccessCode)
{
    // 12345 is 0x3039, sent low byte first as 39 30. The simulator expects another code, so the
    // request is well formed but refused.
    cmd.setFactoryAccessCode(12345);
    cmd.F15_0_ActivateFactoryMode();
    EXPECT_EQ(lastRequest(), (Req{0x8F, 0, 0, 0x39, 0x30, 0, 0}));
    EXPECT_EQ(sim->commands().back().note, "wrong access code");
    RegistryConfig.iRegFactoryAccessCode = 51672;
    // The configured code is set before this second command set is built, and no code is given to
    // it directly, so it has to come from RegistryConfig. Both sets share the one link.
    TCommandQUVN4 fresh;
    fresh.setTransfer(&link);
    fresh.F15_0_ActivateFactoryMode();
    EXPECT_TRUE(n4()->factoryMode());
    fresh.F15_12_setIntInfo(0, "AB");
    // The text is filled up with blanks to the four characters a request carries.
    EXPECT_EQ(lastRequest(), (Req{0x8F, 12, 0, 'A', 'B', ' ', ' '}));
}

TEST_F(N4Test, OutOfRangeArgumentsAreRefusedBeforeSending)
{
    TPacket tiny(4);
    // Many cases use the first value past a limit. Channels and tasks have to fit one byte, and
    // screen and element four bits each. Delay element 127 would need address 2 + 2 * 127 = 256,
    // which no longer fits a byte. Name address 21 would write four characters past the 24. Cases
    // without an error code of their own raise tecNO_QUV_EXCEPTION.
    const struct {
        const char* name;
        std::function<void()> call;
        TQuvExceptionCode code;
    } cases[] = {
        {"channel 256", [&] { QString s; cmd.F7_2_GetChannelName(256, s); }, tecCHANNEL_INVALID},
        {"measurement channel", [&] { float v; cmd.F1_48_getMeasurement(-1, v); }, tecCHANNEL_INVALID},
        {"three measurements", [&] { std::int16_t a, b, c; cmd.F1_48_getMeasurements(0, 300, 1, a, b, c); }, tecCHANNEL_INVALID},
        {"flex SN channel", [&] { std::uint32_t sn; cmd.F7_50_getFlexChannelSN(256, sn); }, tecCHANNEL_INVALID},
        {"math channel", [&] { cmd.F4_70_setMathControl(256, 0, 0, 0); }, tecCHANNEL_INVALID},
        {"task 256", [&] { cmd.F6_2_SetTaskMeasRate(256, 1); }, tecTASK_INVALID},
        {"factory task 16", [&] { cmd.F15_17_setTaskName1(16, "x"); }, tecTASK_INVALID},
        {"page 8192", [&] { cmd.F11_0_ReadPage(8192); }, tecNO_QUV_EXCEPTION},
        {"RAM page packet too small", [&] { cmd.F11_1_ReadRamPage(tiny); }, tecNO_QUV_EXCEPTION},
        {"display screen 16", [&] { cmd.F4_33_setViewTableChannels(16, 0, 1, 2, 3, 4); }, tecNO_QUV_EXCEPTION},
        {"display element 16", [&] { float v; cmd.F3_36_getViewGraphicConfig(0, 16, v); }, tecNO_QUV_EXCEPTION},
        {"display element -1", [&] { cmd.F4_37_setViewGraphicChannels(0, -1, 0, 0, 0, 0); }, tecNO_QUV_EXCEPTION},
        {"delay element 127", [&] { cmd.F4_72_setDelay(127, 1); }, tecNO_QUV_EXCEPTION},
        {"angle element -1", [&] { std::int16_t a, b; cmd.F3_72_getAngleFromTo(-1, a, b); }, tecNO_QUV_EXCEPTION},
        {"name address 21", [&] { cmd.F4_13_setQuvName(21, "x"); }, tecNO_QUV_EXCEPTION},
        {"cfg name address 255", [&] { cmd.F4_12_setCfgName(255, "x"); }, tecNO_QUV_EXCEPTION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        quvtest::expectRaises(c.call, c.code);
    }
    // The log is still empty after all cases, so each refusal came before anything was sent and
    // not from the logger.
    EXPECT_TRUE(sim->commands().empty());
}

// A logger that answers with another layout, a wrong code or a broken frame.
TEST_F(N4Test, BadAnswers)
{
    // The first family's table behind a second-family command set: the fields are read from
    // this family's positions, nothing beyond the frame.
    auto t2sim = quvtest::startSim();
    // This simulator and its link stand beside the fixture's. The link is declared after the
    // simulator, so it is destroyed first and does not talk to one that is gone.
    ASSERT_TRUE(t2sim);
    quvsim::SimQUVT2 t2(*t2sim);
    TTransferCom t2link;
    t2link.setTiming(quvtest::fastTiming());
    t2link.openComport(QString::fromStdString(t2sim->slavePath()));
    TCommandQUVN4 onT2;
    onT2.setTransfer(&t2link);
    std::uint8_t recError = 0, taError = 0, res = 0xEE;
    std::uint16_t state = 0, cfg = 0, accu = 0;
    onT2.F1_16_getState(recError, taError, state);
    EXPECT_EQ(std::vector<int>({recError, taError, state}), std::vector<int>({7, 0, 0x0304}));
    onT2.F1_4_getCfg(cfg, accu);
    EXPECT_EQ(std::vector<int>({cfg, accu}), std::vector<int>({0x1001, 0x0203}));
    // The result 5 is put where the first family sends it, in b2. This command set reads b1 and
    // must report what stands there, 0, rather than search for it.
    t2sim->locked(t2)->startRes = 5;
    onT2.F2_8_startRecord(res);
    EXPECT_EQ(res, 0) << "the first family's result byte is b2";
    // The RAM page request works for both families: the answer starts with the code, 11, here too.
    TPacket ram(1058);
    onT2.F11_1_ReadRamPage(ram);
    EXPECT_EQ(ram.byteAt(0), 11);

    // Wrong code: an error, outputs untouched.
    sim->injectFault(Fault::WrongCode, 1, 3);
    std::uint16_t kind = 0xBEEF;
    // An intact frame with another command's code raises an error at once. It is not asked for
    // again, which the count at the end relies on.
    quvtest::expectRaises([&] { cmd.F3_79_0_getKeType(kind); }, tecCOMMAND_ANSWER);
    EXPECT_EQ(kind, 0xBEEF);
    // A short answer and a broken CRC are not taken: the link asks again and gets the answer.
    sim->injectFault(Fault::Short, 1, 3);
    // The two faults are used up one after the other: the first try gets the short frame, the
    // second the broken CRC and the third the proper answer.
    sim->injectFault(Fault::WrongCrc, 1, 3);
    cmd.F3_79_0_getKeType(kind);
    EXPECT_EQ(kind, 2);
    // One request with the wrong code, then two faulty tries and the good one make four.
    EXPECT_EQ(quvtest::countCommands(sim->commands(), 3, 79), 4);
}

// quvsim as scripts/run starts it: a second-family logger whose WLAN module reaches the networks
// it is given and starts with the first one's name and key, or one with a BLE module; its live
// values move with its clock (here sixty times as fast), or stay put with --flat.
TEST(QuvsimTool, NetworksBleAndLiveValues)
{
    struct Case {
        const char* name;
        QStringList args;
        std::uint16_t keType;
        bool moving;
    };
    const Case cases[] = {
        {"WLAN with two networks", {"--ap", "Lab:k-lab", "--ap", "Office:k-office"}, 2, true},
        {"BLE, flat values", {"--ble", "--flat"}, 1, false},
    };
    // The tool is started as a program of its own, so its path comes from the environment the
    // tests run in.
    const QString bin = qEnvironmentVariable("QUV_TEST_BINARY_DIR") + QStringLiteral("/tests/quvsim");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess sim;
        sim.start(bin, QStringList{"--class", "0x6617", "--version", "0x0218", "--speed", "60"} + c.args);
        // The first line the tool prints is the path of its pseudo-terminal, so nothing can be
        // opened before that line arrives.
        ASSERT_TRUE(sim.waitForReadyRead(10000));
        TTransferCom link;
        link.setTiming(quvtest::fastTiming());
        link.openComport(QString::fromUtf8(sim.readLine()).trimmed());
        TCommandQUVN4 cmd;
        cmd.setTransfer(&link);
        std::uint16_t keType = 0;
        cmd.F3_79_0_getKeType(keType);
        EXPECT_EQ(keType, c.keType);
        // Module type 2 is WLAN and 1 is BLE. Request 2/40 is shared by both, but the answer has
        // to be read with the layout of the module present.
        if (keType == 2) {
            std::uint16_t state = 0;
            std::uint8_t moduleState = 0, result = 0, error = 0;
            std::int16_t rssi = 0;
            cmd.F2_40_controlWLAN(1, state, moduleState, result, rssi, error);
            EXPECT_EQ(std::vector<int>({state, moduleState, result}), std::vector<int>({0x0060, 2, 7}));
        } else {
            std::uint8_t state = 0, state2 = 0;
            std::uint16_t moduleState = 0;
            cmd.F2_40_controlBLE(1, state, state2, moduleState);
            EXPECT_EQ(state, 2) << "advertising";
        }
        float before = 0, after = 0;
        cmd.F1_48_getMeasurement(0, before);
        // Half a second at sixty times the speed is 30 s on the simulator's clock, enough for a
        // live value to move. With --flat both readings must be exactly equal.
        QThread::msleep(500);
        cmd.F1_48_getMeasurement(0, after);
        EXPECT_EQ(before != after, c.moving) << before << " " << after;
        // The port is closed before the process on its other end goes away. The wait lets the tool
        // end by itself, since QProcess kills a program that is still running when it is
        // destroyed.
        link.closeComport();
        sim.terminate();
        sim.waitForFinished(5000);
    }
}
