#pragma once
// The recording wizard of a first-family logger: per measuring task the interval (or off) and
// fast peak, the recording options, the thresholds of each channel with the alarm output, and
// how the recording starts and stops. It edits the controller's work copy only; Finish copies
// work to stored, flags the section and returns the result code the controller turns into an
// order. Intervals count in 1/512 s.

#include "core/ucQuvDateTime.h"
#include "setup/wizards/ubWizardSettingsRecord.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QTableWidget;
class QVBoxLayout;

namespace quv {

class TQUVT2;

// The intervals offered after "off", shortest first.
const std::vector<TIntervalRow>& IntervalRowsQUVT2();
// The values a task with that shortest interval is offered: 0 ("off") first, then every row of
// at least minRate.
std::vector<std::uint32_t> OfferedIntervals(std::uint32_t minRate);
class TWizardSettingsRecordQUVT2 : public TBaseWizardSettingsRecord {
public:
    TWizardSettingsRecordQUVT2(QWidget* AOwner, TBaseController* InController);

    // Pages, in this order.
    enum Page {
        wzpWizardStart = 0, wzpChannels, wzpRecOptions, wzpLimitsUse, wzpLimitsEdit, wzpRecord, wzpWizardFinish
    };
    // Columns of the thresholds table.
    enum LimitColumn {
        tcChannelID = 0, tcChannelName, tcLimitL1, tcLimitL2, tcChannelUnit, tcLimitGlobalLimit,
        tcLimitCondRecord, tcLimitCondAlarm, kLimitColumns
    };

    // Recording options.
    QGroupBox* cgbRecOptions = nullptr;
    QCheckBox* chRecLED = nullptr;
    QCheckBox* chRingMem = nullptr;
    QCheckBox* chMarker = nullptr;
    QCheckBox* chMarkerAlarm = nullptr;
    // Threshold pages.
    QWidget* pnlLimitsExtraInfo = nullptr;
    QWidget* pnlLimitsExtraOptions = nullptr;
    // Start and stop.
    QRadioButton* rbnRecStart2 = nullptr;
    QCheckBox* chkOnlyStart = nullptr;

    // The start controls of a start type (0 immediate, 1 at a time, 2 button, 3 control input).
    void selectStartType(int t);

protected:
    void loadLanguageRes() override;
    bool setValues() override;
    int ApplyWizzard() override;
    bool pageChanging(int fromIndex, int toIndex) override;

private:
    TQUVT2* work() const;

    void buildRecOptionsPage();
    void buildLimitsEditPage();
    void buildRecordPage();

    void loadStartOptions(const TQUVT2& model);
    void storeStartOptions(TQUVT2& model) const;
    void fillTaskRates(const TQUVT2& model);
    void addTaskRateRow(int i, const QString& name, bool recording, std::uint32_t rate, bool fastPeakAvailable,
                        bool fastPeakActive, std::uint32_t minRate);
    void storeTaskRates(TQUVT2& model) const;
    void storeRecordValues(TQUVT2& model) const;

    // Threshold pages (uWizardSettingsRecordQUVT2Limits.cpp).
    void loadLimitsLanguageRes();
    void fillLimitsGrid(const TQUVT2& model);
    void storeLimits(TQUVT2& model) const;
};

} // namespace quv
