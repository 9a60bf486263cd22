// Reading a first-family logger: identity, general information, channel and task lists, channel
// details, limits, recording state, clock difference and live values.

#include "control/uTaskQUVT2.h"

#include "comm/uCommandQUVT2.h"
#include "control/uConfigFileQUVT2.h"
#include "control/uQUVT2.h"
#include "control/uTaskQUVT2Model.h"
#include "control/uTaskQUVT2Readout.h"
#include "control/ubController.h"
#include "core/ubExceptions.h"
#include "core/ucQuvDateTime.h"

#include <cmath>

namespace quv {
namespace {

constexpr std::uint16_t kAllTasks = 0xFFFF;
constexpr int kMeasureWaitMs = 1000;
constexpr double kMaxClockDifferenceS = 864000.0; // ten days

// Runs a step; whatever it raises becomes EQuv(tecNO_QUV_EXCEPTION).
template <class Fn>
void protectedStep(Fn&& fn)
{
    try {
        fn();
    } catch (...) {
        throw EQuv(tecNO_QUV_EXCEPTION, QStringLiteral("Reading the logger failed"));
    }
}

// A text from erased memory counts as empty.
QString unerased(const TQUV& model, const QString& text)
{
    return model.isEmptyString(text) ? QString() : text;
}

} // namespace

bool TTaskQUVT2::Execute(TOrder order)
{
    return TTask::Execute(order);
}

TCommandQUVT2& TTaskQUVT2::cmd() const
{
    auto* command = dynamic_cast<TCommandQUVT2*>(controller().CMD());
    if (!command)
        throw EQuv(tecPORT_ERROR, QStringLiteral("No first-family command set"));
    return *command;
}

TQUVT2& TTaskQUVT2::work() const
{
    auto* model = dynamic_cast<TQUVT2*>(controller().QUVWork());
    if (!model)
        throw EQuv(tecSETUP_READ_FAILED, QStringLiteral("No first-family model"));
    return *model;
}

// ---------------------------------------------------------------------------------------------
void TTaskQUVT2::readGeneralInfo()
{
    TCommandQUVT2& c = cmd();
    TQUVT2& m = work();

    // A failed detection keeps the identity; the next command then fails by itself.
    TQuvID id = m.ID;
    c.DetectQUV(id.MCLASS, id.VER, id.VER_PC);
    m.ID = id;

    std::uint16_t appId = 0;
    c.F1_3_GetSN(m.SN, appId);
    TDateTime cfgTime = m.CFG_TIME;
    if (c.F3_1_getCfgTimeLocal(cfgTime))
        m.CFG_TIME = cfgTime;

    QString name;
    for (const std::uint8_t addr : {0, 6, 12, 18})
        name += c.F3_13_GetQuvName(addr);
    m.QUVNAME = unerased(m, name).trimmed();

    std::uint16_t cfg = 0, cfg1 = 0, cfg2 = 0;
    c.F1_4_0_getCfg(cfg, cfg1, cfg2);
    setIntCfgFromWord(m, cfg);
    c.F1_4_2_getAccuInfo(m.ACCU_CAPACITY);

    c.F3_2_GetRecordMode(m.REC_STARTMODE, m.REC_STOPMODE, m.REC_OPT2);
    TDateTime t = 0;
    if (m.REC_STARTMODE == 2 && c.F3_17_GetRtcStartTimeLocal(t))
        m.REC_STARTTIME = t;
    if (m.REC_STOPMODE == 2 && c.F3_18_GetRtcStopTimeLocal(t))
        m.REC_STOPTIME = t;

    m.SDCARD_CTRL = 0;
    if (m.hasSDCard())
        c.F1_20_GetSDInfo(m.SDCARD_INTERN, m.SDCARD_CTRL, m.SDCARD_CLASS, m.SDCARD_VERSION);
}

void TTaskQUVT2::readChannelsAndTasks()
{
    if (FChannelsReadout)
        return;
    TCommandQUVT2& c = cmd();
    TQUVT2& m = work();

    clearChannels(m);
    std::uint8_t channelCount = 0;
    c.F7_0_GetChannels(channelCount);
    for (int ch = 0; ch < channelCount; ++ch) {
        TChannelQUVT2& channel = appendChannel(m);
        channel.MTaskNo = -1;
        QString text;
        c.F7_2_GetChannelName(ch, text);
        channel.Info.sName = unerased(m, text);
        c.F7_3_GetChannelUnit(ch, text);
        channel.Info.sUnit = text;
        c.F7_4_GetChannelCtrlGain(ch, channel.Info.chID, channel.Enabled, channel.Math, channel.Info.dGain);
        c.F7_5_GetChannelOfs(ch, channel.Info.nDispFmt, channel.Info.nOption, channel.Info.dOfs);
        std::uint8_t mask = 0;
        c.F7_48_GetRecordCfgRate(ch, channel.Cfg, mask, channel.RecRateL, channel.RecRateH);
        channel.RecMask = TChannelQUV::ByteToMask(mask);
        channel.RecActive = !channel.RecMask.empty();
    }
    // Exactly one limit per channel: the work copy may bring entries of an earlier reading.
    fitLimitsToChannels(m);

    clearTasks(m);
    std::uint8_t taskCount = 0;
    c.F5_0_GetTasks(taskCount);
    for (int t = 0; t < taskCount; ++t) {
        TMTaskQUVT2& task = appendTask(m);
        std::uint8_t base = 0, count = 0;
        c.F5_1_GetTaskInfo(t, task.ID, task.task_config, base, count);
        QString first, second;
        c.F5_16_GetTaskName1(t, first);
        c.F5_17_GetTaskName2(t, second);
        task.Name = (first + second).trimmed();
        c.F5_2_GetTaskConfigMeasRate(t, task.reg_config, task.MeasRate);
        c.F5_3_GetTaskMeasRateMin(t, task.MeasRateMin);
        c.F5_4_GetTaskPreTime(t, task.PreTime);
        task.Options = 0;
        c.F5_5_getTaskOptions(t, task.Options);
        for (int n = 0; n < count; ++n)
            task.addChannel(base + n);
    }

    // Channel numbers come from the logger: only those inside the list are used.
    const int channels = channelCountOf(m);
    for (int t = 0; t < taskCountOf(m); ++t) {
        TMTaskQUVT2& task = taskAt(m, t);
        for (int i = 0; i < task.ChannelCount(); ++i) {
            const int ch = task.getChannel(i);
            if (ch >= 0 && ch < channels)
                channelAt(m, ch).MTaskNo = t;
        }
    }
    for (int ch = 0; ch < channels; ++ch)
        if (channelAt(m, ch).MTaskNo < 0)
            throw EQuv(tecCHANNEL_INVALID, QStringLiteral("Channel %1 belongs to no measuring task").arg(ch));
    FChannelsReadout = true;
}

void TTaskQUVT2::readChannelDetails()
{
    TCommandQUVT2& c = cmd();
    TQUVT2& m = work();
    const int channels = channelCountOf(m);
    QString text;

    for (int ch = 0; ch < channels; ++ch) {
        TChannelQUVT2& channel = channelAt(m, ch);
        if (!channel.Enabled)
            continue;
        TQuvChannelInfo& info = channel.DeviceInfo;
        c.F7_6_GetChannelDeviceName(ch, text);
        info.sName = unerased(m, text);
        c.F7_7_GetChannelDeviceUnit(ch, text);
        info.sUnit = text;
        c.F7_8_GetChannelDeviceGain(ch, info.chID, info.dGain);
        c.F7_9_GetChannelDeviceOfs(ch, info.nDispFmt, info.nOption, info.dOfs);
    }
    for (int ch = 0; ch < channels; ++ch) {
        TChannelQUVT2& channel = channelAt(m, ch);
        if (!channel.Enabled)
            continue;
        TQuvChannelInfo& info = channel.BaseInfo;
        c.F7_10_GetChannelBaseName(ch, text);
        info.sName = unerased(m, text);
        c.F7_11_GetChannelBaseUnit(ch, text);
        info.sUnit = text;
        c.F7_12_GetChannelBaseGain(ch, info.chID, info.dGain);
        c.F7_13_GetChannelBaseOfs(ch, info.bEnabled, info.nDispFmt, info.nOption, info.dOfs);
    }
    for (int ch = 0; ch < channels; ++ch) {
        TChannelQUVT2& channel = channelAt(m, ch);
        if (!channel.Enabled)
            continue;
        c.F7_32_GetChannelCalP1S(ch, channel.Cal.bEnabled, channel.Cal.P1S);
        channel.bCalAllowed = true;
        c.F7_33_GetChannelCalP1I(ch, channel.Cal.P1I);
        c.F7_34_GetChannelCalP2S(ch, channel.Cal.P2S);
        c.F7_35_GetChannelCalP2I(ch, channel.Cal.P2I);
    }
    for (int ch = 0; ch < channels; ++ch) {
        TChannelQUVT2& channel = channelAt(m, ch);
        if (!channel.Enabled)
            continue;
        TQuvChannelInfo& info = channel.DispInfo;
        c.F7_14_GetChannelDispName(ch, text);
        info.sName = unerased(m, text);
        c.F7_15_GetChannelDispUnit(ch, text);
        info.sUnit = text;
        c.F7_16_GetChannelDispGain(ch, info.chID, info.dGain);
        c.F7_17_GetChannelDispOfs(ch, info.bEnabled, info.nDispFmt, info.nOption, info.dOfs);
    }
}

void TTaskQUVT2::readLimits()
{
    TCommandQUVT2& c = cmd();
    TQUVT2& m = work();
    // The limit configuration word holds the alarm output, which only a logger with the control
    // input has.
    m.LIMIT_CFG0 = 0;
    if (m.hasExternalControl())
        c.F3_24_getLimitCfg(m.LIMIT_CFG0);
    fitLimitsToChannels(m);
    for (int ch = 0; ch < channelCountOf(m); ++ch) {
        TQuvChannelLimit& limit = limitAt(m, ch);
        std::uint8_t ctrl = 0, ctrl2 = 0;
        float value = 0;
        c.F7_21_getLimitSettingsAndL1(ch, ctrl, ctrl2, value);
        limit.rec_condition = ctrl & 0x07;
        limit.alarm_condition = (ctrl >> 3) & 0x07;
        limit.global_trigger_enabled = (ctrl & 0x40) != 0;
        limit.limit_L1 = value;
        c.F7_22_getLimitL2(ch, value);
        limit.limit_L2 = value;
    }
}

void TTaskQUVT2::readRecordState()
{
    TQUVT2& m = work();
    cmd().F1_32_GetRecordStateCap(m.REC_CTRL, m.REC_CAP, m.REC_PAGE, m.REC_POS);
}

bool TTaskQUVT2::isLoggerRecording()
{
    std::uint8_t ctrl = 0;
    std::uint16_t page = 0, pos = 0;
    cmd().F1_32_GetRecordState(ctrl, page, pos);
    return (ctrl & 0x03) != 0;
}

void TTaskQUVT2::cmdReadRTC()
{
    TQUVT2& m = work();
    m.VALID_DIFFTIME = false;
    TDateTime logger = 0;
    if (!cmd().F3_16_GetRtcTimeLocal(logger))
        return;
    const double d = (logger - CurrentDateTime()) * 86400.0;
    if (std::fabs(d) >= kMaxClockDifferenceS)
        return;
    m.DIFFTIME = static_cast<std::int32_t>(std::trunc(d));
    m.VALID_DIFFTIME = true;
}

// ---------------------------------------------------------------------------------------------
bool TTaskQUVT2::ReadInit()
{
    TQUVT2& m = work();
    TQuvID id = m.ID;
    cmd().DetectQUV(id.MCLASS, id.VER, id.VER_PC);
    m.ID = id;
    protectedStep([this] {
        readGeneralInfo();
        cmdReadRTC();
        readChannelsAndTasks();
    });
    cmd().F2_6_StartTasks(kAllTasks); // live values are measured from now on
    return true;
}

bool TTaskQUVT2::ReadSetup()
{
    readGeneralInfo();
    cmdReadRTC();
    readChannelsAndTasks();
    readRecordState();
    readMeasurements(false);
    return true;
}

bool TTaskQUVT2::UpdateLoggerState()
{
    readRecordState();
    return true;
}

void TTaskQUVT2::ensureGeneral()
{
    if (SectionDone[0])
        return;
    protectedStep([this] {
        readGeneralInfo();
        readChannelsAndTasks();
    });
    SectionDone[0] = true;
}

void TTaskQUVT2::ensureChannelDetails()
{
    if (SectionDone[1])
        return;
    readChannelsAndTasks();
    protectedStep([this] { readChannelDetails(); });
    SectionDone[1] = true;
}

void TTaskQUVT2::ensureLimits()
{
    if (SectionDone[2])
        return;
    readLimits();
    SectionDone[2] = true;
}

bool TTaskQUVT2::ReadCfgDevice()
{
    ensureGeneral();
    ensureChannelDetails();
    return true;
}

bool TTaskQUVT2::ReadCfgRecord()
{
    ensureGeneral();
    ensureChannelDetails();
    ensureLimits();
    return true;
}

bool TTaskQUVT2::ReadCfgCali()
{
    return ReadCfgDevice();
}

void TTaskQUVT2::ResetAllSections()
{
    TTask::ResetAllSections();
    SectionDone = {};
    FChannelsReadout = false;
}

// ---------------------------------------------------------------------------------------------
void TTaskQUVT2::readMeasurements(bool startFirst)
{
    TCommandQUVT2& c = cmd();
    TQUVT2& m = work();
    if (startFirst) {
        c.F2_6_StartTasks(kAllTasks);
        deviceWait(kMeasureWaitMs);
    }
    for (int ch = 0; ch < channelCountOf(m); ++ch) {
        std::uint8_t status = 0;
        c.F1_48_GetMeasurement(ch, status, channelAt(m, ch).fValue);
    }
    if (!startFirst)
        c.F2_6_StartTasks(kAllTasks); // the next reading finds fresh values
}

bool TTaskQUVT2::UpdateSensorReadings()
{
    readMeasurements(false);
    return true;
}

bool TTaskQUVT2::UpdateSensorReadingsWait()
{
    readMeasurements(true);
    return true;
}

bool TTaskQUVT2::ReadRealTime()
{
    return ReadSetup();
}

// The readout of recordings lives with the record reader and the file writer.
bool TTaskQUVT2::ReadRecordInfoOnly()
{
    return ReadRecordInfoOnlyQUVT2(controller());
}

bool TTaskQUVT2::ReadRecordData()
{
    return ReadRecordDataQUVT2(controller());
}

bool TTaskQUVT2::ReadCaliValue()
{
    TQUVT2& m = work();
    cmd().F2_6_StartTasks(m.calTaskMask);
    deviceWait(kMeasureWaitMs);
    const int ch = m.calTaskChannel;
    if (ch < 0 || ch >= channelCountOf(m))
        throw EQuv(tecCHANNEL_INVALID, QStringLiteral("Calibration channel %1 does not exist").arg(ch));
    std::uint8_t status = 0;
    cmd().F1_48_GetMeasurement(ch, status, channelAt(m, ch).fValue);
    return true;
}

// The store and load of configuration files are shared with the second family; the keys are
// this family's.
bool TTaskQUVT2::StoreConfiguration()
{
    return StoreConfigurationOf(controller(), ConfigFileQUVT2());
}

bool TTaskQUVT2::LoadConfiguration()
{
    return LoadConfigurationOf(controller(), ConfigFileQUVT2());
}

} // namespace quv
