#pragma once
// The command set of the second device family (display, BLE and an optional WLAN module): one
// method per request, named F<code>_<sub>[_<selector>]_<name>. Byte 1 is always the sub-code,
// byte 2 the selector where the name carries a third number. Words are low byte first unless a
// comment says BE; floats sit in b3..b6 low byte first. The task, channel, memory and service
// groups are shared with the first family (TCommandQUV); here erased channel gains, offsets and
// the actual value of calibration point 1 read as the NaN they are, not as 0.0.
//
// The clock has two generations: device seconds (the ...Local methods, with the UTC offset and
// summer-time rule of 3/16/1 and 4/16/1) and, on older firmware, the logger's local calendar
// fields (field-wise answers, packed writes). The logger keeps its UTC offset in quarter hours,
// the program in half hours: a read truncates toward zero (UTC+5:45 reads as +5:30), a write is
// clamped to twelve hours either way (UTC+13 is sent as +12), because that is what the logger
// accepts.

#include "comm/ubCommandQUV.h"
#include "core/ucQuvDateTime.h"

#include <QString>
#include <cstdint>

namespace quv {

class TCommandQUVN4 : public TCommandQUV {
public:
    bool requestBaudrate(std::uint8_t idxBaudrate) override;

    // --- code 1: identity and state -------------------------------------------------------
    void F1_2_getMaxBaudrateIndex(std::uint8_t& idxBaudRate);
    void F1_3_getSN(std::uint32_t& SN, std::uint16_t& APP_ID);
    void F1_4_getCfg(std::uint16_t& modul_cfg, std::uint16_t& accu_capacity);
    // The state word travels high byte first.
    void F1_16_getState(std::uint8_t& rec_error, std::uint8_t& ta_error, std::uint16_t& state);
    void F1_32_getRecordState(std::uint8_t& ctrl, std::uint16_t& page, std::uint16_t& pos);
    // No status byte; an erased value reads 0.0.
    void F1_48_getMeasurement(int ch, float& value);
    // Three raw signed values at once.
    void F1_48_getMeasurements(int ch0, int ch1, int ch2, std::int16_t& value0, std::int16_t& value1, std::int16_t& value2);

    // --- code 2: control ------------------------------------------------------------------
    void F2_0_selectMission(std::uint8_t mission, std::uint8_t& res);
    void F2_6_startTasks(std::uint16_t tasks);
    void F2_8_startRecord(std::uint8_t& res);
    // Start at a local time of the PC, sent as device seconds.
    void F2_8_1_startRecord(TDateTime rtc_time, std::uint8_t& res, TLocalPass pass = TLocalPass::lpFirst);
    // The same with the zone of the start time in b2: bit 7 set, bit 6 summer time, bits 0-5
    // the offset in half hours (signed, low six bits).
    void F2_8_1_startRecordLocal(TDateTime rtc_time, std::uint8_t& res, TLocalPass pass = TLocalPass::lpFirst);
    void F2_9_stopRecord();
    void F2_16_activateSection(std::uint8_t section);
    void F2_17_clearSection(std::uint8_t section);
    void F2_32_setBaudrateIndex(std::uint8_t idxBaudrate); // no answer
    // One request for both radio modules: cmd 0 state, 1 start, 2 stop; the logger answers for
    // the module it carries.
    void F2_40_controlWLAN(std::uint8_t cmd, std::uint16_t& state, std::uint8_t& module_state, std::uint8_t& modul_error_code,
                           std::int16_t& rssi, std::uint8_t& error_code);
    void F2_40_controlBLE(std::uint8_t cmd, std::uint8_t& state, std::uint8_t& state2, std::uint16_t& module_state);
    // Mode 1 hands the line to the WLAN module; no answer.
    void F2_48_selectTransparentMode(std::uint8_t mode);
    void F2_128_reset(); // no answer

    // --- codes 3 and 4: configuration time, record control, names, limits -----------------
    // Device-seconds reads: false with the output untouched for an unset (erased) time.
    bool F3_1_0_getCfgTimeLocal(TDateTime& cfg_time);
    bool F3_1_1_getVarCfgTimeLocal(TDateTime& cfg_time);
    void F4_1_0_setCfgTimeLocal(TDateTime cfg_time, TLocalPass pass = TLocalPass::lpFirst);
    void F3_2_GetRecordControl(bool bOnline, std::uint8_t& startmode, std::uint8_t& stopmode, std::uint8_t& options,
                               std::uint8_t& config);
    void F4_2_setRecordControl(std::uint8_t startmode, std::uint8_t stopmode, std::uint8_t options, std::uint8_t& res);
    void F3_24_getLimitCfg(std::uint16_t& cfg0);
    void F4_24_setLimitCfg(std::uint16_t cfg0);
    // Six characters from the character address, control characters as blanks, not trimmed.
    QString F3_12_getCfgName(std::uint8_t addr);
    QString F3_13_getQuvName(std::uint8_t addr);
    // Four characters from the character address (0-based), blank-padded; the name stores hold
    // 24 characters, so an address past 20 is refused.
    void F4_12_setCfgName(std::uint8_t addr, const QString& name);
    void F4_13_setQuvName(std::uint8_t addr, const QString& name);

    // --- codes 3 and 4: clock -------------------------------------------------------------
    // Field-wise (older firmware): false with 2000-01-01 for fields that are no date.
    bool F3_16_getRtcTime(TDateTime& rtc_time);
    bool F3_16_getRtcTimeLocal(TDateTime& rtc_time);
    // Offset in half hours (the logger's quarter hours halved toward zero); always true.
    bool F3_16_1_getRtcUTC(std::int16_t& utc_offset, std::uint8_t& rule, bool& bSyncLocalTime);
    bool F3_17_getRtcStartTime(TDateTime& rtc_time);
    // pass, when given, tells which pass of a repeated hour the time is.
    bool F3_17_getRtcStartTimeLocal(TDateTime& rtc_time, TLocalPass* pass = nullptr);
    bool F3_18_getRtcStopTime(TDateTime& rtc_time);
    bool F3_18_getRtcStopTimeLocal(TDateTime& rtc_time, TLocalPass* pass = nullptr);
    // Packed (older firmware).
    void F4_16_setRtcTime(TDateTime rtc_time);
    void F4_16_setRtcTimeLocal(TDateTime rtc_time, TLocalPass pass = TLocalPass::lpFirst);
    // Offset in half hours, clamped to -24 ... +24 before it is doubled.
    void F4_16_1_setRtcUTC(std::int16_t utc_offset, std::uint8_t rule, bool bSyncLocalTime);
    // Packed without seconds (older firmware).
    void F4_17_setRtcStartTime(TDateTime rtc_time);
    // A time in a repeated hour takes the pass given; one the logger cannot keep raises
    // ELocalTimeInvalid before anything is sent.
    void F4_17_setRtcStartTimeLocal(TDateTime rtc_time, TLocalPass pass = TLocalPass::lpFirst);
    void F4_18_setRtcStopTime(TDateTime rtc_time);
    void F4_18_setRtcStopTimeLocal(TDateTime rtc_time, TLocalPass pass = TLocalPass::lpSecond);
    void F4_100_prepareSegment(std::uint8_t seg);
    void F4_101_writeSegment(std::uint8_t idx, std::uint16_t data0, std::uint16_t data1);

    // --- codes 3 and 4: display -----------------------------------------------------------
    // An element is addressed as screen * 16 + element; both must fit their nibble.
    void F3_32_getDisplayInfo(std::uint8_t& timeOff, std::uint8_t& timeLogo, std::uint16_t& cfg);
    void F4_32_setDisplayInfo(std::uint8_t timeOff, std::uint8_t timeLogo, std::uint16_t cfg);
    void F3_33_getViewTableChannels(int screen, int idx, std::uint8_t& ch0, std::uint8_t& ch1, std::uint8_t& ch2, std::uint8_t& ch3);
    void F4_33_setViewTableChannels(int screen, int idx, std::uint8_t ch0, std::uint8_t ch1, std::uint8_t ch2, std::uint8_t ch3);
    // Element 0: format and pen width; elements 1 (y minimum) and 2 (y step): a plain single.
    void F3_36_getViewGraphicConfig(int screen, int idx, std::uint8_t& yfmt, std::uint8_t& penwidth);
    void F3_36_getViewGraphicConfig(int screen, int idx, float& value);
    void F4_36_setViewGraphicConfig(int screen, int idx, std::uint8_t yfmt, std::uint8_t penwidth);
    void F4_36_setViewGraphicConfig(int screen, int idx, float value);
    void F3_37_getViewGraphicChannels(int screen, int idx, std::uint8_t& ch0, std::uint8_t& color0, std::uint8_t& ch1,
                                      std::uint8_t& color1);
    void F4_37_setViewGraphicChannels(int screen, int idx, std::uint8_t ch0, std::uint8_t color0, std::uint8_t ch1,
                                      std::uint8_t color1);
    // The older channel-and-mask layout of the same sub-code.
    void F3_33_getDisplayChannels(std::uint8_t idx, std::uint8_t& ch0, std::uint8_t& mask0, std::uint8_t& ch1, std::uint8_t& mask1,
                                  std::uint8_t& ch2, std::uint8_t& mask2);
    void F4_33_setDisplayChannel(std::uint8_t idx, std::uint8_t ch, std::uint8_t mask);

    // --- codes 3 and 4: radio module ------------------------------------------------------
    void F3_79_0_getKeType(std::uint16_t& ke_type); // 1 BLE, 2 WLAN
    void F3_80_0_getBLEVersion(std::uint16_t& ble_quv, std::uint16_t& ble_module, std::uint16_t& ble_interface);
    void F3_80_1_getBLECfg(std::uint16_t& cfg, std::uint16_t& weekdays);
    void F3_80_2_getBLETime(std::uint16_t& time_from, std::uint16_t& time_to);
    // The password's four characters packed into b3..b6 (see BlePasswordToWord).
    void F3_80_3_getBLEPassword(std::uint32_t& pwd);
    void F3_80_10_getWLANVersion(std::uint16_t& wlan_class, std::uint16_t& wlan_version);
    void F3_80_11_getWLANVersion(std::uint16_t& wlan_platform, std::uint16_t& wlan_print);
    void F3_80_12_getWLANCfg(std::uint16_t& cfg, std::uint16_t& weekdays);
    void F3_80_13_getWLANTime(std::uint16_t& time_from, std::uint16_t& time_to);
    void F3_80_14_getWLANTime2(std::uint16_t& time_from, std::uint16_t& time_to);
    void F4_80_1_setBLECfg(std::uint16_t cfg, std::uint16_t weekdays);
    void F4_80_2_setBLETime(std::uint16_t time_from, std::uint16_t time_to);
    void F4_80_3_setBLEPassword(std::uint32_t pwd);
    void F4_80_12_setWLANCfg(std::uint16_t cfg, std::uint16_t weekdays);
    void F4_80_13_setWLANTime(std::uint16_t time_from, std::uint16_t time_to);
    void F4_80_14_setWLANTime2(std::uint16_t time_from, std::uint16_t time_to);

    // --- codes 3 and 4: sensor and option settings ----------------------------------------
    void F3_48_getChannelMapping(std::uint8_t idx, std::uint8_t& chA1, std::uint8_t& chB1, std::uint8_t& chA2, std::uint8_t& chB2,
                                 std::uint8_t& chA3, std::uint8_t& chB3);
    void F4_48_setChannelMapping(std::uint8_t idx, std::uint8_t sel);
    // The external sensor bus: control, mask and the sensors' addresses (selector 1 low, 2 high).
    void F3_49_getExtSensorInfo(std::uint8_t& ctrl, std::uint8_t& mask);
    void F4_49_setExtSensorInfo(std::uint8_t ctrl, std::uint8_t mask);
    void F3_49_getExtSensorAddr(bool selLo, std::uint8_t& addr1, std::uint8_t& addr2, std::uint8_t& addr3, std::uint8_t& addr4);
    void F4_49_setExtSensorAddr(bool selLo, std::uint8_t addr1, std::uint8_t addr2, std::uint8_t addr3, std::uint8_t addr4);
    void F3_50_getLcdCfg(std::uint8_t& bias1, std::uint8_t& bias2, std::uint16_t& Backlight);
    void F4_50_setLcdCfg(std::uint8_t bias1, std::uint8_t bias2, std::uint16_t Backlight);
    void F3_64_getEvents(std::uint8_t& events);
    void F4_64_setEventChannelAndMode(std::uint8_t event, std::uint8_t channel, std::uint8_t mode);
    // Plain singles: erased limits read as NaN.
    void F3_65_getEventChannelAndLimit1(std::uint8_t event, std::uint8_t& channel, float& limit);
    void F4_65_setEventLimit1(std::uint8_t event, float limit);
    void F3_66_getEventModeAndLimit2(std::uint8_t event, std::uint8_t& mode, float& limit);
    void F4_66_setEventLimit2(std::uint8_t event, float limit);
    void F3_70_getMathControl(int channel, std::uint8_t& mode, std::uint8_t& ch1, std::uint8_t& ch2);
    void F4_70_setMathControl(int channel, std::uint8_t mode, std::uint8_t ch1, std::uint8_t ch2);
    // Selector 72/0 is not symmetric: the read answers id and ctrl, the write sends ctrl and wait.
    void F3_72_0_getIDCtrl(std::uint16_t& id, std::uint16_t& ctrl);
    void F4_72_0_setIDCtrl(std::uint16_t ctrl, std::uint16_t wait);
    void F3_72_1_getOnOff(std::uint16_t& _on, std::uint16_t& off);
    void F4_72_1_setOnOff(std::uint16_t _on, std::uint16_t off);
    // Element idx: its delay at selector 2 + 2 * idx, its angle range at 3 + 2 * idx.
    void F3_72_getDelay(int idx, std::uint16_t& delay);
    void F4_72_setDelay(int idx, std::uint16_t delay);
    // Angles travel as signed tenths; a read truncates toward zero.
    void F3_72_getAngleFromTo(int idx, std::int16_t& afrom, std::int16_t& ato);
    void F4_72_setAngleFromTo(int idx, std::int16_t afrom, std::int16_t ato);

    // --- code 7: what only this family has ------------------------------------------------
    // FlexChannel: 1 a plug-in sensor of the first kind (bit 13), 2 of the second (bit 12), 0 none.
    void F7_4_GetChannelCtrlGain(int ch, std::uint16_t& ID, bool& Enabled, bool& Math, std::uint8_t& FlexChannel, float& gain);
    void F7_50_getFlexChannelSN(int ch, std::uint32_t& SN);
    void F7_90_ReadFlexEE(int ch, std::uint8_t section, std::uint8_t& res);
    bool F7_91_isFlexConfigChanged();

    // --- code 11: the RAM page, selected by b1 = 1 ----------------------------------------
    void F11_1_ReadRamPage(TPacket& PageData);

protected:
    bool erasedChannelValueReadsZero(int sub) const override;

private:
    void requestDisplay(int sub, int screen, int idx);
    void readDisplayFour(int sub, int screen, int idx, std::uint8_t& a, std::uint8_t& b, std::uint8_t& c, std::uint8_t& d);
    void writeDisplayFour(int sub, int screen, int idx, std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d);
    void readSix(int sub, int selector, std::uint8_t& a, std::uint8_t& b, std::uint8_t& c, std::uint8_t& d, std::uint8_t& e,
                 std::uint8_t& f);
    void readEventLimit(int sub, std::uint8_t event, std::uint8_t& b2, float& limit);
    void writeSelectorFloat(int sub, int selector, float value);
    void requestMathChannel(int sub, int channel);
    void request72(int sub, int idx, int first);
    bool readSecondsLocal(int sub, int selector, TDateTime& local, TLocalPass* pass = nullptr);
    void writeSecondsLocal(int sub, TDateTime local, TLocalPass pass);
    bool readFieldWise(int sub, TDateTime& local);
    void writePacked(int sub, TDateTime local, bool withSeconds);
    void readWordPair(int code, int sub, int selector, std::uint16_t& first, std::uint16_t& second);
    void writeWordPair(int sub, int selector, std::uint16_t first, std::uint16_t second);
    void writeCheckedName(int sub, std::uint8_t addr, const QString& name);
};

// The BLE password as the logger keeps it: its first four characters, the first in the lowest
// byte, blanks after a shorter text ("AB" is 0x20204241). Reading it back gives the same text
// without the padding blanks.
std::uint32_t BlePasswordToWord(const QString& password);
QString WordToBlePassword(std::uint32_t word);

} // namespace quv
