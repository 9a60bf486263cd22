#include "comm/uCommandQUVT2.h"

#include "comm/ucQuvConstants.h"
#include "comm/ucUTC.h"
#include "core/ubExceptions.h"
#include "core/ucConvert.h"

namespace quv {

namespace {

void checkChannel(int ch)
{
    if (ch < 0 || ch > 0xFF)
        throw EQuv(tecCHANNEL_INVALID, QStringLiteral("Channel number %1 out of range").arg(ch));
}

void checkTask(int task, int highest = 0xFF)
{
    if (task < 0 || task > highest)
        throw EQuv(tecTASK_INVALID, QStringLiteral("Task number %1 out of range").arg(task));
}

// The character a device byte stands for, and the byte a character is sent as (its low byte).
QChar deviceChar(std::uint8_t b, bool blankControls)
{
    return QChar(static_cast<char16_t>(blankControls && b < 32 ? 32 : b));
}

std::uint8_t charByte(QChar c)
{
    return static_cast<std::uint8_t>(c.unicode() & 0xFF);
}

} // namespace

bool TCommandQUVT2::requestBaudrate(std::uint8_t idxBaudrate)
{
    F2_32_SetBaudrate(idxBaudrate);
    return true;
}

void TCommandQUVT2::readMemoryPage(std::uint32_t pageNo)
{
    F11_0_ReadPage(pageNo);
}

// --- helpers ----------------------------------------------------------------------------------

void TCommandQUVT2::request(int sub, int selector)
{
    FPacketTx.Clear();
    FPacketTx.setByte(1, static_cast<std::uint8_t>(sub));
    FPacketTx.setByte(2, static_cast<std::uint8_t>(selector));
}

void TCommandQUVT2::send(int code)
{
    TransferCommand(code, FPacketTx, FPacketRx);
}

void TCommandQUVT2::requestChannel(int sub, int ch)
{
    checkChannel(ch);
    request(sub, ch);
}

void TCommandQUVT2::requestTask(int sub, int task)
{
    checkTask(task);
    request(sub, task);
}

// The part selector lives in the high nibble, so only 16 tasks fit.
void TCommandQUVT2::requestFactoryTask(int sub, int part, int task)
{
    checkTask(task, 0x0F);
    request(sub, (part << 4) | task);
}

void TCommandQUVT2::sendChannel(int code, int sub, int ch)
{
    requestChannel(sub, ch);
    send(code);
}

void TCommandQUVT2::sendTask(int code, int sub, int task)
{
    requestTask(sub, task);
    send(code);
}

void TCommandQUVT2::sendFactoryTask(int sub, int part, int task)
{
    requestFactoryTask(sub, part, task);
    send(15);
}

void TCommandQUVT2::putFloat(float value)
{
    std::uint8_t b1, b2, b3, b4;
    SingleToBytes(value, b1, b2, b3, b4);
    FPacketTx.setByte(3, b4);
    FPacketTx.setByte(4, b3);
    FPacketTx.setByte(5, b2);
    FPacketTx.setByte(6, b1);
}

float TCommandQUVT2::answerFloat() const
{
    return BytesToSingleErased(FPacketRx.byteAt(6), FPacketRx.byteAt(5), FPacketRx.byteAt(4), FPacketRx.byteAt(3));
}

void TCommandQUVT2::putTime(TDateTime utc)
{
    FPacketTx.SetDWordLH(3, DateTimeToSeconds2000(utc));
}

TDateTime TCommandQUVT2::answerTime() const
{
    return Seconds2000ToDateTime(FPacketRx.GetDWordLH(3));
}

void TCommandQUVT2::putChars(int first, const QString& text, int from, int count)
{
    for (int i = 0; i < count; ++i) {
        const int pos = from + i;
        const QChar c = pos < text.size() ? text.at(pos) : QChar(u' ');
        FPacketTx.setByte(first + i, charByte(c));
    }
}

QString TCommandQUVT2::answerChars(int first, int count, bool blankControls, bool trim) const
{
    QString s;
    for (int i = 0; i < count; ++i)
        s.append(deviceChar(FPacketRx.byteAt(first + i), blankControls));
    if (!trim)
        return s;
    // Blanks only: QString::trimmed would also take no-break spaces and NEL, which are name bytes.
    qsizetype from = 0, to = s.size();
    while (from < to && s.at(from) == u' ')
        ++from;
    while (to > from && s.at(to - 1) == u' ')
        --to;
    return s.mid(from, to - from);
}

// --- code 1 -----------------------------------------------------------------------------------

void TCommandQUVT2::F1_2_GetMaxBaudrate(std::uint8_t& BaudRate)
{
    request(2);
    send(1);
    BaudRate = FPacketRx.byteAt(3);
}

void TCommandQUVT2::F1_3_GetSN(std::uint32_t& SN, std::uint16_t& APP_ID)
{
    request(3);
    send(1);
    SN = FPacketRx.GetDWordLH(1);
    APP_ID = FPacketRx.GetWordLH(5);
}

void TCommandQUVT2::F1_4_0_getCfg(std::uint16_t& int_cfg, std::uint16_t& int_cfg1, std::uint16_t& int_cfg2)
{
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
    std::uint8_t cap = 0;
    F1_32_GetRecordStateCap(ctrl, cap, page, pos);
}

void TCommandQUVT2::F1_32_GetRecordStateCap(std::uint8_t& ctrl, std::uint8_t& cap, std::uint16_t& page, std::uint16_t& pos)
{
    request(32);
    send(1);
    ctrl = FPacketRx.byteAt(1);
    cap = FPacketRx.byteAt(2);
    page = FPacketRx.GetWordLH(3);
    pos = FPacketRx.GetWordLH(5);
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
    checkChannel(ch);
    request(48, 0);
    FPacketTx.setByte(3, static_cast<std::uint8_t>(ch));
    send(1);
    stat = FPacketRx.byteAt(1);
    value = answerFloat();
}

QString TCommandQUVT2::F1_64_getIntInfo(std::uint8_t addr)
{
    request(64, addr);
    send(1);
    return answerChars(1, 6, false, false);
}

// --- code 2 -----------------------------------------------------------------------------------

void TCommandQUVT2::F2_0_SelectMission(std::uint8_t mission, std::uint8_t& res)
{
    request(0, mission);
    send(2);
    res = FPacketRx.byteAt(1);
}

void TCommandQUVT2::F2_6_StartTasks(std::uint16_t tasks)
{
    request(6);
    FPacketTx.SetWordLH(3, tasks);
    send(2);
}

void TCommandQUVT2::F2_8_StartRecord(std::uint8_t& res)
{
    request(8);
    send(2);
    res = FPacketRx.byteAt(2);
}

void TCommandQUVT2::F2_8_1_startRecord(TDateTime rtc_time, std::uint8_t& res)
{
    // The device-seconds conversion: the offset in force at the start time, not at the moment
    // of programming, and a start inside the skipped hour is refused rather than moved.
    std::uint32_t seconds = 0;
    LocalToDeviceSeconds(rtc_time, seconds);
    request(8, 1);
    FPacketTx.SetDWordLH(3, seconds);
    send(2);
    res = FPacketRx.byteAt(2);
}

void TCommandQUVT2::F2_9_StopRecord()
{
    request(9);
    send(2);
}

void TCommandQUVT2::F2_16_ActivateSection(std::uint8_t section)
{
    request(16, section);
    send(2);
}

void TCommandQUVT2::F2_17_ClearSection(std::uint8_t section)
{
    request(17, section);
    send(2);
}

void TCommandQUVT2::F2_20_refreshLimits()
{
    request(20, 1);
    send(2);
}

void TCommandQUVT2::F2_32_SetBaudrate(std::uint8_t BaudrateIDX)
{
    request(32, BaudrateIDX);
    TxCommand(2, FPacketTx);
}

void TCommandQUVT2::F2_128_Reset()
{
    request(128);
    FPacketTx.SetWordLH(3, firmware::kResetGuard);
    TxCommand(2, FPacketTx);
}

// --- code 3 -----------------------------------------------------------------------------------

bool TCommandQUVT2::readTime(int sub, TDateTime& utc)
{
    request(sub);
    send(3);
    utc = answerTime();
    return true;
}

bool TCommandQUVT2::F3_1_getCfgTimeUTC(TDateTime& cfg_time)
{
    return readTime(1, cfg_time);
}

bool TCommandQUVT2::readLocalTime(int sub, TDateTime& local)
{
    const bool ok = readTime(sub, local);
    local = UtcToLocal(local);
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
    startmode = FPacketRx.byteAt(2);
    stopmode = FPacketRx.byteAt(3);
    options = FPacketRx.GetWordLH(5);
}

QString TCommandQUVT2::F3_12_GetCfgName(std::uint8_t addr)
{
    request(12, addr);
    send(3);
    return answerChars(1, 6, true, false);
}

QString TCommandQUVT2::F3_13_GetQuvName(std::uint8_t addr)
{
    request(13, addr);
    send(3);
    return answerChars(1, 6, true, false);
}

bool TCommandQUVT2::F3_16_GetRtcTimeUTC(TDateTime& rtc_time) { return readTime(16, rtc_time); }
bool TCommandQUVT2::F3_17_GetRtcStartTimeUTC(TDateTime& rtc_time) { return readTime(17, rtc_time); }
bool TCommandQUVT2::F3_18_GetRtcStopTimeUTC(TDateTime& rtc_time) { return readTime(18, rtc_time); }

bool TCommandQUVT2::F3_16_GetRtcTimeLocal(TDateTime& rtc_time) { return readLocalTime(16, rtc_time); }
bool TCommandQUVT2::F3_17_GetRtcStartTimeLocal(TDateTime& rtc_time) { return readLocalTime(17, rtc_time); }
bool TCommandQUVT2::F3_18_GetRtcStopTimeLocal(TDateTime& rtc_time) { return readLocalTime(18, rtc_time); }

void TCommandQUVT2::F3_24_getLimitCfg(std::uint16_t& cfg)
{
    request(24);
    send(3);
    cfg = FPacketRx.GetWordLH(3);
}

// --- code 4 -----------------------------------------------------------------------------------

void TCommandQUVT2::writeTime(int sub, TDateTime utc)
{
    request(sub);
    putTime(utc);
    send(4);
}

void TCommandQUVT2::F4_1_setCfgTimeUTC(TDateTime cfg_time) { writeTime(1, cfg_time); }
void TCommandQUVT2::F4_1_setCfgTimeLocal(TDateTime cfg_time) { writeTime(1, LocalToUtc(cfg_time)); }
void TCommandQUVT2::F4_16_SetRtcTimeUTC(TDateTime rtc_time) { writeTime(16, rtc_time); }
void TCommandQUVT2::F4_16_SetRtcTimeLocal(TDateTime rtc_time) { writeTime(16, LocalToUtc(rtc_time)); }
void TCommandQUVT2::F4_17_SetRtcStartTimeUTC(TDateTime rtc_time) { writeTime(17, rtc_time); }
void TCommandQUVT2::F4_17_SetRtcStartTimeLocal(TDateTime rtc_time) { writeTime(17, LocalToUtc(rtc_time)); }
void TCommandQUVT2::F4_18_SetRtcStopTimeUTC(TDateTime rtc_time) { writeTime(18, rtc_time); }
void TCommandQUVT2::F4_18_SetRtcStopTimeLocal(TDateTime rtc_time) { writeTime(18, LocalToUtc(rtc_time)); }

void TCommandQUVT2::F4_2_SetRecordMode(std::uint8_t startmode, std::uint8_t stopmode, std::uint16_t options, std::uint8_t& res)
{
    request(2, startmode);
    FPacketTx.setByte(3, stopmode);
    FPacketTx.SetWordLH(5, options);
    send(4);
    res = FPacketRx.byteAt(1);
}

void TCommandQUVT2::writeName(int sub, std::uint8_t addr, const QString& name)
{
    request(sub, addr);
    putChars(3, name, addr, 4);
    send(4);
}

void TCommandQUVT2::F4_12_SetCfgName(std::uint8_t addr, const QString& name) { writeName(12, addr, name); }
void TCommandQUVT2::F4_13_SetQuvName(std::uint8_t addr, const QString& name) { writeName(13, addr, name); }

void TCommandQUVT2::F4_24_setLimitCfg(std::uint16_t cfg)
{
    request(24);
    FPacketTx.SetWordLH(3, cfg);
    send(4);
}

// --- code 5 -----------------------------------------------------------------------------------

void TCommandQUVT2::F5_0_GetTasks(std::uint8_t& tasks)
{
    request(0);
    send(5);
    tasks = FPacketRx.byteAt(1);
}

void TCommandQUVT2::taskInfo(int sub, int task, std::uint16_t& ID, std::uint16_t& cfg, std::uint8_t& ChannelBase,
                             std::uint8_t& ChannelCnt)
{
    sendTask(sub == 1 ? 5 : 15, sub, task);
    ID = FPacketRx.GetWordLH(1);
    cfg = FPacketRx.GetWordLH(3);
    ChannelBase = FPacketRx.byteAt(5);
    ChannelCnt = FPacketRx.byteAt(6);
}

void TCommandQUVT2::F5_1_GetTaskInfo(int task, std::uint16_t& ID, std::uint16_t& cfg, std::uint8_t& ChannelBase,
                                     std::uint8_t& ChannelCnt)
{
    taskInfo(1, task, ID, cfg, ChannelBase, ChannelCnt);
}

void TCommandQUVT2::F5_2_GetTaskConfigMeasRate(int task, std::uint16_t& config, std::uint32_t& rate)
{
    sendTask(5, 2, task);
    config = FPacketRx.GetWordLH(1);
    rate = FPacketRx.GetDWordLH(3);
}

void TCommandQUVT2::taskLong(int sub, int task, std::uint32_t& value)
{
    sendTask(5, sub, task);
    value = FPacketRx.GetDWordLH(3);
}

void TCommandQUVT2::F5_3_GetTaskMeasRateMin(int task, std::uint32_t& rate) { taskLong(3, task, rate); }
void TCommandQUVT2::F5_4_GetTaskPreTime(int task, std::uint32_t& pretime) { taskLong(4, task, pretime); }
void TCommandQUVT2::F5_5_getTaskOptions(int task, std::uint32_t& options) { taskLong(5, task, options); }

void TCommandQUVT2::F5_16_GetTaskName1(int task, QString& name)
{
    sendTask(5, 16, task);
    name = answerChars(3, 4, true, false);
}

void TCommandQUVT2::F5_17_GetTaskName2(int task, QString& name)
{
    sendTask(5, 17, task);
    name = answerChars(3, 4, true, false);
}

// --- code 6 -----------------------------------------------------------------------------------

void TCommandQUVT2::writeTaskLong(int sub, int task, std::uint32_t value)
{
    requestTask(sub, task);
    FPacketTx.SetDWordLH(3, value);
    send(6);
}

void TCommandQUVT2::F6_2_SetTaskMeasRate(int task, std::uint32_t rate) { writeTaskLong(2, task, rate); }
void TCommandQUVT2::F6_4_SetTaskPreTime(int task, std::uint32_t pretime) { writeTaskLong(4, task, pretime); }
void TCommandQUVT2::F6_5_setTaskOptions(int task, std::uint32_t options) { writeTaskLong(5, task, options); }

void TCommandQUVT2::writeTaskName(int sub, int task, const QString& name, int from)
{
    requestTask(sub, task);
    putChars(3, name, from, 4);
    send(6);
}

void TCommandQUVT2::F6_16_SetTaskName1(int task, const QString& name) { writeTaskName(16, task, name, 0); }
void TCommandQUVT2::F6_17_SetTaskName2(int task, const QString& name) { writeTaskName(17, task, name, 4); }

// --- code 7 -----------------------------------------------------------------------------------

void TCommandQUVT2::F7_0_GetChannels(std::uint8_t& channels)
{
    request(0);
    send(7);
    channels = FPacketRx.byteAt(1);
}

QString TCommandQUVT2::channelText(int code, int sub, int ch)
{
    sendChannel(code, sub, ch);
    return answerChars(1, 6, true, true);
}

void TCommandQUVT2::F7_2_GetChannelName(int ch, QString& name) { name = channelText(7, 2, ch); }
void TCommandQUVT2::F7_3_GetChannelUnit(int ch, QString& name) { name = channelText(7, 3, ch); }
void TCommandQUVT2::F7_6_GetChannelDeviceName(int ch, QString& name) { name = channelText(7, 6, ch); }
void TCommandQUVT2::F7_7_GetChannelDeviceUnit(int ch, QString& name) { name = channelText(7, 7, ch); }
void TCommandQUVT2::F7_10_GetChannelBaseName(int ch, QString& name) { name = channelText(7, 10, ch); }
void TCommandQUVT2::F7_11_GetChannelBaseUnit(int ch, QString& name) { name = channelText(7, 11, ch); }
void TCommandQUVT2::F7_14_GetChannelDispName(int ch, QString& name) { name = channelText(7, 14, ch); }
void TCommandQUVT2::F7_15_GetChannelDispUnit(int ch, QString& name) { name = channelText(7, 15, ch); }

void TCommandQUVT2::F7_4_GetChannelCtrlGain(int ch, std::uint16_t& ID, bool& Enabled, bool& Math, float& gain)
{
    sendChannel(7, 4, ch);
    const std::uint16_t word = FPacketRx.GetWordLH(1);
    ID = word & 0x0FFF;
    Math = (word & 0x4000) != 0;
    Enabled = (word & 0x8000) != 0;
    gain = answerFloat();
}

void TCommandQUVT2::F7_5_GetChannelOfs(int ch, std::uint8_t& format, std::uint8_t& cfg, float& ofs)
{
    sendChannel(7, 5, ch);
    format = FPacketRx.byteAt(1);
    cfg = FPacketRx.byteAt(2);
    ofs = answerFloat();
}

void TCommandQUVT2::channelGain(int sub, int ch, std::uint16_t& ID, float& gain)
{
    sendChannel(7, sub, ch);
    ID = FPacketRx.GetWordLH(1);
    gain = answerFloat();
}

void TCommandQUVT2::F7_8_GetChannelDeviceGain(int ch, std::uint16_t& ID, float& gain) { channelGain(8, ch, ID, gain); }
void TCommandQUVT2::F7_12_GetChannelBaseGain(int ch, std::uint16_t& ID, float& gain) { channelGain(12, ch, ID, gain); }
void TCommandQUVT2::F7_16_GetChannelDispGain(int ch, std::uint16_t& ID, float& gain) { channelGain(16, ch, ID, gain); }

void TCommandQUVT2::F7_9_GetChannelDeviceOfs(int ch, std::uint8_t& format, std::uint8_t& cfg, float& ofs)
{
    sendChannel(7, 9, ch);
    format = FPacketRx.byteAt(1) & 0x07;
    cfg = FPacketRx.byteAt(2);
    ofs = answerFloat();
}

void TCommandQUVT2::channelLevelOfs(int sub, int ch, bool& enabled, std::uint8_t& format, std::uint8_t& cfg, float& ofs)
{
    sendChannel(7, sub, ch);
    const std::uint8_t b1 = FPacketRx.byteAt(1);
    format = b1 & 0x7F;
    enabled = (b1 & 0x80) == 0;
    cfg = FPacketRx.byteAt(2);
    ofs = answerFloat();
}

void TCommandQUVT2::F7_13_GetChannelBaseOfs(int ch, bool& enabled, std::uint8_t& format, std::uint8_t& cfg, float& ofs)
{
    channelLevelOfs(13, ch, enabled, format, cfg, ofs);
}

void TCommandQUVT2::F7_17_GetChannelDispOfs(int ch, bool& enabled, std::uint8_t& format, std::uint8_t& cfg, float& ofs)
{
    channelLevelOfs(17, ch, enabled, format, cfg, ofs);
}

void TCommandQUVT2::F7_21_getLimitSettingsAndL1(int ch, std::uint8_t& ctrl, std::uint8_t& ctrl2, float& value)
{
    sendChannel(7, 21, ch);
    ctrl = FPacketRx.byteAt(1);
    ctrl2 = FPacketRx.byteAt(2);
    value = answerFloat();
}

void TCommandQUVT2::channelFloat(int sub, int ch, float& value)
{
    sendChannel(7, sub, ch);
    value = answerFloat();
}

void TCommandQUVT2::F7_22_getLimitL2(int ch, float& value) { channelFloat(22, ch, value); }
void TCommandQUVT2::F7_33_GetChannelCalP1I(int ch, float& value) { channelFloat(33, ch, value); }
void TCommandQUVT2::F7_34_GetChannelCalP2S(int ch, float& value) { channelFloat(34, ch, value); }
void TCommandQUVT2::F7_35_GetChannelCalP2I(int ch, float& value) { channelFloat(35, ch, value); }

void TCommandQUVT2::F7_32_GetChannelCalP1S(int ch, bool& enabled, float& value)
{
    sendChannel(7, 32, ch);
    const std::uint8_t b1 = FPacketRx.byteAt(1);
    enabled = b1 >= 1 && b1 <= 127;
    value = answerFloat();
}

void TCommandQUVT2::F7_48_GetRecordCfgRate(int ch, std::uint8_t& cfg, std::uint8_t& mask, std::uint16_t& rateL,
                                           std::uint16_t& rateH)
{
    sendChannel(7, 48, ch);
    cfg = FPacketRx.byteAt(1);
    mask = FPacketRx.byteAt(2);
    rateL = FPacketRx.GetWordLH(3);
    rateH = FPacketRx.GetWordLH(5);
}

// --- code 8 -----------------------------------------------------------------------------------

void TCommandQUVT2::writeFormatName(int sub, int ch, std::uint8_t formatByte, const QString& name)
{
    requestChannel(sub, ch);
    FPacketTx.setByte(3, formatByte);
    putChars(4, name, 0, 3);
    send(sub >= 32 ? 15 : 8);
}

void TCommandQUVT2::writeCfgName(int sub, int ch, std::uint8_t cfg, const QString& name)
{
    requestChannel(sub, ch);
    FPacketTx.setByte(3, cfg);
    putChars(4, name, 3, 3);
    send(sub >= 32 ? 15 : 8);
}

void TCommandQUVT2::writeUnitPart(int sub, int ch, const QString& name, int from)
{
    requestChannel(sub, ch);
    putChars(4, name, from, 3);
    send(sub >= 32 ? 15 : 8);
}

void TCommandQUVT2::writeChannelFloat(int sub, int ch, float value)
{
    requestChannel(sub, ch);
    putFloat(value);
    send(sub >= 36 && sub <= 37 ? 15 : 8);
}

namespace {
std::uint8_t levelFormatByte(bool enabled, std::uint8_t format)
{
    return static_cast<std::uint8_t>((format & 0x7F) | (enabled ? 0 : 0x80));
}
} // namespace

void TCommandQUVT2::F8_2_SetChannelBaseFormatName(int ch, bool enabled, std::uint8_t format, const QString& name)
{
    writeFormatName(2, ch, levelFormatByte(enabled, format), name);
}

void TCommandQUVT2::F8_8_SetChannelDispFormatName(int ch, bool enabled, std::uint8_t format, const QString& name)
{
    writeFormatName(8, ch, levelFormatByte(enabled, format), name);
}

void TCommandQUVT2::F8_3_SetChannelBaseCfgName(int ch, std::uint8_t cfg, const QString& name) { writeCfgName(3, ch, cfg, name); }
void TCommandQUVT2::F8_9_SetChannelDispCfgName(int ch, std::uint8_t cfg, const QString& name) { writeCfgName(9, ch, cfg, name); }
void TCommandQUVT2::F8_4_SetChannelBaseUnit1(int ch, const QString& name) { writeUnitPart(4, ch, name, 0); }
void TCommandQUVT2::F8_5_SetChannelBaseUnit2(int ch, const QString& name) { writeUnitPart(5, ch, name, 3); }
void TCommandQUVT2::F8_10_SetChannelDispUnit1(int ch, const QString& name) { writeUnitPart(10, ch, name, 0); }
void TCommandQUVT2::F8_11_SetChannelDispUnit2(int ch, const QString& name) { writeUnitPart(11, ch, name, 3); }
void TCommandQUVT2::F8_6_SetChannelBaseGain(int ch, float gain) { writeChannelFloat(6, ch, gain); }
void TCommandQUVT2::F8_7_SetChannelBaseOfs(int ch, float ofs) { writeChannelFloat(7, ch, ofs); }
void TCommandQUVT2::F8_12_SetChannelDispGain(int ch, float gain) { writeChannelFloat(12, ch, gain); }
void TCommandQUVT2::F8_13_SetChannelDispOfs(int ch, float ofs) { writeChannelFloat(13, ch, ofs); }
void TCommandQUVT2::F8_21_setLimitL1(int ch, float value) { writeChannelFloat(21, ch, value); }
void TCommandQUVT2::F8_22_setLimitL2(int ch, float value) { writeChannelFloat(22, ch, value); }
void TCommandQUVT2::F8_32_SetChannelCalP1S(int ch, float value) { writeChannelFloat(32, ch, value); }
void TCommandQUVT2::F8_33_SetChannelCalP1I(int ch, float value) { writeChannelFloat(33, ch, value); }
void TCommandQUVT2::F8_34_SetChannelCalP2S(int ch, float value) { writeChannelFloat(34, ch, value); }

void TCommandQUVT2::F8_35_36_SetChannelCalP2I(int ch, bool enabled, float value)
{
    requestChannel(enabled ? 36 : 35, ch);
    putFloat(value);
    send(8);
}

void TCommandQUVT2::F8_20_setLimitSettings(int ch, std::uint8_t ctrl, std::uint8_t ctrl2)
{
    requestChannel(20, ch);
    FPacketTx.setByte(3, ctrl);
    FPacketTx.setByte(4, ctrl2);
    send(8);
}

void TCommandQUVT2::F8_48_SetRecordCfg(int ch, std::uint8_t cfg, std::uint8_t mask)
{
    requestChannel(48, ch);
    FPacketTx.setByte(3, cfg);
    FPacketTx.setByte(4, mask);
    send(8);
}

void TCommandQUVT2::F8_49_SetRecordRate(int ch, std::uint16_t rateL, std::uint16_t rateH)
{
    requestChannel(49, ch);
    FPacketTx.SetWordLH(3, rateL);
    FPacketTx.SetWordLH(5, rateH);
    send(8);
}

// --- code 10 ----------------------------------------------------------------------------------

void TCommandQUVT2::F10_1_WakeUp()
{
    request(1);
    send(10);
}

void TCommandQUVT2::F10_2_Sleep()
{
    request(2);
    send(10);
}

bool TCommandQUVT2::F10_3_IsBusy()
{
    request(3);
    send(10);
    return (FPacketRx.byteAt(1) & 0x80) == 0;
}

std::uint16_t TCommandQUVT2::F10_5_GetFormatType()
{
    request(5);
    send(10);
    return FPacketRx.byteAt(1);
}

void TCommandQUVT2::eraseRequest(int selector, std::uint16_t index)
{
    request(6, selector);
    FPacketTx.SetWordLH(3, index);
    FPacketTx.SetWordLH(5, firmware::kEraseGuard);
    send(10);
}

void TCommandQUVT2::F10_6_EraseBlock(std::uint16_t block) { eraseRequest(0, block); }
void TCommandQUVT2::F10_6_EraseSector(std::uint16_t sector) { eraseRequest(1, sector); }
void TCommandQUVT2::F10_6_EraseChip() { eraseRequest(2, 0); }

// --- code 11 ----------------------------------------------------------------------------------

void TCommandQUVT2::F11_0_ReadPage(std::int64_t Page)
{
    if (Page < 0 || Page >= kPageCount)
        throw EQuv(QStringLiteral("Page number %1 out of range").arg(Page));
    request(0, 0);
    FPacketTx.SetWordLH(3, static_cast<std::uint16_t>(Page & 0xFFFF));
    FPacketTx.SetWordLH(5, static_cast<std::uint16_t>(FPacketPage.size() - 2));
    TransferCommand(11, FPacketTx, FPacketPage);
}

void TCommandQUVT2::F11_1_ReadRamPage()
{
    request(0, 1);
    FPacketTx.SetWordLH(5, static_cast<std::uint16_t>(FPacketPage.size() - 2));
    TransferCommand(11, FPacketTx, FPacketPage);
}

// --- code 15 ----------------------------------------------------------------------------------

void TCommandQUVT2::F15_0_ActivateFactoryMode()
{
    request(0);
    FPacketTx.SetWordLH(3, FFactoryAccessCode);
    send(15);
}

void TCommandQUVT2::F15_0_DeactivateFactoryMode()
{
    request(0);
    send(15);
}

void TCommandQUVT2::F15_5_SetSN(std::uint32_t sn)
{
    request(5);
    FPacketTx.SetDWordLH(3, sn);
    send(15);
}

void TCommandQUVT2::F15_6_ActivateSection(std::uint8_t section)
{
    request(6, section);
    FPacketTx.SetWordLH(3, firmware::kServiceGuard);
    send(15);
}

void TCommandQUVT2::F15_7_ClearSection(std::uint8_t section)
{
    request(7, section);
    FPacketTx.SetWordLH(3, firmware::kServiceGuard);
    send(15);
}

void TCommandQUVT2::F15_8_GetCfg(std::uint16_t& module)
{
    request(8);
    send(15);
    module = FPacketRx.GetWordLH(3);
}

void TCommandQUVT2::F15_9_SetCfg(std::uint16_t module)
{
    request(9);
    FPacketTx.SetWordLH(3, module);
    send(15);
}

void TCommandQUVT2::F15_10_ActivateUpdate()
{
    request(10);
    FPacketTx.SetWordLH(3, firmware::kServiceGuard);
    send(15);
}

void TCommandQUVT2::F15_11_setApp(std::uint16_t id)
{
    request(11);
    FPacketTx.SetWordLH(3, id);
    send(15);
}

void TCommandQUVT2::F15_12_setIntInfo(std::uint8_t addr, const QString& info)
{
    request(12, addr);
    putChars(3, info, 0, 4);
    send(15);
}

void TCommandQUVT2::F15_16_getTaskConfig0(int task, std::uint8_t& all_task_no, std::uint8_t& slot_mask, std::uint16_t& config1)
{
    sendFactoryTask(16, 0, task);
    all_task_no = FPacketRx.byteAt(3);
    slot_mask = FPacketRx.byteAt(4);
    config1 = FPacketRx.GetWordLH(5);
}

void TCommandQUVT2::F15_16_getTaskConfig1(int task, std::uint16_t& config2, std::uint16_t& pin_mask_EIF)
{
    sendFactoryTask(16, 1, task);
    config2 = FPacketRx.GetWordLH(3);
    pin_mask_EIF = FPacketRx.GetWordLH(5);
}

void TCommandQUVT2::F15_16_getTaskConfig2(int task, std::uint16_t& pin_mask_ADC, std::uint16_t& pin_mask_SD)
{
    sendFactoryTask(16, 2, task);
    pin_mask_ADC = FPacketRx.GetWordLH(3);
    pin_mask_SD = FPacketRx.GetWordLH(5);
}

void TCommandQUVT2::F15_16_getTaskName1(int task, QString& name)
{
    sendFactoryTask(16, 3, task);
    name = answerChars(3, 4, false, false);
}

void TCommandQUVT2::F15_16_getTaskName2(int task, QString& name)
{
    sendFactoryTask(16, 4, task);
    name = answerChars(3, 4, false, false);
}

void TCommandQUVT2::F15_17_setTaskConfig0(int task, std::uint8_t all_task_no, std::uint8_t slot_mask, std::uint16_t config1)
{
    requestFactoryTask(17, 0, task);
    FPacketTx.setByte(3, all_task_no);
    FPacketTx.setByte(4, slot_mask);
    FPacketTx.SetWordLH(5, config1);
    send(15);
}

void TCommandQUVT2::F15_17_setTaskConfig1(int task, std::uint16_t config2, std::uint16_t pin_mask_EIF)
{
    requestFactoryTask(17, 1, task);
    FPacketTx.SetWordLH(3, config2);
    FPacketTx.SetWordLH(5, pin_mask_EIF);
    send(15);
}

void TCommandQUVT2::F15_17_setTaskConfig2(int task, std::uint16_t pin_mask_ADC, std::uint16_t pin_mask_SD)
{
    requestFactoryTask(17, 2, task);
    FPacketTx.SetWordLH(3, pin_mask_ADC);
    FPacketTx.SetWordLH(5, pin_mask_SD);
    send(15);
}

void TCommandQUVT2::F15_17_setTaskName1(int task, const QString& name)
{
    requestFactoryTask(17, 3, task);
    putChars(3, name, 0, 4);
    send(15);
}

void TCommandQUVT2::F15_17_setTaskName2(int task, const QString& name)
{
    requestFactoryTask(17, 4, task);
    putChars(3, name, 4, 4);
    send(15);
}

void TCommandQUVT2::F15_18_GetDisabledTask(int task, std::uint8_t& all_task_no)
{
    sendTask(15, 18, task);
    all_task_no = FPacketRx.byteAt(3);
}

void TCommandQUVT2::F15_19_SetDisabledTask(int task, std::uint8_t all_task_no)
{
    requestTask(19, task);
    FPacketTx.setByte(3, all_task_no);
    send(15);
}

void TCommandQUVT2::F15_20_GetTasksCtrl(std::uint8_t& all_tasks, std::uint8_t& registered_tasks,
                                        std::uint8_t& registered_tasks_max, std::uint8_t& disabled_tasks_max)
{
    request(20);
    send(15);
    all_tasks = FPacketRx.byteAt(1);
    registered_tasks = FPacketRx.byteAt(2);
    registered_tasks_max = FPacketRx.byteAt(3);
    disabled_tasks_max = FPacketRx.byteAt(4);
}

void TCommandQUVT2::F15_21_GetTaskInfo(int task, std::uint16_t& ID, std::uint16_t& cfg, std::uint8_t& ChannelBase,
                                       std::uint8_t& ChannelCnt)
{
    taskInfo(21, task, ID, cfg, ChannelBase, ChannelCnt);
}

void TCommandQUVT2::F15_32_SetChannelDeviceFormatName(int ch, std::uint8_t format, const QString& name)
{
    writeFormatName(32, ch, format & 0x07, name);
}

void TCommandQUVT2::F15_33_SetChannelDeviceCfgName(int ch, std::uint8_t cfg, const QString& name) { writeCfgName(33, ch, cfg, name); }
void TCommandQUVT2::F15_34_SetChannelDeviceUnit1(int ch, const QString& name) { writeUnitPart(34, ch, name, 0); }
void TCommandQUVT2::F15_35_SetChannelDeviceUnit2(int ch, const QString& name) { writeUnitPart(35, ch, name, 3); }
void TCommandQUVT2::F15_36_SetChannelDeviceGain(int ch, float gain) { writeChannelFloat(36, ch, gain); }
void TCommandQUVT2::F15_37_SetChannelDeviceOfs(int ch, float ofs) { writeChannelFloat(37, ch, ofs); }

} // namespace quv
