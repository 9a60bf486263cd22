/*
 * Turns each request of the first device family into a packet exchange and unpacks the answer into
 * the caller's variables. Methods that build their own exchange call request with the sub code,
 * add further values to FPacketTx, call send with the code, and then read FPacketRx; the others
 * pass their numbers to shared helpers such as control or readName. Both packets are shared state,
 * so an answer is picked out before another exchange starts. The wire carries UTC seconds, and the
 * local variants convert after reading or before writing.
 */
#include "comm/uCommandQUVT2.h"

#include "comm/ucUTC.h"
#include "core/ubExceptions.h"
#include "core/ucConvert.h"

namespace quv {

// There is no answer to judge, so true means only that the index was handed over, not that the
// device has changed its rate.
bool TCommandQUVT2::requestBaudrate(std::uint8_t idxBaudrate)
{
    F2_32_SetBaudrate(idxBaudrate);
    return true;
}

// --- helpers ----------------------------------------------------------------------------------

void TCommandQUVT2::putTime(TDateTime utc)
{
    // Fills b3 to b6, so it belongs between request and send. Ten seconds past midnight UTC on
    // 2000-01-01 becomes 10 and goes out as 0A 00 00 00.
    FPacketTx.SetDWordLH(3, DateTimeToSeconds2000(utc));
}

// Means something only straight after a send whose answer carries a time, because it looks at
// whatever FPacketRx holds at that moment.
TDateTime TCommandQUVT2::answerTime() const
{
    return Seconds2000ToDateTime(FPacketRx.GetDWordLH(3));
}

// --- code 1 -----------------------------------------------------------------------------------

void TCommandQUVT2::F1_2_GetMaxBaudrate(std::uint8_t& BaudRate)
{
    BaudRate = readMaxBaudrateIndex();
}

void TCommandQUVT2::F1_3_GetSN(std::uint32_t& SN, std::uint16_t& APP_ID)
{
    readSerial(SN, APP_ID);
}

void TCommandQUVT2::F1_4_0_getCfg(std::uint16_t& int_cfg, std::uint16_t& int_cfg1, std::uint16_t& int_cfg2)
{
    // Sub code 4 is shared with F1_4_2_getAccuInfo; the second argument, 0 here and 2 there,
    // decides what the answer words stand for.
    request(4, 0);
    send(1);
    int_cfg = FPacketRx.GetWordLH(1);
    int_cfg1 = FPacketRx.GetWordLH(3);
    int_cfg2 = FPacketRx.GetWordLH(5);
}

void TCommandQUVT2::F1_4_2_getAccuInfo(std::uint16_t& accu_capacity)
{
    request(4, 2);
    send(1);
    accu_capacity = FPacketRx.GetWordLH(1);
}

void TCommandQUVT2::F1_16_GetState(std::uint16_t& error, std::uint8_t& rec_error, std::uint16_t& state)
{
    request(16);
    send(1);
    error = FPacketRx.GetWordLH(1);
    rec_error = FPacketRx.byteAt(3);
    // With 12 34 in b5 and b6 this gives 0x1234, where the low-byte-first read used for the error
    // word would give 0x3412. b4 is not read.
    state = FPacketRx.GetWordHL(5);
}

void TCommandQUVT2::F1_20_GetSDInfo(std::uint8_t& card, std::uint8_t& ctrl, std::uint16_t& sd_class, std::uint16_t& sd_info)
{
    request(20);
    send(1);
    card = FPacketRx.byteAt(1);
    ctrl = FPacketRx.byteAt(2);
    sd_class = FPacketRx.GetWordLH(3);
    sd_info = FPacketRx.GetWordLH(5);
}

void TCommandQUVT2::F1_21_GetSDInfo2(std::uint32_t& sd_logger_sn, std::uint16_t& sd_logger_class)
{
    request(21);
    send(1);
    sd_logger_sn = FPacketRx.GetDWordLH(1);
    sd_logger_class = FPacketRx.GetWordLH(5);
}

void TCommandQUVT2::F1_32_GetRecordState(std::uint8_t& ctrl, std::uint16_t& page, std::uint16_t& pos)
{
    readRecordState(ctrl, page, pos);
}

void TCommandQUVT2::F1_33_GetRecordPages(std::uint16_t& start_page, std::uint16_t& stop_page)
{
    request(33);
    send(1);
    start_page = FPacketRx.GetWordLH(1);
    stop_page = FPacketRx.GetWordLH(3);
}

void TCommandQUVT2::F1_48_GetMeasurement(int ch, std::uint8_t& stat, float& value)
{
    // This has to come first, because the status and the value are both taken from the answer it
    // leaves in FPacketRx. The value is read whatever the status says, so callers have to look at
    // stat themselves.
    requestMeasurement(ch);
    stat = FPacketRx.byteAt(1);
    value = answerFloat();
}

// --- code 2 -----------------------------------------------------------------------------------

void TCommandQUVT2::F2_0_SelectMission(std::uint8_t mission, std::uint8_t& res)
{
    res = control(0, mission);
}

void TCommandQUVT2::F2_6_StartTasks(std::uint16_t tasks)
{
    startTasks(tasks);
}

void TCommandQUVT2::F2_8_StartRecord(std::uint8_t& res)
{
    res = control(8, 0, 2);
}

void TCommandQUVT2::F2_8_1_startRecord(TDateTime rtc_time, std::uint8_t& res, TLocalPass pass)
{
    // The device-seconds conversion: the offset in force at the start time, not at the moment
    // of programming, and a start inside the skipped hour is refused rather than moved.
    std::uint32_t seconds = 0;
    LocalToDeviceSeconds(rtc_time, seconds, pass);
    res = startAtSeconds(1, seconds, 2);
}

void TCommandQUVT2::F2_9_StopRecord()
{
    stopRecording();
}

void TCommandQUVT2::F2_16_ActivateSection(std::uint8_t section)
{
    activateSection(section);
}

void TCommandQUVT2::F2_17_ClearSection(std::uint8_t section)
{
    clearSection(section);
}

void TCommandQUVT2::F2_32_SetBaudrate(std::uint8_t BaudrateIDX)
{
    setBaudrateIndex(BaudrateIDX);
}

void TCommandQUVT2::F2_128_Reset()
{
    sendReset();
}

// --- code 3 -----------------------------------------------------------------------------------

bool TCommandQUVT2::readTime(int sub, TDateTime& utc)
{
    request(sub);
    send(3);
    utc = answerTime();
    // Reached only when request and send return normally; true carries no verdict on the time
    // itself.
    return true;
}

bool TCommandQUVT2::F3_1_getCfgTimeUTC(TDateTime& cfg_time)
{
    return readTime(1, cfg_time);
}

// Works in place: local first holds the UTC time from the device and is then overwritten with its
// local form. Where clocks go back from 03:00 to 02:00, two UTC times an hour apart both become
// 02:30, and only the pass keeps them apart.
bool TCommandQUVT2::readLocalTime(int sub, TDateTime& local, TLocalPass* pass)
{
    const bool ok = readTime(sub, local);
    TLocalPass passOfTime = TLocalPass::lpFirst;
    local = UtcToLocal(local, passOfTime);
    if (pass)
        *pass = passOfTime;
    return ok;
}

bool TCommandQUVT2::F3_1_getCfgTimeLocal(TDateTime& cfg_time)
{
    return readLocalTime(1, cfg_time);
}

void TCommandQUVT2::F3_2_GetRecordMode(std::uint8_t& startmode, std::uint8_t& stopmode, std::uint16_t& options)
{
    request(2);
    send(3);
    // The modes start at b2, not b1, and b4 is skipped. F4_2_SetRecordMode puts the stop mode and
    // options at the same positions 3 and 5, so a change to one layout concerns the other.
    startmode = FPacketRx.byteAt(2);
    stopmode = FPacketRx.byteAt(3);
    options = FPacketRx.GetWordLH(5);
}

QString TCommandQUVT2::F3_12_GetCfgName(std::uint8_t addr) { return readName(12, addr); }
QString TCommandQUVT2::F3_13_GetQuvName(std::uint8_t addr) { return readName(13, addr); }

// The UTC and local variants of a time send the same sub code, as do the matching setters under
// code 4; only the conversion around the exchange differs.
bool TCommandQUVT2::F3_16_GetRtcTimeUTC(TDateTime& rtc_time) { return readTime(16, rtc_time); }
bool TCommandQUVT2::F3_17_GetRtcStartTimeUTC(TDateTime& rtc_time) { return readTime(17, rtc_time); }
bool TCommandQUVT2::F3_18_GetRtcStopTimeUTC(TDateTime& rtc_time) { return readTime(18, rtc_time); }

bool TCommandQUVT2::F3_16_GetRtcTimeLocal(TDateTime& rtc_time) { return readLocalTime(16, rtc_time); }
bool TCommandQUVT2::F3_17_GetRtcStartTimeLocal(TDateTime& rtc_time, TLocalPass* pass)
{
    return readLocalTime(17, rtc_time, pass);
}
bool TCommandQUVT2::F3_18_GetRtcStopTimeLocal(TDateTime& rtc_time, TLocalPass* pass)
{
    return readLocalTime(18, rtc_time, pass);
}

void TCommandQUVT2::F3_24_getLimitCfg(std::uint16_t& cfg)
{
    cfg = readConfigWord(24);
}

// --- code 4 -----------------------------------------------------------------------------------

void TCommandQUVT2::writeTime(int sub, TDateTime utc)
{
    // The order matters: request names the sub code, putTime adds the seconds to the packet, and
    // send(4) transmits it. Seconds put in after send would miss this exchange.
    request(sub);
    putTime(utc);
    send(4);
}

void TCommandQUVT2::F4_1_setCfgTimeUTC(TDateTime cfg_time) { writeTime(1, cfg_time); }
void TCommandQUVT2::writeTimeLocal(int sub, TDateTime local, TLocalPass pass)
{
    // The check runs before writeTime touches the packet, so a refused time leaves the device as
    // it was. If clocks jump from 02:00 to 03:00, a local 02:30 does not exist in either pass and
    // raises the exception.
    if (const QString problem = DeviceSecondsProblem(local, pass); !problem.isEmpty())
        throw ELocalTimeInvalid(problem.toStdString());
    // In a repeated hour the pass picks the offset: with +2 hours before the change and +1 after
    // it, 02:30 becomes 00:30 UTC in the first pass and 01:30 UTC in the second.
    writeTime(sub, LocalToUtc(local, pass));
}

void TCommandQUVT2::F4_1_setCfgTimeLocal(TDateTime cfg_time, TLocalPass pass) { writeTimeLocal(1, cfg_time, pass); }
void TCommandQUVT2::F4_16_SetRtcTimeUTC(TDateTime rtc_time) { writeTime(16, rtc_time); }
void TCommandQUVT2::F4_16_SetRtcTimeLocal(TDateTime rtc_time, TLocalPass pass) { writeTimeLocal(16, rtc_time, pass); }
void TCommandQUVT2::F4_17_SetRtcStartTimeUTC(TDateTime rtc_time) { writeTime(17, rtc_time); }
void TCommandQUVT2::F4_17_SetRtcStartTimeLocal(TDateTime rtc_time, TLocalPass pass) { writeTimeLocal(17, rtc_time, pass); }
void TCommandQUVT2::F4_18_SetRtcStopTimeUTC(TDateTime rtc_time) { writeTime(18, rtc_time); }
void TCommandQUVT2::F4_18_SetRtcStopTimeLocal(TDateTime rtc_time, TLocalPass pass) { writeTimeLocal(18, rtc_time, pass); }

void TCommandQUVT2::F4_2_SetRecordMode(std::uint8_t startmode, std::uint8_t stopmode, std::uint16_t options, std::uint8_t& res)
{
    request(2, startmode);
    FPacketTx.setByte(3, stopmode);
    FPacketTx.SetWordLH(5, options);
    send(4);
    // b1 of the answer goes back uninterpreted, so callers have to test res themselves.
    res = FPacketRx.byteAt(1);
}

void TCommandQUVT2::F4_12_SetCfgName(std::uint8_t addr, const QString& name) { writeName(12, addr, name); }
void TCommandQUVT2::F4_13_SetQuvName(std::uint8_t addr, const QString& name) { writeName(13, addr, name); }

void TCommandQUVT2::F4_24_setLimitCfg(std::uint16_t cfg)
{
    writeConfigWord(24, cfg);
}

// --- code 7 -----------------------------------------------------------------------------------

void TCommandQUVT2::F7_4_GetChannelCtrlGain(int ch, std::uint16_t& ID, bool& Enabled, bool& Math, float& gain)
{
    std::uint8_t flexChannel = 0; // the first family has no plug-in sensors
    // The shared read also fills a flex channel number; this signature has no place for it, so it
    // is dropped.
    channelCtrlGain(ch, ID, Enabled, Math, flexChannel, gain);
}

// --- code 11 ----------------------------------------------------------------------------------

void TCommandQUVT2::F11_1_ReadRamPage()
{
    // The page lands in the member FPacketPage instead of an out parameter, and a further call
    // passes the same buffer again.
    readPageInto(2, 0, FPacketPage);
}

} // namespace quv
