#pragma once
// The device model of the second family (device class 0x6617): loggers with a display, an
// optional radio module (WLAN or BLE), plug-in flex sensor channels, limits and a UTC clock.
//
// Besides the fields of TQUV it holds the recording state, the clock settings, the display
// views, the BLE and WLAN settings and the last known state of the radio module, and it answers
// the capability questions that decide, by firmware version and module type, which settings are
// offered and which commands are sent. Version words are major * 256 + minor (2.24 = 0x0218).
//
// WLAN_CFG_PWD and BLE_PWD are secrets: they live here because they are written to the logger
// and stored in configuration files, but nothing may put them into a log, a debug text, an
// exception or a status text.

#include "control/uQUVT2.h"
#include "core/ubQUV.h"
#include "core/ubQUVChannel.h"
#include "core/ubQUVSerializable.h"
#include "core/ubQUVTask.h"
#include "core/ucQuvDateTime.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace quv {

class TChannelQUVN4 : public TChannelQUVLevels {
public:
    // A flex channel is named after its sensor: the name without the sensor's serial number,
    // then " Flex" and the serial number.
    QString getName() const override;
    std::unique_ptr<TChannelQUV> createCopy() const override;
    void copyFrom(const TChannelQUV& source) override;
};

// Measuring intervals of this family count in 1/1024 s.
class TMTaskQUVN4 : public TMTaskQUVRates {
public:
    std::unique_ptr<TMTaskQUV> createCopy() const override;
    void copyFrom(const TMTaskQUV& source) override;
    double calculateCurrent_uA(const TQUV& model) const override;
    double calculateBytesPerSeconds(const TQUV& model) const override;
    double getMeasureTime_s() const override;
    // isHidden keeps the base answer: this family hides no task.

private:
    // True when one of the task's channels is recorded.
    bool hasRecordedChannel(const TQUV& model) const;
};

// ---------------------------------------------------------------------------------------------
// Display views: the table lines and the two graphics of the logger's display.

class TQuvViewTable : public TBaseQUVSerializableItem {
public:
    std::uint8_t channel = 0;

    void CopyFrom(const TQuvViewTable& source) { channel = source.channel; }
    std::unique_ptr<TQuvViewTable> CreateCopy() const;
    // The list's name for CreateCopy.
    std::unique_ptr<TQuvViewTable> createCopy() const { return CreateCopy(); }

protected:
    void writeJson(TJsonObjectWriter& writer) const override { writer.field("channel", channel); }
    void readJson(TJsonObjectReader& reader) override { reader.field("channel", channel); }
};

class TQuvViewGraphic : public TBaseQUVSerializableItem {
public:
    std::uint8_t channel = 0;
    std::uint8_t color = 0;

    void CopyFrom(const TQuvViewGraphic& source);
    std::unique_ptr<TQuvViewGraphic> CreateCopy() const;
    std::unique_ptr<TQuvViewGraphic> createCopy() const { return CreateCopy(); }

protected:
    void writeJson(TJsonObjectWriter& writer) const override;
    void readJson(TJsonObjectReader& reader) override;
};

class TQuvViewTableList : public TQuvSerializableList<TQuvViewTable> {
public:
    void CopyFrom(const TQuvViewTableList& source) { copyFrom(source); }
};

// The graphic's own settings are no part of its JSON text, which holds only the items.
class TQuvViewGraphicList : public TQuvSerializableList<TQuvViewGraphic> {
public:
    float ymin = 0;
    float ystep = 0;
    std::uint8_t yfmt = 0;
    std::uint8_t penwidth = 0;

    void CopyFrom(const TQuvViewGraphicList& source);
};

// ---------------------------------------------------------------------------------------------
// Last known state of the radio module.

class TKEWLANstateQUVN4 {
public:
    std::uint16_t state = 0;  // bit 5 joined, bit 6 connected, bit 7 ready
    std::uint8_t modul_state = 0;  // 1 scanning, 2 joined or connected, 3 retry, 4 get version
    std::uint8_t modul_error_code = 0;
    std::int16_t rssi = 0;  // dBm
    std::uint8_t error_code = 0;

    void CopyFrom(const TKEWLANstateQUVN4& source);
    QString getModulStateStr() const;
    // 1 module active, 2 not active.
    int getModulStateInt() const { return modul_state == 1 || modul_state == 2 ? 1 : 2; }
    QString getModulStateCodeStr() const;
    QString getModulResultStr() const;
};

class TKEBLEstateQUVN4 {
public:
    std::uint8_t state = 0;  // 2 advertising, 3 connected, 5 closing
    std::uint8_t state2 = 0;
    std::uint16_t modul_state = 0;

    void CopyFrom(const TKEBLEstateQUVN4& source);
    QString getStateStr() const;
    // 1 module active, 2 not active.
    int getStateInt() const { return state == 2 || state == 3 || state == 5 ? 1 : 2; }
    QString getStateCodeStr() const;
    QString getModulStateStr() const { return QString::number(modul_state); }
};

// ---------------------------------------------------------------------------------------------
class TQUVN4 : public TQUV {
public:
    std::uint16_t MODUL_CFG = 0;  // bit 2 SD card, bit 5 external control input
    std::uint16_t ACCU_CAPACITY = 0;
    std::uint16_t KE_TYPE = 0;    // radio module: 1 BLE, 2 WLAN
    std::uint16_t STATE = 0;      // bit 0: memory full
    std::uint16_t LIMIT_CFG0 = 0;
    QString sLogoFile;
    std::int32_t DIFFTIME = 0;    // seconds the logger clock is ahead of the PC clock
    bool VALID_DIFFTIME = false;
    TDateTime CFG_TIME = 0;
    bool CFG_TIME_NOTEQUAL = false;
    std::int16_t RTC_OFFSET = 0;  // UTC offset of the logger clock
    std::uint8_t RTC_RULE = 0;
    std::uint8_t REC_CTRL = 0;    // bits 0-1 non-zero: recording active
    std::uint16_t REC_PAGE = 0;
    TDateTime REC_STARTTIME = 0;
    TDateTime REC_STOPTIME = 0;
    // The pass of a start or stop time in the hour repeated when the clocks go back.
    TLocalPass REC_STARTPASS = TLocalPass::lpFirst;
    TLocalPass REC_STOPPASS = TLocalPass::lpSecond;
    std::uint8_t REC_STARTMODE = 0;
    std::uint8_t REC_STOPMODE = 0;
    std::uint8_t REC_OPT = 0;
    std::uint8_t REC_CAP = 0;     // memory fill in percent as the logger reports it
    std::uint8_t ViewTimeOff = 0;
    std::uint8_t ViewTimeLogo = 0;
    std::uint16_t ViewCfg = 0;
    std::uint16_t BLE_QUV = 0;
    std::uint16_t BLE_VER = 0;
    std::uint16_t BLE_IF = 0;
    std::uint16_t BLE_CFG = 0;
    std::uint16_t BLE_TIME_CFG = 0;
    std::uint16_t BLE_TIME_FROM = 0;
    std::uint16_t BLE_TIME_TO = 0;
    QString BLE_PWD;              // secret
    std::uint16_t WLAN_CLASS = 0;
    std::uint16_t WLAN_VER = 0;
    std::uint16_t WLAN_PRINT = 0;
    std::uint16_t WLAN_CFG = 0;
    std::uint16_t WLAN_TIME_CFG = 0;
    std::uint16_t WLAN_TIME_FROM = 0;
    std::uint16_t WLAN_TIME_TO = 0;
    std::uint16_t WLAN_TIME_FROM2 = 0;
    std::uint16_t WLAN_TIME_TO2 = 0;
    QString WLAN_CFG_POR;
    QString WLAN_CFG_MAC;
    QString WLAN_CFG_SSID;
    QString WLAN_CFG_PWD;         // secret
    QString WLAN_CFG_HOST;
    // The module takes a 63-character key (else 27). Nothing sets it and copies keep their own.
    bool WLAN_CFG_PWD63 = false;
    bool WLAN_CFG_PWD_WRITE = false;  // the key is to be written

    TQUVN4();

    // --- overrides of the model bases ---
    std::unique_ptr<TBaseQUV> createCopy() const override;
    // Only from a TQUVN4 (another model raises std::bad_cast); everything but WLAN_CFG_PWD63.
    void copyFrom(const TBaseQUV& source) override;
    double calculatePredictionTime(int typePrediction, int& ErrorCode) const override;
    bool getRecordActive() const override { return (REC_CTRL & 0x03) != 0; }
    bool hasRecordInfo() const override;
    bool hasKE() const override;
    bool hasBLE() const override;
    bool hasWLAN() const override;
    bool hasSDCard() const override { return (MODUL_CFG & 0x0004) != 0; }
    bool hasExternalControl() const override;
    QString getQUVCFGTime() const override;
    void copyRecState(const TQUV& source) override;
    // Only what the radio module's settings, its own configuration and its state hold.
    void copyModuleFrom(const TQUVN4& source);
    TMemInfoRef getREF_MemInfo() const override { return &newMemInfo<TMemInfo2>; }
    TPageRef getREF_Page() const override;
    QString getTypeStr() const override;
    QString getMemoryCapacity() const override;

    // --- capabilities of this family (VER firmware, VER_PC second version word) ---
    virtual bool hasWifiAutostartPOR() const;
    virtual bool has8DisplayLines() const;
    virtual bool isFX2orFX3Available() const;
    bool areChannelsConfigurable() const;
    bool isQuvNameAvaliable() const;
    bool hasUTC() const;
    bool isBLEConfigurable() const;
    bool hasLocalStart() const;
    bool hasSyncTime() const;
    bool isBLEBaseStationAvailable() const;
    bool isTaskOptionsAvailable() const;
    bool hasKEState() const;
    bool hasWLANTimeHourly() const;
    bool hasLimits() const;
    bool hasBleLimits() const;
    bool hasHiddenChannels() const;
    bool hasFastFlexRate() const;
    bool hasBleFIFO() const { return false; }

    // 1 module active, 2 not active, 0 no module.
    int getKEState() const;
    QString getBLEVersionStr() const;
    // Whether one of the channels of task number `task` is recorded; False for a task outside
    // the list.
    bool isRecActive(int task) const;
    // Sets RecActive of every channel of task number `task`; nothing for a task outside the list.
    void setRecActive(int task, bool active);

    TLimitList& Limits() { return FLimits; }
    const TLimitList& Limits() const { return FLimits; }
    TQuvViewGraphicList& ViewGraphicList1() { return FViewGraphicList1; }
    const TQuvViewGraphicList& ViewGraphicList1() const { return FViewGraphicList1; }
    TQuvViewGraphicList& ViewGraphicList2() { return FViewGraphicList2; }
    const TQuvViewGraphicList& ViewGraphicList2() const { return FViewGraphicList2; }
    TQuvViewTableList& ViewTableList() { return FViewTableList; }
    const TQuvViewTableList& ViewTableList() const { return FViewTableList; }
    TKEBLEstateQUVN4& KEBLEstate() { return FKEBLEstate; }
    const TKEBLEstateQUVN4& KEBLEstate() const { return FKEBLEstate; }
    TKEWLANstateQUVN4& KEWLANstate() { return FKEWLANstate; }
    const TKEWLANstateQUVN4& KEWLANstate() const { return FKEWLANstate; }

private:
    TLimitList FLimits;
    TQuvViewGraphicList FViewGraphicList1;
    TQuvViewGraphicList FViewGraphicList2;
    TQuvViewTableList FViewTableList;
    TKEBLEstateQUVN4 FKEBLEstate;
    TKEWLANstateQUVN4 FKEWLANstate;
};

// The BLE password a logger has before anyone set one; the module reads start from it. A
// setting of the program with the factory value as its default.
QString DefaultBLEPassword();
void setDefaultBLEPassword(const QString& password);

} // namespace quv
