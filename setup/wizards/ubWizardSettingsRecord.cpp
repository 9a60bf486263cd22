/*
 * Builds the pages that recording wizards share, sets their texts and decides what a change of
 * page entails. The build methods create the widgets through helpers and must run before the
 * loadShared methods, which write into them. On a change of page, passLimitsEditPage steps over
 * the thresholds page when it is not wanted, and recordPageChanging settles the thresholds box and
 * checks the start time. Page numbers come in as arguments, so no fixed page order is assumed.
 */
#include "setup/wizards/ubWizardSettingsRecord.h"

#include "core/ubQUV.h"
#include "core/uLangText.h"
#include "core/ucQuvDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QDateTimeEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quv {

TBaseWizardSettingsRecord::TBaseWizardSettingsRecord(QWidget* AOwner, TBaseController* InController)
    : TBaseWizard(AOwner, InController)
{
}

QComboBox* TBaseWizardSettingsRecord::taskCombo(int slot) const
{
    return TaskSlotCombo(FMXTaskComboBoxes, slot);
}

QCheckBox* TBaseWizardSettingsRecord::taskFastPeak(int slot) const
{
    return TaskSlotFastPeak(FMXTaskCheckBoxes, slot);
}

// --- pages ------------------------------------------------------------------------------------

void TBaseWizardSettingsRecord::buildStartPage()
{
    FStartPage = MakeWizardStartPage(*this);
    memWizardInfo = FStartPage.memo;
    chkSkipFirstPage = FStartPage.skip;
    addPage(FStartPage.page);
}

void TBaseWizardSettingsRecord::buildChannelsPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("wzpChannels"));
    auto* layout = new QVBoxLayout(page);
    locSensorList = new QWidget(page);
    locSensorList->setObjectName(QStringLiteral("locSensorList"));
    // finishTaskRates casts this layout back to QVBoxLayout; with another kind of layout the cast
    // gives null and the stretch is left out without notice.
    auto* list = new QVBoxLayout(locSensorList);
    list->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(locSensorList, 1);
    addPage(page);
}

void TBaseWizardSettingsRecord::buildStartOptionsPage(const TStartOptionLines& between)
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("wzpRecord"));
    auto* layout = new QVBoxLayout(page);
    // The struct is kept beside the copied pointers because LoadStartOptionsTexts and
    // StartTimeProblem take it whole. Both refer to the same widgets, so a change through one
    // shows in the other.
    FStartOptions = MakeStartOptions(*page, *layout, between);
    rbnRecStart0 = FStartOptions.rbnRecStart0;
    rbnRecStart1 = FStartOptions.rbnRecStart1;
    logRecStart = FStartOptions.logRecStart;
    lblStartAt = FStartOptions.lblStartAt;
    dtEdtStartAt = FStartOptions.dtEdtStartAt;
    chkStopTime = FStartOptions.chkStopTime;
    dtEdtStopAt = FStartOptions.dtEdtStopAt;
    lgRecStart3 = FStartOptions.lgRecStart3;
    rbnRecStart3 = FStartOptions.rbnRecStart3;
    lgRecStart3Opt = FStartOptions.lgRecStart3Opt;
    cbxRecLevel = FStartOptions.cbxRecLevel;
    chkRecLimits = FStartOptions.chkRecLimits;
    memRecordInfo = AddInfoMemo(*page, *layout, "memRecordInfo");
    addPage(page);
}

void TBaseWizardSettingsRecord::buildFinishPage()
{
    FFinishPage = MakeWizardFinishPage(*this, true);
    chkApplySettings = FFinishPage.apply;
    chkSaveSettings = FFinishPage.save;
    chkApplySettingsAndStart = FFinishPage.start;
    lblFinishInfo = FFinishPage.info;
    addPage(FFinishPage.page);
}

void TBaseWizardSettingsRecord::clearTaskRates()
{
    ClearLayoutGroups(*locSensorList);
    // The slot arrays are emptied together with the list, so that taskCombo and taskFastPeak have
    // no widgets of the former groups to look up before new ones are entered.
    FMXTaskComboBoxes.fill(nullptr);
    FMXTaskCheckBoxes.fill(nullptr);
}

// To be called after the last group is in the list: the stretch takes the spare height and keeps
// the groups at the top, and a group appended later would land below it.
void TBaseWizardSettingsRecord::finishTaskRates()
{
    if (auto* list = qobject_cast<QVBoxLayout*>(locSensorList->layout()))
        list->addStretch(1);
}

// --- captions ---------------------------------------------------------------------------------

void TBaseWizardSettingsRecord::loadSharedLanguageRes(int startPage, int channelsPage, int recordPage,
                                                      int finishPage)
{
    setWindowTitle(LoadLangText(ltRecordingWizard));
    // Both strings are filled twice, first for the start page and then for the finish page, so
    // each setPageHeader has to stand between its own load and the next.
    QString title;
    QString description;
    LoadStartPageTexts(FStartPage, title, description);
    setPageHeader(startPage, title, description);
    setPageHeader(channelsPage, LoadLangText(ltSensorSelection), LoadLangText(ltForEachSensorOrChannel));
    setPageHeader(recordPage, LoadLangText(ltRecordingStartAndStopTime), LoadLangText(ltHereYouCanDefineWhen));
    LoadStartOptionsTexts(FStartOptions);
    memRecordInfo->setPlainText(LoadLangText(ltRecordingRegardlessOfTheOption));
    LoadFinishPageTexts(FFinishPage, title, description);
    setPageHeader(finishPage, title, description);
}

// --- thresholds -----------------------------------------------------------------------------

QString TBaseWizardSettingsRecord::recordConditionText(int code)
{
    return TQUV::getLimitRecConditionText(code);
}

QString TBaseWizardSettingsRecord::alarmConditionText(int code)
{
    return TQUV::getLimitAlarmConditionText(code);
}

QStringList TBaseWizardSettingsRecord::recordConditionItems()
{
    return LimitConditionItems(lcLimitCondRecord);
}

QStringList TBaseWizardSettingsRecord::alarmConditionItems()
{
    return LimitConditionItems(lcLimitCondAlarm);
}

void TBaseWizardSettingsRecord::buildLimitsUsePage()
{
    FLimitsUsePage = MakeLimitsUsePage(*this);
    lblUseLimits = FLimitsUsePage.label;
    rbtnUseLimitsEdit = FLimitsUsePage.edit;
    rbtnUseLimitsNoAll = FLimitsUsePage.noAll;
    // clicked, unlike toggled, is not emitted by setChecked, so preselecting this button in code
    // does not count as the user's choice. The flag stays set if the user then changes to the
    // other button, but passLimitsEditPage reads it only while this one is checked.
    QObject::connect(rbtnUseLimitsNoAll, &QRadioButton::clicked, this, [this] { FLimitsDropped = true; });
    addPage(FLimitsUsePage.page);
}

void TBaseWizardSettingsRecord::loadSharedLimitsLanguageRes(int usePage, int editPage)
{
    QString title;
    QString description;
    LoadLimitsUseTexts(FLimitsUsePage, title, description);
    setPageHeader(usePage, title, description);
    setPageHeader(editPage, LoadLangText(ltThresholds_375), LoadLangText(ltDefineTheThresholdsS1And));
    memLimitsInfo->setPlainText(LoadLangText(ltYouCanDefineAChannels));
    cbgLimitAlarmOutput->setTitle(LoadLangText(ltAlarmOutput));
    lblLimitAlarmOutput->setText(LoadLangText(ltOnAlarm));
    // Cleared first, so that loading the texts again does not double the entries. This also loses
    // the selection: the refilled box stands on its first entry, the one resetLimits chooses too.
    cbxLimitAlarmOutput->clear();
    cbxLimitAlarmOutput->addItems({LoadLangText(ltClosed0V), LoadLangText(ltOpen3V)});
}

void TBaseWizardSettingsRecord::resetLimits()
{
    cbxLimitAlarmOutput->setCurrentIndex(0);
    for (int row = 0; row < qgTableLimits->rowCount(); ++row)
        ResetLimitRow(*qgTableLimits, row);
}

QString TBaseWizardSettingsRecord::limitsProblem() const
{
    return LimitsTableProblem(*qgTableLimits);
}

// --- start and stop ---------------------------------------------------------------------------

void TBaseWizardSettingsRecord::stopTimeEnabling()
{
    // A tick alone is not enough: while the check box itself is disabled, the stop time stays
    // locked even if the box is ticked.
    dtEdtStopAt->setEnabled(chkStopTime->isEnabled() && chkStopTime->isChecked());
}

// An empty text means no objection. The time is examined only while rbnRecStart1 is checked; under
// another start option a start time left in the field cannot hold up the wizard.
QString TBaseWizardSettingsRecord::startTimeProblem() const
{
    if (!rbnRecStart1->isChecked())
        return {};
    return StartTimeProblem(FStartOptions, chkStopTime->isChecked());
}

// True means that the move to the edit page has been dealt with here, by going on to another page
// if there is one. False leaves the move to the caller, as when the target is a different page or
// thresholds are to be edited.
bool TBaseWizardSettingsRecord::passLimitsEditPage(int fromIndex, int toIndex, int editPage)
{
    if (toIndex != editPage || !rbtnUseLimitsNoAll->isChecked())
        return false;
    // Only the user's own choice clears the conditions: the choice a logger without thresholds
    // opens on leaves them as read.
    if (FLimitsDropped)
        resetLimits();
    skipHiddenPages(fromIndex, toIndex, true);
    return true;
}

// A negative toIndex stands for Finish, and false stops the move after the message has been shown.
// With the record page at 5 and the finish page at 6, going to 5 only sets the thresholds box,
// going to 6 only checks the start time, and -1 does both.
bool TBaseWizardSettingsRecord::recordPageChanging(int toIndex, int recordPage, int finishPage)
{
    const bool noLimits = rbtnUseLimitsNoAll->isChecked();
    // Finish on an earlier page settles the thresholds box as passing the start page would.
    if (toIndex == recordPage || toIndex < 0) {
        chkRecLimits->setChecked(!noLimits);
        chkRecLimits->setEnabled(!noLimits);
    }
    // Finish pressed on any page checks what entering the finish page checks.
    if (toIndex == finishPage || toIndex < 0) {
        const QString problem = startTimeProblem();
        if (!problem.isEmpty()) {
            QuvDlg().ShowErrMsg(problem);
            return false;
        }
    }
    return true;
}

void TBaseWizardSettingsRecord::skipHiddenPages(int fromIndex, int toIndex, bool backwardAllowed)
{
    const int target = PassedOverPageTarget(*this, fromIndex, toIndex, backwardAllowed);
    // A negative target means there is no page to go to, and the wizard stays where it is.
    // Otherwise the new target passes through pageChanging like one chosen directly, so that
    // page's own preparations run and can still refuse the move.
    if (target >= 0 && pageChanging(fromIndex, target))
        showPage(target);
}

} // namespace quv
