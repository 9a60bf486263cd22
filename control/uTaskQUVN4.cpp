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

namespace quv {
namespace {

// All sixteen bits of the task mask set; ReadCaliValue passes the work copy's own mask instead.
constexpr std::uint16_t kAllTasks = 0xFFFF;
constexpr int kMeasureWaitMs = 1000;

// The sections of the plug-in sensor's memory each channel pass asks for first.
enum FlexSection : std::uint8_t { fsDevice = 0, fsBase = 1, fsDisplay = 2, fsCalibration = 3 };

} // namespace

// Throws instead of returning null, so the callers use the reference unchecked; a controller
// holding another family's command set ends here too.
TCommandQUVN4& TTaskQUVN4::cmd() const
{
    auto* command = dynamic_cast<TCommandQUVN4*>(controller().CMD());
    if (!command)
        throw EQuv(tecPORT_ERROR, QStringLiteral("No second-family command set"));
    return *command;
}

TQUVN4& TTaskQUVN4::work() const
{
    auto* model = dynamic_cast<TQUVN4*>(controller().OrderModel());
    if (!model)
        throw EQuv(tecSETUP_READ_FAILED, QStringLiteral("No second-family model"));
    return *model;
}

std::unique_ptr<const TQUVN4> TTaskQUVN4::live() const
{
    std::unique_ptr<TQUV> snapshot = copies().liveSnapshot();
    auto* model = dynamic_cast<const TQUVN4*>(snapshot.get());
    if (!model)
        throw EQuv(tecSETUP_READ_FAILED, QStringLiteral("No second-family model"));
    // Ownership moves only after the cast has succeeded: on the throw above, snapshot still owns
    // the copy and frees it.
    snapshot.release();
    return std::unique_ptr<const TQUVN4>(model);
}

bool TTaskQUVN4::Execute(TOrder order)
{
    // The optional itself is tested, not the bool in it: a module order that returned false is
    // finished and must not run again through TTask::Execute.
    if (const std::optional<bool> result = runModuleOrder(order))
        return *result;
    return TTask::Execute(order);
}

bool TTaskQUVN4::ReadIdentity(std::uint16_t& deviceClass, std::uint32_t& serial)
{
    // The answers go to the caller's variables only; the work copy keeps its identity, and both
    // versions and the application id are dropped.
    std::uint16_t version = 0, versionPc = 0, appId = 0;
    cmd().GetClass(deviceClass, version, versionPc);
    cmd().F1_3_getSN(serial, appId);
    return true;
}

// ---------------------------------------------------------------------------------------------
void TTaskQUVN4::readName()
{
    TQUVN4& m = work();
    // Cleared before the capability test, so a logger without a name ends with an empty one rather
    // than the name held before.
    m.QUVNAME.clear();
    if (!m.isQuvNameAvaliable())
        return;
    QString name;
    // The name arrives in four pieces that must be joined in ascending address order; it is
    // trimmed only once whole, so blanks at the joints survive.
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
    // A time that cannot be read counts as 0. If both fail, the two compare equal and
    // CFG_TIME_NOTEQUAL stays false; if just one fails, a nonzero other time sets it.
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
        // Zeroed first because the query below is skipped for versions under MakeID(2, 24), which
        // then report 0 instead of stale values.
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
        // A time the logger cannot give leaves none: an older one would go out again on a write.
        TLocalPass pass = TLocalPass::lpFirst;
        // The time is asked for only in mode 2; in other modes the work copy's start time and pass
        // stay as they were. Without UTC the command gives no pass, so lpFirst is stored.
        if (m.REC_STARTMODE == 2) {
            m.REC_STARTTIME = (utc ? c.F3_17_getRtcStartTimeLocal(t, &pass) : c.F3_17_getRtcStartTime(t)) ? t : 0;
            m.REC_STARTPASS = pass;
        }
        // Set anew because the start query may have changed it; without UTC the stop time is
        // stored with lpSecond.
        pass = TLocalPass::lpSecond;
        if (m.REC_STOPMODE == 2) {
            m.REC_STOPTIME = (utc ? c.F3_18_getRtcStopTimeLocal(t, &pass) : c.F3_18_getRtcStopTime(t)) ? t : 0;
            m.REC_STOPPASS = pass;
        }
    });
    // Reached only when the step returned normally: if an exception leaves it, the flag stays
    // false and the next call reads the section again.
    SectionDone[0] = true;
}

void TTaskQUVN4::readChannelsAndTasks()
{
    // The lists have a flag of their own because general information, channel details, display
    // views and ReadSetup all need them; whichever comes first does the reading and the others
    // reuse it.
    if (FChannelsReadout)
        return;
    TCommandQUVN4& c = cmd();
    TQUVN4& m = work();
    ListReading family;
    family.newChannel = [&m]() -> TChannelQUVLevels& { return appendChannel(m); };
    family.newTask = [&m]() -> TMTaskQUVRates& { return appendTask(m); };
    family.readCtrlGain = [&c](int ch, TChannelQUVLevels& channel) {
        c.F7_4_GetChannelCtrlGain(ch, channel.Info.chID, channel.Enabled, channel.Math, channel.FlexChannelType,
                                  channel.Info.dGain);
    };
    // Relies on the FlexChannelType that readCtrlGain stores for the channel. Type 0 is not asked
    // for a serial number and keeps 0.
    family.readChannelExtra = [&c](int ch, TChannelQUVLevels& channel) {
        channel.FlexChannelSN = 0;
        if (channel.FlexChannelType != 0)
            c.F7_50_getFlexChannelSN(ch, channel.FlexChannelSN);
    };
    family.taskOptions = m.isTaskOptionsAvailable();
    readChannelsAndTasksWith(c, m, m.Limits(), family);
    FChannelsReadout = true;
}

void TTaskQUVN4::readChannelDetails()
{
    if (SectionDone[2])
        return;
    readChannelsAndTasks();
    TCommandQUVN4& c = cmd();
    TQUVN4& m = work();
    const auto sectionOf = [](DetailLevel level) -> std::uint8_t {
        switch (level) {
        case DetailLevel::Device:
            return fsDevice;
        case DetailLevel::Base:
            return fsBase;
        case DetailLevel::Calibration:
            return fsCalibration;
        case DetailLevel::Display:
            return fsDisplay;
        }
        return fsDevice;
    };
    // Each channel of each pass asks the plug-in sensor's memory first, where the logger has one.
    std::function<void(int, DetailLevel)> askSensorMemory;
    // The function stays empty on a logger without this capability. It holds c by reference, which
    // is sound because it is used only within this call.
    if (m.isFX2orFX3Available())
        askSensorMemory = [&c, sectionOf](int ch, DetailLevel level) {
            std::uint8_t res = 0; // not used
            c.F7_90_ReadFlexEE(ch, sectionOf(level), res);
        };
    protectedStep([&] { readChannelDetailsWith(c, m, askSensorMemory); });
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
        // The list is cleared before it is refilled, or a second reading would lengthen it. Each
        // line brings four channels, so it ends with 4 entries, or 8 on a logger with eight
        // display lines.
        m.ViewTableList().clear();
        const int lines = m.has8DisplayLines() ? 2 : 1;
        for (int idx = 0; idx < lines; ++idx) {
            std::array<std::uint8_t, 4> ch{};
            c.F3_33_getViewTableChannels(0, idx, ch[0], ch[1], ch[2], ch[3]);
            for (const std::uint8_t channel : ch)
                m.ViewTableList().addNew()->channel = channel;
        }
        // For each of the two screens, sub-index 0 gives format and pen width, 1 the minimum and 2
        // the step. Two channel queries with two curves each then make four curves per screen, in
        // the order the logger reports them.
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
    // Stays 0 when the logger has no external control, since the query is then skipped.
    m.LIMIT_CFG0 = 0;
    if (m.hasExternalControl())
        c.F3_24_getLimitCfg(m.LIMIT_CFG0);
    readLimitSettingsWith(c, m.Limits(), channelCountOf(m), true);
    SectionDone[3] = true;
}

void TTaskQUVN4::readRecordState()
{
    TCommandQUVN4& c = cmd();
    TQUVN4& m = work();
    std::uint8_t recError = 0, taError = 0; // not kept
    c.F1_16_getState(recError, taError, m.STATE);
    std::uint16_t pos = 0; // not kept
    // Both variants give the control byte and last page, but only the first gives REC_CAP; on
    // other loggers that field keeps its earlier value.
    if (m.hasRecordInfo())
        c.F1_32_GetRecordStateCap(m.REC_CTRL, m.REC_CAP, m.REC_PAGE, pos);
    else
        c.F1_32_getRecordState(m.REC_CTRL, m.REC_PAGE, pos);
}

// Asks the logger each time and uses local variables, so the answer is current and the work copy's
// REC_CTRL is untouched. Only bits 0 and 1 count: 0x05 means recording, 0x04 does not.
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
    // Withdrawn first, so every early exit leaves the difference marked invalid. DIFFTIME itself
    // keeps its old number then and may be used only while this flag is true.
    m.VALID_DIFFTIME = false;
    TDateTime logger = 0;
    bool valid = false;
    if (m.hasUTC()) {
        valid = c.F3_16_getRtcTimeLocal(logger);
        bool sync = false; // not kept
        // Read even if the local time above was invalid, so offset and rule are refreshed
        // regardless of the clock.
        c.F3_16_1_getRtcUTC(m.RTC_OFFSET, m.RTC_RULE, sync);
    } else {
        valid = c.F3_16_getRtcTime(logger);
    }
    if (!valid)
        return;
    if (const std::optional<std::int32_t> d = clockDifferenceS(logger)) {
        m.DIFFTIME = *d;
        m.VALID_DIFFTIME = true;
    }
}

// ---------------------------------------------------------------------------------------------
bool TTaskQUVN4::ReadInit()
{
    TQUVN4& m = work();
    // Detection fills a copy that is assigned back whole: if DetectQUV throws, the work copy keeps
    // its previous ID. It comes first because readGeneralInfo decides by ID.VER what to ask.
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

// The shorter reading that also serves ReadRealTime. It sets no SectionDone flag, so a later
// readGeneralInfo still runs in full, but the channel and task lists are read only once until
// ResetAllSections; repeated calls then mainly refresh name, clock and values.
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
    const std::unique_ptr<const TQUVN4> l = live();
    // A logger with neither radio skips this and succeeds. With BLE that cannot be configured
    // readModuleSettings returns false, and the whole order reports false although the sections
    // before it were read.
    if ((l->hasBLE() || l->hasWLAN()) && !readModuleSettings())
        return false;
    if (l->hasWLAN() && !readWLANModuleConfig())
        return false;
    return true;
}

bool TTaskQUVN4::ReadCfgRecord()
{
    readGeneralInfo();
    readChannelDetails();
    const std::unique_ptr<const TQUVN4> l = live();
    if (l->hasLimits())
        readLimits();
    if (l->hasBLE() || l->hasWLAN())
        return readModuleSettings();
    return true;
}

bool TTaskQUVN4::ReadCfgCali()
{
    readGeneralInfo();
    readChannelDetails();
    return true;
}

// Makes the next order read or write each section again. FChannelsReadout must fall with the
// flags, or the next readChannelsAndTasks would keep the old lists.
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
    // With startFirst the tasks are started, given kMeasureWaitMs and then read, so the caller
    // waits for new values. Without it the call returns what an earlier start produced and starts
    // the tasks for the next call, which suits polling.
    if (startFirst) {
        c.F2_6_startTasks(kAllTasks);
        deviceWait(kMeasureWaitMs);
    }
    // The count comes from the work copy, so the channel list must have been read before; with an
    // empty list nothing is fetched.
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
    // Guards channelAt, which is indexed from 0: with 4 channels, 3 is the last accepted and 4 or
    // -1 throws.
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
