/*
 * Moves a logger's recording start and stop, options and task rates between the work model and the
 * wizard's controls. setValues loads them, the controls hold the changes, and ApplyWizzard writes
 * them back once the typed values have passed their checks. The start is a mode from 1 to 4 in the
 * model but a type from 0 to 3 on the page, so loading and storing must convert in step. Each task
 * keeps its model index as its slot in the rate and fast peak arrays, which lets storing find the
 * task again.
 */
#include "setup/quvt2/uWizardSettingsRecordQUVT2.h"

#include "control/uControllerQUVT2.h"
#include "control/uQUVT2.h"
#include "core/uApplicationSettings.h"
#include "core/uLangText.h"
#include "core/ubSections.h"
#include "core/ucQuvDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quv {

namespace {

constexpr std::uint16_t kFixedIntervalTaskID = 29;
constexpr std::uint32_t kTicksPerSecond = 512; // the unit of the task rates
// 614400 / 512 = 1200 seconds. The interval table has no such row, so this rate cannot be picked
// from it.
constexpr std::uint32_t kFixedInterval = 614400; // 20 minutes
constexpr std::uint16_t kMarkerTaskID = 36;

// REC_OPT2 bits the wizard manages.
constexpr std::uint16_t kRingMemoryOff = 0x0001;
constexpr std::uint16_t kLevelOpen = 0x0002;
constexpr std::uint16_t kLimitsConsidered = 0x0004;
constexpr std::uint16_t kAlarmAcknowledge = 0x0010;
constexpr std::uint16_t kLedFlashes = 0x0040;
// storeStartOptions clears these bits before it sets them from the controls. An option added above
// has to join this mask, or clearing its box would leave the bit set.
constexpr std::uint16_t kManagedOptions =
    kRingMemoryOff | kLevelOpen | kLimitsConsidered | kAlarmAcknowledge | kLedFlashes;

} // namespace

// Label and ticks per measurement, from fast to slow, built on the first call and shared
// afterwards. A tilde marks a rounded rate: 512 / 10 is 51.2 Hz, shown as ~50Hz, while 512 / 16 is
// exactly 32 Hz.
const std::vector<TIntervalRow>& IntervalRowsQUVT2()
{
    static const std::vector<TIntervalRow> rows{
        {"~50Hz", 10},       {"32Hz", 16},        {"~20Hz", 26},      {"16Hz", 32},        {"~10Hz", 51},
        {"8Hz", 64},         {"~5Hz", 102},       {"4Hz", 128},       {"2Hz", 256},        {"1s", 512},
        {"2s", 1024},        {"5s", 2560},        {"10s", 5120},      {"20s", 10240},      {"30s", 15360},
        {"1min", 30720},     {"2min", 61440},     {"5min", 153600},   {"10min", 307200},   {"15min", 460800},
        {"30min", 921600},   {"1h", 1843200},     {"2h", 3686400},    {"3h", 5529600},     {"4h", 7372800},
        {"6h", 11059200},    {"12h", 22118400},
    };
    return rows;
}

std::vector<std::uint32_t> OfferedIntervals(std::uint32_t minRate)
{
    return OfferedIntervalValues(IntervalRowsQUVT2(), minRate);
}

TWizardSettingsRecordQUVT2::TWizardSettingsRecordQUVT2(QWidget* AOwner, TBaseController* InController)
    : TBaseWizardSettingsRecord(AOwner, InController)
{
    setObjectName(QStringLiteral("WizardSettingsRecordQUVT2"));
    buildStartPage();
    buildChannelsPage();
    buildRecOptionsPage();
    buildLimitsUsePage();
    buildLimitsEditPage();
    buildRecordPage();
    buildFinishPage();
    resize(880, 538);
}

TQUVT2* TWizardSettingsRecordQUVT2::work() const
{
    return WorkModelQUVT2(FController);
}

// --- pages ------------------------------------------------------------------------------------

void TWizardSettingsRecordQUVT2::buildRecOptionsPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("wzpRecOptions"));
    auto* layout = new QVBoxLayout(page);
    cgbRecOptions = new QGroupBox(page);
    cgbRecOptions->setObjectName(QStringLiteral("cgbRecOptions"));
    auto* options = new QVBoxLayout(cgbRecOptions);
    const auto box = [this, options](const char* name) {
        auto* check = new QCheckBox(cgbRecOptions);
        check->setObjectName(QString::fromLatin1(name));
        options->addWidget(check);
        return check;
    };
    chRecLED = box("chRecLED");
    chRingMem = box("chRingMem");
    chMarker = box("chMarker");
    chMarkerAlarm = box("chMarkerAlarm");
    // Shown as the logger has it; the marker follows the marker task's recording, which the
    // sensors page sets.
    chMarker->setEnabled(false);
    layout->addWidget(cgbRecOptions);
    layout->addStretch(1);
    addPage(page);
}

void TWizardSettingsRecordQUVT2::buildRecordPage()
{
    // The button start, with "start only", stands between the start at a time and the input.
    const auto buttonLine = [this](QWidget& panel, QVBoxLayout& lines, QButtonGroup& group) {
        auto* line = new QHBoxLayout;
        rbnRecStart2 = new QRadioButton(&panel);
        rbnRecStart2->setObjectName(QStringLiteral("rbnRecStart2"));
        // The id is the start type: idClicked hands it to selectStartType, where 2 picks this
        // button's row.
        group.addButton(rbnRecStart2, 2);
        chkOnlyStart = new QCheckBox(&panel);
        chkOnlyStart->setObjectName(QStringLiteral("chkOnlyStart"));
        line->addWidget(rbnRecStart2);
        line->addWidget(chkOnlyStart);
        line->addStretch(1);
        lines.addLayout(line);
    };
    buildStartOptionsPage(buttonLine);

    // Connected after the page is built, because the group and the boxes do not exist before.
    // These signals come from user clicks only, so loading values with setChecked does not trigger
    // them and loadStartOptions has to call selectStartType itself.
    QObject::connect(FStartOptions.group, &QButtonGroup::idClicked, this, [this](int id) { selectStartType(id); });
    QObject::connect(chkStopTime, &QCheckBox::clicked, this, [this] { stopTimeEnabling(); });
    QObject::connect(chkOnlyStart, &QCheckBox::clicked, this, [this] { stopTimeEnabling(); });
}

// --- captions ---------------------------------------------------------------------------------

void TWizardSettingsRecordQUVT2::loadLanguageRes()
{
    TBaseWizard::loadLanguageRes();
    loadSharedLanguageRes(wzpWizardStart, wzpChannels, wzpRecord, wzpWizardFinish);
    setPageHeader(wzpRecOptions, LoadLangText(ltRecordingOptions_612), LoadLangText(ltSetHowTheDataLogger));
    cgbRecOptions->setTitle(LoadLangText(ltRecordingOptions_612));
    chRecLED->setText(LoadLangText(ltBlueLEDFlashesDuringRecording));
    chRingMem->setText(LoadLangText(ltOverwriteOldDataWhenMemory));
    chMarker->setText(LoadLangText(ltUseBlueButtonAsMarker));
    chMarkerAlarm->setText(LoadLangText(ltAcknowledgeAlarmsWithBlueButton));
    rbnRecStart2->setText(LoadLangText(ltStartAndStopViaButton));
    chkOnlyStart->setText(LoadLangText(ltStartOnly));
    loadLimitsLanguageRes();
}

// --- values -----------------------------------------------------------------------------------

bool TWizardSettingsRecordQUVT2::setValues()
{
    const TQUVT2* model = work();
    if (!model)
        return false;
    // Without application settings the first page is not skipped.
    const bool skip = AppSettings && AppSettings->RecordSettingsSkipFirstPage();
    FSkipFirstPage = skip;
    chkSkipFirstPage->setChecked(skip);
    loadStartOptions(*model);
    fillTaskRates(*model);
    fillLimitsGrid(*model);
    setPageVisible(wzpLimitsUse, true);
    setPageVisible(wzpLimitsEdit, true);
    const bool extra = model->hasExternalControl();
    // With external control both heights grow by 77 pixels (231 - 154 and 615 - 538), so the
    // window gains what the panel takes. Both are set in either case, so a later model without it
    // gets the smaller size back.
    pnlLimitsExtraInfo->setMinimumHeight(extra ? 231 : 154);
    resize(width(), extra ? 615 : 538);
    return true;
}

void TWizardSettingsRecordQUVT2::loadStartOptions(const TQUVT2& model)
{
    FStartTimes.load(FStartOptions, model.REC_STARTTIME, model.REC_STOPTIME, model.REC_STARTPASS, model.REC_STOPPASS);
    const int mode = model.REC_STARTMODE;
    chkStopTime->setChecked(model.REC_STOPMODE == 2);
    // A button start without a stop by the button opens as such, so that a Finish that changes
    // nothing keeps the stop mode.
    chkOnlyStart->setChecked(mode == 3 && model.REC_STOPMODE != 3);
    // Modes 2 to 4 become types 1 to 3, so mode 3 selects the button start; mode 1 and unknown
    // modes open as type 0. This follows the two boxes above because it ends in stopTimeEnabling,
    // the step that also runs after a click on either of them.
    selectStartType(mode >= 2 && mode <= 4 ? mode - 1 : 0);
    cbxRecLevel->setCurrentIndex((model.REC_OPT2 & kLevelOpen) != 0 ? 1 : 0);
    const bool limits = (model.REC_OPT2 & kLimitsConsidered) != 0;
    chkRecLimits->setChecked(limits);
    // Without limits the choice between the limit options is left as it stands.
    if (limits)
        rbtnUseLimitsEdit->setChecked(true);
    // The bit says off while the box says on, so the sense is turned round here and again in
    // storeStartOptions.
    chRingMem->setChecked((model.REC_OPT2 & kRingMemoryOff) == 0);
    chMarkerAlarm->setChecked((model.REC_OPT2 & kAlarmAcknowledge) != 0);
    chRecLED->setChecked((model.REC_OPT2 & kLedFlashes) != 0);
    // A logger without the marker task gives a negative index and shows the marker as unused.
    const int marker = model.Tasks().findTaskID(kMarkerTaskID);
    chMarker->setChecked(marker >= 0 && model.isRecActive(marker));
    lgRecStart3->setVisible(model.hasExternalControl());
}

// Checks the radio button of a start type and enables just the controls that type uses. Both
// loading and a user's click come through here, so the page looks the same either way.
void TWizardSettingsRecordQUVT2::selectStartType(int t)
{
    struct Enabling { QRadioButton* radio; bool startAt, group, stopTime, onlyStart, level; };
    const Enabling rows[] = {
        {rbnRecStart0, false, false, false, false, false},
        {rbnRecStart1, true, true, true, false, false},
        {rbnRecStart2, false, true, false, true, false},
        {rbnRecStart3, false, false, false, false, true},
    };
    // Type 0 and any number outside 1 to 3 take the first row, which switches all the dependent
    // controls off.
    const Enabling& e = rows[t >= 1 && t <= 3 ? t : 0];
    e.radio->setChecked(true);
    dtEdtStartAt->setEnabled(e.startAt);
    // The button start leaves the group as it was.
    if (t != 2)
        logRecStart->setEnabled(e.group);
    chkStopTime->setEnabled(e.stopTime);
    chkOnlyStart->setEnabled(e.onlyStart);
    lgRecStart3Opt->setEnabled(e.level);
    stopTimeEnabling();
}

void TWizardSettingsRecordQUVT2::storeStartOptions(TQUVT2& model) const
{
    model.REC_STARTTIME = FStartTimes.start(FStartOptions);
    model.REC_STOPTIME = FStartTimes.stop(FStartOptions);
    model.REC_STARTPASS = FStartTimes.startPass(FStartOptions);
    model.REC_STOPPASS = FStartTimes.stopPass(FStartOptions);
    // Mode 1 stands when none of the other three radio buttons is checked.
    std::uint8_t mode = 1;
    if (rbnRecStart1->isChecked())
        mode = 2;
    else if (rbnRecStart2->isChecked())
        mode = 3;
    else if (rbnRecStart3->isChecked())
        mode = 4;
    model.REC_STARTMODE = mode;
    // A stop is stored only if it fits the start. A ticked stop time counts in mode 2 alone: with
    // the button start it is ignored, and the stop becomes 3, or 0 with "start only". Mode 1
    // always stores 0.
    std::uint8_t stop = 0;
    if (mode == 2 && chkStopTime->isChecked())
        stop = 2;
    else if (mode == 3 && !chkOnlyStart->isChecked())
        stop = 3;
    else if (mode == 4)
        stop = 4;
    model.REC_STOPMODE = stop;
    // Bits the wizard does not show stay as the logger has them.
    std::uint16_t options = model.REC_OPT2 & ~kManagedOptions;
    if (!chRingMem->isChecked())
        options |= kRingMemoryOff;
    if (cbxRecLevel->currentIndex() == 1)
        options |= kLevelOpen;
    if (chkRecLimits->isChecked())
        options |= kLimitsConsidered;
    if (chMarkerAlarm->isChecked())
        options |= kAlarmAcknowledge;
    if (chRecLED->isChecked())
        options |= kLedFlashes;
    // With 0x0141 read, the ring memory box ticked and the other options clear, 0x0100 is stored;
    // with the ring memory box clear as well it is 0x0101. The bit 0x0100 is not managed here and
    // survives both times.
    model.REC_OPT2 = options;
}

// --- sensors ----------------------------------------------------------------------------------

void TWizardSettingsRecordQUVT2::fillTaskRates(const TQUVT2& model)
{
    clearTaskRates();
    // Rows exist for the first 16 tasks only.
    const int count = std::min(model.Tasks().Count(), static_cast<int>(kTaskSlots));
    for (int i = 0; i < count; ++i) {
        const auto* task = dynamic_cast<const TMTaskQUVT2*>(model.Tasks().getItem(i));
        // A skipped task does not shift the later ones: if task 1 is hidden, task 2 still uses
        // slot 2.
        if (!task || task->isHidden())
            continue;
        addTaskRateRow(i, task->Name, model.isRecActive(i), task->MeasRate, task->isFastPeakAvailable(),
                       task->isFastPeakActive(), task->MeasRateMin);
    }
    finishTaskRates();
}

void TWizardSettingsRecordQUVT2::addTaskRateRow(int i, const QString& name, bool recording, std::uint32_t rate,
                                                 bool fastPeakAvailable, bool fastPeakActive, std::uint32_t minRate)
{
    // The first task creates the common sensors group and later tasks find it again; within it the
    // task's own group is looked up by name.
    QWidget* sensors = FindOrCreateLayoutGroup(*locSensorList, LoadLangText(ltSensors), true, false);
    QWidget* group = FindOrCreateLayoutGroup(*sensors, name, false, true);

    auto* combo = MakeIntervalCombo(i, IntervalRowsQUVT2(), QString(), minRate, kTicksPerSecond, recording, rate);
    combo->setMinimumWidth(140);
    FMXTaskComboBoxes[static_cast<std::size_t>(i)] = AddLayoutItemForControl(*group, name, combo, 90);

    QCheckBox* fastPeak = MakeFastPeakBox(i, fastPeakAvailable, fastPeakActive);
    QWidget* item = AddLayoutItemForControl(*group, LoadLangText(ltFastPeak), fastPeak, 0);
    FMXTaskCheckBoxes[static_cast<std::size_t>(i)] = item;
    // An unavailable fast peak is hidden, not left out, so the slot of a listed task holds an item
    // either way.
    item->setVisible(fastPeakAvailable);
}

// Recording is switched through the model by task index, so the shared routine gets that step as a
// callback.
void TWizardSettingsRecordQUVT2::storeTaskRates(TQUVT2& model) const
{
    // The logger's fixed-interval task always records every 20 minutes.
    StoreTaskRates(FMXTaskComboBoxes, FMXTaskCheckBoxes, model.Tasks(),
                   [&model](int task, bool active) { model.setRecActive(task, active); }, kFixedIntervalTaskID,
                   kFixedInterval);
}

// --- page rules and Finish --------------------------------------------------------------------

bool TWizardSettingsRecordQUVT2::pageChanging(int fromIndex, int toIndex)
{
    // A true result ends the matter with false before the rule for the record page is asked.
    if (passLimitsEditPage(fromIndex, toIndex, wzpLimitsEdit))
        return false;
    return recordPageChanging(toIndex, wzpRecord, wzpWizardFinish);
}

void TWizardSettingsRecordQUVT2::storeRecordValues(TQUVT2& model) const
{
    // Belongs to the application, so it is written whatever the finish page's boxes say, but only
    // after the checks have passed.
    if (AppSettings)
        AppSettings->setRecordSettingsSkipFirstPage(chkSkipFirstPage->isChecked());
    storeStartOptions(model);
    storeTaskRates(model);
    storeLimits(model);
}

int TWizardSettingsRecordQUVT2::ApplyWizzard()
{
    TQUVT2* model = work();
    if (!model || !FSection)
        return wrCancelled;
    // Everything typed is checked before anything is stored: a refused field keeps the wizard
    // open with the models and the section as they were.
    for (const QString& problem : {startTimeProblem(), limitsProblem()}) {
        // Both checks have run before the loop starts. Only the first problem is shown, the start
        // time before the limits, so a Finish gives at most one of these messages.
        if (!problem.isEmpty()) {
            QuvDlg().ShowErrMsg(problem);
            return 0;
        }
    }
    storeRecordValues(*model);
    // Comes after the store, because the commit takes its values from the work model.
    return commitConfiguration(chkApplySettings->isChecked(), chkSaveSettings->isChecked(),
                               chkApplySettingsAndStart->isChecked());
}

} // namespace quv
