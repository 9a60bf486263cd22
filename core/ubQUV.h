#pragma once
// The device model of a logger: what the program knows of one logger (identity, memory layout,
// channels, measuring tasks) and the capability questions views, wizards and tasks ask before
// they offer or send anything. A controller keeps three models of its logger (live, work,
// stored); they pass state to each other only through copyFrom and copyRecState. Each family
// derives its model from TQUV.

#include "core/ubMemInfo.h"
#include "core/ubPage.h"
#include "core/ubQUVChannel.h"
#include "core/ubQUVTask.h"
#include "core/ubQuvID.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace quv {

class TBaseQUV {
public:
    TQuvID ID;
    std::uint32_t SN = 0;

    TBaseQUV() = default;
    virtual ~TBaseQUV() = default;
    TBaseQUV(const TBaseQUV&) = delete;
    TBaseQUV& operator=(const TBaseQUV&) = delete;

    // A new model of the same class filled by copyFrom.
    virtual std::unique_ptr<TBaseQUV> createCopy() const;
    // Base: ID and SN.
    virtual void copyFrom(const TBaseQUV& source);
    virtual bool isKnownVersion(std::uint16_t mclass, std::uint16_t ver_pc) const { return false; }
    // Hours of battery life (type 0) or until the memory is full (type 1). ErrorCode 1 on
    // success, -3 for another type; -1 here: not supported.
    virtual double calculatePredictionTime(int typePrediction, int& ErrorCode) const;
    virtual bool getRecordActive() const { return false; }
    virtual bool hasRecordInfo() const { return false; }
    virtual bool hasCfgTime() const { return ID.VER > MakeID(2, 4); }
    virtual bool hasCfgTime2() const { return ID.VER > MakeID(2, 45); }
    virtual bool hasPIN() const { return false; }
    // A WLAN/BLE radio module.
    virtual bool hasKE() const { return false; }
    virtual bool hasBLE() const { return false; }
    virtual bool hasWLAN() const { return false; }
    virtual bool hasSDCard() const { return false; }
    // A control input that starts and stops recording.
    virtual bool hasExternalControl() const { return false; }
    virtual QString getQUVCFGTime() const { return QStringLiteral("?"); }
};

class TQUV : public TBaseQUV {
public:
    QString QUVNAME;
    std::int32_t calTaskChannel = 0;  // channel of a calibration measurement
    std::uint16_t calTaskMask = 0;    // task bit of that channel's measuring task

    TQUV() : TQUV(&newMemInfo<TMemInfo>) {}

    std::unique_ptr<TBaseQUV> createCopy() const override;
    // Only from a model of the same class (another raises std::bad_cast): identity, deep copies
    // of the channels and tasks, the memory layout, QUVNAME and the calibration fields.
    void copyFrom(const TBaseQUV& source) override;

    // Only the recording state; the family names the fields. Nothing here.
    virtual void copyRecState(const TQUV& source) {}
    virtual TMemInfoRef getREF_MemInfo() const { return &newMemInfo<TMemInfo>; }
    virtual TPageRef getREF_Page() const { return &newPage<TPage>; }
    virtual QString getTypeStr() const { return QStringLiteral("?"); }
    virtual QString getMemoryCapacity() const { return QStringLiteral("TO-DO%"); }
    // Battery capacity for the battery-life prediction.
    virtual int getBatteryCapacity() const { return 1000; }
    // True for a text read from erased device memory (it holds U+00FF).
    virtual bool isEmptyString(const QString& text) const { return text.contains(QChar(0x00FF)); }

    // The physical value of a raw sample of channel ch; 0 for a channel outside the list.
    float calcRecordedValue(int ch, std::int32_t raw) const;

    // Texts of the limit settings; empty for an index outside the table.
    static QString getLimitAlarmConditionText(int idx);
    static QString getLimitRecConditionText(int idx);
    static QString getLimitBleConditionText(int idx);
    static QString getLimitOnOffText(bool on);

    TMemInfo& MemInfo() const { return *FMemInfo; }
    TChannelListQUV& Channels() { return FChannels; }
    const TChannelListQUV& Channels() const { return FChannels; }
    TMTaskListQUV& Tasks() { return FTasks; }
    const TMTaskListQUV& Tasks() const { return FTasks; }

protected:
    // Battery life (type 0) or memory-full time (type 1) in hours from this model's measuring
    // tasks: the formula both families share.
    double predictionFromTasks(int typePrediction, int& ErrorCode) const;

    // A family passes the class its getREF_MemInfo names: the layout is made while the model is
    // constructed, when the family's override cannot be called yet.
    explicit TQUV(TMemInfoRef memInfoClass);

private:
    std::unique_ptr<TMemInfo> FMemInfo;
    TChannelListQUV FChannels;
    TMTaskListQUV FTasks;
};

template <class T>
std::unique_ptr<TBaseQUV> newQUV()
{
    return std::make_unique<T>();
}

} // namespace quv
