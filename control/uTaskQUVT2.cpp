// Reading a first-family logger: identity, general information, channel and task lists, channel
// details, limits, recording state, clock difference and live values.

#include "control/uTaskQUVT2.h"

#include "comm/uCommandQUVT2.h"
#include "control/uConfigFileQUVT2.h"
#include "control/uQUVT2.h"
#include "control/uTaskQUVT2Model.h"
#include "control/ubController.h"
#include "core/ubExceptions.h"
#include "core/ucQuvDateTime.h"

namespace quv {
namespace {

// The start command takes a bit mask of tasks; all 16 bits are set here.
constexpr std::uint16_t kAllTasks = 0xFFFF;
constexpr int kMeasureWaitMs = 1000;

} // namespace

bool TTaskQUVT2::Execute(TOrder order)
{
    return TTask::Execute(order);
}

TCommandQUVT2& TTaskQUVT2::cmd() const
{
    // The cast gives null both for a missing command set and for another family's, so either case
    // ends in the same exception.
    auto* command = dynamic_cast<TCommandQUVT2*>(controller().CMD());
    if (!command)
        throw EQuv(tecPORT_ERROR, QStringLiteral("No first-family command set"));
    return *command;
}

TQUVT2& TTaskQUVT2::work() const
{
    auto* model = dynamic_cast<TQUVT2*>(controller().OrderModel());
    if (!model)
        throw EQuv(tecSETUP_READ_FAILED, QStringLiteral("No first-family model"));
    return *model;
}

// Hands the identity to the caller only; the work copy stays as it is.
bool TTaskQUVT2::ReadIdentity(std::uint16_t& deviceClass, std::uint32_t& serial)
{
    std::uint16_t version = 0, versionPc = 0, appId = 0;
    cmd().GetClass(deviceClass, version, versionPc);
    cmd().F1_3_GetSN(serial, appId);
    return true;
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
    // Read into a copy, so a refused request keeps the time the model already had.
    TDateTime cfgTime = m.CFG_TIME;
    if (c.F3_1_getCfgTimeLocal(cfgTime))
        m.CFG_TIME = cfgTime;

    // Four pieces at offsets 0, 6, 12 and 18 are joined before trimming. Trimmed one by one,
    // "Store 12" would lose the blank at the end of its first piece and become "Store12".
    QString name;
    for (const std::uint8_t addr : {0, 6, 12, 18})
        name += c.F3_13_GetQuvName(addr);
    m.QUVNAME = unerased(m, name).trimmed();

    std::uint16_t cfg = 0, cfg1 = 0, cfg2 = 0;
    c.F1_4_0_getCfg(cfg, cfg1, cfg2);
    // Only the first word is decoded. For example 0x1021 sets battery (0x0001), external control
    // (0x0020) and SD card (0x1000).
    setIntCfgFromWord(m, cfg);
    c.F1_4_2_getAccuInfo(m.ACCU_CAPACITY);

    c.F3_2_GetRecordMode(m.REC_STARTMODE, m.REC_STOPMODE, m.REC_OPT2);
    TDateTime t = 0;
    TLocalPass pass = TLocalPass::lpFirst;
    // The time is requested only in mode 2, and a failed request leaves the model's start time and
    // pass alone.
    if (m.REC_STARTMODE == 2 && c.F3_17_GetRtcStartTimeLocal(t, &pass)) {
        m.REC_STARTTIME = t;
        m.REC_STARTPASS = pass;
    }
    // Set again because the start request may have changed it; the stop time begins from the
    // second pass.
    pass = TLocalPass::lpSecond;
    if (m.REC_STOPMODE == 2 && c.F3_18_GetRtcStopTimeLocal(t, &pass)) {
        m.REC_STOPTIME = t;
        m.REC_STOPPASS = pass;
    }

    // Cleared first, so a logger without a card does not keep an earlier control value.
    m.SDCARD_CTRL = 0;
    if (m.hasSDCard())
        c.F1_20_GetSDInfo(m.SDCARD_INTERN, m.SDCARD_CTRL, m.SDCARD_CLASS, m.SDCARD_VERSION);
}

void TTaskQUVT2::readChannelsAndTasks()
{
    // The lists are read once until ResetAllSections clears the flag. It is set after the reading,
    // so an error lets the next call try again.
    if (FChannelsReadout)
        return;
    TCommandQUVT2& c = cmd();
    TQUVT2& m = work();
    ListReading family;
    // The written return type matters: without it the lambda would return by value, not a
    // reference to the item appended to the model.
    family.newChannel = [&m]() -> TChannelQUVLevels& { return appendChannel(m); };
    family.newTask = [&m]() -> TMTaskQUVRates& { return appendTask(m); };
    family.readCtrlGain = [&c](int ch, TChannelQUVLevels& channel) {
        c.F7_4_GetChannelCtrlGain(ch, channel.Info.chID, channel.Enabled, channel.Math, channel.Info.dGain);
    };
    readChannelsAndTasksWith(c, m, m.Limits(), family);
    FChannelsReadout = true;
}

void TTaskQUVT2::readChannelDetails()
{
    readChannelDetailsWith(cmd(), work(), {});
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
    readLimitSettingsWith(c, m.Limits(), channelCountOf(m), false);
}

void TTaskQUVT2::readRecordState()
{
    TQUVT2& m = work();
    cmd().F1_32_GetRecordStateCap(m.REC_CTRL, m.REC_CAP, m.REC_PAGE, m.REC_POS);
}

// Asks the logger itself instead of using the stored REC_CTRL, and leaves the model unchanged.
bool TTaskQUVT2::isLoggerRecording()
{
    std::uint8_t ctrl = 0;
    std::uint16_t page = 0, pos = 0;
    cmd().F1_32_GetRecordState(ctrl, page, pos);
    // Either of the two lowest bits counts as recording: 0x02 does, 0x04 alone does not.
    return (ctrl & 0x03) != 0;
}

void TTaskQUVT2::cmdReadRTC()
{
    TQUVT2& m = work();
    // Invalid until proven otherwise: if the clock cannot be read or gives no difference, the old
    // DIFFTIME stays but is marked as not usable.
    m.VALID_DIFFTIME = false;
    TDateTime logger = 0;
    if (!cmd().F3_16_GetRtcTimeLocal(logger))
        return;
    // Tests whether there is a difference, not its value, so 0 seconds is a valid result.
    if (const std::optional<std::int32_t> d = clockDifferenceS(logger)) {
        m.DIFFTIME = *d;
        m.VALID_DIFFTIME = true;
    }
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
    // The general information is read afresh each time, without regard to SectionDone. The lists
    // must precede the live values, which loop over the model's channels.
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
    // Reached only if nothing was thrown, so a failed section counts as unread and is tried again.
    SectionDone[0] = true;
}

void TTaskQUVT2::ensureChannelDetails()
{
    if (SectionDone[1])
        return;
    // Lets this section work by itself; after ensureGeneral it returns at once.
    readChannelsAndTasks();
    protectedStep([this] { readChannelDetails(); });
    SectionDone[1] = true;
}

void TTaskQUVT2::ensureLimits()
{
    if (SectionDone[2])
        return;
    // Needs the channel count but does not read the lists itself, so they must be there already,
    // as in ReadCfgRecord.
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
    // Must go together with SectionDone: with this flag still set, the sections would be read
    // again but the channel and task lists would stay as they were.
    FChannelsReadout = false;
}

// ---------------------------------------------------------------------------------------------
void TTaskQUVT2::readMeasurements(bool startFirst)
{
    TCommandQUVT2& c = cmd();
    TQUVT2& m = work();
    // Starting first costs the wait but gives values of this round. Otherwise the values come from
    // the previous start, and the next round is started after reading.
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

bool TTaskQUVT2::ReadCaliValue()
{
    TQUVT2& m = work();
    // Only the tasks in the calibration mask are started, and a single channel is read.
    cmd().F2_6_StartTasks(m.calTaskMask);
    deviceWait(kMeasureWaitMs);
    const int ch = m.calTaskChannel;
    // Guards the index into the channel list: with 4 channels, 0 to 3 pass while -1 and 4 are
    // refused.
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
