/*
 * Turns fuzzer bytes into calls of a logger's commands. RunFrameCalls ties one command object to a
 * FakeLink, builds the family's list of lambdas and lets a byte pick the next lambda, while the
 * answer to that call is taken from the same bytes. The lambdas write into one shared
 * FrameCallOutputs, so a call starts with whatever the earlier ones left there. A call's place in
 * its list is its selector, with the family's own calls first and the shared ones behind them.
 */
#pragma once
// The reading commands of each family, in one table per family for the frame fuzzers and their
// seeds.

#include "FakeLink.h"
#include "comm/uCommandQUVN4.h"
#include "comm/uCommandQUVT2.h"
#include "core/ucQuvDateTime.h"

#include <QString>
#include <functional>
#include <vector>

namespace quvfuzz {

// Scratch storage for results, reused by calls whose parameters have the same type; the values are
// not checked here. ch is the exception: the calls read it as an argument, and RunFrameCalls sets
// it once per input.
struct FrameCallOutputs {
    std::uint8_t b8 = 0, c8 = 0;
    std::uint8_t d[6] = {};
    std::uint16_t a16 = 0, b16 = 0, c16 = 0;
    std::int16_t s16 = 0, t16 = 0, u16 = 0;
    std::uint32_t a32 = 0;
    float f = 0;
    bool flag = false, flag2 = false;
    QString text;
    quv::TDateTime when = 0;
    quv::TPacket page;
    int ch = 0; // the channel or task the calls ask for
};

using FrameCallList = std::vector<std::function<void()>>;

// The reading commands both families share. Captured by reference: cmd and o belong to the
// caller and outlive the calls.
inline void AddSharedFrameCalls(quv::TCommandQUV& cmd, FrameCallOutputs& o, FrameCallList& calls)
{
    // d, cmd and o are references, so the lambdas reach the caller's objects and go on working
    // after this function has returned. A local array in place of d would be gone by then.
    auto& d = o.d;
    // Appending keeps the family's own calls at the low selectors. Adding, removing or moving an
    // entry changes which call a byte selects, so stored inputs then run other calls.
    calls.insert(calls.end(), {
        [&] { cmd.F1_32_GetRecordStateCap(o.b8, o.c8, o.a16, o.b16); },
        [&] { o.text = cmd.F1_64_getIntInfo(0); },
        [&] { cmd.F5_0_GetTasks(o.b8); },
        [&] { cmd.F5_1_GetTaskInfo(o.ch, o.a16, o.b16, o.b8, o.c8); },
        [&] { cmd.F5_2_GetTaskConfigMeasRate(o.ch, o.a16, o.a32); },
        [&] { cmd.F5_3_GetTaskMeasRateMin(o.ch, o.a32); },
        [&] { cmd.F5_4_GetTaskPreTime(o.ch, o.a32); },
        [&] { cmd.F5_5_getTaskOptions(o.ch, o.a32); },
        [&] { cmd.F5_16_GetTaskName1(o.ch, o.text); },
        [&] { cmd.F5_17_GetTaskName2(o.ch, o.text); },
        [&] { cmd.F7_0_GetChannels(o.b8); },
        [&] { cmd.F7_2_GetChannelName(o.ch, o.text); },
        [&] { cmd.F7_3_GetChannelUnit(o.ch, o.text); },
        [&] { cmd.F7_5_GetChannelOfs(o.ch, o.b8, o.c8, o.f); },
        [&] { cmd.F7_6_GetChannelDeviceName(o.ch, o.text); },
        [&] { cmd.F7_7_GetChannelDeviceUnit(o.ch, o.text); },
        [&] { cmd.F7_8_GetChannelDeviceGain(o.ch, o.a16, o.f); },
        [&] { cmd.F7_9_GetChannelDeviceOfs(o.ch, o.b8, o.c8, o.f); },
        [&] { cmd.F7_10_GetChannelBaseName(o.ch, o.text); },
        [&] { cmd.F7_11_GetChannelBaseUnit(o.ch, o.text); },
        [&] { cmd.F7_12_GetChannelBaseGain(o.ch, o.a16, o.f); },
        [&] { cmd.F7_13_GetChannelBaseOfs(o.ch, o.flag, o.b8, o.c8, o.f); },
        [&] { cmd.F7_14_GetChannelDispName(o.ch, o.text); },
        [&] { cmd.F7_15_GetChannelDispUnit(o.ch, o.text); },
        [&] { cmd.F7_16_GetChannelDispGain(o.ch, o.a16, o.f); },
        [&] { cmd.F7_17_GetChannelDispOfs(o.ch, o.flag, o.b8, o.c8, o.f); },
        [&] { cmd.F7_21_getLimitSettingsAndL1(o.ch, o.b8, o.c8, o.f); },
        [&] { cmd.F7_22_getLimitL2(o.ch, o.f); },
        [&] { cmd.F7_32_GetChannelCalP1S(o.ch, o.flag, o.f); },
        [&] { cmd.F7_33_GetChannelCalP1I(o.ch, o.f); },
        [&] { cmd.F7_34_GetChannelCalP2S(o.ch, o.f); },
        [&] { cmd.F7_35_GetChannelCalP2I(o.ch, o.f); },
        [&] { cmd.F7_48_GetRecordCfgRate(o.ch, o.b8, o.c8, o.a16, o.b16); },
        [&] { cmd.F10_3_IsBusy(); },
        [&] { cmd.F10_5_GetFormatType(); },
        [&] { cmd.F11_0_ReadPage(o.ch); },
        [&] { cmd.F15_8_GetCfg(o.a16); },
        [&] { cmd.F15_16_getTaskConfig0(o.ch, o.b8, o.c8, o.a16); },
        [&] { cmd.F15_16_getTaskConfig1(o.ch, o.a16, o.b16); },
        [&] { cmd.F15_16_getTaskConfig2(o.ch, o.a16, o.b16); },
        [&] { cmd.F15_16_getTaskName1(o.ch, o.text); },
        [&] { cmd.F15_16_getTaskName2(o.ch, o.text); },
        [&] { cmd.F15_18_GetDisabledTask(o.ch, o.b8); },
        [&] { cmd.F15_20_GetTasksCtrl(d[0], d[1], d[2], d[3]); },
        [&] { cmd.F15_21_GetTaskInfo(o.ch, o.a16, o.b16, o.b8, o.c8); },
    });
}

// The list borrows cmd and o, so both must stay alive and in place while it is used. With 24 calls
// here and 45 shared ones, a selector byte is taken modulo 69: 24 reaches the first shared call,
// and 70 wraps round to F1_3_GetSN.
inline FrameCallList FrameCalls(quv::TCommandQUVT2& cmd, FrameCallOutputs& o)
{
    FrameCallList calls = {
        [&] { cmd.F1_2_GetMaxBaudrate(o.b8); },
        [&] { cmd.F1_3_GetSN(o.a32, o.a16); },
        [&] { cmd.F1_4_0_getCfg(o.a16, o.b16, o.c16); },
        [&] { cmd.F1_4_2_getAccuInfo(o.a16); },
        [&] { cmd.F1_16_GetState(o.a16, o.b8, o.b16); },
        [&] { cmd.F1_20_GetSDInfo(o.b8, o.c8, o.a16, o.b16); },
        [&] { cmd.F1_21_GetSDInfo2(o.a32, o.a16); },
        [&] { cmd.F1_32_GetRecordState(o.b8, o.a16, o.b16); },
        [&] { cmd.F1_33_GetRecordPages(o.a16, o.b16); },
        [&] { cmd.F1_48_GetMeasurement(o.ch, o.b8, o.f); },
        [&] { cmd.F3_1_getCfgTimeUTC(o.when); },
        [&] { cmd.F3_1_getCfgTimeLocal(o.when); },
        [&] { cmd.F3_2_GetRecordMode(o.b8, o.c8, o.a16); },
        [&] { o.text = cmd.F3_12_GetCfgName(0); },
        [&] { o.text = cmd.F3_13_GetQuvName(0); },
        [&] { cmd.F3_16_GetRtcTimeUTC(o.when); },
        [&] { cmd.F3_16_GetRtcTimeLocal(o.when); },
        [&] { cmd.F3_17_GetRtcStartTimeUTC(o.when); },
        [&] { cmd.F3_17_GetRtcStartTimeLocal(o.when); },
        [&] { cmd.F3_18_GetRtcStopTimeUTC(o.when); },
        [&] { cmd.F3_18_GetRtcStopTimeLocal(o.when); },
        [&] { cmd.F3_24_getLimitCfg(o.a16); },
        [&] { cmd.F7_4_GetChannelCtrlGain(o.ch, o.a16, o.flag, o.flag2, o.f); },
        [&] { cmd.F11_1_ReadRamPage(); },
    };
    AddSharedFrameCalls(cmd, o, calls);
    return calls;
}

// A name of its own, in place of an overload of FrameCalls, lets either function be handed to
// RunFrameCalls by name, since CallsOf could not be deduced from an overloaded one. With 57 calls
// here and 45 shared ones the modulus is 102; a list longer than 256 would have entries no
// selector byte can reach.
inline FrameCallList FrameCallsQUVN4(quv::TCommandQUVN4& cmd, FrameCallOutputs& o)
{
    auto& d = o.d;
    // o.ch can be 0 to 15 when RunFrameCalls sets it, and o.ch & 1 narrows it to 0 or 1 for some
    // of the calls. F2_8_startRecord and the F2_40 calls can stand among the readers because
    // FakeLink discards what is sent and takes the answer from the input.
    FrameCallList calls = {
        [&] { cmd.F1_2_getMaxBaudrateIndex(o.b8); },
        [&] { cmd.F1_3_getSN(o.a32, o.a16); },
        [&] { cmd.F1_4_getCfg(o.a16, o.b16); },
        [&] { cmd.F1_16_getState(o.b8, o.c8, o.a16); },
        [&] { cmd.F1_32_getRecordState(o.b8, o.a16, o.b16); },
        [&] { cmd.F1_48_getMeasurement(o.ch, o.f); },
        [&] { cmd.F1_48_getMeasurements(o.ch, 0, 1, o.s16, o.t16, o.u16); },
        [&] { cmd.F2_0_selectMission(0, o.b8); },
        [&] { cmd.F2_8_startRecord(o.b8); },
        [&] { cmd.F2_40_controlWLAN(0, o.a16, o.b8, o.c8, o.s16, o.b8); },
        [&] { cmd.F2_40_controlBLE(0, o.b8, o.c8, o.a16); },
        [&] { cmd.F3_1_0_getCfgTimeLocal(o.when); },
        [&] { cmd.F3_1_1_getVarCfgTimeLocal(o.when); },
        [&] { cmd.F3_2_GetRecordControl(o.ch & 1, d[0], d[1], d[2], d[3]); },
        [&] { cmd.F3_24_getLimitCfg(o.a16); },
        [&] { o.text = cmd.F3_12_getCfgName(0); },
        [&] { o.text = cmd.F3_13_getQuvName(0); },
        [&] { cmd.F3_16_getRtcTime(o.when); },
        [&] { cmd.F3_16_getRtcTimeLocal(o.when); },
        [&] { cmd.F3_16_1_getRtcUTC(o.s16, o.b8, o.flag); },
        [&] { cmd.F3_17_getRtcStartTime(o.when); },
        [&] { cmd.F3_17_getRtcStartTimeLocal(o.when); },
        [&] { cmd.F3_18_getRtcStopTime(o.when); },
        [&] { cmd.F3_18_getRtcStopTimeLocal(o.when); },
        [&] { cmd.F3_32_getDisplayInfo(o.b8, o.c8, o.a16); },
        [&] { cmd.F3_33_getViewTableChannels(0, o.ch & 1, d[0], d[1], d[2], d[3]); },
        [&] { cmd.F3_33_getDisplayChannels(0, d[0], d[1], d[2], d[3], d[4], d[5]); },
        [&] { cmd.F3_36_getViewGraphicConfig(o.ch & 1, 0, o.b8, o.c8); },
        [&] { cmd.F3_36_getViewGraphicConfig(o.ch & 1, 1, o.f); },
        [&] { cmd.F3_37_getViewGraphicChannels(1, 0, d[0], d[1], d[2], d[3]); },
        [&] { cmd.F3_48_getChannelMapping(0, d[0], d[1], d[2], d[3], d[4], d[5]); },
        [&] { cmd.F3_49_getExtSensorInfo(o.b8, o.c8); },
        [&] { cmd.F3_49_getExtSensorAddr(o.ch & 1, d[0], d[1], d[2], d[3]); },
        [&] { cmd.F3_50_getLcdCfg(o.b8, o.c8, o.a16); },
        [&] { cmd.F3_64_getEvents(o.b8); },
        [&] { cmd.F3_65_getEventChannelAndLimit1(0, o.b8, o.f); },
        [&] { cmd.F3_66_getEventModeAndLimit2(0, o.b8, o.f); },
        [&] { cmd.F3_70_getMathControl(o.ch, o.b8, o.c8, d[0]); },
        [&] { cmd.F3_72_0_getIDCtrl(o.a16, o.b16); },
        [&] { cmd.F3_72_1_getOnOff(o.a16, o.b16); },
        [&] { cmd.F3_72_getDelay(o.ch, o.a16); },
        [&] { cmd.F3_72_getAngleFromTo(o.ch, o.s16, o.t16); },
        [&] { cmd.F3_79_0_getKeType(o.a16); },
        [&] { cmd.F3_80_0_getBLEVersion(o.a16, o.b16, o.c16); },
        [&] { cmd.F3_80_1_getBLECfg(o.a16, o.b16); },
        [&] { cmd.F3_80_2_getBLETime(o.a16, o.b16); },
        [&] { cmd.F3_80_3_getBLEPassword(o.a32); },
        [&] { cmd.F3_80_10_getWLANVersion(o.a16, o.b16); },
        [&] { cmd.F3_80_11_getWLANVersion(o.a16, o.b16); },
        [&] { cmd.F3_80_12_getWLANCfg(o.a16, o.b16); },
        [&] { cmd.F3_80_13_getWLANTime(o.a16, o.b16); },
        [&] { cmd.F3_80_14_getWLANTime2(o.a16, o.b16); },
        [&] { cmd.F7_4_GetChannelCtrlGain(o.ch, o.a16, o.flag, o.flag2, o.b8, o.f); },
        [&] { cmd.F7_50_getFlexChannelSN(o.ch, o.a32); },
        [&] { cmd.F7_90_ReadFlexEE(o.ch, 0, o.b8); },
        [&] { cmd.F7_91_isFlexConfigChanged(); },
        [&] { cmd.F11_1_ReadRamPage(o.page); },
    };
    AddSharedFrameCalls(cmd, o, calls);
    return calls;
}

// One fuzz input: the first byte chooses the check mode and the channel, each further byte the
// next call; the calls' answers come from the input.
template <class Command, class CallsOf>
int RunFrameCalls(const std::uint8_t* data, std::size_t size, CallsOf callsOf)
{
    // This function and the link read from the same cursor, so selectors and answers alternate in
    // one stream. How many bytes a call consumes decides which byte selects the next one.
    FuzzInput in(data, size);
    // Bit 0 turns on the CRC correction and the upper four bits become ch; bits 1 to 3 have no
    // effect. 0x31 gives corrected answers and ch 3. Empty input reads as 0, and the loop below
    // does not start.
    const std::uint8_t mode = in.byte();
    FakeLink link(in, (mode & 1) != 0);
    Command cmd;
    // cmd is given a plain pointer, so link has to outlive it; declaring link first ensures that,
    // as locals are destroyed in reverse order.
    cmd.setTransfer(&link);
    FrameCallOutputs outputs;
    outputs.ch = mode >> 4;
    const auto calls = callsOf(cmd, outputs);
    // Each round takes at least the selector byte, so the input shrinks with every call.
    while (in.left() > 0) {
        const std::size_t which = in.byte() % calls.size();
        // EQuv is an expected end of a call: FakeLink throws it with tecCANCEL once the bytes run
        // out, and the loop then stops. If bytes are left, the next selector is read. Other
        // exception types are not caught here, so they leave the function and surface in the
        // fuzzer.
        try {
            calls[which]();
        } catch (const quv::EQuv&) {
        }
    }
    return 0;
}

} // namespace quvfuzz
