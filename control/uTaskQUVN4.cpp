// Reading a second-family logger: identity, general information, channel and task lists,
// channel details, display views, limits, recording state, clock difference and live values.

#include "control/uTaskQUVN4.h"

#include "comm/uCommandQUVN4.h"
#include "control/uConfigFileQUVN4.h"
#include "control/uQUVN4.h"
#include "control/uTaskQUVN4Model.h"
#include "control/ubController.h"
#include "core/ubExceptions.h"
#include "core/ubQuvID.h"
#include "core/ucQuvDateTime.h"

#include <cmath>

namespace quv {
namespace {

constexpr std::uint16_t kAllTasks = 0xFFFF;
constexpr int kMeasureWaitMs = 1000;
constexpr double kMaxClockDifferenceS = 864000.0; // ten days

// The sections of the plug-in sensor's memory each channel pass asks for first.
enum FlexSection : std::uint8_t { fsDevice = 0, fsBase = 1, fsDisplay = 2, fsCalibration = 3 };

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

QString unerased(const TQUV& model, const QString& text)
{
    return model.isEmptyString(text) ? QString() : text;
}

} // namespace

TCommandQUVN4& TTaskQUVN4::cmd() const
{
    auto* command = dynamic_cast<TCommandQUVN4*>(controller().CMD());
    if (!command)
        throw EQuv(tecPORT_ERROR, QStringLiteral("No second-family command set"));
    return *command;
}

TQUVN4& TTaskQUVN4::work() const
{
    auto* model = dynamic_cast<TQUVN4*>(controller().QUVWork());
    if (!model)
        throw EQuv(tecSETUP_READ_FAILED, QStringLiteral("No second-family model"));
    return *model;
}

const TQUVN4& TTaskQUVN4::live() const
{
    auto* model = dynamic_cast<TQUVN4*>(controller().QUV());
    if (!model)
        throw EQuv(tecSETUP_READ_FAILED, QStringLiteral("No second-family model"));
    return *model;
}

bool TTaskQUVN4::Execute(TOrder order)
{
    if (const std::optional<bool> result = runModuleOrder(order))
        return *result;
    return TTask::Execute(order);
}

// ---------------------------------------------------------------------------------------------
void TTaskQUVN4::readName()
{
    TQUVN4& m = work();
    m.QUVNAME.clear();
    if (!m.isQuvNameAvaliable())
        return;
    QString name;
    for (const std::uint8_t addr : {0, 6, 12, 18})
        name += cmd().F3_13_getQuvName(addr);
    m.QUVNAME = unerased(m, name).trimmed();
}

void TTaskQUVN4::readCfgTimes()
{
    TCommandQUVN4& c = cmd();
    TQUVN4& m = work();
    m.CFG_TIME_NOTEQUAL = false;
    if (!m.hasCfgTime())
        return;
    TDateTime first = 0;
    if (!c.F3_1_0_getCfgTimeLocal(first))
        first = 0;
    m.CFG_TIME = first;
    if (!m.hasCfgTime2())
        return;
    TDateTime second = 0;
    if (!c.F3_1_1_getVarCfgTimeLocal(second))
        second = 0;
    m.CFG_TIME_NOTEQUAL = first != second;
}

void TTaskQUVN4::readGeneralInfo()
{
    if (SectionDone[0])
        return;
    TCommandQUVN4& c = cmd();
    TQUVN4& m = work();
    m.CFG_TIME_NOTEQUAL = false;
    protectedStep([&] {
        readCfgTimes();
        readName();
        m.MODUL_CFG = 0;
        m.ACCU_CAPACITY = 0;
        if (m.ID.VER >= MakeID(2, 24))
            c.F1_4_getCfg(m.MODUL_CFG, m.ACCU_CAPACITY);
        m.KE_TYPE = 0;
        if (m.hasKE())
            c.F3_79_0_getKeType(m.KE_TYPE);
        readChannelsAndTasks();
        std::uint8_t config = 0; // not kept
        c.F3_2_GetRecordControl(false, m.REC_STARTMODE, m.REC_STOPMODE, m.REC_OPT, config);
        TDateTime t = 0;
        const bool utc = m.hasUTC();
        if (m.REC_STARTMODE == 2 && (utc ? c.F3_17_getRtcStartTimeLocal(t) : c.F3_17_getRtcStartTime(t)))
            m.REC_STARTTIME = t;
        if (m.REC_STOPMODE == 2 && (utc ? c.F3_18_getRtcStopTimeLocal(t) : c.F3_18_getRtcStopTime(t)))
            m.REC_STOPTIME = t;
    });
    SectionDone[0] = true;
}

void TTaskQUVN4::readChannelsAndTasks()
{
    if (FChannelsReadout)
        return;
    TCommandQUVN4& c = cmd();
    TQUVN4& m = work();

    m.Channels().clear();
    std::uint8_t channelCount = 0;
    c.F7_0_GetChannels(channelCount);
    for (int ch = 0; ch < channelCount; ++ch) {
        TChannelQUVN4& channel = appendChannel(m);
        channel.MTaskNo = -1;
        QString text;
        c.F7_2_GetChannelName(ch, text);
        channel.Info.sName = unerased(m, text);
        c.F7_3_GetChannelUnit(ch, text);
        channel.Info.sUnit = text;
        c.F7_4_GetChannelCtrlGain(ch, channel.Info.chID, channel.Enabled, channel.Math, channel.FlexChannelType,
                                  channel.Info.dGain);
        c.F7_5_GetChannelOfs(ch, channel.Info.nDispFmt, channel.Info.nOption, channel.Info.dOfs);
        std::uint8_t mask = 0;
        c.F7_48_GetRecordCfgRate(ch, channel.Cfg, mask, channel.RecRateL, channel.RecRateH);
        channel.RecMask = TChannelQUV::ByteToMask(mask);
        channel.RecActive = !channel.RecMask.empty();
        channel.FlexChannelSN = 0;
        if (channel.FlexChannelType != 0)
            c.F7_50_getFlexChannelSN(ch, channel.FlexChannelSN);
    }
    fitLimitsToChannels(m);

    m.Tasks().clear();
    std::uint8_t taskCount = 0;
    c.F5_0_GetTasks(taskCount);
    for (int t = 0; t < taskCount; ++t) {
        TMTaskQUVN4& task = appendTask(m);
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
        if (m.isTaskOptionsAvailable())
            c.F5_5_getTaskOptions(t, task.Options);
        for (int n = 0; n < count; ++n)
            task.addChannel(base + n);
    }

    // Channel numbers come from the logger: only those inside the list are used.
    const int channels = channelCountOf(m);
    for (int t = 0; t < taskCountOf(m); ++t) {
        TMTaskQUVN4& task = taskAt(m, t);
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

void TTaskQUVN4::readChannelDetails()
{
    if (SectionDone[2])
        return;
    readChannelsAndTasks();
    TCommandQUVN4& c = cmd();
    TQUVN4& m = work();
    const int channels = channelCountOf(m);
    const bool flexMemory = m.isFX2orFX3Available();
    // One pass per level over the enabled channels, each asking the sensor memory first.
    const auto pass = [&](FlexSection section, const std::function<void(int, TChannelQUVN4&)>& read) {
        for (int ch = 0; ch < channels; ++ch) {
            TChannelQUVN4& channel = channelAt(m, ch);
            if (!channel.Enabled)
                continue;
            if (flexMemory) {
                std::uint8_t res = 0; // not used
                c.F7_90_ReadFlexEE(ch, section, res);
            }
            read(ch, channel);
        }
    };
    protectedStep([&] {
        QString text;
        pass(fsDevice, [&](int ch, TChannelQUVN4& channel) {
            TQuvChannelInfo& info = channel.DeviceInfo;
            c.F7_6_GetChannelDeviceName(ch, text);
            info.sName = unerased(m, text);
            c.F7_7_GetChannelDeviceUnit(ch, text);
            info.sUnit = text;
            c.F7_8_GetChannelDeviceGain(ch, info.chID, info.dGain);
            c.F7_9_GetChannelDeviceOfs(ch, info.nDispFmt, info.nOption, info.dOfs);
        });
        pass(fsBase, [&](int ch, TChannelQUVN4& channel) {
            TQuvChannelInfo& info = channel.BaseInfo;
            c.F7_10_GetChannelBaseName(ch, text);
            info.sName = unerased(m, text);
            c.F7_11_GetChannelBaseUnit(ch, text);
            info.sUnit = text;
            c.F7_12_GetChannelBaseGain(ch, info.chID, info.dGain);
            c.F7_13_GetChannelBaseOfs(ch, info.bEnabled, info.nDispFmt, info.nOption, info.dOfs);
        });
        pass(fsCalibration, [&](int ch, TChannelQUVN4& channel) {
            c.F7_32_GetChannelCalP1S(ch, channel.Cal.bEnabled, channel.Cal.P1S);
            channel.bCalAllowed = true;
            c.F7_33_GetChannelCalP1I(ch, channel.Cal.P1I);
            c.F7_34_GetChannelCalP2S(ch, channel.Cal.P2S);
            c.F7_35_GetChannelCalP2I(ch, channel.Cal.P2I);
        });
        pass(fsDisplay, [&](int ch, TChannelQUVN4& channel) {
            TQuvChannelInfo& info = channel.DispInfo;
            c.F7_14_GetChannelDispName(ch, text);
            info.sName = unerased(m, text);
            c.F7_15_GetChannelDispUnit(ch, text);
            info.sUnit = text;
            c.F7_16_GetChannelDispGain(ch, info.chID, info.dGain);
            c.F7_17_GetChannelDispOfs(ch, info.bEnabled, info.nDispFmt, info.nOption, info.dOfs);
        });
    });
    SectionDone[2] = true;
}

void TTaskQUVN4::readDisplayViews()
{
    if (SectionDone[1])
        return;
    readChannelsAndTasks();
    TCommandQUVN4& c = cmd();
    TQUVN4& m = work();
    protectedStep([&] {
        c.F3_32_getDisplayInfo(m.ViewTimeOff, m.ViewTimeLogo, m.ViewCfg);
        m.ViewTableList().clear();
        const int lines = m.has8DisplayLines() ? 2 : 1;
        for (int idx = 0; idx < lines; ++idx) {
            std::array<std::uint8_t, 4> ch{};
            c.F3_33_getViewTableChannels(0, idx, ch[0], ch[1], ch[2], ch[3]);
            for (const std::uint8_t channel : ch)
                m.ViewTableList().addNew()->channel = channel;
        }
        for (int screen = 0; screen < 2; ++screen) {
            TQuvViewGraphicList& graphic = screen == 0 ? m.ViewGraphicList1() : m.ViewGraphicList2();
            graphic.clear();
            c.F3_36_getViewGraphicConfig(screen, 0, graphic.yfmt, graphic.penwidth);
            c.F3_36_getViewGraphicConfig(screen, 1, graphic.ymin);
            c.F3_36_getViewGraphicConfig(screen, 2, graphic.ystep);
            for (int idx = 0; idx < 2; ++idx) {
                std::uint8_t ch0 = 0, color0 = 0, ch1 = 0, color1 = 0;
                c.F3_37_getViewGraphicChannels(screen, idx, ch0, color0, ch1, color1);
                for (const auto& [channel, color] : {std::pair{ch0, color0}, std::pair{ch1, color1}}) {
                    TQuvViewGraphic* curve = graphic.addNew();
                    curve->channel = channel;
                    curve->color = color;
                }
            }
        }
    });
    SectionDone[1] = true;
}

void TTaskQUVN4::readLimits()
{
    if (SectionDone[3])
        return;
    TCommandQUVN4& c = cmd();
    TQUVN4& m = work();
    m.LIMIT_CFG0 = 0;
    if (m.hasExternalControl())
        c.F3_24_getLimitCfg(m.LIMIT_CFG0);
    fitLimitsToChannels(m);
    for (int ch = 0; ch < channelCountOf(m); ++ch) {
        TQuvChannelLimit& limit = m.Limits()[ch];
        std::uint8_t ctrl = 0, ctrl2 = 0;
        float value = 0;
        c.F7_21_getLimitSettingsAndL1(ch, ctrl, ctrl2, value);
        limit.rec_condition = ctrl & 0x07;
        limit.alarm_condition = (ctrl >> 3) & 0x07;
        limit.global_trigger_enabled = (ctrl & 0x40) != 0;
        limit.ble_condition = ctrl2 & 0x03;
        limit.limit_L1 = value;
        c.F7_22_getLimitL2(ch, value);
        limit.limit_L2 = value;
    }
    SectionDone[3] = true;
}

void TTaskQUVN4::readRecordState()
{
    TCommandQUVN4& c = cmd();
    TQUVN4& m = work();
    std::uint8_t recError = 0, taError = 0; // not kept
    c.F1_16_getState(recError, taError, m.STATE);
    std::uint16_t pos = 0; // not kept
    if (m.hasRecordInfo())
        c.F1_32_GetRecordStateCap(m.REC_CTRL, m.REC_CAP, m.REC_PAGE, pos);
    else
        c.F1_32_getRecordState(m.REC_CTRL, m.REC_PAGE, pos);
}

bool TTaskQUVN4::isLoggerRecording()
{
    std::uint8_t ctrl = 0;
    std::uint16_t page = 0, pos = 0;
    cmd().F1_32_getRecordState(ctrl, page, pos);
    return (ctrl & 0x03) != 0;
}

void TTaskQUVN4::refuseWhileRecording()
{
    if (isLoggerRecording())
        throw EQuv(tecRECORD_RUNNING);
}

void TTaskQUVN4::cmdReadRTC()
{
    TCommandQUVN4& c = cmd();
    TQUVN4& m = work();
    m.VALID_DIFFTIME = false;
    TDateTime logger = 0;
    bool valid = false;
    if (m.hasUTC()) {
        valid = c.F3_16_getRtcTimeLocal(logger);
        bool sync = false; // not kept
        c.F3_16_1_getRtcUTC(m.RTC_OFFSET, m.RTC_RULE, sync);
    } else {
        valid = c.F3_16_getRtcTime(logger);
    }
    if (!valid)
        return;
    const double d = (logger - CurrentDateTime()) * 86400.0;
    if (std::fabs(d) >= kMaxClockDifferenceS)
        return;
    m.DIFFTIME = static_cast<std::int32_t>(std::trunc(d));
    m.VALID_DIFFTIME = true;
}

// ---------------------------------------------------------------------------------------------
bool TTaskQUVN4::ReadInit()
{
    TQUVN4& m = work();
    TQuvID id = m.ID;
    cmd().DetectQUV(id.MCLASS, id.VER, id.VER_PC);
    m.ID = id;
    readRecordState();
    cmdReadRTC();
    // The module type the work copy holds from before: nothing for a logger read the first time.
    moduleControl(0);
    readGeneralInfo();
    readMeasurements(false);
    return true;
}

bool TTaskQUVN4::ReadSetup()
{
    TCommandQUVN4& c = cmd();
    TQUVN4& m = work();
    TQuvID id = m.ID;
    c.DetectQUV(id.MCLASS, id.VER, id.VER_PC);
    m.ID = id;
    std::uint16_t appId = 0;
    c.F1_3_getSN(m.SN, appId);
    readName();
    cmdReadRTC();
    m.KE_TYPE = 0;
    if (m.hasKE())
        c.F3_79_0_getKeType(m.KE_TYPE);
    readChannelsAndTasks();
    readMeasurements(false);
    return true;
}

bool TTaskQUVN4::UpdateLoggerState()
{
    readRecordState();
    return true;
}

bool TTaskQUVN4::ReadCfgDevice()
{
    readGeneralInfo();
    readChannelDetails();
    readDisplayViews();
    const TQUVN4& l = live();
    if ((l.hasBLE() || l.hasWLAN()) && !readModuleSettings())
        return false;
    if (l.hasWLAN() && !readWLANModuleConfig())
        return false;
    return true;
}

bool TTaskQUVN4::ReadCfgRecord()
{
    readGeneralInfo();
    readChannelDetails();
    const TQUVN4& l = live();
    if (l.hasLimits())
        readLimits();
    if (l.hasBLE() || l.hasWLAN())
        return readModuleSettings();
    return true;
}

bool TTaskQUVN4::ReadCfgCali()
{
    readGeneralInfo();
    readChannelDetails();
    return true;
}

void TTaskQUVN4::ResetAllSections()
{
    TTask::ResetAllSections();
    SectionDone = {};
    FChannelsReadout = false;
}

// ---------------------------------------------------------------------------------------------
void TTaskQUVN4::readMeasurements(bool startFirst)
{
    TCommandQUVN4& c = cmd();
    TQUVN4& m = work();
    if (startFirst) {
        c.F2_6_startTasks(kAllTasks);
        deviceWait(kMeasureWaitMs);
    }
    for (int ch = 0; ch < channelCountOf(m); ++ch)
        c.F1_48_getMeasurement(ch, channelAt(m, ch).fValue);
    if (!startFirst)
        c.F2_6_startTasks(kAllTasks); // the next reading finds fresh values
}

bool TTaskQUVN4::UpdateSensorReadings()
{
    readMeasurements(false);
    return true;
}

bool TTaskQUVN4::UpdateSensorReadingsWait()
{
    readMeasurements(true);
    return true;
}

bool TTaskQUVN4::ReadRealTime()
{
    return ReadSetup();
}

bool TTaskQUVN4::ReadCaliValue()
{
    TQUVN4& m = work();
    cmd().F2_6_startTasks(m.calTaskMask);
    deviceWait(kMeasureWaitMs);
    const int ch = m.calTaskChannel;
    if (ch < 0 || ch >= channelCountOf(m))
        throw EQuv(tecCHANNEL_INVALID, QStringLiteral("Calibration channel %1 does not exist").arg(ch));
    cmd().F1_48_getMeasurement(ch, channelAt(m, ch).fValue);
    return true;
}

// The store and load of configuration files are shared with the first family; the keys are
// this family's.
bool TTaskQUVN4::StoreConfiguration()
{
    return StoreConfigurationOf(controller(), ConfigFileQUVN4());
}

bool TTaskQUVN4::LoadConfiguration()
{
    return LoadConfigurationOf(controller(), ConfigFileQUVN4());
}

} // namespace quv
