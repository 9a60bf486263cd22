#pragma once
// What the command sets of both device families share: the frame helpers every request is built
// with, and the request groups whose layouts the families have in common: measuring tasks
// (codes 5 and 6), channels (7 and 8, apart from the control word of 7/4), memory control and
// page reads (10 and 11/0), and the factory and service group (15).
//
// Words are low byte first unless a table says otherwise; floats sit in b3..b6 low byte first;
// channel and task numbers count from 0, and a number the frame cannot carry is refused before
// anything is sent. Whether four erased bytes (FF FF FF FF) of a channel single read as 0.0 or
// as the NaN they are differs between the families (erasedChannelValueReadsZero).

#include "comm/ubCommand.h"
#include "core/ucQuvDateTime.h"
#include "core/ucQuvReg.h"

#include <QString>
#include <cstdint>

namespace quv {

class TCommandQUV : public TCommand {
public:
    static constexpr std::uint32_t kPageCount = 8192;

    // The access code of the factory mode: the registry configuration's value unless set here.
    void setFactoryAccessCode(std::uint16_t code) { FFactoryAccessCode = code; }
    std::uint16_t FactoryAccessCode() const { return FFactoryAccessCode; }

    void requestMemoryPage(std::uint32_t pageNo) override;
    void receiveMemoryPage() override;

    // --- codes 1 and 2 as both families name them ----------------------------------------
    void F1_32_GetRecordStateCap(std::uint8_t& ctrl, std::uint8_t& cap, std::uint16_t& page, std::uint16_t& pos);
    // The six characters exactly as received.
    QString F1_64_getIntInfo(std::uint8_t addr);
    void F2_20_refreshLimits();

    // --- code 5: read measuring tasks -----------------------------------------------------
    void F5_0_GetTasks(std::uint8_t& tasks);
    void F5_1_GetTaskInfo(int task, std::uint16_t& ID, std::uint16_t& cfg, std::uint8_t& ChannelBase, std::uint8_t& ChannelCnt);
    void F5_2_GetTaskConfigMeasRate(int task, std::uint16_t& config, std::uint32_t& rate);
    void F5_3_GetTaskMeasRateMin(int task, std::uint32_t& rate);
    void F5_4_GetTaskPreTime(int task, std::uint32_t& pretime);
    void F5_5_getTaskOptions(int task, std::uint32_t& options);
    // Four characters each, control characters as blanks, not trimmed.
    void F5_16_GetTaskName1(int task, QString& name);
    void F5_17_GetTaskName2(int task, QString& name);

    // --- code 6: write measuring tasks ----------------------------------------------------
    void F6_2_SetTaskMeasRate(int task, std::uint32_t rate);
    void F6_4_SetTaskPreTime(int task, std::uint32_t pretime);
    void F6_5_setTaskOptions(int task, std::uint32_t options);
    void F6_16_SetTaskName1(int task, const QString& name);
    void F6_17_SetTaskName2(int task, const QString& name);

    // --- code 7: read channels ------------------------------------------------------------
    // Subs 2 to 5 describe the channel without naming a level; then device, base and display.
    // Names and units: six characters, control characters as blanks, trimmed of blanks.
    void F7_0_GetChannels(std::uint8_t& channels);
    void F7_2_GetChannelName(int ch, QString& name);
    void F7_3_GetChannelUnit(int ch, QString& name);
    void F7_5_GetChannelOfs(int ch, std::uint8_t& format, std::uint8_t& cfg, float& ofs);
    void F7_6_GetChannelDeviceName(int ch, QString& name);
    void F7_7_GetChannelDeviceUnit(int ch, QString& name);
    void F7_8_GetChannelDeviceGain(int ch, std::uint16_t& ID, float& gain);
    void F7_9_GetChannelDeviceOfs(int ch, std::uint8_t& format, std::uint8_t& cfg, float& ofs);
    void F7_10_GetChannelBaseName(int ch, QString& name);
    void F7_11_GetChannelBaseUnit(int ch, QString& name);
    void F7_12_GetChannelBaseGain(int ch, std::uint16_t& ID, float& gain);
    void F7_13_GetChannelBaseOfs(int ch, bool& enabled, std::uint8_t& format, std::uint8_t& cfg, float& ofs);
    void F7_14_GetChannelDispName(int ch, QString& name);
    void F7_15_GetChannelDispUnit(int ch, QString& name);
    void F7_16_GetChannelDispGain(int ch, std::uint16_t& ID, float& gain);
    void F7_17_GetChannelDispOfs(int ch, bool& enabled, std::uint8_t& format, std::uint8_t& cfg, float& ofs);
    void F7_21_getLimitSettingsAndL1(int ch, std::uint8_t& ctrl, std::uint8_t& ctrl2, float& value);
    void F7_22_getLimitL2(int ch, float& value);
    void F7_32_GetChannelCalP1S(int ch, bool& enabled, float& value);
    void F7_33_GetChannelCalP1I(int ch, float& value);
    void F7_34_GetChannelCalP2S(int ch, float& value);
    void F7_35_GetChannelCalP2I(int ch, float& value);
    void F7_48_GetRecordCfgRate(int ch, std::uint8_t& cfg, std::uint8_t& mask, std::uint16_t& rateL, std::uint16_t& rateH);

    // --- code 8: write channels (names and units go out three characters at a time) -------
    void F8_2_SetChannelBaseFormatName(int ch, bool enabled, std::uint8_t format, const QString& name);
    void F8_3_SetChannelBaseCfgName(int ch, std::uint8_t cfg, const QString& name);
    void F8_4_SetChannelBaseUnit1(int ch, const QString& name);
    void F8_5_SetChannelBaseUnit2(int ch, const QString& name);
    void F8_6_SetChannelBaseGain(int ch, float gain);
    void F8_7_SetChannelBaseOfs(int ch, float ofs);
    void F8_8_SetChannelDispFormatName(int ch, bool enabled, std::uint8_t format, const QString& name);
    void F8_9_SetChannelDispCfgName(int ch, std::uint8_t cfg, const QString& name);
    void F8_10_SetChannelDispUnit1(int ch, const QString& name);
    void F8_11_SetChannelDispUnit2(int ch, const QString& name);
    void F8_12_SetChannelDispGain(int ch, float gain);
    void F8_13_SetChannelDispOfs(int ch, float ofs);
    void F8_20_setLimitSettings(int ch, std::uint8_t ctrl, std::uint8_t ctrl2);
    void F8_21_setLimitL1(int ch, float value);
    void F8_22_setLimitL2(int ch, float value);
    void F8_32_SetChannelCalP1S(int ch, float value);
    void F8_33_SetChannelCalP1I(int ch, float value);
    void F8_34_SetChannelCalP2S(int ch, float value);
    void F8_35_36_SetChannelCalP2I(int ch, bool enabled, float value); // sub 36 when enabled
    void F8_48_SetRecordCfg(int ch, std::uint8_t cfg, std::uint8_t mask);
    void F8_49_SetRecordRate(int ch, std::uint16_t rateL, std::uint16_t rateH);

    // --- code 10: data memory control and erasing -----------------------------------------
    void F10_1_WakeUp();
    void F10_2_Sleep();
    bool F10_3_IsBusy(); // busy while bit 7 of b1 is clear
    std::uint16_t F10_5_GetFormatType();
    void F10_6_EraseBlock(std::uint16_t block);
    void F10_6_EraseSector(std::uint16_t sector);
    void F10_6_EraseChip();

    // --- code 11: memory page read into the page packet -----------------------------------
    void F11_0_ReadPage(std::int64_t Page);

    // --- code 15: factory and service -----------------------------------------------------
    // The factory record of a task: b2 carries the part in its high and the task in its low
    // four bits (0 configuration and slots, 1 second word and EIF pins, 2 ADC and SD pins,
    // 3 and 4 the name halves).
    void F15_0_ActivateFactoryMode();
    void F15_0_DeactivateFactoryMode();
    void F15_5_SetSN(std::uint32_t sn);
    void F15_6_ActivateSection(std::uint8_t section);
    void F15_7_ClearSection(std::uint8_t section);
    void F15_8_GetCfg(std::uint16_t& module);
    void F15_9_SetCfg(std::uint16_t module);
    void F15_10_ActivateUpdate();
    void F15_11_setApp(std::uint16_t id);
    void F15_12_setIntInfo(std::uint8_t addr, const QString& info);
    void F15_16_getTaskConfig0(int task, std::uint8_t& all_task_no, std::uint8_t& slot_mask, std::uint16_t& config1);
    void F15_16_getTaskConfig1(int task, std::uint16_t& config2, std::uint16_t& pin_mask_EIF);
    void F15_16_getTaskConfig2(int task, std::uint16_t& pin_mask_ADC, std::uint16_t& pin_mask_SD);
    void F15_16_getTaskName1(int task, QString& name);
    void F15_16_getTaskName2(int task, QString& name);
    void F15_17_setTaskConfig0(int task, std::uint8_t all_task_no, std::uint8_t slot_mask, std::uint16_t config1);
    void F15_17_setTaskConfig1(int task, std::uint16_t config2, std::uint16_t pin_mask_EIF);
    void F15_17_setTaskConfig2(int task, std::uint16_t pin_mask_ADC, std::uint16_t pin_mask_SD);
    void F15_17_setTaskName1(int task, const QString& name);
    void F15_17_setTaskName2(int task, const QString& name);
    void F15_18_GetDisabledTask(int task, std::uint8_t& all_task_no);
    void F15_19_SetDisabledTask(int task, std::uint8_t all_task_no);
    void F15_20_GetTasksCtrl(std::uint8_t& all_tasks, std::uint8_t& registered_tasks, std::uint8_t& registered_tasks_max,
                             std::uint8_t& disabled_tasks_max);
    void F15_21_GetTaskInfo(int task, std::uint16_t& ID, std::uint16_t& cfg, std::uint8_t& ChannelBase, std::uint8_t& ChannelCnt);
    void F15_32_SetChannelDeviceFormatName(int ch, std::uint8_t format, const QString& name);
    void F15_33_SetChannelDeviceCfgName(int ch, std::uint8_t cfg, const QString& name);
    void F15_34_SetChannelDeviceUnit1(int ch, const QString& name);
    void F15_35_SetChannelDeviceUnit2(int ch, const QString& name);
    void F15_36_SetChannelDeviceGain(int ch, float gain);
    void F15_37_SetChannelDeviceOfs(int ch, float ofs);

protected:
    // Whether a channel single of read sub-code `sub` reads erased bytes as 0.0 (true) or keeps
    // the NaN they are. The first family reads every channel single as 0.0.
    virtual bool erasedChannelValueReadsZero(int sub) const;

    // Refuse a number the selector byte cannot carry, before anything is sent.
    static void checkChannel(int ch);
    static void checkTask(int task, int highest = 0xFF);
    // Clears the request and sets b1 and b2.
    void request(int sub, int selector = 0);
    // As request, with a channel or task as the selector once the frame is known to carry it.
    void requestChannel(int sub, int ch);
    void requestTask(int sub, int task);
    void send(int code);
    void sendChannel(int code, int sub, int ch);
    void sendTask(int code, int sub, int task);
    void putFloat(float value);
    // The single of b3..b6; four erased bytes read as 0.0 when erasedReadsZero.
    float answerFloat(bool erasedReadsZero = true) const;
    // Puts count characters of text (blank-padded), from position from (0-based), at frame byte first.
    void putChars(int first, const QString& text, int from, int count);
    QString answerChars(int first, int count, bool blankControls, bool trim) const;
    // The control word of 7/4: ID bits 0-11, plug-in sensor kind bits 12-13, Math 14, Enabled 15.
    void channelCtrlGain(int ch, std::uint16_t& ID, bool& Enabled, bool& Math, std::uint8_t& FlexChannel, float& gain);
    void readPageInto(int selectorByte, std::uint16_t page, TPacket& into);

    // Request shapes the identity, control and configuration groups of both families share.
    std::uint8_t readMaxBaudrateIndex();
    void readSerial(std::uint32_t& SN, std::uint16_t& APP_ID);
    // 1/32 without the capacity byte.
    void readRecordState(std::uint8_t& ctrl, std::uint16_t& page, std::uint16_t& pos);
    // Sends 1/48 for one channel; the caller takes the answer.
    void requestMeasurement(int ch);
    // A control request (code 2) with an answer; returns answer byte resultByte.
    std::uint8_t control(int sub, int selector = 0, int resultByte = 1);
    // A start at device seconds; the families answer the result in different bytes.
    std::uint8_t startAtSeconds(int selector, std::uint32_t seconds, int resultByte);
    void startTasks(std::uint16_t tasks);
    // Control requests without an answer.
    void sendOnly(int sub, int selector = 0);
    void sendReset();
    // The code 2 requests both families share under their own names.
    void stopRecording();
    void activateSection(std::uint8_t section);
    void clearSection(std::uint8_t section);
    void setBaudrateIndex(std::uint8_t idxBaudrate);
    QString readName(int sub, std::uint8_t addr);
    std::uint16_t readConfigWord(int sub);
    void writeConfigWord(int sub, std::uint16_t value);
    // Four characters from the character address; the name is padded with blanks to addr + 4.
    void writeName(int sub, std::uint8_t addr, const QString& name);

private:
    static void checkPageNo(std::int64_t Page);
    // The request of a page read of `into`'s size.
    static void pageRequest(int selectorByte, std::uint16_t page, const TPacket& into, TPacket& request);
    void requestFactoryTask(int sub, int part, int task);
    void sendFactoryTask(int sub, int part, int task);
    QString channelText(int code, int sub, int ch);
    QString taskNameHalf(int sub, int factoryPart, int task);
    float channelAnswerFloat(int sub) const;
    void channelLevelOfs(int sub, int ch, bool& enabled, std::uint8_t& format, std::uint8_t& cfg, float& ofs);
    void channelGain(int sub, int ch, std::uint16_t& ID, float& gain);
    void channelFloat(int sub, int ch, float& value);
    void writeChannelFloat(int code, int sub, int ch, float value);
    void writeFormatName(int code, int sub, int ch, std::uint8_t formatByte, const QString& name);
    void writeCfgName(int code, int sub, int ch, std::uint8_t cfg, const QString& name);
    void writeUnitPart(int code, int sub, int ch, const QString& name, int from);
    void taskInfo(int code, int sub, int task, std::uint16_t& ID, std::uint16_t& cfg, std::uint8_t& ChannelBase,
                  std::uint8_t& ChannelCnt);
    void taskLong(int sub, int task, std::uint32_t& value);
    void writeTaskLong(int sub, int task, std::uint32_t value);
    void writeTaskName(int sub, int task, const QString& name, int from);
    void eraseRequest(int selector, std::uint16_t index);

    std::uint16_t FFactoryAccessCode = static_cast<std::uint16_t>(RegistryConfig.iRegFactoryAccessCode);
    TPacket FPacketPageTx{8};
};

} // namespace quv
