/*
 * Builds the page parts that the configuration wizards share and carries values between the models
 * and the widgets. The Make functions return the new widgets in small structs, the Load functions
 * put the texts in later, and the Store functions write the user's choices back into the model.
 * Start times and thresholds are kept together with the text or time first shown for them, so that
 * an untouched entry gives back the value as read. Table rows and task slots are tied to channels
 * and tasks by index, so a table must be stored with the TLimitRows that its own filling returned.
 */
#include "setup/wizards/ucConfigWizardPages.h"

#include "comm/ucUTC.h"
#include "control/uControllerQUVT2.h"
#include "core/uLangText.h"
#include "core/ubQUV.h"
#include "gui/ucLocalPassChoice.h"
#include "setup/dialogs/uSetupDialogs.h"
#include "setup/dialogs/ufChannelFormat.h"
#include "setup/wizards/ucNumberEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace quv {

namespace {

const char* const kCaption = "caption";  // the property by which groups are found
const char* const kLayoutGroup = "layoutGroup";

// thresholdItem sets both roles together and thresholdOfItem compares them with the cell's current
// text to see whether the user changed it.
constexpr int kLoadedValueRole = Qt::UserRole;     // the threshold as read
constexpr int kLoadedTextRole = Qt::UserRole + 1;  // the text it was shown as

// In-place editors of a thresholds table: a fixed list for the conditions; T1 and T2 take any
// text, checked when the page is left.
class TLimitsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The list is empty for a column without fixed choices, which then gets the standard text
        // editor.
        const QStringList items = LimitConditionItems(index.column());
        if (!items.isEmpty()) {
            auto* combo = new QComboBox(parent);
            combo->addItems(items);
            return combo;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // A cell text that is not in the list selects the first item, because ComboIndexOfText
            // falls back to 0.
            combo->setCurrentIndex(ComboIndexOfText(LimitConditionItems(index.column()), index.data().toString()));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // The cell keeps the text, not the index. storeLimitRow later turns the text back into
            // a code by its position in the same list.
            model->setData(index, combo->currentText());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

QTableWidgetItem* readOnlyItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    // Without the editable flag no editor opens here, although the table accepts every edit
    // trigger.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

QTableWidgetItem* thresholdItem(double value)
{
    auto* item = new QTableWidgetItem(ThresholdText(value));
    item->setData(kLoadedValueRole, value);
    item->setData(kLoadedTextRole, item->text());
    return item;
}

// A threshold as the table holds it: the loaded value while its text is untouched (a value the
// cell cannot show exactly stays as read), else the typed number.
std::optional<double> thresholdOfItem(const QTableWidgetItem* item)
{
    if (!item)
        return std::nullopt;
    // The comparison is by text. If 0.123456 were shown as "0.1235", the untouched cell would
    // still give 0.123456, and so would typing "0.1235" again; typing "0.2" gives 0.2. A text that
    // is no number gives no value.
    if (item->data(kLoadedTextRole).isValid() && item->text() == item->data(kLoadedTextRole).toString())
        return item->data(kLoadedValueRole).toDouble();
    return ThresholdOf(item->text());
}

// False for a local time that the clock change skips or that lies after the last device second.
bool loggerCanKeep(TDateTime dt, TLocalPass pass)
{
    return DeviceSecondsProblem(dt, pass).isEmpty();
}

} // namespace

// Local wall-clock time is carried in a QDateTime marked as UTC. UTC has no clock change, so Qt
// neither skips nor shifts an hour, and the digits shown are those of the TDateTime.
QDateTime WallClock(TDateTime dt)
{
    return DateTimeToQDateTime(dt, Qt::UTC);
}

// The way back from WallClock: the result is local wall-clock time, not UTC, and LocalToUtc still
// has to turn it into an instant.
TDateTime WallClockOf(const QDateTimeEdit& edit)
{
    return QDateTimeToDateTime(edit.dateTime());
}

QDateTimeEdit* MakeDateTimeEdit(QWidget* parent, const char* name)
{
    auto* edit = new QDateTimeEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setCalendarPopup(false);
    // Must match the Qt::UTC of WallClock; with a local edit Qt would convert the times it is
    // given and show other digits.
    edit->setTimeSpec(Qt::UTC);
    // The times a logger's seconds since 2000 can hold.
    TDateTime last = 0;
    DeviceSecondsToLocal(last, DeviceSecondsLast);
    // A TDateTime counts days, so the range begins one day after DateTime2000 and ends at the
    // local time of the last device second.
    edit->setDateTimeRange(WallClock(DateTime2000 + 1.0), WallClock(last));
    const TFormatSettings& f = FormatSettings();
    edit->setDisplayFormat(QtDateTimePattern(f.ShortDateFormat + QLatin1Char(' ') + f.LongTimeFormat));
    return edit;
}

// Builds the start and stop lines from top to bottom and returns their widgets. The radio ids 0, 1
// and 3 are taken here, so a button that the between callback adds to the group needs another id.
TStartOptions MakeStartOptions(QWidget& page, QVBoxLayout& layout, const TStartOptionLines& between)
{
    TStartOptions o{};
    o.panel = new QWidget(&page);
    o.panel->setObjectName(QStringLiteral("locStartSettings"));
    auto* lines = new QVBoxLayout(o.panel);
    lines->setContentsMargins(0, 0, 0, 0);
    o.group = new QButtonGroup(o.panel);
    // Uses o.panel and o.group, so both must exist before the first call.
    const auto radio = [&o](const char* name, int id) {
        auto* button = new QRadioButton(o.panel);
        button->setObjectName(QString::fromLatin1(name));
        o.group->addButton(button, id);
        return button;
    };
    o.rbnRecStart0 = radio("rbnRecStart0", 0);
    lines->addWidget(o.rbnRecStart0);
    o.rbnRecStart1 = radio("rbnRecStart1", 1);
    lines->addWidget(o.rbnRecStart1);
    o.logRecStart = new QWidget(o.panel);
    o.logRecStart->setObjectName(QStringLiteral("logRecStart"));
    auto* times = new QGridLayout(o.logRecStart);
    times->setContentsMargins(24, 0, 0, 0);
    o.lblStartAt = new QLabel(o.logRecStart);
    o.lblStartAt->setObjectName(QStringLiteral("lblStartAt"));
    o.dtEdtStartAt = MakeDateTimeEdit(o.logRecStart, "dtEdtStartAt");
    o.chkStopTime = new QCheckBox(o.logRecStart);
    o.chkStopTime->setObjectName(QStringLiteral("chkStopTime"));
    o.dtEdtStopAt = MakeDateTimeEdit(o.logRecStart, "dtEdtStopAt");
    // The pass tells which of two equal local times is meant when the clock goes back. Start is
    // made with the first pass and stop with the second, so a start and a stop both at 02:30 in a
    // repeated hour can still be an hour apart.
    o.cbxStartPass = new TLocalPassChoice(o.dtEdtStartAt, o.logRecStart, TLocalPass::lpFirst);
    o.cbxStartPass->setObjectName(QStringLiteral("cbxStartPass"));
    o.cbxStopPass = new TLocalPassChoice(o.dtEdtStopAt, o.logRecStart, TLocalPass::lpSecond);
    o.cbxStopPass->setObjectName(QStringLiteral("cbxStopPass"));
    times->addWidget(o.lblStartAt, 0, 0);
    times->addWidget(o.dtEdtStartAt, 0, 1);
    times->addWidget(o.cbxStartPass, 0, 2);
    times->addWidget(o.chkStopTime, 1, 0);
    times->addWidget(o.dtEdtStopAt, 1, 1);
    times->addWidget(o.cbxStopPass, 1, 2);
    times->setColumnStretch(3, 1);
    lines->addWidget(o.logRecStart);
    lines->addSpacing(12);
    // The family's own lines land between the start times and the control input line. The callback
    // is optional, and the widgets of the input line do not exist yet when it runs.
    if (between)
        between(*o.panel, *lines, *o.group);

    o.lgRecStart3 = new QWidget(o.panel);
    o.lgRecStart3->setObjectName(QStringLiteral("lgRecStart3"));
    auto* inputLine = new QHBoxLayout(o.lgRecStart3);
    inputLine->setContentsMargins(0, 0, 0, 0);
    o.rbnRecStart3 = radio("rbnRecStart3", 3);
    // The button moves into its own line widget. Radio buttons exclude each other by parent unless
    // they share a button group, so it is o.group that keeps this one exclusive with the others.
    o.rbnRecStart3->setParent(o.lgRecStart3);
    o.lgRecStart3Opt = new QWidget(o.lgRecStart3);
    o.lgRecStart3Opt->setObjectName(QStringLiteral("lgRecStart3Opt"));
    auto* level = new QHBoxLayout(o.lgRecStart3Opt);
    level->setContentsMargins(0, 0, 0, 0);
    o.cbxRecLevel = new QComboBox(o.lgRecStart3Opt);
    o.cbxRecLevel->setObjectName(QStringLiteral("cbxRecLevel"));
    level->addWidget(o.cbxRecLevel);
    inputLine->addWidget(o.rbnRecStart3);
    inputLine->addWidget(o.lgRecStart3Opt);
    inputLine->addStretch(1);
    lines->addWidget(o.lgRecStart3);

    // Carries the threshold choice into the model; never shown.
    o.chkRecLimits = new QCheckBox(o.panel);
    o.chkRecLimits->setObjectName(QStringLiteral("chkRecLimits"));
    o.chkRecLimits->hide();
    layout.addWidget(o.panel);
    return o;
}

void LoadStartOptionsTexts(const TStartOptions& o)
{
    o.rbnRecStart0->setText(LoadLangText(ltImmediateStart));
    o.rbnRecStart1->setText(LoadLangText(ltStartDateTime));
    o.lblStartAt->setText(LoadLangText(ltStartDateTime));
    o.chkStopTime->setText(LoadLangText(ltStopAt_574));
    o.rbnRecStart3->setText(LoadLangText(ltStartAndStopViaControl));
    // Cleared first so that loading the texts again does not double the items. This also puts the
    // selection back on the first item, so a level from the model has to be set afterwards.
    o.cbxRecLevel->clear();
    o.cbxRecLevel->addItems({LoadLangText(ltClosed0V), LoadLangText(ltOpen3V)});
    o.chkRecLimits->setText(LoadLangText(ltConsiderThreshold));
}

// Shows the model's times and remembers both what was loaded and what was shown, for start() and
// stop() to compare. Only the display is adjusted; the loaded values are kept as they came.
void TStartTimes::load(const TStartOptions& options, TDateTime start, TDateTime stop, TLocalPass startPass,
                       TLocalPass stopPass)
{
    const TDateTime now = CurrentDateTime();
    // A time more than one day old is shown as the present. A start three days ago gives 3.0 > 1.0
    // and shows now, while one twelve hours ago gives 0.5 and is shown as it is, as are times in
    // the future.
    const auto recent = [now](TDateTime t) { return now - t > 1.0 ? now : t; };
    FLoadedStart = start;
    FLoadedStop = stop;
    options.cbxStartPass->setPass(startPass);
    options.cbxStopPass->setPass(stopPass);
    options.dtEdtStartAt->setDateTime(WallClock(recent(start)));
    options.dtEdtStopAt->setDateTime(WallClock(recent(stop)));
    // Read back from the edits rather than taken from the values given, because an edit limits a
    // time to its range. Comparing with the given value could then take an untouched time for a
    // changed one.
    FShownStart = options.dtEdtStartAt->dateTime();
    FShownStop = options.dtEdtStopAt->dateTime();
}

// While the edit still holds the time that load showed, the loaded value is returned, even where
// the display had replaced an old time by the present. Any other time in the edit is taken as the
// user's.
TDateTime TStartTimes::start(const TStartOptions& options) const
{
    const QDateTimeEdit& edit = *options.dtEdtStartAt;
    return edit.dateTime() == FShownStart ? FLoadedStart : WallClockOf(edit);
}

TDateTime TStartTimes::stop(const TStartOptions& options) const
{
    const QDateTimeEdit& edit = *options.dtEdtStopAt;
    return edit.dateTime() == FShownStop ? FLoadedStop : WallClockOf(edit);
}

TLocalPass TStartTimes::startPass(const TStartOptions& options)
{
    return options.cbxStartPass->pass();
}

TLocalPass TStartTimes::stopPass(const TStartOptions& options)
{
    return options.cbxStopPass->pass();
}

// Tests the times as the edits show them, not the values that TStartTimes would return. An old
// start that load replaced by the present is therefore refused here until the user picks a later
// one.
QString StartTimeProblem(const TStartOptions& options, bool withStop)
{
    // Compared as instants, each time in the pass chosen for it.
    const TDateTime startAt = WallClockOf(*options.dtEdtStartAt);
    const TLocalPass startPass = TStartTimes::startPass(options);
    // One minute as a fraction of a day, 1/1440. At 12:00:00 a start at 12:00:30 is refused and
    // one at 12:02:00 passes.
    const TDateTime inAMinute = QDateTimeToDateTime(QDateTime::currentDateTimeUtc()) + 1.0 / (24 * 60);
    if (LocalToUtc(startAt, startPass) < inAMinute || !loggerCanKeep(startAt, startPass))
        return LoadLangText(ltAbortedBecauseTheStartTime);
    // Without a stop time the stop edit is not looked at, whatever it holds.
    if (!withStop)
        return {};
    const TDateTime stopAt = WallClockOf(*options.dtEdtStopAt);
    const TLocalPass stopPass = TStartTimes::stopPass(options);
    // A stop at the same instant as the start is refused too.
    if (LocalToUtc(startAt, startPass) >= LocalToUtc(stopAt, stopPass) || !loggerCanKeep(stopAt, stopPass))
        return LoadLangText(ltAbortedBecauseTheStopTime);
    return {};
}

// Finds the next visible page beyond toIndex in the direction of travel, or -1 when there is none.
// Going from 2 to 3 it tries 4, 5 and so on; going from 4 to 3 it tries 2, 1 and 0, but only with
// backwardAllowed. toIndex itself is not tested, so the caller must already have decided to pass
// over it.
int PassedOverPageTarget(const TBaseWizard& wizard, int fromIndex, int toIndex, bool backwardAllowed)
{
    if (fromIndex < toIndex) {
        for (int i = toIndex + 1; i < wizard.pageCount(); ++i)
            if (wizard.isPageVisible(i))
                return i;
    } else if (backwardAllowed) {
        for (int i = toIndex - 1; i >= 0; --i)
            if (wizard.isPageVisible(i))
                return i;
    }
    return -1;
}

int IntervalIndexOfRate(const std::vector<std::uint32_t>& values, std::uint32_t rate)
{
    const auto found = std::find(values.begin(), values.end(), rate);
    return found == values.end() ? -1 : static_cast<int>(found - values.begin());
}

// The values behind the items of MakeIntervalCombo, in the same order, with 0 for Off at the
// front. Both must filter the rows alike, or the index found here selects the wrong item there.
// With rows 5, 10 and 60 and a minRate of 10 the result is 0, 10, 60, so a rate of 60 has index 2.
std::vector<std::uint32_t> OfferedIntervalValues(const std::vector<TIntervalRow>& rows, std::uint32_t minRate)
{
    std::vector<std::uint32_t> values{0};
    for (const TIntervalRow& row : rows)
        if (row.value >= minRate)
            values.push_back(row.value);
    return values;
}

QComboBox* TaskSlotCombo(const TTaskSlots& slots, int slot)
{
    // An index out of range and a slot without a row both give null, so callers can run over all
    // slots without a test of their own.
    if (slot < 0 || slot >= kTaskSlots || !slots[static_cast<std::size_t>(slot)])
        return nullptr;
    // The slot holds the widget of the whole row, and the combo is searched for among its
    // children.
    return slots[static_cast<std::size_t>(slot)]->findChild<QComboBox*>();
}

QCheckBox* TaskSlotFastPeak(const TTaskSlots& slots, int slot)
{
    if (slot < 0 || slot >= kTaskSlots || !slots[static_cast<std::size_t>(slot)])
        return nullptr;
    return slots[static_cast<std::size_t>(slot)]->findChild<QCheckBox*>();
}

// Fills the combo with Off and the offered intervals and selects the current rate. The item data
// is the rate in ticks, with 0 for Off, and StoreTaskRates reads it back. The combo has no parent
// yet; it belongs to the caller until it is placed in a row, as AddLayoutItemForControl does.
QComboBox* MakeIntervalCombo(int task, const std::vector<TIntervalRow>& rows, const QString& suffix,
                             std::uint32_t minRate, std::uint32_t ticksPerSecond, bool recording, std::uint32_t rate)
{
    auto* combo = new QComboBox;
    combo->setObjectName(QStringLiteral("cbxTaskRate%1").arg(task));
    combo->addItem(LoadLangText(ltOff_350), 0u);
    for (const TIntervalRow& row : rows) {
        if (row.value < minRate)
            continue;
        const QString text = QString::fromLatin1(row.text);
        // A trailing blank in the row's text marks the ones that still need the suffix; the others
        // are shown as they stand.
        combo->addItem(text.endsWith(QLatin1Char(' ')) ? text + suffix : text, row.value);
    }
    // A task that is not recording is shown as Off, whatever its rate.
    int index = recording ? IntervalIndexOfRate(OfferedIntervalValues(rows, minRate), rate) : 0;
    if (index < 0) {
        // A rate the list does not offer is the logger's own: shown in seconds and kept.
        index = 1;
        // Finds the place that keeps the list ascending, which relies on the rows being in
        // ascending order. With 0, 10 and 60 offered and a rate of 30, index 1 holds 10 and is
        // passed, index 2 holds 60 and stops the search, so the new item goes in at 2. At 2 ticks
        // per second it would read 15 s.
        while (index < combo->count() && combo->itemData(index).toUInt() < rate)
            ++index;
        combo->insertItem(index, NumberText(static_cast<double>(rate) / ticksPerSecond) + QStringLiteral(" s"), rate);
    }
    // Set after a possible insertion, so that the count includes the extra item and the list opens
    // without scrolling.
    combo->setMaxVisibleItems(combo->count());
    combo->setProperty("task", task);
    combo->setCurrentIndex(index);
    return combo;
}

QCheckBox* MakeFastPeakBox(int task, bool available, bool active)
{
    auto* box = new QCheckBox;
    box->setObjectName(QStringLiteral("chkFastPeak%1").arg(task));
    box->setProperty("task", task);
    // An unavailable option is left unticked even if the model has it active. The box stays
    // visible and enabled here.
    box->setChecked(available && active);
    return box;
}

// Writes the chosen rates and fast-peak bits into the task list and reports through setRecActive
// which tasks record. Slots without a row and rows that are hidden leave their task as it was
// read.
void StoreTaskRates(const TTaskSlots& combos, const TTaskSlots& fastPeaks, TMTaskListQUV& tasks,
                    const std::function<void(int task, bool active)>& setRecActive, std::uint16_t fixedID,
                    std::uint32_t fixedInterval)
{
    for (int i = 0; i < kTaskSlots; ++i) {
        const QComboBox* combo = TaskSlotCombo(combos, i);
        // isHidden is true only for a row hidden on purpose. isVisible would also be false for
        // rows on a page that is not on screen at the moment.
        if (!combo || combos[static_cast<std::size_t>(i)]->isHidden())
            continue;
        // The slot index selects the task to write, while the combo's task property is the number
        // given to setRecActive. Both must lie within the list.
        const int t = combo->property("task").toInt() & 0xFF;
        if (t >= tasks.Count() || i >= tasks.Count())
            continue;
        auto* task = dynamic_cast<TMTaskQUVRates*>(tasks.getItem(i));
        if (!task)
            continue;
        // With nothing selected the index is -1 and the first item is used, which is Off.
        const std::uint32_t v = combo->itemData(std::max(combo->currentIndex(), 0)).toUInt();
        task->MeasRate = v;
        setRecActive(t, v != 0);
        // Only the fast-peak bit is the wizard's; the other option bits stay as read.
        const QCheckBox* fastPeak = TaskSlotFastPeak(fastPeaks, i);
        // A missing or hidden box clears the bit, even if it is still ticked.
        task->setFastPeak(fastPeak && !fastPeaks[static_cast<std::size_t>(i)]->isHidden() && fastPeak->isChecked());
    }
    // The task with fixedID records at fixedInterval whatever the user chose. It comes after the
    // loop so that it overrides a rate stored there; a list without this task is left alone.
    const int fixed = tasks.findTaskID(fixedID);
    if (auto* task = fixed >= 0 ? dynamic_cast<TMTaskQUVRates*>(tasks.getItem(fixed)) : nullptr) {
        task->MeasRate = fixedInterval;
        setRecActive(fixed, true);
    }
}

// Finds a text regardless of case and outer blanks. In the list A, B, C the value " b " gives 1.
// An unknown text gives 0 and not -1, so the result cannot tell a missing text from the first
// item.
int ComboIndexOfText(const QStringList& items, const QString& value)
{
    const QString wanted = value.trimmed();
    for (int i = 0; i < items.size(); ++i)
        if (items[i].trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

std::optional<double> ThresholdOf(const QString& text)
{
    return NumberOf(text);
}

QString ThresholdText(double value)
{
    return NumberText(value);
}

// The position of an item is the condition code stored in the model, so a translated text must
// keep the order of its items. They must also match the condition texts that TQUV returns for the
// cells, or the cell is read back as code 0.
QStringList LimitConditionItems(int column)
{
    switch (column) {
    case lcLimitCondRecord: return LangTextItems(LoadLangText(ltAlwaysLtT2GtT2));
    case lcLimitCondAlarm: return LangTextItems(LoadLangText(ltOffLtT1GtT1));
    case lcLimitBLELimit: return LangTextItems(LoadLangText(ltNeverLikeAlarmLikeRecording));
    default: return {};
    }
}

TLimitsUsePage MakeLimitsUsePage(QWidget& wizard)
{
    auto* page = new QWidget(&wizard);
    page->setObjectName(QStringLiteral("wzpLimitsUse"));
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(page);
    label->setObjectName(QStringLiteral("lblUseLimits"));
    layout->addWidget(label);
    auto* choice = new QWidget(page);
    auto* radios = new QVBoxLayout(choice);
    radios->setContentsMargins(16, 0, 0, 0);
    auto* edit = new QRadioButton(choice);
    edit->setObjectName(QStringLiteral("rbtnUseLimitsEdit"));
    auto* noAll = new QRadioButton(choice);
    noAll->setObjectName(QStringLiteral("rbtnUseLimitsNoAll"));
    radios->addWidget(edit);
    radios->addWidget(noAll);
    // Not using thresholds is the choice until something else is set. The two buttons exclude each
    // other because they share the parent widget.
    noAll->setChecked(true);
    layout->addWidget(choice);
    layout->addStretch(1);
    // The values must follow the field order of the struct; the two radio buttons have the same
    // type, so swapping them would still compile.
    return {page, label, edit, noAll};
}

void LoadLimitsUseTexts(const TLimitsUsePage& page, QString& title, QString& description)
{
    title = LoadLangText(ltUseThresholds);
    description = LoadLangText(ltUsingThresholdsCanTriggerAlarms);
    page.label->setText(LoadLangText(ltWouldYouLikeToDefine));
    page.noAll->setText(LoadLangText(ltDoNotUseThresholds));
    page.edit->setText(LoadLangText(ltSetThresholds));
}

QTableWidget* MakeLimitsTable(QWidget& parent, int columns)
{
    auto* table = new QTableWidget(0, columns, &parent);
    table->setObjectName(QStringLiteral("qgTableLimits"));
    // A view does not take ownership of its delegate, so the table is also made its parent to have
    // it freed.
    table->setItemDelegate(new TLimitsDelegate(table));
    table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    // Columns fit their content (the thresholds at least 50 pixels); the name takes the rest.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(lcChannelName, QHeaderView::Stretch);
    table->horizontalHeader()->setMinimumSectionSize(50);
    return table;
}

void SetLimitsTableHeader(QTableWidget& table)
{
    const QStringList captions{LoadLangText(ltID_306),         LoadLangText(ltName_536),
                               LoadLangText(ltT1),             LoadLangText(ltT2),
                               LoadLangText(ltUnit_532),       LoadLangText(ltCrossChannel),
                               LoadLangText(ltRecordingCondition), LoadLangText(ltAlarmCondition),
                               LoadLangText(ltBLECondition)};
    // The captions stand in column order with the BLE condition last, so a table without that
    // column just drops the final caption.
    table.setHorizontalHeaderLabels(captions.mid(0, table.columnCount()));
}

namespace {

// Appends one channel with a cell in every column the table has, which the functions that store,
// reset and check rows rely on.
void appendLimitRow(QTableWidget& table, int channel, const TChannelQUV& source, const TQuvChannelLimit& limit,
                    bool withBle)
{
    const int row = table.rowCount();
    table.insertRow(row);
    auto* id = readOnlyItem(QString());
    // Set as a number rather than a text, and counted from 1: channel index 0 is shown as 1.
    id->setData(Qt::DisplayRole, channel + 1);
    table.setItem(row, lcChannelID, id);
    table.setItem(row, lcChannelName, readOnlyItem(source.getName()));
    table.setItem(row, lcLimitL1, thresholdItem(limit.limit_L1));
    table.setItem(row, lcLimitL2, thresholdItem(limit.limit_L2));
    table.setItem(row, lcChannelUnit, readOnlyItem(source.GetUnit()));
    auto* global = new QTableWidgetItem;
    // The cell can be ticked but has no editable flag, so no text editor opens over the check box.
    global->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    global->setCheckState(limit.global_trigger_enabled ? Qt::Checked : Qt::Unchecked);
    table.setItem(row, lcLimitGlobalLimit, global);
    table.setItem(row, lcLimitCondRecord, new QTableWidgetItem(TQUV::getLimitRecConditionText(limit.rec_condition)));
    table.setItem(row, lcLimitCondAlarm, new QTableWidgetItem(TQUV::getLimitAlarmConditionText(limit.alarm_condition)));
    // The cell is created whenever the column exists, and left empty without BLE, because
    // ResetLimitRow uses it without a null test.
    if (table.columnCount() > lcLimitBLELimit)
        table.setItem(row, lcLimitBLELimit,
                      new QTableWidgetItem(withBle ? TQUV::getLimitBleConditionText(limit.ble_condition) : QString()));
}

void storeLimitRow(const QTableWidget& table, int row, bool withBle, TQuvChannelLimit& limit)
{
    // Turns the cell's text into its code by its place in the column's list; a text that is not
    // listed becomes 0.
    const auto code = [&table, row](int column) {
        const QString text = table.item(row, column)->text();
        return static_cast<std::uint8_t>(ComboIndexOfText(LimitConditionItems(column), text));
    };
    limit.rec_condition = code(lcLimitCondRecord);
    limit.alarm_condition = code(lcLimitCondAlarm);
    // A cell that is no number keeps the threshold already in the model.
    limit.limit_L1 = thresholdOfItem(table.item(row, lcLimitL1)).value_or(limit.limit_L1);
    limit.limit_L2 = thresholdOfItem(table.item(row, lcLimitL2)).value_or(limit.limit_L2);
    limit.global_trigger_enabled = table.item(row, lcLimitGlobalLimit)->checkState() == Qt::Checked;
    if (withBle && table.columnCount() > lcLimitBLELimit)
        limit.ble_condition = code(lcLimitBLELimit);
}

} // namespace

// Fills the table from scratch with the channels that the listed callback accepts. The result
// notes for each row its channel index and whether the model has limits for it, and
// StoreLimitsTable needs both.
TLimitRows FillLimitsTable(QTableWidget& table, const TChannelListQUV& channels, const TLimitList& limits,
                           const std::function<bool(const TChannelQUV&)>& listed, bool withBle)
{
    table.setRowCount(0);
    TLimitRows rows;
    const TQuvChannelLimit defaults;
    for (int i = 0; i < channels.Count(); ++i) {
        const TChannelQUV& channel = channels[i];
        if (!listed(channel))
            continue;
        // Channels beyond the end of the limits are shown with defaults but marked as not stored.
        // With five channels and three limits, indices 3 and 4 get default rows that are not
        // written back.
        const bool stored = i < limits.Count();
        appendLimitRow(table, i, channel, stored ? limits[i] : defaults, withBle);
        rows.channels.push_back(i);
        rows.stored.push_back(stored);
    }
    return rows;
}

// Writes the rows back to the limits of their channels. Rows are matched by position, so the table
// must still have the order in which FillLimitsTable built it.
void StoreLimitsTable(const QTableWidget& table, const TLimitRows& rows, bool withBle, TLimitList& limits)
{
    const int count = std::min(table.rowCount(), static_cast<int>(rows.channels.size()));
    for (int row = 0; row < count; ++row) {
        const int i = rows.channels[static_cast<std::size_t>(row)];
        // The count is tested again because the list given here can be shorter than the one the
        // table was filled from.
        if (rows.stored[static_cast<std::size_t>(row)] && i < limits.Count())
            storeLimitRow(table, row, withBle, limits[i]);
    }
}

// Puts the conditions back to code 0 and unticks the cross-channel box. The T1 and T2 cells stay
// as they are, and the row must have all its cells.
void ResetLimitRow(QTableWidget& table, int row)
{
    table.item(row, lcLimitCondRecord)->setText(TQUV::getLimitRecConditionText(0));
    table.item(row, lcLimitCondAlarm)->setText(TQUV::getLimitAlarmConditionText(0));
    table.item(row, lcLimitGlobalLimit)->setCheckState(Qt::Unchecked);
    if (table.columnCount() > lcLimitBLELimit)
        table.item(row, lcLimitBLELimit)->setText(TQUV::getLimitBleConditionText(0));
}

// Checks row by row, T1 before T2, and names the first cell that gives no number. A cell with its
// loaded text untouched passes without being parsed.
QString LimitsTableProblem(const QTableWidget& table)
{
    for (int row = 0; row < table.rowCount(); ++row) {
        for (const int column : {int(lcLimitL1), int(lcLimitL2)}) {
            const QTableWidgetItem* cell = table.item(row, column);
            if (thresholdOfItem(cell))
                continue;
            // The column's header item exists only once SetLimitsTableHeader has run. All the
            // texts go into one arg call, so a channel name that contains something like %1 is not
            // replaced in turn.
            return QStringLiteral("%1: %2 %3, %4 \"%5\"")
                .arg(LoadLangText(ltMissingNumber), table.item(row, lcChannelID)->text(),
                     table.item(row, lcChannelName)->text(), table.horizontalHeaderItem(column)->text(),
                     cell ? cell->text() : QString());
        }
    }
    return {};
}

QPlainTextEdit* AddInfoMemo(QWidget& page, QVBoxLayout& layout, const char* name)
{
    auto* memo = new QPlainTextEdit(&page);
    memo->setObjectName(QString::fromLatin1(name));
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QPalette palette = memo->palette();
    // The memo takes the page's window colour as its background, so that with no frame it looks
    // like plain text on the page.
    palette.setColor(QPalette::Base, page.palette().color(QPalette::Window));
    memo->setPalette(palette);
    layout.addWidget(memo, 1);
    return memo;
}

// Runs the format dialog on a copy of the settings. The base name, unit and format are only passed
// in; the user's part is copied back when the dialog is accepted. False means no dialog or no
// acceptance, and edit is then unchanged.
bool RunChannelFormatDialog(TQuantityEdit& edit)
{
    TfrmChannelFormat* dialog = frmChannelFormat();
    if (!dialog)
        return false;
    TChannelFormatData data;
    data.mode = edit.mode;
    data.channel = edit.channel;
    data.sBaseName = edit.base.sName;
    data.sBaseUnit = edit.base.sUnit;
    data.nBaseFmt = edit.base.nDispFmt;
    data.bUserName = edit.user.bEnabled;
    data.sUserName = edit.user.sName;
    data.sUserUnit = edit.user.sUnit;
    data.dGain = edit.user.dGain;
    data.dOfs = edit.user.dOfs;
    data.nUserFmt = edit.user.nDispFmt;
    if (!dialog->Execute(data))
        return false;
    edit.user.bEnabled = data.bUserName;
    edit.user.sName = data.sUserName;
    edit.user.sUnit = data.sUserUnit;
    // The dialog works in double but the model holds float, so digits beyond float precision are
    // lost here.
    edit.user.dGain = static_cast<float>(data.dGain);
    edit.user.dOfs = static_cast<float>(data.dOfs);
    edit.user.nDispFmt = data.nUserFmt;
    return true;
}

TWizardStartPage MakeWizardStartPage(QWidget& wizard)
{
    auto* page = new QWidget(&wizard);
    page->setObjectName(QStringLiteral("wzpWizardStart"));
    auto* layout = new QHBoxLayout(page);
    auto* picture = new QLabel(page);
    picture->setObjectName(QStringLiteral("imgWizardStart"));
    picture->setPixmap(QIcon(QStringLiteral(":/quvora.svg")).pixmap(96, 96));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    layout->addWidget(picture);
    auto* column = new QVBoxLayout;
    QPlainTextEdit* memo = AddInfoMemo(*page, *column, "memWizardInfo");
    auto* skip = new QCheckBox(page);
    skip->setObjectName(QStringLiteral("chkSkipFirstPage"));
    column->addWidget(skip);
    layout->addLayout(column, 1);
    return {page, memo, skip};
}

// Builds the finish page. The start box exists only with withStart and is otherwise null in the
// result, which users of the struct have to test.
TWizardFinishPage MakeWizardFinishPage(QWidget& wizard, bool withStart)
{
    auto* page = new QWidget(&wizard);
    page->setObjectName(QStringLiteral("wzpWizardFinish"));
    auto* layout = new QVBoxLayout(page);
    const auto box = [page, layout](const char* name, int indent) {
        auto* check = new QCheckBox(page);
        check->setObjectName(QString::fromLatin1(name));
        auto* line = new QHBoxLayout;
        line->addSpacing(indent);
        line->addWidget(check);
        line->addStretch(1);
        layout->addLayout(line);
        return check;
    };
    QCheckBox* apply = box("chkApplySettings", 0);
    // Created between the other two because box() appends to the layout at once; the indent places
    // it visibly under the write option it depends on.
    QCheckBox* start = withStart ? box("chkApplySettingsAndStart", 24) : nullptr;
    QCheckBox* save = box("chkSaveSettings", 0);
    if (start) {
        // The write box begins unticked, and toggled fires only on a change, so the matching state
        // is set by hand.
        start->setEnabled(false);
        QObject::connect(apply, &QCheckBox::toggled, start, [start](bool write) {
            start->setEnabled(write);
            // Unticking the write option also clears the start option, so a disabled box does not
            // stay ticked and count as chosen.
            if (!write)
                start->setChecked(false);
        });
    }
    layout->addSpacing(16);
    auto* info = new QLabel(page);
    info->setObjectName(QStringLiteral("lblFinishInfo"));
    info->setWordWrap(true);
    layout->addWidget(info);
    layout->addStretch(1);
    return {page, apply, save, start, info};
}

void LoadStartPageTexts(const TWizardStartPage& page, QString& title, QString& description)
{
    title = LoadLangText(ltBeforeYouBegin);
    description = LoadLangText(ltInformationAboutThisConfigurationWizard);
    page.memo->setPlainText(LoadLangText(ltTheSettingsYouDefineIn));
    page.skip->setText(LoadLangText(ltSkipThisPageNextTime));
}

void LoadFinishPageTexts(const TWizardFinishPage& page, QString& title, QString& description)
{
    title = LoadLangText(ltApplyConfiguration);
    description = LoadLangText(ltChooseAnActionWriteTo);
    page.apply->setText(LoadLangText(ltWriteConfigurationToTheData));
    page.save->setText(LoadLangText(ltSaveConfigurationToAFile));
    page.info->setText(LoadLangText(ltIfYouDoNotChoose));
    if (page.start)
        page.start->setText(LoadLangText(ltSendStartCommandToThe));
}

// Returns the group with this caption among the parent's direct children, or makes one. A group
// that is found comes back as it was first built: bordered and horizontal count only for a new
// one, and two groups under one parent cannot share a caption.
QWidget* FindOrCreateLayoutGroup(QWidget& parent, const QString& caption, bool bordered, bool horizontal)
{
    for (QWidget* child : parent.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->property(kLayoutGroup).toBool() && child->property(kCaption).toString() == caption)
            return child;
    QWidget* group = bordered ? new QGroupBox(caption, &parent) : new QWidget(&parent);
    group->setProperty(kLayoutGroup, true);
    group->setProperty(kCaption, caption);
    QBoxLayout* inner = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(group)) : new QVBoxLayout(group);
    if (!bordered)
        inner->setContentsMargins(0, 0, 0, 0);
    if (horizontal)
        inner->setAlignment(Qt::AlignLeft);
    // Only a box layout takes the group in. With another layout or none, the group is still
    // created as a child, but nothing places it.
    if (auto* outer = qobject_cast<QBoxLayout*>(parent.layout()))
        outer->addWidget(group);
    return group;
}

// Puts a caption and a control side by side in a new row and returns the row. Equal values of
// minCaptionWidth line up the controls of several rows, as long as no caption is wider.
QWidget* AddLayoutItemForControl(QWidget& group, const QString& caption, QWidget* control, int minCaptionWidth)
{
    auto* item = new QWidget(&group);
    auto* line = new QHBoxLayout(item);
    line->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(caption, item);
    label->setMinimumWidth(minCaptionWidth);
    line->addWidget(label);
    // The row now owns the control and deletes it with itself, which also gives a parent to combos
    // and boxes that were made without one.
    control->setParent(item);
    line->addWidget(control);
    label->setBuddy(control);
    if (auto* layout = qobject_cast<QBoxLayout*>(group.layout()))
        layout->addWidget(item);
    return item;
}

// Deletes every direct child widget, not just the layout groups, so pointers kept to rows or
// controls inside are invalid afterwards.
void ClearLayoutGroups(QWidget& parent)
{
    for (QWidget* child : parent.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    QLayout* layout = parent.layout();
    // Spacers and other items without a widget are still in the layout. takeAt hands over
    // ownership, so each item is deleted here.
    while (layout && layout->count() > 0)
        delete layout->takeAt(0);
}

// Null for no controller or one of another family.
TQUVT2* WorkModelQUVT2(TBaseController* controller)
{
    const auto* family = dynamic_cast<TControllerQUVT2*>(controller);
    return family ? family->QUVWork() : nullptr;
}

} // namespace quv
