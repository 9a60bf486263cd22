// Writing a second-family logger: the logger keeps its configuration in numbered sections, each
// written as clear, set commands, activate; a device reset puts the new configuration in effect.
// Also starting and stopping a recording and formatting the memory.

#include "control/uTaskQUVN4.h"

#include "comm/uCommandQUVN4.h"
#include "comm/ucUTC.h"
#include "control/uQUVN4.h"
#include "control/uTaskQUVN4Model.h"
#include "control/ubController.h"
#include "control/ucRecordTimes.h"
#include "core/ubExceptions.h"
#include "core/ucQuvDateTime.h"

namespace quv {
namespace {

// The logger's own configuration sections.
enum LoggerSection : std::uint8_t {
    lsCfgTime = 0,
    lsDeviceGroup = 1,
    lsChannelCal = 3,
    lsChannelDisp = 4,
    lsDisplayViews = 5,
    lsChannelBase = 6,
    lsLimits = 9,
};

// Used on both sides of a full reset in resetLogger, so each one costs two of these waits.
constexpr int kResetWaitMs = 1000;
// Matches the six name requests in writeDeviceGroup: offsets 0 to 20 in steps of 4, four
// characters each, make 24.
constexpr int kNameLength = 24;

} // namespace

// ---------------------------------------------------------------------------------------------
// The logger is told the PC zone's offset now; with rule 1 it adds the summer hour itself.
void TTaskQUVN4::writeClock()
{
    TCommandQUVN4& c = cmd();
    TQUVN4& m = work();
    TLocalPass pass = TLocalPass::lpFirst;
    const TDateTime now = CurrentDateTime(pass);
    // Without UTC support the logger gets the plain local time only, with neither zone nor pass.
    if (!m.hasUTC()) {
        c.F4_16_setRtcTime(now);
        return;
    }
    std::int16_t halfHours = 0;
    bool dst = false;
    LocalToDeviceSecondsZone(now, halfHours, dst, pass);
    // The offset counts half hours and includes the summer hour while dst is set. For UTC+2 in
    // summer, 4 becomes 2 under rule 1; left at 4, the logger would add the summer hour a second
    // time. Other rules get the full offset.
    if (dst && m.RTC_RULE == 1)
        halfHours = static_cast<std::int16_t>(halfHours - 2);
    c.F4_16_1_setRtcUTC(halfHours, m.RTC_RULE, m.hasSyncTime());
    c.F4_16_setRtcTimeLocal(now, pass);
}

void TTaskQUVN4::writeDeviceGroup()
{
    // The flags follow this class's own order, not the logger's section numbers. This one is set
    // at the very end, so a write that throws halfway is repeated in full by the next call.
    if (SectionDone[0])
        return;
    TCommandQUVN4& c = cmd();
    TQUVN4& m = work();
    // A timed start or stop the logger cannot keep fails the write before anything is cleared.
    if (const QString problem = RecordTimesProblem(m); !problem.isEmpty())
        throw EQuv(problem);
    c.F2_17_clearSection(lsDeviceGroup);
    writeClock();
    cmdReadRTC();
    if (m.isQuvNameAvaliable()) {
        // Every request gets the whole cut name and its own offset. All six are sent whatever the
        // length, so a short name also covers the rest of the 24 places.
        const QString name = m.QUVNAME.left(kNameLength);
        for (const std::uint8_t addr : {0, 4, 8, 12, 16, 20})
            c.F4_13_setQuvName(addr, name);
    }
    for (int t = 0; t < taskCountOf(m); ++t) {
        const TMTaskQUVN4& task = taskAt(m, t);
        c.F6_2_SetTaskMeasRate(t, task.MeasRate);
        if (m.isTaskOptionsAvailable())
            c.F6_5_setTaskOptions(t, task.Options);
    }
    // Inactive channels are sent as 0 rather than skipped, so each channel of the model has an
    // explicit state in the newly written section.
    for (int ch = 0; ch < channelCountOf(m); ++ch) {
        c.F8_48_SetRecordCfg(ch, 0, channelAt(m, ch).RecActive ? 1 : 0);
        c.F8_49_SetRecordRate(ch, 0, 0);
    }
    const bool utc = m.hasUTC();
    // Only mode 2 carries a time; in other modes the stored start time is not sent. With UTC
    // support the pass goes along with the local time.
    if (m.REC_STARTMODE == 2)
        utc ? c.F4_17_setRtcStartTimeLocal(m.REC_STARTTIME, m.REC_STARTPASS) : c.F4_17_setRtcStartTime(m.REC_STARTTIME);
    if (m.REC_STOPMODE == 2)
        utc ? c.F4_18_setRtcStopTimeLocal(m.REC_STOPTIME, m.REC_STOPPASS) : c.F4_18_setRtcStopTime(m.REC_STOPTIME);
    std::uint8_t res = 0; // not kept
    c.F4_2_setRecordControl(m.REC_STARTMODE, m.REC_STOPMODE, m.REC_OPT, res);
    // The reset follows the activation because only then is the new section in effect; the
    // configuration times are read after that.
    c.F2_16_activateSection(lsDeviceGroup);
    resetLogger();
    readCfgTimes();
    SectionDone[0] = true;
}

// Has no done flag, so each call stamps the configuration anew. The work copy takes the same
// moment that is sent. The section is not in effect until a reset, which SaveCfgRecord does right
// after.
void TTaskQUVN4::writeCfgTime()
{
    TCommandQUVN4& c = cmd();
    TQUVN4& m = work();
    if (!m.hasCfgTime())
        return;
    c.F2_17_clearSection(lsCfgTime);
    TLocalPass pass = TLocalPass::lpFirst;
    m.CFG_TIME = CurrentDateTime(pass);
    c.F4_1_0_setCfgTimeLocal(m.CFG_TIME, pass);
    c.F2_16_activateSection(lsCfgTime);
}

void TTaskQUVN4::writeChannelBase()
{
    TCommandQUVN4& c = cmd();
    c.F2_17_clearSection(lsChannelBase);
    // Base and display values go through the same writer, and only the level tells them apart. It
    // must match the section cleared and activated around it.
    writeChannelLevelWith(c, work(), ChannelLevel::Base);
    c.F2_16_activateSection(lsChannelBase);
}

void TTaskQUVN4::writeChannelCal()
{
    TCommandQUVN4& c = cmd();
    c.F2_17_clearSection(lsChannelCal);
    writeChannelCalWith(c, work());
    c.F2_16_activateSection(lsChannelCal);
}

void TTaskQUVN4::writeChannelDisp()
{
    TCommandQUVN4& c = cmd();
    c.F2_17_clearSection(lsChannelDisp);
    writeChannelLevelWith(c, work(), ChannelLevel::Display);
    c.F2_16_activateSection(lsChannelDisp);
}

// The three sections share one reset and one flag: if any of them throws, the next call writes all
// three again. Recording is not tested here, so the save orders do that first.
void TTaskQUVN4::writeChannelSections()
{
    if (SectionDone[2])
        return;
    writeChannelBase();
    writeChannelCal();
    writeChannelDisp();
    cmd().F2_128_reset();
    SectionDone[2] = true;
}

void TTaskQUVN4::writeDisplayViews()
{
    if (SectionDone[1])
        return;
    TCommandQUVN4& c = cmd();
    TQUVN4& m = work();
    c.F2_17_clearSection(lsDisplayViews);
    c.F4_32_setDisplayInfo(m.ViewTimeOff, m.ViewTimeLogo, m.ViewCfg);
    const TQuvViewTableList& table = m.ViewTableList();
    const auto line = [&](int i) { return table[i].channel; };
    // The counts guard the indexes used in each request, as a row is sent only when all four of
    // its entries exist. A table of 5 sends entries 0 to 3 and leaves out entry 4.
    if (table.Count() > 3)
        c.F4_33_setViewTableChannels(0, 0, line(0), line(1), line(2), line(3));
    if (table.Count() > 7)
        c.F4_33_setViewTableChannels(0, 1, line(4), line(5), line(6), line(7));
    for (int screen = 0; screen < 2; ++screen) {
        const TQuvViewGraphicList& graphic = screen == 0 ? m.ViewGraphicList1() : m.ViewGraphicList2();
        // Channels go out in pairs: idx 0 takes entries 0 and 1, idx 1 takes entries 2 and 3. With
        // any count other than 4 no channels are sent, but the axis and pen settings below still
        // are.
        if (graphic.Count() == 4) {
            for (int idx = 0; idx < 2; ++idx) {
                const TQuvViewGraphic& a = graphic[2 * idx];
                const TQuvViewGraphic& b = graphic[2 * idx + 1];
                c.F4_37_setViewGraphicChannels(screen, idx, a.channel, a.color, b.channel, b.color);
            }
        }
        c.F4_36_setViewGraphicConfig(screen, 0, graphic.yfmt, graphic.penwidth);
        c.F4_36_setViewGraphicConfig(screen, 1, graphic.ymin);
        c.F4_36_setViewGraphicConfig(screen, 2, graphic.ystep);
    }
    c.F2_16_activateSection(lsDisplayViews);
    c.F2_128_reset();
    SectionDone[1] = true;
}

void TTaskQUVN4::writeLimits()
{
    if (SectionDone[3])
        return;
    TCommandQUVN4& c = cmd();
    TQUVN4& m = work();
    // Adjusts the model before the clear, so an error here leaves the logger's limits section
    // untouched.
    fitLimitsToChannels(m);
    c.F2_17_clearSection(lsLimits);
    if (m.hasExternalControl())
        c.F4_24_setLimitCfg(m.LIMIT_CFG0);
    writeLimitSettingsWith(c, m.Limits(), channelCountOf(m), true);
    c.F2_16_activateSection(lsLimits);
    // Limits are put to use by this refresh; unlike the other sections, no device reset follows.
    c.F2_20_refreshLimits();
    SectionDone[3] = true;
}

void TTaskQUVN4::resetLogger()
{
    // The channel and view sections send the bare reset instead, without these waits.
    deviceWait(kResetWaitMs);
    cmd().F2_128_reset();
    deviceWait(kResetWaitMs);
}

// ---------------------------------------------------------------------------------------------
bool TTaskQUVN4::SaveCfgDevice()
{
    // Comes first so that a recording logger is refused before its clock or any section changes.
    refuseWhileRecording();
    writeDeviceGroup();
    writeChannelSections();
    writeDisplayViews();
    // What the logger has is asked of the live copy, not of the work copy being written. With BLE
    // alone only the module settings go out; with WLAN its own configuration follows them.
    const std::unique_ptr<const TQUVN4> l = live();
    if (l->hasWLAN() || l->hasBLE())
        writeModuleSettings();
    if (l->hasWLAN())
        writeWLANModuleConfig();
    return true;
}

bool TTaskQUVN4::SaveCfgRecord()
{
    refuseWhileRecording();
    writeDeviceGroup();
    // Runs even when the device group was already done and skipped, hence the separate reset
    // below.
    writeCfgTime();
    resetLogger();
    writeChannelSections();
    const std::unique_ptr<const TQUVN4> l = live();
    if (l->hasLimits())
        writeLimits();
    if (l->hasWLAN() || l->hasBLE())
        writeModuleSettings();
    return true;
}

bool TTaskQUVN4::SaveCfgCali()
{
    refuseWhileRecording();
    // A calibration save also sets the clock, name, tasks and recording settings, since all of
    // these belong to the device group.
    writeDeviceGroup();
    writeChannelSections();
    return true;
}

bool TTaskQUVN4::StartLogger()
{
    if (isLoggerRecording())
        return false;
    readChannelsAndTasks();
    TCommandQUVN4& c = cmd();
    const TQUVN4& m = work();
    std::uint8_t res = 0; // not kept
    TLocalPass pass = TLocalPass::lpFirst;
    const TDateTime now = CurrentDateTime(pass);
    // The order of the tests matters: a logger with both abilities gets the local form. One with
    // neither starts without being told a time.
    if (m.hasLocalStart())
        c.F2_8_1_startRecordLocal(now, res, pass);
    else if (m.hasUTC())
        c.F2_8_1_startRecord(now, res, pass);
    else
        c.F2_8_startRecord(res);
    // The start's own result is dropped, so the state is read back from the logger.
    readRecordState();
    return true;
}

// Nothing is sent to a logger that does not record: the order then fails.
bool TTaskQUVN4::StopLogger()
{
    if (!isLoggerRecording())
        return false;
    cmd().F2_9_stopRecord();
    readRecordState();
    return true;
}

bool TTaskQUVN4::FormatLogger()
{
    refuseWhileRecording();
    eraseMemory();
    resetLogger();
    return true;
}

void TTaskQUVN4::eraseMemory()
{
    eraseMemoryWith(cmd());
}

} // namespace quv
