/*
 * Turns calls into single request/answer exchanges with the logger and decodes the reply bytes.
 * Nearly every method runs the same path: a request helper fills sub-code and selector, further
 * fields go into FPacketTx from byte 3 on, send runs the exchange under the given code, and the
 * results are picked out of FPacketRx. Both packets are shared by all methods, so these steps must
 * keep their order and an answer must be read before another exchange begins. Private helpers hold
 * the recurring byte layouts, and range checks and time conversions come before the request is
 * built, so a refused value sends nothing. Two free functions at the end convert the BLE password
 * between text and its packed word.
 */
#include "comm/uCommandQUVN4.h"

#include "comm/ucUTC.h"
#include "core/ubExceptions.h"
#include "core/ucConvert.h"

#include <algorithm>

namespace quv {

namespace {

constexpr int kNameStoreLength = 24;
constexpr int kHighestElementIndex = 126; // 3 + 2 * idx must fit the selector byte

// Guards one half of a packed display address. Without it an element of 16 would spill into the
// screen half: screen 1, element 16 gives 32, which is screen 2, element 0. what only names the
// half in the exception text.
void checkNibble(int value, const char* what)
{
    if (value < 0 || value > 0x0F)
        throw EQuv(QStringLiteral("Display %1 %2 out of range").arg(QLatin1String(what)).arg(value));
}

// Packs the zone for a local start. Half hours 2 with summer time gives 0x80 | 0x40 | 0x02 = 0xC2;
// -7 without it keeps the low six bits 0x39 and gives 0xB9. Six signed bits hold -32 to 31 half
// hours, which covers every zone in use.
std::uint8_t localStartByte(std::int16_t halfHours, bool dst)
{
    return static_cast<std::uint8_t>(0x80 | (dst ? 0x40 : 0) | (halfHours & 0x3F));
}

} // namespace

// The result is true whatever the logger does: the request has no answer, so true means it was
// issued, not that the new rate is in force.
bool TCommandQUVN4::requestBaudrate(std::uint8_t idxBaudrate)
{
    F2_32_setBaudrateIndex(idxBaudrate);
    return true;
}

bool TCommandQUVN4::erasedChannelValueReadsZero(int sub) const
{
    // Gains of 7/8, 7/12, 7/16, offsets of 7/5, 7/9, 7/13, 7/17 and calibration point 1's actual
    // value keep the NaN of erased memory; the control word's gain, limits and the other
    // calibration values read 0.0.
    switch (sub) {
    case 5: case 8: case 9: case 12: case 13: case 16: case 17: case 33:
        return false;
    // Sub-codes not listed end up here, so a further channel value that has to keep its NaN needs
    // its own case above.
    default:
        return true;
    }
}

// --- helpers ----------------------------------------------------------------------------------

void TCommandQUVN4::requestDisplay(int sub, int screen, int idx)
{
    // Both halves are checked before request touches the packet. Screen 2, element 5 becomes
    // selector 37. The request is left open, so the caller can still add bytes 3 to 6 before it
    // sends.
    checkNibble(screen, "screen");
    checkNibble(idx, "element");
    request(sub, screen * 16 + idx);
}

void TCommandQUVN4::requestMathChannel(int sub, int channel)
{
    // The channel serves directly as the selector byte, hence the check first. As with
    // requestDisplay, sending is left to the caller.
    checkChannel(channel);
    request(sub, channel);
}

void TCommandQUVN4::request72(int sub, int idx, int first)
{
    // One bound serves both uses of the selector: index 126 gives 254 for first = 2 and 255 for
    // first = 3, while 127 would give 257 in the second case and no longer fit a byte.
    if (idx < 0 || idx > kHighestElementIndex)
        throw EQuv(QStringLiteral("Element %1 out of range").arg(idx));
    request(sub, first + 2 * idx);
}

bool TCommandQUVN4::readSecondsLocal(int sub, int selector, TDateTime& local, TLocalPass* pass)
{
    // The answer carries the device seconds in bytes 3 to 6. The result of the conversion is
    // passed on as it is, so callers must test it before using local. pass may stay null when the
    // caller does not care about repeated hours.
    request(sub, selector);
    send(3);
    return DeviceSecondsToLocal(local, FPacketRx.GetDWordLH(3), pass);
}

void TCommandQUVN4::writeSecondsLocal(int sub, TDateTime local, TLocalPass pass)
{
    std::uint32_t seconds = 0;
    // Convert first: a time that cannot be represented throws here, before the packet is started.
    // The selector is fixed at 0 below, so this helper cannot write a time that lives under
    // another selector.
    LocalToDeviceSeconds(local, seconds, pass);
    request(sub, 0);
    FPacketTx.SetDWordLH(3, seconds);
    send(4);
}

bool TCommandQUVN4::readFieldWise(int sub, TDateTime& local)
{
    // The six calendar fields fill bytes 1 to 6 of the answer, whereas readSecondsLocal expects
    // seconds from byte 3 under the same code and sub-code. Nothing here tells the two layouts
    // apart, so the caller picks the reader that suits the firmware.
    request(sub);
    send(3);
    const TPacket& a = FPacketRx;
    return DeviceBytesToDateTime(local, a.byteAt(1), a.byteAt(2), a.byteAt(3), a.byteAt(4), a.byteAt(5), a.byteAt(6));
}

void TCommandQUVN4::writePacked(int sub, TDateTime local, bool withSeconds)
{
    std::uint8_t min = 0, hourByte = 0, dayByte = 0, month0 = 0, year = 0;
    DateTimeToPackedDeviceBytes(local, min, hourByte, dayByte, month0, year);
    // The top three bits of the hour and day bytes carry the seconds. Hours up to 23 and days up
    // to 31 fit the lower five bits, so 0x1F drops the seconds and leaves both intact: a day byte
    // of 0xBF becomes 31.
    if (!withSeconds) {
        hourByte &= 0x1F;
        dayByte &= 0x1F;
    }
    // The minutes travel where other requests have their selector, so the packed form has no room
    // for one. The remaining four fields follow in bytes 3 to 6.
    request(sub, min);
    FPacketTx.setByte(3, hourByte);
    FPacketTx.setByte(4, dayByte);
    FPacketTx.setByte(5, month0);
    FPacketTx.setByte(6, year);
    send(4);
}

void TCommandQUVN4::readWordPair(int code, int sub, int selector, std::uint16_t& first, std::uint16_t& second)
{
    // For answers whose two words sit in bytes 3-4 and 5-6. Answers whose words start at byte 1,
    // such as 80/0, 80/10 and 80/11, cannot go through here and are decoded by their own methods.
    request(sub, selector);
    send(code);
    first = FPacketRx.GetWordLH(3);
    second = FPacketRx.GetWordLH(5);
}

void TCommandQUVN4::writeWordPair(int sub, int selector, std::uint16_t first, std::uint16_t second)
{
    // Counterpart of readWordPair with the same byte places, fixed to code 4. Both words are sent
    // each time, so to change one of them the caller has to supply the present value of the other.
    request(sub, selector);
    FPacketTx.SetWordLH(3, first);
    FPacketTx.SetWordLH(5, second);
    send(4);
}

void TCommandQUVN4::writeCheckedName(int sub, std::uint8_t addr, const QString& name)
{
    // A write covers four characters, so 20 is the last address that fits (20 + 4 = 24). The sum
    // is formed as int and cannot wrap for a large addr: 255 gives 259 and is refused.
    if (addr + 4 > kNameStoreLength)
        throw EQuv(QStringLiteral("Name address %1 out of range").arg(addr));
    writeName(sub, addr, name);
}

// --- code 1 -----------------------------------------------------------------------------------

void TCommandQUVN4::F1_2_getMaxBaudrateIndex(std::uint8_t& idxBaudRate)
{
    idxBaudRate = readMaxBaudrateIndex();
}

void TCommandQUVN4::F1_3_getSN(std::uint32_t& SN, std::uint16_t& APP_ID)
{
    readSerial(SN, APP_ID);
}

void TCommandQUVN4::F1_4_getCfg(std::uint16_t& modul_cfg, std::uint16_t& accu_capacity)
{
    request(4, 0);
    send(1);
    // The two words begin at byte 1 of the answer, not at byte 3 as in most configuration answers.
    modul_cfg = FPacketRx.GetWordLH(1);
    accu_capacity = FPacketRx.GetWordLH(3);
}

void TCommandQUVN4::F1_16_getState(std::uint8_t& rec_error, std::uint8_t& ta_error, std::uint16_t& state)
{
    request(16);
    send(1);
    rec_error = FPacketRx.byteAt(3);
    ta_error = FPacketRx.byteAt(4);
    // Bytes 0x12 0x34 give 0x1234 here; the low-byte-first getter used elsewhere would swap them
    // to 0x3412.
    state = FPacketRx.GetWordHL(5);
}

void TCommandQUVN4::F1_32_getRecordState(std::uint8_t& ctrl, std::uint16_t& page, std::uint16_t& pos)
{
    readRecordState(ctrl, page, pos);
}

void TCommandQUVN4::F1_48_getMeasurement(int ch, float& value)
{
    requestMeasurement(ch);
    // Called without an argument, answerFloat turns an erased value into 0.0. The limit and
    // graphic readers pass false to keep the NaN.
    value = answerFloat();
}

void TCommandQUVN4::F1_48_getMeasurements(int ch0, int ch1, int ch2, std::int16_t& value0, std::int16_t& value1,
                                          std::int16_t& value2)
{
    // All three channels are checked before the request is started, so the packet is not left half
    // filled for a bad one.
    for (const int ch : {ch0, ch1, ch2})
        checkChannel(ch);
    // Selector 1 asks for the three-channel form. Its answer uses bytes 1 to 6 for three words,
    // and the casts restore the sign: 0xFFFF becomes -1.
    request(48, 1);
    FPacketTx.setByte(3, static_cast<std::uint8_t>(ch0));
    FPacketTx.setByte(4, static_cast<std::uint8_t>(ch1));
    FPacketTx.setByte(5, static_cast<std::uint8_t>(ch2));
    send(1);
    value0 = static_cast<std::int16_t>(FPacketRx.GetWordLH(1));
    value1 = static_cast<std::int16_t>(FPacketRx.GetWordLH(3));
    value2 = static_cast<std::int16_t>(FPacketRx.GetWordLH(5));
}

// --- code 2 -----------------------------------------------------------------------------------

void TCommandQUVN4::F2_0_selectMission(std::uint8_t mission, std::uint8_t& res)
{
    res = control(0, mission);
}

void TCommandQUVN4::F2_6_startTasks(std::uint16_t tasks)
{
    startTasks(tasks);
}

void TCommandQUVN4::F2_8_startRecord(std::uint8_t& res)
{
    res = control(8);
}

void TCommandQUVN4::F2_8_1_startRecord(TDateTime rtc_time, std::uint8_t& res, TLocalPass pass)
{
    // The offset in force at the start time; a start inside the skipped hour is refused.
    std::uint32_t seconds = 0;
    LocalToDeviceSeconds(rtc_time, seconds, pass);
    // The plain start passes 1, which has bit 7 clear. The zone byte of the local variant has bit
    // 7 set, so its values run from 0x80 up and cannot be mistaken for this one.
    res = startAtSeconds(1, seconds, 1);
}

void TCommandQUVN4::F2_8_1_startRecordLocal(TDateTime rtc_time, std::uint8_t& res, TLocalPass pass)
{
    std::int16_t halfHours = 0;
    bool dst = false;
    // Seconds, offset and summer-time flag come from one conversion, so they describe the same
    // instant. Taking the zone from the present moment would be wrong for a start that lies beyond
    // a clock change.
    const std::uint32_t seconds = LocalToDeviceSecondsZone(rtc_time, halfHours, dst, pass);
    res = startAtSeconds(localStartByte(halfHours, dst), seconds, 1);
}

void TCommandQUVN4::F2_9_stopRecord()
{
    stopRecording();
}

void TCommandQUVN4::F2_16_activateSection(std::uint8_t section)
{
    activateSection(section);
}

void TCommandQUVN4::F2_17_clearSection(std::uint8_t section)
{
    clearSection(section);
}

void TCommandQUVN4::F2_32_setBaudrateIndex(std::uint8_t idxBaudrate)
{
    setBaudrateIndex(idxBaudrate);
}

void TCommandQUVN4::F2_40_controlWLAN(std::uint8_t cmd, std::uint16_t& state, std::uint8_t& module_state,
                                      std::uint8_t& modul_error_code, std::int16_t& rssi, std::uint8_t& error_code)
{
    request(40, cmd);
    send(2);
    state = FPacketRx.GetWordLH(1);
    module_state = FPacketRx.byteAt(3);
    modul_error_code = FPacketRx.byteAt(4);
    // The byte is signed, and the step through int8 keeps it so: 0xC4 becomes -60, where a direct
    // widening would give 196.
    rssi = static_cast<std::int8_t>(FPacketRx.byteAt(5));
    error_code = FPacketRx.byteAt(6);
}

void TCommandQUVN4::F2_40_controlBLE(std::uint8_t cmd, std::uint8_t& state, std::uint8_t& state2, std::uint16_t& module_state)
{
    // The request is the same as for WLAN but the answer is laid out differently: bytes 1 and 2
    // are two separate states here and one word there. With 0x01 0x02 this method gives 1 and 2,
    // controlWLAN gives 0x0201. F3_79_0_getKeType tells which module is fitted.
    request(40, cmd);
    send(2);
    state = FPacketRx.byteAt(1);
    state2 = FPacketRx.byteAt(2);
    module_state = FPacketRx.GetWordLH(3);
}

void TCommandQUVN4::F2_48_selectTransparentMode(std::uint8_t mode)
{
    sendOnly(48, mode);
}

void TCommandQUVN4::F2_128_reset()
{
    sendReset();
}

// --- codes 3 and 4: configuration time, record control, names, limits -------------------------

bool TCommandQUVN4::F3_1_0_getCfgTimeLocal(TDateTime& cfg_time) { return readSecondsLocal(1, 0, cfg_time); }
// Same layout as the configuration time, under selector 1. The write below goes to selector 0, so
// it does not set this one.
bool TCommandQUVN4::F3_1_1_getVarCfgTimeLocal(TDateTime& cfg_time) { return readSecondsLocal(1, 1, cfg_time); }
void TCommandQUVN4::F4_1_0_setCfgTimeLocal(TDateTime cfg_time, TLocalPass pass) { writeSecondsLocal(1, cfg_time, pass); }

void TCommandQUVN4::F3_2_GetRecordControl(bool bOnline, std::uint8_t& startmode, std::uint8_t& stopmode, std::uint8_t& options,
                                          std::uint8_t& config)
{
    // The flag picks between two sets kept under one sub-code: selector 1 for online, 0 otherwise.
    // The fields start at byte 2, the place of the selector in the request.
    request(2, bOnline ? 1 : 0);
    send(3);
    startmode = FPacketRx.byteAt(2);
    stopmode = FPacketRx.byteAt(3);
    options = FPacketRx.byteAt(4);
    config = FPacketRx.byteAt(5);
}

void TCommandQUVN4::F4_2_setRecordControl(std::uint8_t startmode, std::uint8_t stopmode, std::uint8_t options, std::uint8_t& res)
{
    // startmode occupies the selector place, which puts start mode, stop mode and options in the
    // same bytes 2 to 4 as in the read. config has no place in the write, and byte 1 of the answer
    // is the result.
    request(2, startmode);
    FPacketTx.setByte(3, stopmode);
    FPacketTx.setByte(4, options);
    send(4);
    res = FPacketRx.byteAt(1);
}

void TCommandQUVN4::F3_24_getLimitCfg(std::uint16_t& cfg0)
{
    cfg0 = readConfigWord(24);
}

void TCommandQUVN4::F4_24_setLimitCfg(std::uint16_t cfg0)
{
    writeConfigWord(24, cfg0);
}

// Reads and writes advance by different steps: a read returns six characters, a write stores four.
// A whole store of 24 is read at 0, 6, 12 and 18 but written at 0, 4, 8, 12, 16 and 20.
QString TCommandQUVN4::F3_12_getCfgName(std::uint8_t addr) { return readName(12, addr); }
QString TCommandQUVN4::F3_13_getQuvName(std::uint8_t addr) { return readName(13, addr); }

void TCommandQUVN4::F4_12_setCfgName(std::uint8_t addr, const QString& name) { writeCheckedName(12, addr, name); }
void TCommandQUVN4::F4_13_setQuvName(std::uint8_t addr, const QString& name) { writeCheckedName(13, addr, name); }

// --- codes 3 and 4: clock ---------------------------------------------------------------------

bool TCommandQUVN4::F3_16_getRtcTime(TDateTime& rtc_time) { return readFieldWise(16, rtc_time); }
bool TCommandQUVN4::F3_17_getRtcStartTime(TDateTime& rtc_time) { return readFieldWise(17, rtc_time); }
bool TCommandQUVN4::F3_18_getRtcStopTime(TDateTime& rtc_time) { return readFieldWise(18, rtc_time); }
bool TCommandQUVN4::F3_16_getRtcTimeLocal(TDateTime& rtc_time) { return readSecondsLocal(16, 0, rtc_time); }
bool TCommandQUVN4::F3_17_getRtcStartTimeLocal(TDateTime& rtc_time, TLocalPass* pass)
{
    return readSecondsLocal(17, 0, rtc_time, pass);
}
bool TCommandQUVN4::F3_18_getRtcStopTimeLocal(TDateTime& rtc_time, TLocalPass* pass)
{
    return readSecondsLocal(18, 0, rtc_time, pass);
}

// Reading and writing back is not always neutral. An offset of +5:45 arrives as 23 quarter hours,
// is reported as 11 half hours and would be written as 22, which is +5:30. The same holds for
// negative offsets: -23 becomes -11.
bool TCommandQUVN4::F3_16_1_getRtcUTC(std::int16_t& utc_offset, std::uint8_t& rule, bool& bSyncLocalTime)
{
    request(16, 1);
    send(3);
    // Quarter hours to half hours, toward zero: the logger's +5:45 reads as +5:30.
    utc_offset = static_cast<std::int16_t>(static_cast<std::int8_t>(FPacketRx.byteAt(3)) / 2);
    // Byte 4 holds two things: the rule in the low four bits and the synchronising flag in bit 7.
    // 0x83 gives rule 3 and true; bits 4 to 6 are ignored.
    rule = FPacketRx.byteAt(4) & 0x0F;
    bSyncLocalTime = (FPacketRx.byteAt(4) & 0x80) != 0;
    return true;
}

void TCommandQUVN4::F4_16_setRtcTime(TDateTime rtc_time) { writePacked(16, rtc_time, true); }
// Start and stop times go out without their seconds, unlike the clock itself, so 12:30:45 is set
// as 12:30.
void TCommandQUVN4::F4_17_setRtcStartTime(TDateTime rtc_time) { writePacked(17, rtc_time, false); }
void TCommandQUVN4::F4_18_setRtcStopTime(TDateTime rtc_time) { writePacked(18, rtc_time, false); }
void TCommandQUVN4::F4_16_setRtcTimeLocal(TDateTime rtc_time, TLocalPass pass) { writeSecondsLocal(16, rtc_time, pass); }
void TCommandQUVN4::F4_17_setRtcStartTimeLocal(TDateTime rtc_time, TLocalPass pass)
{
    writeSecondsLocal(17, rtc_time, pass);
}
// By default a stop time takes the second pass of a repeated hour, while a start time takes the
// first. A start and stop that both fall in that hour therefore span both passes unless the caller
// says otherwise.
void TCommandQUVN4::F4_18_setRtcStopTimeLocal(TDateTime rtc_time, TLocalPass pass)
{
    writeSecondsLocal(18, rtc_time, pass);
}

// utc_offset is in half hours and is doubled to the logger's quarter hours. The clamp keeps the
// result within -48 to 48, so it also fits the signed byte: -24 goes out as -48, which is 0xD0.
void TCommandQUVN4::F4_16_1_setRtcUTC(std::int16_t utc_offset, std::uint8_t rule, bool bSyncLocalTime)
{
    // The logger takes twelve hours either way; a zone beyond (UTC+13, +14) is sent as +12.
    const int quarterHours = std::clamp<int>(utc_offset, -24, 24) * 2;
    request(16, 1);
    FPacketTx.setByte(3, static_cast<std::uint8_t>(static_cast<std::int8_t>(quarterHours)));
    // The mask keeps a rule above 15 from reaching the flag in bit 7.
    FPacketTx.setByte(4, static_cast<std::uint8_t>((bSyncLocalTime ? 0x80 : 0) | (rule & 0x0F)));
    send(4);
}

void TCommandQUVN4::F4_100_prepareSegment(std::uint8_t seg)
{
    request(100, seg);
    send(4);
}

void TCommandQUVN4::F4_101_writeSegment(std::uint8_t idx, std::uint16_t data0, std::uint16_t data1)
{
    // Each call carries four bytes, data0 in bytes 3-4 and data1 in 5-6, with idx as the selector.
    writeWordPair(101, idx, data0, data1);
}

// --- codes 3 and 4: display -------------------------------------------------------------------

void TCommandQUVN4::F3_32_getDisplayInfo(std::uint8_t& timeOff, std::uint8_t& timeLogo, std::uint16_t& cfg)
{
    request(32, 0);
    send(3);
    timeOff = FPacketRx.byteAt(3);
    timeLogo = FPacketRx.byteAt(4);
    cfg = FPacketRx.GetWordLH(5);
}

void TCommandQUVN4::F4_32_setDisplayInfo(std::uint8_t timeOff, std::uint8_t timeLogo, std::uint16_t cfg)
{
    // All three settings are replaced together. To change one, read them with F3_32_getDisplayInfo
    // first and send the other two back unchanged.
    request(32, 0);
    FPacketTx.setByte(3, timeOff);
    FPacketTx.setByte(4, timeLogo);
    FPacketTx.SetWordLH(5, cfg);
    send(4);
}

void TCommandQUVN4::readDisplayFour(int sub, int screen, int idx, std::uint8_t& a, std::uint8_t& b, std::uint8_t& c,
                                    std::uint8_t& d)
{
    // Common to sub-codes 33 and 37, which differ only in what the four bytes mean. The parameters
    // follow the byte order 3 to 6.
    requestDisplay(sub, screen, idx);
    send(3);
    a = FPacketRx.byteAt(3);
    b = FPacketRx.byteAt(4);
    c = FPacketRx.byteAt(5);
    d = FPacketRx.byteAt(6);
}

void TCommandQUVN4::writeDisplayFour(int sub, int screen, int idx, std::uint8_t a, std::uint8_t b, std::uint8_t c,
                                     std::uint8_t d)
{
    requestDisplay(sub, screen, idx);
    FPacketTx.setByte(3, a);
    FPacketTx.setByte(4, b);
    FPacketTx.setByte(5, c);
    FPacketTx.setByte(6, d);
    send(4);
}

void TCommandQUVN4::F3_33_getViewTableChannels(int screen, int idx, std::uint8_t& ch0, std::uint8_t& ch1, std::uint8_t& ch2,
                                               std::uint8_t& ch3)
{
    readDisplayFour(33, screen, idx, ch0, ch1, ch2, ch3);
}

void TCommandQUVN4::F4_33_setViewTableChannels(int screen, int idx, std::uint8_t ch0, std::uint8_t ch1, std::uint8_t ch2,
                                               std::uint8_t ch3)
{
    writeDisplayFour(33, screen, idx, ch0, ch1, ch2, ch3);
}

void TCommandQUVN4::F3_36_getViewGraphicConfig(int screen, int idx, std::uint8_t& yfmt, std::uint8_t& penwidth)
{
    // Two overloads share this request and read the same bytes in different ways: here two single
    // bytes, in the other a float across bytes 3 to 6. The index is not tied to the overload, so
    // the caller has to pair element 0 with this one and elements 1 and 2 with the float.
    requestDisplay(36, screen, idx);
    send(3);
    yfmt = FPacketRx.byteAt(3);
    penwidth = FPacketRx.byteAt(4);
}

void TCommandQUVN4::F3_36_getViewGraphicConfig(int screen, int idx, float& value)
{
    requestDisplay(36, screen, idx);
    send(3);
    // false keeps an erased value as NaN, so the caller can tell an unset axis value from a real
    // 0.0.
    value = answerFloat(false);
}

void TCommandQUVN4::F4_36_setViewGraphicConfig(int screen, int idx, std::uint8_t yfmt, std::uint8_t penwidth)
{
    requestDisplay(36, screen, idx);
    FPacketTx.setByte(3, yfmt);
    FPacketTx.setByte(4, penwidth);
    send(4);
}

void TCommandQUVN4::F4_36_setViewGraphicConfig(int screen, int idx, float value)
{
    requestDisplay(36, screen, idx);
    putFloat(value);
    send(4);
}

void TCommandQUVN4::F3_37_getViewGraphicChannels(int screen, int idx, std::uint8_t& ch0, std::uint8_t& color0, std::uint8_t& ch1,
                                                 std::uint8_t& color1)
{
    readDisplayFour(37, screen, idx, ch0, color0, ch1, color1);
}

void TCommandQUVN4::F4_37_setViewGraphicChannels(int screen, int idx, std::uint8_t ch0, std::uint8_t color0, std::uint8_t ch1,
                                                 std::uint8_t color1)
{
    writeDisplayFour(37, screen, idx, ch0, color0, ch1, color1);
}

void TCommandQUVN4::readSix(int sub, int selector, std::uint8_t& a, std::uint8_t& b, std::uint8_t& c, std::uint8_t& d,
                            std::uint8_t& e, std::uint8_t& f)
{
    // The answer fills bytes 1 to 6 with data, which leaves no echo of sub-code or selector to
    // compare. It serves the older display layout and the channel mapping.
    request(sub, selector);
    send(3);
    a = FPacketRx.byteAt(1);
    b = FPacketRx.byteAt(2);
    c = FPacketRx.byteAt(3);
    d = FPacketRx.byteAt(4);
    e = FPacketRx.byteAt(5);
    f = FPacketRx.byteAt(6);
}

void TCommandQUVN4::F3_33_getDisplayChannels(std::uint8_t idx, std::uint8_t& ch0, std::uint8_t& mask0, std::uint8_t& ch1,
                                             std::uint8_t& mask1, std::uint8_t& ch2, std::uint8_t& mask2)
{
    // Shares sub-code 33 with the view table but not its layout: three channel and mask pairs from
    // byte 1 instead of four channels from byte 3. idx is a plain byte here, not screen and
    // element.
    readSix(33, idx, ch0, mask0, ch1, mask1, ch2, mask2);
}

void TCommandQUVN4::F4_33_setDisplayChannel(std::uint8_t idx, std::uint8_t ch, std::uint8_t mask)
{
    // A write carries one pair although a read returns three, so an answer cannot simply be sent
    // back.
    request(33, idx);
    FPacketTx.setByte(3, ch);
    FPacketTx.setByte(4, mask);
    send(4);
}

// --- codes 3 and 4: radio module --------------------------------------------------------------

void TCommandQUVN4::F3_79_0_getKeType(std::uint16_t& ke_type)
{
    request(79, 0);
    send(3);
    ke_type = FPacketRx.GetWordLH(1);
}

void TCommandQUVN4::F3_80_0_getBLEVersion(std::uint16_t& ble_quv, std::uint16_t& ble_module, std::uint16_t& ble_interface)
{
    request(80, 0);
    send(3);
    // The version words start at byte 1 and use the whole answer, whereas the settings under
    // selectors 1 and 2 start at byte 3.
    ble_quv = FPacketRx.GetWordLH(1);
    ble_module = FPacketRx.GetWordLH(3);
    ble_interface = FPacketRx.GetWordLH(5);
}

void TCommandQUVN4::F3_80_1_getBLECfg(std::uint16_t& cfg, std::uint16_t& weekdays) { readWordPair(3, 80, 1, cfg, weekdays); }
void TCommandQUVN4::F3_80_2_getBLETime(std::uint16_t& time_from, std::uint16_t& time_to) { readWordPair(3, 80, 2, time_from, time_to); }

void TCommandQUVN4::F3_80_3_getBLEPassword(std::uint32_t& pwd)
{
    request(80, 3);
    send(3);
    // The raw word; WordToBlePassword turns it into text.
    pwd = FPacketRx.GetDWordLH(3);
}

void TCommandQUVN4::F3_80_10_getWLANVersion(std::uint16_t& wlan_class, std::uint16_t& wlan_version)
{
    request(80, 10);
    send(3);
    // Words at bytes 1 and 3, not 3 and 5, which is why readWordPair is not used for this selector
    // or the next.
    wlan_class = FPacketRx.GetWordLH(1);
    wlan_version = FPacketRx.GetWordLH(3);
}

void TCommandQUVN4::F3_80_11_getWLANVersion(std::uint16_t& wlan_platform, std::uint16_t& wlan_print)
{
    request(80, 11);
    send(3);
    wlan_platform = FPacketRx.GetWordLH(1);
    wlan_print = FPacketRx.GetWordLH(3);
}

void TCommandQUVN4::F3_80_12_getWLANCfg(std::uint16_t& cfg, std::uint16_t& weekdays) { readWordPair(3, 80, 12, cfg, weekdays); }
void TCommandQUVN4::F3_80_13_getWLANTime(std::uint16_t& time_from, std::uint16_t& time_to) { readWordPair(3, 80, 13, time_from, time_to); }
void TCommandQUVN4::F3_80_14_getWLANTime2(std::uint16_t& time_from, std::uint16_t& time_to) { readWordPair(3, 80, 14, time_from, time_to); }
void TCommandQUVN4::F4_80_1_setBLECfg(std::uint16_t cfg, std::uint16_t weekdays) { writeWordPair(80, 1, cfg, weekdays); }
void TCommandQUVN4::F4_80_2_setBLETime(std::uint16_t time_from, std::uint16_t time_to) { writeWordPair(80, 2, time_from, time_to); }

void TCommandQUVN4::F4_80_3_setBLEPassword(std::uint32_t pwd)
{
    request(80, 3);
    // Expects the packed form from BlePasswordToWord. "AB" arrives as 0x20204241 and goes out as
    // 0x41, 0x42, 0x20, 0x20 in bytes 3 to 6.
    FPacketTx.SetDWordLH(3, pwd);
    send(4);
}

void TCommandQUVN4::F4_80_12_setWLANCfg(std::uint16_t cfg, std::uint16_t weekdays) { writeWordPair(80, 12, cfg, weekdays); }
void TCommandQUVN4::F4_80_13_setWLANTime(std::uint16_t time_from, std::uint16_t time_to) { writeWordPair(80, 13, time_from, time_to); }
void TCommandQUVN4::F4_80_14_setWLANTime2(std::uint16_t time_from, std::uint16_t time_to) { writeWordPair(80, 14, time_from, time_to); }

// --- codes 3 and 4: sensor and option settings ------------------------------------------------

void TCommandQUVN4::F3_48_getChannelMapping(std::uint8_t idx, std::uint8_t& chA1, std::uint8_t& chB1, std::uint8_t& chA2,
                                            std::uint8_t& chB2, std::uint8_t& chA3, std::uint8_t& chB3)
{
    readSix(48, idx, chA1, chB1, chA2, chB2, chA3, chB3);
}

void TCommandQUVN4::F4_48_setChannelMapping(std::uint8_t idx, std::uint8_t sel)
{
    // Not the mirror of the read: the read lists six channel bytes for idx, the write sends one
    // selection byte.
    request(48, idx);
    FPacketTx.setByte(3, sel);
    send(4);
}

void TCommandQUVN4::F3_49_getExtSensorInfo(std::uint8_t& ctrl, std::uint8_t& mask)
{
    request(49, 0);
    send(3);
    ctrl = FPacketRx.byteAt(3);
    mask = FPacketRx.byteAt(4);
}

void TCommandQUVN4::F4_49_setExtSensorInfo(std::uint8_t ctrl, std::uint8_t mask)
{
    request(49, 0);
    FPacketTx.setByte(3, ctrl);
    FPacketTx.setByte(4, mask);
    send(4);
}

void TCommandQUVN4::F3_49_getExtSensorAddr(bool selLo, std::uint8_t& addr1, std::uint8_t& addr2, std::uint8_t& addr3,
                                           std::uint8_t& addr4)
{
    // Each call covers four addresses, so the full set takes two calls, with true and with false.
    // Selector 0 is taken by control and mask.
    request(49, selLo ? 1 : 2);
    send(3);
    addr1 = FPacketRx.byteAt(3);
    addr2 = FPacketRx.byteAt(4);
    addr3 = FPacketRx.byteAt(5);
    addr4 = FPacketRx.byteAt(6);
}

void TCommandQUVN4::F4_49_setExtSensorAddr(bool selLo, std::uint8_t addr1, std::uint8_t addr2, std::uint8_t addr3,
                                           std::uint8_t addr4)
{
    request(49, selLo ? 1 : 2);
    FPacketTx.setByte(3, addr1);
    FPacketTx.setByte(4, addr2);
    FPacketTx.setByte(5, addr3);
    FPacketTx.setByte(6, addr4);
    send(4);
}

void TCommandQUVN4::F3_50_getLcdCfg(std::uint8_t& bias1, std::uint8_t& bias2, std::uint16_t& Backlight)
{
    request(50);
    send(3);
    bias1 = FPacketRx.byteAt(3);
    bias2 = FPacketRx.byteAt(4);
    Backlight = FPacketRx.GetWordLH(5);
}

void TCommandQUVN4::F4_50_setLcdCfg(std::uint8_t bias1, std::uint8_t bias2, std::uint16_t Backlight)
{
    request(50);
    FPacketTx.setByte(3, bias1);
    FPacketTx.setByte(4, bias2);
    FPacketTx.SetWordLH(5, Backlight);
    send(4);
}

void TCommandQUVN4::F3_64_getEvents(std::uint8_t& events)
{
    request(64);
    send(3);
    events = FPacketRx.byteAt(1);
}

void TCommandQUVN4::F4_64_setEventChannelAndMode(std::uint8_t event, std::uint8_t channel, std::uint8_t mode)
{
    // Channel and mode are written together but read back apart: the channel comes with limit 1
    // under sub-code 65, the mode with limit 2 under 66.
    request(64, event);
    FPacketTx.setByte(3, channel);
    FPacketTx.setByte(4, mode);
    send(4);
}

void TCommandQUVN4::readEventLimit(int sub, std::uint8_t event, std::uint8_t& b2, float& limit)
{
    request(sub, event);
    send(3);
    // The answer has the channel or mode in byte 2, where the request had the event number, and
    // the limit in bytes 3 to 6.
    b2 = FPacketRx.byteAt(2);
    // An unset limit stays NaN. Callers must test for it explicitly, because comparisons such as <
    // and == with NaN are false.
    limit = answerFloat(false);
}

void TCommandQUVN4::writeSelectorFloat(int sub, int selector, float value)
{
    // Sends the value alone. For an event limit this means channel and mode are not part of the
    // write and go through sub-code 64.
    request(sub, selector);
    putFloat(value);
    send(4);
}

void TCommandQUVN4::F3_65_getEventChannelAndLimit1(std::uint8_t event, std::uint8_t& channel, float& limit)
{
    readEventLimit(65, event, channel, limit);
}

void TCommandQUVN4::F3_66_getEventModeAndLimit2(std::uint8_t event, std::uint8_t& mode, float& limit)
{
    readEventLimit(66, event, mode, limit);
}

void TCommandQUVN4::F4_65_setEventLimit1(std::uint8_t event, float limit) { writeSelectorFloat(65, event, limit); }
void TCommandQUVN4::F4_66_setEventLimit2(std::uint8_t event, float limit) { writeSelectorFloat(66, event, limit); }

void TCommandQUVN4::F3_70_getMathControl(int channel, std::uint8_t& mode, std::uint8_t& ch1, std::uint8_t& ch2)
{
    requestMathChannel(70, channel);
    send(3);
    mode = FPacketRx.byteAt(3);
    ch1 = FPacketRx.byteAt(4);
    ch2 = FPacketRx.byteAt(5);
}

void TCommandQUVN4::F4_70_setMathControl(int channel, std::uint8_t mode, std::uint8_t ch1, std::uint8_t ch2)
{
    // Mode and both source channels are sent in one request, in the byte places the read uses, so
    // the three are set together.
    requestMathChannel(70, channel);
    FPacketTx.setByte(3, mode);
    FPacketTx.setByte(4, ch1);
    FPacketTx.setByte(5, ch2);
    send(4);
}

void TCommandQUVN4::F3_72_0_getIDCtrl(std::uint16_t& id, std::uint16_t& ctrl) { readWordPair(3, 72, 0, id, ctrl); }
// The values from the read above must not be passed on in the same order: the id would land in the
// place of ctrl, and ctrl in that of wait.
void TCommandQUVN4::F4_72_0_setIDCtrl(std::uint16_t ctrl, std::uint16_t wait) { writeWordPair(72, 0, ctrl, wait); }
void TCommandQUVN4::F3_72_1_getOnOff(std::uint16_t& _on, std::uint16_t& off) { readWordPair(3, 72, 1, _on, off); }
void TCommandQUVN4::F4_72_1_setOnOff(std::uint16_t _on, std::uint16_t off) { writeWordPair(72, 1, _on, off); }

void TCommandQUVN4::F3_72_getDelay(int idx, std::uint16_t& delay)
{
    // Selectors 0 and 1 belong to the two word pairs above, so the elements start at 2. Delays
    // take the even selectors and angle ranges the odd ones: element 1 has 4 and 5.
    request72(72, idx, 2);
    send(3);
    delay = FPacketRx.GetWordLH(3);
}

void TCommandQUVN4::F4_72_setDelay(int idx, std::uint16_t delay)
{
    request72(72, idx, 2);
    FPacketTx.SetWordLH(3, delay);
    send(4);
}

// The inner cast must come before the division. A stored -35 travels as 0xFFDD: read as signed it
// gives -3, as unsigned it would be 65501 / 10 = 6550.
void TCommandQUVN4::F3_72_getAngleFromTo(int idx, std::int16_t& afrom, std::int16_t& ato)
{
    request72(72, idx, 3);
    send(3);
    // Signed tenths; C++ division truncates toward zero as the logger's does.
    afrom = static_cast<std::int16_t>(static_cast<std::int16_t>(FPacketRx.GetWordLH(3)) / 10);
    ato = static_cast<std::int16_t>(static_cast<std::int16_t>(FPacketRx.GetWordLH(5)) / 10);
}

void TCommandQUVN4::F4_72_setAngleFromTo(int idx, std::int16_t afrom, std::int16_t ato)
{
    request72(72, idx, 3);
    // Whole units go in and tenths go out: -3 becomes -30, sent as 0xFFE2. The product has to fit
    // a signed 16-bit word, so angles must stay within -3276 to 3276. A fraction the read cut off
    // is not restored by writing back.
    FPacketTx.SetWordLH(3, static_cast<std::uint16_t>(afrom * 10));
    FPacketTx.SetWordLH(5, static_cast<std::uint16_t>(ato * 10));
    send(4);
}

// --- code 7 -----------------------------------------------------------------------------------

void TCommandQUVN4::F7_4_GetChannelCtrlGain(int ch, std::uint16_t& ID, bool& Enabled, bool& Math, std::uint8_t& FlexChannel,
                                            float& gain)
{
    channelCtrlGain(ch, ID, Enabled, Math, FlexChannel, gain);
}

void TCommandQUVN4::F7_50_getFlexChannelSN(int ch, std::uint32_t& SN)
{
    sendChannel(7, 50, ch);
    SN = FPacketRx.GetDWordLH(1);
}

void TCommandQUVN4::F7_90_ReadFlexEE(int ch, std::uint8_t section, std::uint8_t& res)
{
    // sendChannel would run the exchange at once. Here the section has to go into byte 3 first, so
    // request and send are separate steps.
    requestChannel(90, ch);
    FPacketTx.setByte(3, section);
    send(7);
    res = FPacketRx.byteAt(1);
}

bool TCommandQUVN4::F7_91_isFlexConfigChanged()
{
    request(91);
    send(7);
    // Only the value 1 counts as changed; any other answer byte reads as unchanged.
    return FPacketRx.byteAt(1) == 1;
}

// --- code 11 ----------------------------------------------------------------------------------

void TCommandQUVN4::F11_1_ReadRamPage(TPacket& PageData)
{
    readPageInto(1, 0, PageData);
}

// --- the BLE password word --------------------------------------------------------------------

std::uint32_t BlePasswordToWord(const QString& password)
{
    std::uint32_t word = 0;
    for (int i = 0; i < 4; ++i) {
        // Missing characters become blanks and those past the fourth are ignored, so an empty text
        // gives 0x20202020.
        const char16_t c = i < password.size() ? password.at(i).unicode() : u' ';
        // Only the low byte of each character is kept, so text outside Latin-1 does not survive
        // the round trip. The widening comes before the shift because a byte of 0x80 or more
        // shifted by 24 would reach the sign bit of an int.
        word |= static_cast<std::uint32_t>(c & 0xFF) << (8 * i);
    }
    return word;
}

QString WordToBlePassword(std::uint32_t word)
{
    QString text;
    for (int i = 0; i < 4; ++i)
        text.append(QChar(static_cast<char16_t>((word >> (8 * i)) & 0xFF)));
    // Only trailing blanks are removed; leading and inner ones stay. A password that itself ends
    // in a blank comes back shorter, as it cannot be told from padding, and 0x20202020 gives an
    // empty text. Zero bytes are not blanks and remain as characters.
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

} // namespace quv
