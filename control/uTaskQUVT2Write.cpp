// Writing a first-family logger: the logger keeps its configuration in numbered sections, each
// written as clear, set commands, activate; a device reset puts the new configuration in effect.
// Also starting and stopping a recording and formatting the memory.

#include "control/uTaskQUVT2.h"

#include "comm/uCommandQUVT2.h"
#include "control/uQUVT2.h"
#include "control/uTaskQUVT2Model.h"
#include "control/ubController.h"
#include "control/ucRecordTimes.h"
#include "core/ubExceptions.h"
#include "core/ucQuvDateTime.h"

namespace quv {
namespace {

// The logger's own configuration sections.
enum LoggerSection : std::uint8_t {
    lsCfgTime = 0,
    lsRecordConfig = 1,
    lsNames = 2,
    lsLimits = 3,
    lsChannelBase = 4,
    lsChannelCal = 5,
    lsChannelDisp = 6,
    lsRecordMode = 7,
};

constexpr int kResetWaitMs = 1000;

} // namespace

// ---------------------------------------------------------------------------------------------
void TTaskQUVT2::writeCfgTime()
{
    TCommandQUVT2& c = cmd();
    TQUVT2& m = work();
    c.F2_17_ClearSection(lsCfgTime);
    TLocalPass pass = TLocalPass::lpFirst;
    m.CFG_TIME = CurrentDateTime(pass);
    c.F4_1_setCfgTimeLocal(m.CFG_TIME, pass);
    c.F2_16_ActivateSection(lsCfgTime);
}

void TTaskQUVT2::writeRecordConfig()
{
    TCommandQUVT2& c = cmd();
    TQUVT2& m = work();
    c.F2_17_ClearSection(lsRecordConfig);
    for (int t = 0; t < taskCountOf(m); ++t) {
        const TMTaskQUVT2& task = taskAt(m, t);
        c.F6_2_SetTaskMeasRate(t, task.MeasRate);
        c.F6_5_setTaskOptions(t, task.Options);
    }
    // This family records every value of an active channel at the task's rate.
    for (int ch = 0; ch < channelCountOf(m); ++ch) {
        c.F8_48_SetRecordCfg(ch, 0, channelAt(m, ch).RecActive ? 1 : 0);
        c.F8_49_SetRecordRate(ch, 1, 1);
    }
    c.F2_16_ActivateSection(lsRecordConfig);
}

void TTaskQUVT2::writeNames()
{
    TCommandQUVT2& c = cmd();
    TQUVT2& m = work();
    c.F2_17_ClearSection(lsNames);
    for (int t = 0; t < taskCountOf(m); ++t) {
        const QString& name = taskAt(m, t).Name;
        c.F6_16_SetTaskName1(t, name);
        c.F6_17_SetTaskName2(t, name);
    }
    // Twelve characters of the name, four per request; a longer name read from the logger goes
    // back whole, since the clear has erased the name store.
    for (const std::uint8_t addr : {0, 4, 8, 12, 16, 20})
        if (addr < 12 || addr < m.QUVNAME.size())
            c.F4_13_SetQuvName(addr, m.QUVNAME);
    c.F2_16_ActivateSection(lsNames);
}

void TTaskQUVT2::writeLimits()
{
    TCommandQUVT2& c = cmd();
    TQUVT2& m = work();
    fitLimitsToChannels(m);
    c.F2_17_ClearSection(lsLimits);
    // The alarm output chosen in the record wizard; only a logger with the control input has one.
    if (m.hasExternalControl())
        c.F4_24_setLimitCfg(m.LIMIT_CFG0);
    // The second control byte carries nothing this family uses: sent as 0.
    writeLimitSettingsWith(c, m.Limits(), channelCountOf(m), false);
    c.F2_16_ActivateSection(lsLimits);
    c.F2_20_refreshLimits();
}

void TTaskQUVT2::writeChannelBase()
{
    TCommandQUVT2& c = cmd();
    c.F2_17_ClearSection(lsChannelBase);
    writeChannelLevelWith(c, work(), ChannelLevel::Base);
    c.F2_16_ActivateSection(lsChannelBase);
}

void TTaskQUVT2::writeChannelCal()
{
    TCommandQUVT2& c = cmd();
    c.F2_17_ClearSection(lsChannelCal);
    writeChannelCalWith(c, work());
    c.F2_16_ActivateSection(lsChannelCal);
}

void TTaskQUVT2::writeChannelDisp()
{
    TCommandQUVT2& c = cmd();
    c.F2_17_ClearSection(lsChannelDisp);
    writeChannelLevelWith(c, work(), ChannelLevel::Display);
    c.F2_16_ActivateSection(lsChannelDisp);
}

void TTaskQUVT2::writeRecordMode()
{
    TCommandQUVT2& c = cmd();
    TQUVT2& m = work();
    c.F2_17_ClearSection(lsRecordMode);
    if (m.REC_STARTMODE == 2)
        c.F4_17_SetRtcStartTimeLocal(m.REC_STARTTIME, m.REC_STARTPASS);
    if (m.REC_STOPMODE == 2)
        c.F4_18_SetRtcStopTimeLocal(m.REC_STOPTIME, m.REC_STOPPASS);
    c.F4_2_SetRecordMode(m.REC_STARTMODE, m.REC_STOPMODE, m.REC_OPT2, m.REC_START_RESULT);
    c.F2_16_ActivateSection(lsRecordMode);
}

void TTaskQUVT2::resetLogger()
{
    deviceWait(kResetWaitMs);
    cmd().F2_128_Reset();
    deviceWait(kResetWaitMs);
}

void TTaskQUVT2::writeDeviceSections()
{
    // A timed start or stop the logger cannot keep fails the write before anything is written.
    if (const QString problem = RecordTimesProblem(work()); !problem.isEmpty())
        throw EQuv(problem);
    TLocalPass pass = TLocalPass::lpFirst;
    const TDateTime now = CurrentDateTime(pass);
    cmd().F4_16_SetRtcTimeLocal(now, pass); // every write sets the logger's clock
    cmdReadRTC();
    writeNames();
    writeRecordConfig();
    writeRecordMode();
    resetLogger();
}

void TTaskQUVT2::writeChannelSections()
{
    refuseWhileRecording();
    writeChannelBase();
    writeChannelCal();
    writeChannelDisp();
    cmd().F2_128_Reset();
}

void TTaskQUVT2::refuseWhileRecording()
{
    if (isLoggerRecording())
        throw EQuv(tecRECORD_RUNNING);
}

// ---------------------------------------------------------------------------------------------
bool TTaskQUVT2::SaveCfgDevice()
{
    refuseWhileRecording();
    writeDeviceSections();
    writeChannelSections();
    return true;
}

bool TTaskQUVT2::SaveCfgRecord()
{
    refuseWhileRecording();
    writeDeviceSections();
    writeCfgTime();
    resetLogger();
    writeChannelSections();
    writeLimits();
    return true;
}

bool TTaskQUVT2::SaveCfgCali()
{
    refuseWhileRecording();
    return SaveCfgDevice();
}

bool TTaskQUVT2::StartLogger()
{
    if (isLoggerRecording())
        return false;
    TLocalPass pass = TLocalPass::lpFirst;
    const TDateTime now = CurrentDateTime(pass);
    cmd().F2_8_1_startRecord(now, work().REC_START_RESULT, pass);
    readRecordState();
    return true;
}

bool TTaskQUVT2::StopLogger()
{
    cmd().F2_9_StopRecord();
    readRecordState();
    return true;
}

bool TTaskQUVT2::FormatLogger()
{
    refuseWhileRecording();
    eraseMemory();
    resetLogger();
    return true;
}

void TTaskQUVT2::eraseMemory()
{
    eraseMemoryWith(cmd());
}

} // namespace quv
