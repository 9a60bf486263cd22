/*
 * Runs the wizard for a logger's recording settings: start and stop, task rates, limits and radio.
 * setValues copies the working model into the controls and shows only the pages the model
 * supports; ApplyWizzard first checks the entries, then writes them back and commits them. The
 * start and stop modes read while loading are remembered, because storing needs them when no start
 * choice has been made. Task rows are tied to the model by task index, so the order of the tasks
 * must not change between loading and storing.
 */
#include "setup/quvn4/uWizardSettingsRecordQUVN4.h"

#include "control/uQUVN4.h"
#include "core/uApplicationSettings.h"
#include "core/uLangText.h"
#include "core/ubSections.h"
#include "core/ucQuvDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quv {

namespace {

// fillTaskRates gives this task no row, so the user cannot change it; storeTaskRates passes its
// number on together with the fixed interval.
constexpr std::uint16_t kFixedIntervalTaskID = 29;
// A rate is the time between two records, not a frequency: 1024 is one second, 512 is 2 Hz, and a
// larger number records less often.
constexpr std::uint32_t kTicksPerSecond = 1024; // the unit of the task rates
// 600 seconds of 1024 ticks each.
constexpr std::uint32_t kFixedInterval = 614400; // ten minutes
constexpr std::uint16_t kSpecialListTaskID = 11;

// REC_OPT bits the wizard manages.
constexpr std::uint8_t kLevelOpen = 0x02;
// loadStartOptions reads both bits, and storeStartOptions clears both before setting them again
// from the controls.
constexpr std::uint8_t kLimitsConsidered = 0x04;

// The push-button start, which the start page does not offer.
constexpr std::uint8_t kButtonStartMode = 3;

// Each value is the seconds times 1024: "5min" is 300 * 1024 = 307200. A new row must keep to this
// and to the rising order. The table is built on first use and lives on, so the reference stays
// valid.
const std::vector<TIntervalRow>& commonRows()
{
    static const std::vector<TIntervalRow> rows{
        {"1s", 1024},         {"2s", 2048},         {"5s", 5120},         {"10s", 10240},      {"20s", 20480},
        {"30s", 30720},       {"1min", 61440},      {"2min", 122880},     {"5min", 307200},    {"10min", 614400},
        {"15min", 921600},    {"30min", 1843200},   {"1h", 3686400},      {"2h", 7372800},     {"3h", 11059200},
        {"4h", 14745600},     {"6h", 22118400},     {"12h", 44236800},
    };
    return rows;
}

const std::vector<TIntervalRow>& fastRows()
{
    // "~50Hz" is about 39 Hz: the logger's fastest rate.
    static const std::vector<TIntervalRow> rows{
        {"~50Hz", 26}, {"32Hz", 32}, {"~20Hz", 51}, {"16Hz", 64}, {"~10Hz", 102},
        {"8Hz", 128},  {"~5Hz", 205}, {"4Hz", 256}, {"2Hz", 512},
    };
    return rows;
}

// The fast rows of the special task; their texts are followed by "(if available)".
const std::vector<TIntervalRow>& specialFastRows()
{
    static const std::vector<TIntervalRow> rows{{"8Hz ", 128}, {"4Hz ", 256}, {"2Hz ", 512}};
    return rows;
}

} // namespace

// Joins copies of the tables, so the shared rows stay untouched. The fast rows end at 512 and the
// common ones begin at 1024, which keeps the joined list in rising order for both kinds of task.
std::vector<TIntervalRow> IntervalRowsQUVN4(bool special)
{
    std::vector<TIntervalRow> rows = special ? specialFastRows() : fastRows();
    rows.insert(rows.end(), commonRows().begin(), commonRows().end());
    return rows;
}

std::vector<std::uint32_t> OfferedIntervalsQUVN4(bool special, std::uint32_t minRate)
{
    // Starts from the same rows addTaskRateRow gives its combo, so a row added to a table reaches
    // both.
    return OfferedIntervalValues(IntervalRowsQUVN4(special), minRate);
}

// The high byte holds the hour and the low byte the minute: 0x0C1E is 12:30. Both are capped, as
// QTime would be invalid beyond its range; 0xFFFF becomes 23:59.
QTime TimeWordToTime(std::uint16_t word)
{
    return QTime(std::min(word >> 8, 23), std::min(word & 0xFF, 59));
}

// The inverse of TimeWordToTime: 12:30 gives 12 * 256 + 30 = 3102, or 0x0C1E. Seconds are dropped.
std::uint16_t TimeToTimeWord(const QTime& time)
{
    // An invalid QTime reports -1 for hour and minute, which would yield a meaningless word; 0
    // reads back as 00:00.
    if (!time.isValid())
        return 0;
    return static_cast<std::uint16_t>(time.hour() * 256 + time.minute());
}

TWizardSettingsRecordQUVN4::TWizardSettingsRecordQUVN4(QWidget* AOwner, TBaseController* InController)
    : TBaseWizardSettingsRecord(AOwner, InController)
{
    setObjectName(QStringLiteral("WizardSettingsRecordQUVN4"));
    buildStartPage();
    buildChannelsPage();
    buildLimitsUsePage();
    buildLimitsEditPage();
    buildRadioPages();
    buildRecordPage();
    buildFinishPage();
    resize(880, 600);
}

// Gives null without a controller and also when the working model is of another type, so callers
// test the result before using it.
TQUVN4* TWizardSettingsRecordQUVN4::work() const
{
    return FController ? dynamic_cast<TQUVN4*>(FController->QUVWork()) : nullptr;
}

// --- pages ------------------------------------------------------------------------------------

void TWizardSettingsRecordQUVN4::buildRecordPage()
{
    buildStartOptionsPage();

    // idClicked comes only from the user, not from setChecked. Loading therefore calls
    // selectStartType itself, and the setChecked in there does not call back into it.
    QObject::connect(FStartOptions.group, &QButtonGroup::idClicked, this, [this](int id) { selectStartType(id); });
    // toggled also fires when code changes the box, so the stop time follows in both cases.
    QObject::connect(chkStopTime, &QCheckBox::toggled, this, [this] { stopTimeEnabling(); });
}

// --- captions ---------------------------------------------------------------------------------

void TWizardSettingsRecordQUVN4::loadLanguageRes()
{
    TBaseWizard::loadLanguageRes();
    loadSharedLanguageRes(wzpWizardStart, wzpChannels, wzpRecord, wzpWizardFinish);
    loadLimitsLanguageRes();
    loadRadioLanguageRes();
}

// --- values -----------------------------------------------------------------------------------

bool TWizardSettingsRecordQUVN4::setValues()
{
    const TQUVN4* model = work();
    if (!model)
        return false;
    // Without application settings both pages count as not skipped.
    FSkipFirstPage = AppSettings && AppSettings->RecordSettingsSkipFirstPage();
    FSkipBLEInfoPage = AppSettings && AppSettings->RecordSettingsSkipBLEInfoPage();
    chkSkipFirstPage->setChecked(FSkipFirstPage);
    chkSkipBLEInfoPage->setChecked(FSkipBLEInfoPage);
    loadStartOptions(*model);
    fillTaskRates(*model);
    fillLimitsGrid(*model);
    const bool wlan = model->hasWLAN();
    if (wlan)
        loadWlanSchedule(*model);
    // Visibility is set in both directions, so a page hidden for one model returns when a model
    // with that radio is loaded.
    setPageVisible(wzpWLAN, wlan);
    const bool ble = model->hasBLE();
    for (const int page : {int(wzpBLEInfo), int(wzpBLESettings), int(wzpBLEBaseStation), int(wzpBLEPassword)})
        setPageVisible(page, ble);
    if (ble) {
        // Narrows the loop above, which has just shown this page along with the other BLE pages;
        // the order of the two matters.
        setPageVisible(wzpBLEBaseStation, model->isBLEBaseStationAvailable());
        loadBleSettings(*model);
        memLimitsInfo->setPlainText(LoadLangText(ltYouCanDefineAChannels) + QStringLiteral("\n\n")
                                    + LoadLangText(ltWhenTheBLEConditionIs));
    }
    setPageVisible(wzpLimitsUse, model->hasLimits());
    setPageVisible(wzpLimitsEdit, model->hasLimits());
    return true;
}

void TWizardSettingsRecordQUVN4::loadStartOptions(const TQUVN4& model)
{
    FStartTimes.load(FStartOptions, model.REC_STARTTIME, model.REC_STOPTIME, model.REC_STARTPASS, model.REC_STOPPASS);
    // Kept for storeStartOptions, which writes both back if a push-button start is left without a
    // new choice.
    FLoadedStartMode = model.REC_STARTMODE;
    FLoadedStopMode = model.REC_STOPMODE;
    const int mode = model.REC_STARTMODE;
    if (mode == kButtonStartMode) {
        // No radio button stands for it, also after another model was shown.
        QButtonGroup& group = *FStartOptions.group;
        // An exclusive group does not let its checked button be unchecked, so exclusiveness is
        // lifted for the loop and restored after it.
        group.setExclusive(false);
        for (QAbstractButton* button : group.buttons())
            button->setChecked(false);
        group.setExclusive(true);
    }
    // Turns the stored mode into a button id: 2 becomes 1 (at a time), 3 becomes 2 (push button)
    // and 4 becomes 3 (external input). Everything else, such as 1, becomes 0.
    selectStartType(mode >= 2 && mode <= 4 ? mode - 1 : 0);
    chkStopTime->setChecked(model.REC_STOPMODE == 2);
    stopTimeEnabling();
    cbxRecLevel->setCurrentIndex((model.REC_OPT & kLevelOpen) != 0 ? 1 : 0);
    const bool limits = (model.REC_OPT & kLimitsConsidered) != 0;
    // The box shows the stored bit even when it is disabled; storing counts it only while it is
    // enabled.
    chkRecLimits->setChecked(limits);
    chkRecLimits->setEnabled(model.hasLimits());
    if (limits && model.hasLimits())
        rbtnUseLimitsEdit->setChecked(true);
    lgRecStart3->setVisible(model.hasExternalControl());
}

// Serves both loading and clicks: checks the button for the id and enables just the controls that
// belong to it.
void TWizardSettingsRecordQUVN4::selectStartType(int t)
{
    // The push-button start has no radio button: the controls stay as they are.
    if (t == 2)
        return;
    const bool atTime = t == 1;
    const bool input = t == 3;
    (atTime ? rbnRecStart1 : input ? rbnRecStart3 : rbnRecStart0)->setChecked(true);
    dtEdtStartAt->setEnabled(atTime);
    logRecStart->setEnabled(atTime);
    chkStopTime->setEnabled(atTime);
    lgRecStart3Opt->setEnabled(input);
    // Comes last, as the box for the stop time has only now been enabled or disabled.
    stopTimeEnabling();
}

// Derives the modes from the buttons, not from the loaded numbers, except for an untouched
// push-button start.
void TWizardSettingsRecordQUVN4::storeStartOptions(TQUVN4& model) const
{
    model.REC_STARTTIME = FStartTimes.start(FStartOptions);
    model.REC_STOPTIME = FStartTimes.stop(FStartOptions);
    model.REC_STARTPASS = FStartTimes.startPass(FStartOptions);
    model.REC_STOPPASS = FStartTimes.stopPass(FStartOptions);
    if (!FStartOptions.group->checkedButton() && FLoadedStartMode == kButtonStartMode) {
        // No start choice made on a push-button start: the logger keeps its start and stop.
        model.REC_STARTMODE = FLoadedStartMode;
        model.REC_STOPMODE = FLoadedStopMode;
    } else {
        // The reverse of the mapping in loadStartOptions; 1 is the start without time or input.
        std::uint8_t mode = 1;
        if (rbnRecStart1->isChecked())
            mode = 2;
        else if (rbnRecStart3->isChecked())
            mode = 4;
        model.REC_STARTMODE = mode;
        // The stop follows from the start: only a timed start can stop at a time (2), and a start
        // by input also stops by input (4). A stop box still checked from an earlier choice is
        // ignored for other starts.
        std::uint8_t stop = 0;
        if (mode == 2 && chkStopTime->isChecked())
            stop = 2;
        else if (mode == 4)
            stop = 4;
        model.REC_STOPMODE = stop;
    }
    // Bits the wizard does not show stay as the logger has them.
    auto options = static_cast<std::uint8_t>(model.REC_OPT & ~(kLevelOpen | kLimitsConsidered));
    if (cbxRecLevel->currentIndex() == 1)
        options |= kLevelOpen;
    if (chkRecLimits->isEnabled() && chkRecLimits->isChecked())
        options |= kLimitsConsidered;
    // With 0x87 loaded, clearing the two bits leaves 0x81; with the level open and the limits off,
    // 0x83 is stored.
    model.REC_OPT = options;
}

// --- sensors ----------------------------------------------------------------------------------

void TWizardSettingsRecordQUVN4::fillTaskRates(const TQUVN4& model)
{
    // Rows of a model loaded before must go first, or its tasks would appear beside the new ones.
    clearTaskRates();
    // Rows exist for the first 16 tasks only; later tasks are left as they are.
    const int count = std::min(model.Tasks().Count(), static_cast<int>(kTaskSlots));
    for (int i = 0; i < count; ++i) {
        const auto* task = dynamic_cast<const TMTaskQUVRates*>(model.Tasks().getItem(i));
        // Skipped tasks leave their slot unused: i stays the index in the model's task list and is
        // not a count of rows.
        if (!task || task->ID == kFixedIntervalTaskID)
            continue;
        addTaskRateRow(i, task->Name, model.isRecActive(i), task->MeasRate, task->isFastPeakAvailable(),
                       task->isFastPeakActive(), task->ID == kSpecialListTaskID, task->MeasRateMin);
    }
    finishTaskRates();
}

void TWizardSettingsRecordQUVN4::addTaskRateRow(int i, const QString& name, bool recording, std::uint32_t rate,
                                                 bool fastPeakAvailable, bool fastPeakActive, bool special,
                                                 std::uint32_t minRate)
{
    // The first row creates the group and later ones find it, so all tasks stand in one list.
    QWidget* sensors = FindOrCreateLayoutGroup(*locSensorList, LoadLangText(ltSensors), true, false);

    // Only the fast rows of the special list end in a blank: "(if available)" follows them.
    auto* combo = MakeIntervalCombo(i, IntervalRowsQUVN4(special), LoadLangText(ltIfAvailable), minRate,
                                    kTicksPerSecond, recording, rate);
    combo->setMinimumWidth(200);
    QWidget* comboItem = AddLayoutItemForControl(*sensors, name, combo, 160);
    FMXTaskComboBoxes[static_cast<std::size_t>(i)] = comboItem;

    // The box is made even when the task has no fast peak, so that its slot is filled like the
    // combo's; the row is then only hidden.
    QCheckBox* fastPeak = MakeFastPeakBox(i, fastPeakAvailable, fastPeakActive);
    QWidget* item = AddLayoutItemForControl(*sensors, LoadLangText(ltFastPeak), fastPeak, 160);
    FMXTaskCheckBoxes[static_cast<std::size_t>(i)] = item;
    // Caption and control keep to the left, as the rows of a form.
    for (QWidget* row : {comboItem, item})
        if (auto* line = qobject_cast<QHBoxLayout*>(row->layout()))
            line->addStretch(1);
    item->setVisible(fastPeakAvailable);
    if (fastPeakAvailable) {
        auto* separator = new QFrame;
        separator->setFrameShape(QFrame::HLine);
        separator->setFrameShadow(QFrame::Sunken);
        sensors->layout()->addWidget(separator);
    }
}

void TWizardSettingsRecordQUVN4::storeTaskRates(TQUVN4& model) const
{
    // The logger's fixed-interval task always records every ten minutes.
    StoreTaskRates(FMXTaskComboBoxes, FMXTaskCheckBoxes, model.Tasks(),
                   [&model](int task, bool active) { model.setRecActive(task, active); }, kFixedIntervalTaskID,
                   kFixedInterval);
}

// --- page rules and Finish --------------------------------------------------------------------

bool TWizardSettingsRecordQUVN4::pageChanging(int fromIndex, int toIndex)
{
    // Each rule may refuse the move by returning false, and the later ones are then not asked. The
    // record page rules come last and see only moves the others let through.
    if (passLimitsEditPage(fromIndex, toIndex, wzpLimitsEdit))
        return false;
    if (!radioPageChanging(fromIndex, toIndex))
        return false;
    // The notes are passed over forward only: going back they are shown.
    if (toIndex == wzpBLEInfo && chkSkipBLEInfoPage->isChecked() && fromIndex < toIndex) {
        // The requested move is refused because this call takes over going on past the notes.
        skipHiddenPages(fromIndex, toIndex, false);
        return false;
    }
    return recordPageChanging(toIndex, wzpRecord, wzpWizardFinish);
}

// Expects the checks in ApplyWizzard to have passed. The two skip choices belong to the
// application and not to the logger, so they go to the settings.
void TWizardSettingsRecordQUVN4::storeRecordValues(TQUVN4& model) const
{
    if (AppSettings) {
        AppSettings->setRecordSettingsSkipFirstPage(chkSkipFirstPage->isChecked());
        AppSettings->setRecordSettingsSkipBLEInfoPage(chkSkipBLEInfoPage->isChecked());
    }
    storeStartOptions(model);
    storeTaskRates(model);
    // The parts a model lacks are not stored, matching setValues, which hides their pages.
    if (model.hasLimits())
        storeLimits(model);
    if (model.hasWLAN())
        storeWlanSchedule(model);
    if (model.hasBLE())
        storeBleSettings(model);
}

// Without a model of this kind or a section the wizard ends as cancelled; 0 means that it stays
// open.
int TWizardSettingsRecordQUVN4::ApplyWizzard()
{
    TQUVN4* model = work();
    if (!model || !FSection)
        return wrCancelled;
    // Everything typed is checked before anything is stored: a refused field keeps the wizard
    // open with the models, the section and the settings as they were.
    const QString problems[] = {startTimeProblem(), model->hasLimits() ? limitsProblem() : QString(),
                                radioProblem()};
    // Only the first problem is reported, in the order start time, limits, radio; the next one
    // shows on the next attempt.
    for (const QString& problem : problems) {
        if (!problem.isEmpty()) {
            QuvDlg().ShowErrMsg(problem);
            return 0;
        }
    }
    // The commit comes after storing, so that it finds the new values in the working model.
    storeRecordValues(*model);
    return commitConfiguration(chkApplySettings->isChecked(), chkSaveSettings->isChecked(),
                               chkApplySettingsAndStart->isChecked());
}

} // namespace quv
