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

struct FrameCallOutputs {
    std::uint8_t b8 = 0, c8 = 0;
    std::uint16_t a16 = 0, b16 = 0, c16 = 0;
    std::int16_t s16 = 0, t16 = 0, u16 = 0;
    std::uint32_t a32 = 0;
    float f = 0;
    bool flag = false, flag2 = false;
    QString text;
    quv::TDateTime when = 0;
    int ch = 0; // the channel or task the calls ask for
};

inline std::vector<std::function<void()>> FrameCalls(quv::TCommandQUVT2& cmd, FrameCallOutputs& o)
{
    // Captured by reference: cmd and o belong to the caller and outlive the calls.
    return {
        [&] { cmd.F1_2_GetMaxBaudrate(o.b8); },
        [&] { cmd.F1_3_GetSN(o.a32, o.a16); },
        [&] { cmd.F1_4_0_getCfg(o.a16, o.b16, o.c16); },
        [&] { cmd.F1_16_GetState(o.a16, o.b8, o.b16); },
        [&] { cmd.F1_20_GetSDInfo(o.b8, o.c8, o.a16, o.b16); },
        [&] { cmd.F1_32_GetRecordStateCap(o.b8, o.c8, o.a16, o.b16); },
        [&] { cmd.F1_33_GetRecordPages(o.a16, o.b16); },
        [&] { cmd.F1_48_GetMeasurement(o.ch, o.b8, o.f); },
        [&] { o.text = cmd.F1_64_getIntInfo(0); },
        [&] { cmd.F3_1_getCfgTimeUTC(o.when); },
        [&] { cmd.F3_1_getCfgTimeLocal(o.when); },
        [&] { cmd.F3_2_GetRecordMode(o.b8, o.c8, o.a16); },
        [&] { o.text = cmd.F3_12_GetCfgName(0); },
        [&] { o.text = cmd.F3_13_GetQuvName(0); },
        [&] { cmd.F3_16_GetRtcTimeLocal(o.when); },
        [&] { cmd.F3_17_GetRtcStartTimeUTC(o.when); },
        [&] { cmd.F3_18_GetRtcStopTimeLocal(o.when); },
        [&] { cmd.F3_24_getLimitCfg(o.a16); },
        [&] { cmd.F5_0_GetTasks(o.b8); },
        [&] { cmd.F5_1_GetTaskInfo(o.ch, o.a16, o.b16, o.b8, o.c8); },
        [&] { cmd.F5_2_GetTaskConfigMeasRate(o.ch, o.a16, o.a32); },
        [&] { cmd.F5_16_GetTaskName1(o.ch, o.text); },
        [&] { cmd.F7_0_GetChannels(o.b8); },
        [&] { cmd.F7_2_GetChannelName(o.ch, o.text); },
        [&] { cmd.F7_4_GetChannelCtrlGain(o.ch, o.a16, o.flag, o.flag2, o.f); },
        [&] { cmd.F7_13_GetChannelBaseOfs(o.ch, o.flag, o.b8, o.c8, o.f); },
        [&] { cmd.F7_21_getLimitSettingsAndL1(o.ch, o.b8, o.c8, o.f); },
        [&] { cmd.F7_32_GetChannelCalP1S(o.ch, o.flag, o.f); },
        [&] { cmd.F7_48_GetRecordCfgRate(o.ch, o.b8, o.c8, o.a16, o.b16); },
        [&] { cmd.F10_3_IsBusy(); },
        [&] { cmd.F10_5_GetFormatType(); },
        [&] { cmd.F11_0_ReadPage(o.ch); },
        [&] { cmd.F15_8_GetCfg(o.a16); },
    };
}

inline std::vector<std::function<void()>> FrameCallsQUVN4(quv::TCommandQUVN4& cmd, FrameCallOutputs& o)
{
    std::uint8_t a = 0, b = 0, c = 0, d = 0;
    return {
        [&] { cmd.F1_4_getCfg(o.a16, o.b16); },
        [&] { cmd.F1_16_getState(o.b8, o.c8, o.a16); },
        [&] { cmd.F1_32_GetRecordStateCap(o.b8, o.c8, o.a16, o.b16); },
        [&] { cmd.F1_48_getMeasurement(o.ch, o.f); },
        [&] { cmd.F1_48_getMeasurements(o.ch, 0, 1, o.s16, o.t16, o.u16); },
        [&] { cmd.F2_8_startRecord(o.b8); },
        [&] { cmd.F2_40_controlWLAN(0, o.a16, o.b8, o.c8, o.s16, o.b8); },
        [&] { cmd.F2_40_controlBLE(0, o.b8, o.c8, o.a16); },
        [&] { cmd.F3_1_0_getCfgTimeLocal(o.when); },
        [&] { cmd.F3_2_GetRecordControl(false, o.b8, o.c8, o.b8, o.c8); },
        [&] { o.text = cmd.F3_13_getQuvName(0); },
        [&] { cmd.F3_16_getRtcTime(o.when); },
        [&] { cmd.F3_16_getRtcTimeLocal(o.when); },
        [&] { cmd.F3_16_1_getRtcUTC(o.s16, o.b8, o.flag); },
        [&] { cmd.F3_17_getRtcStartTime(o.when); },
        [&] { cmd.F3_32_getDisplayInfo(o.b8, o.c8, o.a16); },
        [&, a, b, c, d]() mutable { cmd.F3_33_getViewTableChannels(0, o.ch & 1, a, b, c, d); },
        [&] { cmd.F3_36_getViewGraphicConfig(o.ch & 1, 1, o.f); },
        [&, a, b, c, d]() mutable { cmd.F3_37_getViewGraphicChannels(1, 0, a, b, c, d); },
        [&] { cmd.F3_65_getEventChannelAndLimit1(0, o.b8, o.f); },
        [&] { cmd.F3_72_getAngleFromTo(o.ch, o.s16, o.t16); },
        [&] { cmd.F3_79_0_getKeType(o.a16); },
        [&] { cmd.F3_80_0_getBLEVersion(o.a16, o.b16, o.c16); },
        [&] { cmd.F3_80_3_getBLEPassword(o.a32); },
        [&] { cmd.F3_80_12_getWLANCfg(o.a16, o.b16); },
        [&] { cmd.F5_1_GetTaskInfo(o.ch, o.a16, o.b16, o.b8, o.c8); },
        [&] { cmd.F5_16_GetTaskName1(o.ch, o.text); },
        [&] { cmd.F7_0_GetChannels(o.b8); },
        [&] { cmd.F7_2_GetChannelName(o.ch, o.text); },
        [&] { cmd.F7_4_GetChannelCtrlGain(o.ch, o.a16, o.flag, o.flag2, o.b8, o.f); },
        [&] { cmd.F7_13_GetChannelBaseOfs(o.ch, o.flag, o.b8, o.c8, o.f); },
        [&] { cmd.F7_33_GetChannelCalP1I(o.ch, o.f); },
        [&] { cmd.F7_50_getFlexChannelSN(o.ch, o.a32); },
        [&] { cmd.F7_91_isFlexConfigChanged(); },
        [&] { cmd.F10_3_IsBusy(); },
        [&] { cmd.F11_0_ReadPage(o.ch); },
    };
}

// One fuzz input: the first byte chooses the check mode and the channel, each further byte the
// next call; the calls' answers come from the input.
template <class Command, class CallsOf>
int RunFrameCalls(const std::uint8_t* data, std::size_t size, CallsOf callsOf)
{
    FuzzInput in(data, size);
    const std::uint8_t mode = in.byte();
    FakeLink link(in, (mode & 1) != 0);
    Command cmd;
    cmd.setTransfer(&link);
    FrameCallOutputs outputs;
    outputs.ch = mode >> 4;
    const auto calls = callsOf(cmd, outputs);
    while (in.left() > 0) {
        const std::size_t which = in.byte() % calls.size();
        try {
            calls[which]();
        } catch (const quv::EQuv&) {
        }
    }
    return 0;
}

} // namespace quvfuzz
