#pragma once
// The device model of a first-family logger (device class 0x6601, firmware 6.00 and later): the
// recording control and state, clock and configuration times, internal configuration bits,
// battery and SD-card information, one limit setting per channel, and the predictions of battery
// life and memory-full time. Measuring intervals count in 1/512 s.

#include "core/ubQUV.h"
#include "core/ucQuvDateTime.h"
#include "core/utQuvSet.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace quv {

// The channels of a task that exist in the model (both families). Positions are walked only
// while they are below the channel count; a channel number outside the list (bad device data) is
// passed over.
template <class Model, class F>
void forEachTaskChannel(const TMTaskQUV& task, Model& model, F&& fn)
{
    const int count = model.Channels().Count();
    for (int i = 0; i < task.ChannelCount() && i < count; ++i) {
        const std::int32_t n = task.getChannel(i);
        if (n >= 0 && n < count)
            fn(*model.Channels().getItem(n));
    }
}

// The limit setting of one channel (both families).
class TQuvChannelLimit : public TBaseQUVSerializableItem {
public:
    std::uint8_t rec_condition = 0;    // index of the recording condition texts
    std::uint8_t alarm_condition = 0;  // index of the alarm condition texts
    bool global_trigger_enabled = false;
    std::uint8_t ble_condition = 0;    // index of the BLE condition texts
    double limit_L1 = 0;               // threshold T1
    double limit_L2 = 0;               // threshold T2
    bool bReaderRead = false;

    virtual std::unique_ptr<TQuvChannelLimit> createCopy() const;
    virtual void copyFrom(const TQuvChannelLimit& source);
    bool Enabled() const { return false; }

protected:
    void writeJson(TJsonObjectWriter& writer) const override { visitFields(writer, *this); }
    void readJson(TJsonObjectReader& reader) override { visitFields(reader, *this); }

private:
    template <class IO, class Self>
    static void visitFields(IO& io, Self& self)
    {
        io.field("rec_condition", self.rec_condition);
        io.field("alarm_condition", self.alarm_condition);
        io.field("global_trigger_enabled", self.global_trigger_enabled);
        io.field("ble_condition", self.ble_condition);
        io.field("limit_L1", self.limit_L1);
        io.field("limit_L2", self.limit_L2);
        io.field("bReaderRead", self.bReaderRead);
    }
};

// Entry i belongs to channel i; the list may be shorter than the channel list.
class TLimitList : public TQuvSerializableList<TQuvChannelLimit> {};

// Exactly one limit per channel, in channel order: entries past the channel count go, missing
// ones are added with their defaults.
void FitLimitsToChannels(TLimitList& limits, int channels);

// The channel fields both families keep beyond the base: the configuration byte, the recording
// rates and the scaling at device, base and display level (Info holds what the readout applies).
class TChannelQUVLevels : public TChannelQUV {
public:
    std::uint8_t Cfg = 0;  // channel configuration
    std::uint16_t RecRateL = 0;
    std::uint16_t RecRateH = 0;
    TQuvChannelInfo DeviceInfo;
    TQuvChannelInfo BaseInfo;
    TQuvChannelInfo DispInfo;

    QString GetUnit() const override { return Info.sUnit; }
    // From a channel with these fields (another raises std::bad_cast); the family checks its own class.
    void copyFrom(const TChannelQUV& source) override;

protected:
    void writeJson(TJsonObjectWriter& writer) const override;
    void readJson(TJsonObjectReader& reader) override;

private:
    template <class IO, class Self>
    static void visitFields(IO& io, Self& self)
    {
        io.field("Cfg", self.Cfg);
        io.field("RecRateL", self.RecRateL);
        io.field("RecRateH", self.RecRateH);
        io.object("DeviceInfo", [&](IO& sub) { visitChannelInfo(sub, self.DeviceInfo); });
        io.object("BaseInfo", [&](IO& sub) { visitChannelInfo(sub, self.BaseInfo); });
        io.object("DispInfo", [&](IO& sub) { visitChannelInfo(sub, self.DispInfo); });
    }
};

class TChannelQUVT2 : public TChannelQUVLevels {
public:
    QString getName() const override { return Info.sName; }
    std::unique_ptr<TChannelQUV> createCopy() const override;
    void copyFrom(const TChannelQUV& source) override;
};

// The task fields both families keep beyond the base; the family gives the interval its unit.
class TMTaskQUVRates : public TMTaskQUV {
public:
    std::uint16_t task_config = 0;  // bit 0: hidden task (first family)
    std::uint16_t reg_config = 0;   // bit 8: fast peak available
    std::uint32_t MeasRate = 0;     // measuring interval in the family's ticks
    std::uint32_t MeasRateMin = 0;  // smallest allowed interval, same unit
    std::uint32_t PreTime = 0;
    std::uint32_t Options = 0;      // bit 0: fast peak on

    // From a task with these fields (another raises std::bad_cast); the family checks its own class.
    void copyFrom(const TMTaskQUV& source) override;

    bool isFastPeakAvailable() const { return (reg_config & 0x0100) != 0; }
    bool isFastPeakActive() const { return isFastPeakAvailable() && (Options & 0x0001) != 0; }
    // Only when fast peak is available.
    void setFastPeak(bool active);

protected:
    void writeJson(TJsonObjectWriter& writer) const override;
    void readJson(TJsonObjectReader& reader) override;

private:
    template <class IO, class Self>
    static void visitFields(IO& io, Self& self)
    {
        io.field("task_config", self.task_config);
        io.field("reg_config", self.reg_config);
        io.field("MeasRate", self.MeasRate);
        io.field("MeasRateMin", self.MeasRateMin);
        io.field("PreTime", self.PreTime);
        io.field("Options", self.Options);
    }
};

// Measuring intervals of this family count in 1/512 s.
class TMTaskQUVT2 : public TMTaskQUVRates {
public:
    std::unique_ptr<TMTaskQUV> createCopy() const override;
    void copyFrom(const TMTaskQUV& source) override;
    double calculateCurrent_uA(const TQUV& model) const override;
    double calculateBytesPerSeconds(const TQUV& model) const override;
    // MeasRate / 512; 0 without an interval.
    double getMeasureTime_s() const override;
    bool isHidden() const override { return (task_config & 0x0001) != 0; }

private:
    // True when one of the task's channels is recorded.
    bool anyChannelRecorded(const TQUV& model) const;
};

// Internal configuration bits, bit n = value n.
enum TVAL_INT_CFG_QUVT2 { cINT_CFG_ACCU = 0, cINT_CFG_EXT_CTRL = 1, cINT_CFG_SDCARD = 2, cINT_CFG_MEM_VMCU = 3 };
using TSET_INT_CFG_QUVT2 = TQuvSet<TVAL_INT_CFG_QUVT2>;

class TQUVT2 : public TQUV {
public:
    std::uint16_t STATE = 0;  // bit 0: memory full
    TDateTime CFG_TIME = 0;   // last configuration, local
    std::int32_t DIFFTIME = 0;  // seconds the logger clock is ahead of the PC
    bool VALID_DIFFTIME = false;
    TDateTime REC_STARTTIME = 0;  // timed start, local
    TDateTime REC_STOPTIME = 0;   // timed stop, local
    // The pass of a start or stop time in the hour repeated when the clocks go back.
    TLocalPass REC_STARTPASS = TLocalPass::lpFirst;
    TLocalPass REC_STOPPASS = TLocalPass::lpSecond;
    std::uint8_t REC_STARTMODE = 0;  // 2: at a date-time
    std::uint8_t REC_STOPMODE = 0;
    TSET_INT_CFG_QUVT2 INT_CFG;
    std::uint16_t ACCU_CAPACITY = 0;
    std::uint8_t RTC_RULE = 0;
    std::uint8_t REC_OPT = 0;
    std::uint16_t REC_OPT2 = 0;
    std::uint8_t REC_CTRL = 0;  // bits 0-1 non-zero: recording active
    std::uint16_t REC_PAGE = 0;  // current recording page
    std::uint16_t REC_POS = 0;
    std::uint8_t REC_CAP = 0;  // memory fill in percent as the logger reports it
    std::uint8_t REC_START_RESULT = 0;
    std::uint8_t SDCARD_INTERN = 0;
    std::uint8_t SDCARD_CTRL = 0;
    std::uint16_t SDCARD_CLASS = 0;
    std::uint16_t SDCARD_VERSION = 0;
    std::uint16_t LIMIT_CFG0 = 0;

    TQUVT2() : TQUV(&newMemInfo<TMemInfo2>) {}

    std::unique_ptr<TBaseQUV> createCopy() const override;
    // The model, every field above, then the limits as a deep copy.
    void copyFrom(const TBaseQUV& source) override;
    double calculatePredictionTime(int typePrediction, int& ErrorCode) const override;
    bool getRecordActive() const override { return (REC_CTRL & 0x03) != 0; }
    bool hasSDCard() const override { return INT_CFG.contains(cINT_CFG_SDCARD); }
    bool hasExternalControl() const override;
    QString getQUVCFGTime() const override;
    // REC_CTRL, REC_PAGE, REC_POS and REC_CAP.
    void copyRecState(const TQUV& source) override;
    TMemInfoRef getREF_MemInfo() const override { return &newMemInfo<TMemInfo2>; }
    // TPageQUVT2.
    TPageRef getREF_Page() const override;
    QString getTypeStr() const override;
    QString getMemoryCapacity() const override;

    // Whether a channel of task number `task` is recorded; False for a task outside the list.
    bool isRecActive(int task) const;
    // Sets RecActive of every channel of the task; nothing for a task outside the list.
    void setRecActive(int task, bool active);

    TLimitList& Limits() { return FLimits; }
    const TLimitList& Limits() const { return FLimits; }

private:
    TLimitList FLimits;
};

} // namespace quv
