#pragma once
// The recording wizard of a second-family logger: per measuring task the interval (or off) and
// fast peak, the thresholds of each channel with the alarm output, when the WLAN module sends
// its data or how BLE broadcasts, and how the recording starts and stops. It edits the
// controller's work copy only; Finish copies work to stored, flags the section and returns the
// result code the controller turns into an order. Intervals count in 1/1024 s.

#include "core/ucQuvDateTime.h"
#include "setup/wizards/ubWizardSettingsRecord.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <array>
#include <cstdint>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTimeEdit;

namespace quv {

class TQUVN4;

// The intervals offered after "off" in 1/1024 s, shortest first: the task with ID 11 has its own
// fast rows.
std::vector<TIntervalRow> IntervalRowsQUVN4(bool special);
// The values offered to a task: 0 ("off") first, then every row of at least minRate.
std::vector<std::uint32_t> OfferedIntervalsQUVN4(bool special, std::uint32_t minRate);

// A schedule's time word (hour × 256 + minute) as a time of day, hour and minute clamped to
// 23:59; and a time of day as a time word, seconds dropped.
QTime TimeWordToTime(std::uint16_t word);
std::uint16_t TimeToTimeWord(const QTime& time);

class TWizardSettingsRecordQUVN4 : public TBaseWizardSettingsRecord {
public:
    TWizardSettingsRecordQUVN4(QWidget* AOwner, TBaseController* InController);

    // Pages, in this order.
    enum Page {
        wzpWizardStart = 0, wzpChannels, wzpLimitsUse, wzpLimitsEdit, wzpWLAN, wzpBLEInfo, wzpBLESettings,
        wzpBLEBaseStation, wzpBLEPassword, wzpRecord, wzpWizardFinish
    };
    // Columns of the thresholds table.
    enum LimitColumn {
        tcChannelID = lcChannelID, tcChannelName = lcChannelName, tcLimitL1 = lcLimitL1, tcLimitL2 = lcLimitL2,
        tcChannelUnit = lcChannelUnit, tcLimitGlobalLimit = lcLimitGlobalLimit, tcLimitCondRecord = lcLimitCondRecord,
        tcLimitCondAlarm = lcLimitCondAlarm, tcLimitBLELimit = lcLimitBLELimit, kLimitColumns
    };

    // Threshold pages.
    QPushButton* btnResetLimitsToDefault = nullptr;

    // The start controls of a start type (0 immediate, 1 at a time, 2 push button: no control,
    // 3 control input).
    void selectStartType(int t);
    // The BLE condition texts of a code; empty outside the table.
    static QString bleConditionText(int code);
    // The items of the BLE condition list.
    static QStringList bleConditionItems();
    // "Reset to default values": the table and the alarm output as the wizard opened them.
    void btnResetLimitsToDefaultClick();

protected:
    void loadLanguageRes() override;
    bool setValues() override;
    int ApplyWizzard() override;
    bool pageChanging(int fromIndex, int toIndex) override;

private:
    TQUVN4* work() const;

    void buildRecordPage();

    void loadStartOptions(const TQUVN4& model);
    void storeStartOptions(TQUVN4& model) const;
    void fillTaskRates(const TQUVN4& model);
    void addTaskRateRow(int i, const QString& name, bool recording, std::uint32_t rate, bool fastPeakAvailable,
                        bool fastPeakActive, bool special, std::uint32_t minRate);
    // The task pages applied to a model: on Finish to the work copy, for a prediction to a copy.
    void storeTaskRates(TQUVN4& model) const;
    void storeRecordValues(TQUVN4& model) const;

    // Threshold pages (uWizardSettingsRecordQUVN4Limits.cpp).
    void buildLimitsEditPage();
    void loadLimitsLanguageRes();
    void fillLimitsGrid(const TQUVN4& model);
    void storeLimits(TQUVN4& model) const;

    bool FSkipBLEInfoPage = false;
    // The start and stop modes as read: kept while no start choice is made (push-button start).
    std::uint8_t FLoadedStartMode = 0;
    std::uint8_t FLoadedStopMode = 0;

    // ==== Wi-Fi and BLE pages =================================================================
    // Owned by the radio pages' unit (uWizardSettingsRecordQUVN4Radio.cpp); the frame above only
    // calls these members.
public:
    // Wi-Fi page.
    QWidget* chbOptions = nullptr;
    QCheckBox* chkLowPowerMode = nullptr;
    QCheckBox* chkAutoStart = nullptr;
    QWidget* pnlAutoConnect = nullptr;
    QGroupBox* rgAutoConnect = nullptr;
    QButtonGroup* rgAutoConnectItems = nullptr;
    QGroupBox* cgbTimeFrame = nullptr;
    QCheckBox* chkSunday = nullptr;
    QCheckBox* chkMonday = nullptr;
    QCheckBox* chkTuesday = nullptr;
    QCheckBox* chkWednesday = nullptr;
    QCheckBox* chkThursday = nullptr;
    QCheckBox* chkFriday = nullptr;
    QCheckBox* chkSaturday = nullptr;
    QGroupBox* chgInterval1 = nullptr;
    QLabel* lblInterval1From = nullptr;
    QTimeEdit* teInterval1Start = nullptr;
    QLabel* lblInterval1Till = nullptr;
    QTimeEdit* teInterval1End = nullptr;
    QGroupBox* chgInterval2 = nullptr;
    QLabel* lblInterval2From = nullptr;
    QTimeEdit* teInterval2Start = nullptr;
    QLabel* lblInterval2Till = nullptr;
    QTimeEdit* teInterval2End = nullptr;
    QLabel* flblWLANRecordDurationInfo = nullptr;
    // BLE notes.
    QCheckBox* chkSkipBLEInfoPage = nullptr;
    QPlainTextEdit* memBLEInfo = nullptr;
    // BLE broadcasting.
    QGroupBox* rgBLETime = nullptr;
    QButtonGroup* rgBLETimeItems = nullptr;
    QGroupBox* dxCheckGroupBox2 = nullptr;
    std::array<QCheckBox*, 7> cxCheckBox{};  // cxCheckBox1 .. cxCheckBox7: Monday .. Sunday
    QLabel* lblBLEFrom = nullptr;
    QTimeEdit* cxTimeEdit2 = nullptr;  // from
    QLabel* lblBLETill = nullptr;
    QTimeEdit* cxTimeEdit1 = nullptr;  // to
    QPlainTextEdit* memBLERecordInfo = nullptr;
    // BLE base station.
    QGroupBox* cbgBaseStation = nullptr;
    QCheckBox* chkBLEBaseStationRecord = nullptr;
    QCheckBox* chkBLEBaseStationRecordAdvertise = nullptr;
    QCheckBox* chkBLEBaseStationFIFO = nullptr;
    QCheckBox* chkBLEBaseStationFIFOAdvertise = nullptr;
    QLabel* lblBLEFIFOInfo = nullptr;
    QLabel* lblBLEBaseStationInfo = nullptr;
    QLabel* lblBLEBaseAsterix1 = nullptr;
    QLabel* lblBLEBaseAsterixSeparator = nullptr;
    QLabel* lblBLEBaseAsterix2 = nullptr;
    // BLE password.
    QGroupBox* cgbBLEPwd = nullptr;
    QLabel* lblPwdHint = nullptr;
    QLineEdit* edtBLEPwd = nullptr;
    QPushButton* btnSeePassword = nullptr;
    QLabel* lblBLEPwdInfo = nullptr;

    // The predicted time until the memory is full with the pages as they stand, as text; empty
    // when there is none. The work copy is not changed.
    QString pageFullDurationText() const;

private:
    // Adds the five pages wzpWLAN, wzpBLEInfo, wzpBLESettings, wzpBLEBaseStation and
    // wzpBLEPassword, in this order; chkSkipBLEInfoPage is one of their controls.
    void buildRadioPages();
    void loadRadioLanguageRes();
    void loadWlanSchedule(const TQUVN4& model);
    void storeWlanSchedule(TQUVN4& model) const;
    void loadBleSettings(const TQUVN4& model);
    void storeBleSettings(TQUVN4& model) const;
    // The entry rules of the Wi-Fi, base-station and password pages for a change to toIndex;
    // false keeps the wizard where it is.
    bool radioPageChanging(int fromIndex, int toIndex);
    // What Finish refuses on these pages, named for the user; empty when everything is stored.
    QString radioProblem() const;
    QWidget* buildWlanPage();
    QWidget* buildBleInfoPage();
    QWidget* buildBleSettingsPage();
    QWidget* buildBleBaseStationPage();
    QWidget* buildBlePasswordPage();
    // chkSunday .. chkSaturday: bits 0 .. 6 of the schedule's days.
    std::array<QCheckBox*, 7> wlanDays() const;
    // The change handlers.
    void rgAutoConnectPropertiesEditValueChanged();
    void chkSundayPropertiesEditValueChanged();
    void rgBLETimePropertiesEditValueChanged();
    void followBaseStationBox(QCheckBox* box, QCheckBox* advertise);
    void btnSeePasswordMouseDown();
    void btnSeePasswordMouseUp();
    // The rules of entering the base-station and the password page.
    void enterBaseStationPage();
    void enterPasswordPage();
    // The contents of cgbTimeFrame, enabled only with the schedule choice.
    QWidget* FTimeFrameContent = nullptr;
    // ==== end of the Wi-Fi and BLE pages ======================================================
};

} // namespace quv
