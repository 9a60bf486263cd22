#pragma once
// The command set of the first device family: one method per request, named
// F<code>_<sub>[_<selector>]_<name>. Words are low byte first unless a table says HL; floats
// sit in b3..b6 low byte first and read four erased bytes (FF FF FF FF) as 0.0; device times are
// seconds since 2000-01-01 UTC in b3..b6. The task, channel, memory and service groups are
// shared with the second family (TCommandQUV).

#include "comm/ubCommandQUV.h"
#include "core/ucQuvDateTime.h"

#include <QString>
#include <cstdint>

namespace quv {

class TCommandQUVT2 : public TCommandQUV {
public:
    bool requestBaudrate(std::uint8_t idxBaudrate) override;

    // --- code 1: identity and state -------------------------------------------------------
    void F1_2_GetMaxBaudrate(std::uint8_t& BaudRate);
    void F1_3_GetSN(std::uint32_t& SN, std::uint16_t& APP_ID);
    void F1_4_0_getCfg(std::uint16_t& int_cfg, std::uint16_t& int_cfg1, std::uint16_t& int_cfg2);
    void F1_4_2_getAccuInfo(std::uint16_t& accu_capacity);
    // The state word travels high byte first, the error word low byte first.
    void F1_16_GetState(std::uint16_t& error, std::uint8_t& rec_error, std::uint16_t& state);
    void F1_20_GetSDInfo(std::uint8_t& card, std::uint8_t& ctrl, std::uint16_t& sd_class, std::uint16_t& sd_info);
    void F1_21_GetSDInfo2(std::uint32_t& sd_logger_sn, std::uint16_t& sd_logger_class);
    void F1_32_GetRecordState(std::uint8_t& ctrl, std::uint16_t& page, std::uint16_t& pos);
    void F1_33_GetRecordPages(std::uint16_t& start_page, std::uint16_t& stop_page);
    void F1_48_GetMeasurement(int ch, std::uint8_t& stat, float& value);

    // --- code 2: control ------------------------------------------------------------------
    void F2_0_SelectMission(std::uint8_t mission, std::uint8_t& res);
    void F2_6_StartTasks(std::uint16_t tasks);
    void F2_8_StartRecord(std::uint8_t& res);
    void F2_8_1_startRecord(TDateTime rtc_time, std::uint8_t& res, TLocalPass pass = TLocalPass::lpFirst); // local
    void F2_9_StopRecord();
    void F2_16_ActivateSection(std::uint8_t section);
    void F2_17_ClearSection(std::uint8_t section);
    void F2_32_SetBaudrate(std::uint8_t BaudrateIDX); // no answer
    void F2_128_Reset();                              // no answer

    // --- code 3: read device configuration ------------------------------------------------
    bool F3_1_getCfgTimeUTC(TDateTime& cfg_time);
    bool F3_1_getCfgTimeLocal(TDateTime& cfg_time);
    void F3_2_GetRecordMode(std::uint8_t& startmode, std::uint8_t& stopmode, std::uint16_t& options);
    // Six characters from the character address, control characters as blanks, not trimmed.
    QString F3_12_GetCfgName(std::uint8_t addr);
    QString F3_13_GetQuvName(std::uint8_t addr);
    bool F3_16_GetRtcTimeUTC(TDateTime& rtc_time);
    bool F3_16_GetRtcTimeLocal(TDateTime& rtc_time);
    bool F3_17_GetRtcStartTimeUTC(TDateTime& rtc_time);
    // pass, when given, tells which pass of a repeated hour the time is.
    bool F3_17_GetRtcStartTimeLocal(TDateTime& rtc_time, TLocalPass* pass = nullptr);
    bool F3_18_GetRtcStopTimeUTC(TDateTime& rtc_time);
    bool F3_18_GetRtcStopTimeLocal(TDateTime& rtc_time, TLocalPass* pass = nullptr);
    void F3_24_getLimitCfg(std::uint16_t& cfg);

    // --- code 4: write device configuration -----------------------------------------------
    void F4_1_setCfgTimeUTC(TDateTime cfg_time);
    void F4_1_setCfgTimeLocal(TDateTime cfg_time, TLocalPass pass = TLocalPass::lpFirst);
    void F4_2_SetRecordMode(std::uint8_t startmode, std::uint8_t stopmode, std::uint16_t options, std::uint8_t& res);
    // Four characters from the character address; the name is padded with blanks to addr + 4.
    void F4_12_SetCfgName(std::uint8_t addr, const QString& name);
    void F4_13_SetQuvName(std::uint8_t addr, const QString& name);
    void F4_16_SetRtcTimeUTC(TDateTime rtc_time);
    void F4_16_SetRtcTimeLocal(TDateTime rtc_time, TLocalPass pass = TLocalPass::lpFirst);
    void F4_17_SetRtcStartTimeUTC(TDateTime rtc_time);
    // A start time in a repeated hour takes the pass given; one in the gap of a forward change
    // raises ELocalTimeInvalid before anything is sent.
    void F4_17_SetRtcStartTimeLocal(TDateTime rtc_time, TLocalPass pass = TLocalPass::lpFirst);
    void F4_18_SetRtcStopTimeUTC(TDateTime rtc_time);
    void F4_18_SetRtcStopTimeLocal(TDateTime rtc_time, TLocalPass pass = TLocalPass::lpSecond);
    void F4_24_setLimitCfg(std::uint16_t cfg);

    // --- code 7: the control word (the other channel reads are shared) --------------------
    void F7_4_GetChannelCtrlGain(int ch, std::uint16_t& ID, bool& Enabled, bool& Math, float& gain);

    // --- code 11: the RAM page, selected by b2 = 1 ----------------------------------------
    void F11_1_ReadRamPage();

private:
    void putTime(TDateTime utc);
    TDateTime answerTime() const;
    bool readTime(int sub, TDateTime& utc);
    bool readLocalTime(int sub, TDateTime& local, TLocalPass* pass = nullptr);
    void writeTime(int sub, TDateTime utc);
    void writeTimeLocal(int sub, TDateTime local, TLocalPass pass);
};

} // namespace quv
