#pragma once
// What the recording wizards of both families share: the start page, the sensors page, the
// start and stop options and the finish page, with their captions and the rules of the start
// and stop times. Each family's wizard adds its own pages and reads and stores its own model.

#include "gui/ubWizard.h"
#include "setup/wizards/ucConfigWizardPages.h"

#include <QString>
#include <QStringList>

#include <vector>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QTableWidget;

namespace quv {

class TBaseWizardSettingsRecord : public TBaseWizard {
public:
    // Start page.
    QPlainTextEdit* memWizardInfo = nullptr;
    QCheckBox* chkSkipFirstPage = nullptr;
    // Sensors page: the interval combo and fast-peak box of each task that has a row.
    QWidget* locSensorList = nullptr;
    TTaskSlots FMXTaskComboBoxes{};
    TTaskSlots FMXTaskCheckBoxes{};
    QComboBox* taskCombo(int slot) const;
    QCheckBox* taskFastPeak(int slot) const;
    // Threshold pages.
    QLabel* lblUseLimits = nullptr;
    QRadioButton* rbtnUseLimitsEdit = nullptr;
    QRadioButton* rbtnUseLimitsNoAll = nullptr;
    QTableWidget* qgTableLimits = nullptr;
    QGroupBox* cbgLimitAlarmOutput = nullptr;
    QComboBox* cbxLimitAlarmOutput = nullptr;
    QLabel* lblLimitAlarmOutput = nullptr;
    QPlainTextEdit* memLimitsInfo = nullptr;
    // Start and stop.
    QRadioButton* rbnRecStart0 = nullptr;
    QRadioButton* rbnRecStart1 = nullptr;
    QRadioButton* rbnRecStart3 = nullptr;
    QWidget* logRecStart = nullptr;
    QLabel* lblStartAt = nullptr;
    QDateTimeEdit* dtEdtStartAt = nullptr;
    QCheckBox* chkStopTime = nullptr;
    QDateTimeEdit* dtEdtStopAt = nullptr;
    QWidget* lgRecStart3 = nullptr;
    QWidget* lgRecStart3Opt = nullptr;
    QComboBox* cbxRecLevel = nullptr;
    QCheckBox* chkRecLimits = nullptr;
    QPlainTextEdit* memRecordInfo = nullptr;
    // Finish page.
    QCheckBox* chkApplySettings = nullptr;
    QCheckBox* chkSaveSettings = nullptr;
    QCheckBox* chkApplySettingsAndStart = nullptr;
    QLabel* lblFinishInfo = nullptr;

    // The recording condition and alarm condition texts of a code; empty outside the tables.
    static QString recordConditionText(int code);
    static QString alarmConditionText(int code);
    // The items of the two condition lists.
    static QStringList recordConditionItems();
    static QStringList alarmConditionItems();
    // The channels that have a row in the thresholds table, in row order.
    const std::vector<int>& limitChannels() const { return FLimitRows.channels; }

protected:
    TBaseWizardSettingsRecord(QWidget* AOwner, TBaseController* InController);

    void buildStartPage();
    void buildChannelsPage();
    // The start and stop page; between adds a family's own start lines. The caller connects the
    // handlers.
    void buildStartOptionsPage(const TStartOptionLines& between = {});
    void buildFinishPage();
    // The captions of the shared pages, given at their indices.
    void loadSharedLanguageRes(int startPage, int channelsPage, int recordPage, int finishPage);
    // Clears the sensors page before its rows are added again.
    void clearTaskRates();
    // Ends the sensors page's rows.
    void finishTaskRates();

    void buildLimitsUsePage();
    // The captions of the threshold pages, given at their indices.
    void loadSharedLimitsLanguageRes(int usePage, int editPage);
    // Every threshold row and the alarm output at their defaults.
    void resetLimits();
    // The first threshold cell that is no number, named for the user; empty when every cell is.
    QString limitsProblem() const;

    void stopTimeEnabling();
    // The first problem with the start and stop times, or an empty text.
    QString startTimeProblem() const;
    // Without thresholds the table page is passed over, its rows reset when the user chose so:
    // true when it was passed over.
    bool passLimitsEditPage(int fromIndex, int toIndex, int editPage);
    // The rules of a change to toIndex (negative: Finish) on the start and stop times and the
    // thresholds box; false keeps the wizard where it is.
    bool recordPageChanging(int toIndex, int recordPage, int finishPage);
    // Passes over a page that may not be entered, as pageChanging rules.
    void skipHiddenPages(int fromIndex, int toIndex, bool backwardAllowed);

    TWizardStartPage FStartPage{};
    TLimitsUsePage FLimitsUsePage{};
    TWizardFinishPage FFinishPage{};
    TStartOptions FStartOptions{};
    TStartTimes FStartTimes;
    TLimitRows FLimitRows;
    bool FLimitsDropped = false; // the user picked "Do not use thresholds"
};

} // namespace quv
