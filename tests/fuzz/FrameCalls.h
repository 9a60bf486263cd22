#pragma once
// The reading commands of the first family, in one table for the frame fuzzer and its seeds.

#include "comm/uCommandQUVT2.h"
#include "core/ucQuvDateTime.h"

#include <QString>
#include <functional>
#include <vector>

namespace quvfuzz {

struct FrameCallOutputs {
    std::uint8_t b8 = 0, c8 = 0;
    std::uint16_t a16 = 0, b16 = 0, c16 = 0;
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

} // namespace quvfuzz
