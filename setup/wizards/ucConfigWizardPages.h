#pragma once
// What the configuration wizards share: the start page (picture, information, "skip next
// time"), the finish page (write, save, optionally start), read-only information memos, and the
// captioned layout groups and items the wizards build at run time; and the class reference by
// which a setup view opens a configuration wizard on a section.

#include "control/ubController.h"
#include "core/ubQUVChannel.h"
#include "core/ucQuvDateTime.h"
#include "gui/ubWizard.h"

#include <array>
#include <functional>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QRadioButton;
class QTableWidget;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;
class QWidget;

namespace quv {

class TChannelListQUV;
class TLocalPassChoice;
class TMTaskListQUV;
class TLimitList;
class TQUVT2;
class TQuvChannelLimit;

// What the channel format dialog is asked to edit: the quantity the custom one is built on
// (shown, never changed) and the custom quantity itself, changed on OK.
struct TQuantityEdit {
    int mode = 0;     // 0: the custom base quantity; 1: the custom output quantity
    int channel = 0;  // 0-based
    TQuvChannelInfo base;
    TQuvChannelInfo user;
};
// Runs the channel format dialog on the edit; true when the user confirmed.
using TQuantityEditor = std::function<bool(TQuantityEdit& edit)>;

// The program's channel format dialog on the edit; false when start-up made none.
bool RunChannelFormatDialog(TQuantityEdit& edit);

struct TWizardStartPage {
    QWidget* page;
    QPlainTextEdit* memo;
    QCheckBox* skip;
};

struct TWizardFinishPage {
    QWidget* page;
    QCheckBox* apply;
    QCheckBox* save;
    QCheckBox* start;  // none without the start choice
    QLabel* info;
};

// The start page (wzpWizardStart) for the wizard to add.
TWizardStartPage MakeWizardStartPage(QWidget& wizard);
// The finish page (wzpWizardFinish); withStart adds "Send start command ...", which can be
// ticked only while the write is.
TWizardFinishPage MakeWizardFinishPage(QWidget& wizard, bool withStart);
// A read-only, word-wrapped information memo at the end of the layout.
QPlainTextEdit* AddInfoMemo(QWidget& page, QVBoxLayout& layout, const char* name);

// The captions of the two shared pages in the current language, their headers included.
void LoadStartPageTexts(const TWizardStartPage& page, QString& title, QString& description);
void LoadFinishPageTexts(const TWizardFinishPage& page, QString& title, QString& description);

// The group captioned `caption` directly inside `parent`, created at its end when there is none:
// bordered (a group box showing the caption) or borderless (the caption only names it); its
// items run horizontally or vertically. Groups are found by caption.
QWidget* FindOrCreateLayoutGroup(QWidget& parent, const QString& caption, bool bordered, bool horizontal);
// Adds an item of a caption and a control to the group; the item is what hides and shows both.
// The caption is at least minCaptionWidth pixels wide.
QWidget* AddLayoutItemForControl(QWidget& group, const QString& caption, QWidget* control, int minCaptionWidth);
// Removes every group and item from the parent.
void ClearLayoutGroups(QWidget& parent);

// The start and stop edits of the recording wizards: date and time in the program's short date
// and long time format, no calendar. They hold the wall-clock fields as they stand (UTC never
// skips or repeats an hour), so the check of a local time that does not exist is the wizards' own.
QDateTimeEdit* MakeDateTimeEdit(QWidget* parent, const char* name);
QDateTime WallClock(TDateTime dt);
TDateTime WallClockOf(const QDateTimeEdit& edit);
// The start options of the recording wizards (locStartSettings), top to bottom: "Immediate
// start" (id 0 in the group); the start at a time (id 1) with its start and optional stop edit;
// what the family adds between (the first family's button start); the start by the control input
// (id 3) with its level; the thresholds box, never shown.
struct TStartOptions {
    QWidget* panel;
    QButtonGroup* group;
    QRadioButton* rbnRecStart0;
    QRadioButton* rbnRecStart1;
    QWidget* logRecStart;
    QLabel* lblStartAt;
    QDateTimeEdit* dtEdtStartAt;
    QCheckBox* chkStopTime;
    QDateTimeEdit* dtEdtStopAt;
    // Beside each edit while its time comes twice: which of the two is meant.
    TLocalPassChoice* cbxStartPass;
    TLocalPassChoice* cbxStopPass;
    QWidget* lgRecStart3;
    QRadioButton* rbnRecStart3;
    QWidget* lgRecStart3Opt;
    QComboBox* cbxRecLevel;
    QCheckBox* chkRecLimits;
};
using TStartOptionLines = std::function<void(QWidget& panel, QVBoxLayout& lines, QButtonGroup& group)>;
TStartOptions MakeStartOptions(QWidget& page, QVBoxLayout& layout, const TStartOptionLines& between = {});
void LoadStartOptionsTexts(const TStartOptions& options);

// The start and stop times as read and as their edits opened with them: a time more than a day
// past opens as now, and an edit left as it opened gives back the time read, so that a Finish
// that changes nothing writes nothing new. The pass of a time in a repeated hour is the one read
// until the user picks the other.
class TStartTimes {
public:
    void load(const TStartOptions& options, TDateTime start, TDateTime stop,
              TLocalPass startPass = TLocalPass::lpFirst, TLocalPass stopPass = TLocalPass::lpSecond);
    TDateTime start(const TStartOptions& options) const;
    TDateTime stop(const TStartOptions& options) const;
    static TLocalPass startPass(const TStartOptions& options);
    static TLocalPass stopPass(const TStartOptions& options);

private:
    TDateTime FLoadedStart = 0;
    TDateTime FLoadedStop = 0;
    QDateTime FShownStart;
    QDateTime FShownStop;
};

// The error of a start at a time: a start less than a minute ahead or one the clock change skips;
// with a stop time, a stop not after the start or one the clock change skips. Empty when both
// times are sound.
QString StartTimeProblem(const TStartOptions& options, bool withStop);
// The page a change from fromIndex to the passed-over toIndex goes to instead: forward the first
// visible page after it, backward (when allowed) the last visible page before it; -1 for none.
int PassedOverPageTarget(const TBaseWizard& wizard, int fromIndex, int toIndex, bool backwardAllowed);

// One row of an interval list: its text and its value in the family's ticks.
struct TIntervalRow {
    const char* text;
    std::uint32_t value;
};
// The position of a rate among the offered values; -1 for a rate they do not hold.
int IntervalIndexOfRate(const std::vector<std::uint32_t>& values, std::uint32_t rate);
// The values offered to a task: 0 ("off") first, then every row of at least minRate.
std::vector<std::uint32_t> OfferedIntervalValues(const std::vector<TIntervalRow>& rows, std::uint32_t minRate);

// --- the sensor rows of the recording wizards -------------------------------------------------

// Slot i holds the layout item of task i's interval combo or fast-peak box; none where the task
// has no row. Rows exist for the first 16 tasks only.
inline constexpr int kTaskSlots = 16;
using TTaskSlots = std::array<QWidget*, kTaskSlots>;
QComboBox* TaskSlotCombo(const TTaskSlots& slots, int slot);
QCheckBox* TaskSlotFastPeak(const TTaskSlots& slots, int slot);
// The interval combo of task `task`: "off" (0), then each row of at least minRate carrying its
// value (a text that ends in a blank followed by `suffix`); the rate selected while the task
// records, else "off". A rate no row offers gets a row of its own in seconds, in its place.
QComboBox* MakeIntervalCombo(int task, const std::vector<TIntervalRow>& rows, const QString& suffix,
                             std::uint32_t minRate, std::uint32_t ticksPerSecond, bool recording, std::uint32_t rate);
// The fast-peak box of task `task`, ticked when fast peak is available and on.
QCheckBox* MakeFastPeakBox(int task, bool available, bool active);
// The shown rows into the tasks: the interval, whether the task records (setRecActive of the task
// number) and fast peak; then the first task with fixedID records every fixedInterval.
void StoreTaskRates(const TTaskSlots& combos, const TTaskSlots& fastPeaks, TMTaskListQUV& tasks,
                    const std::function<void(int task, bool active)>& setRecActive, std::uint16_t fixedID,
                    std::uint32_t fixedInterval);

// --- the threshold pages of the recording wizards ---------------------------------------------

// The position of a cell text in a condition list: trimmed, ASCII case ignored, first match; 0
// when none matches.
int ComboIndexOfText(const QStringList& items, const QString& value);
// A threshold cell as a number, read as every number field reads it (the logger keeps a 4-byte
// float).
std::optional<double> ThresholdOf(const QString& text);
// A threshold as the cell shows it: up to 15 significant digits, the program's decimal mark.
QString ThresholdText(double value);

// Columns of both families' thresholds tables; the second family adds the BLE condition.
enum TLimitColumn : int {
    lcChannelID = 0, lcChannelName, lcLimitL1, lcLimitL2, lcChannelUnit, lcLimitGlobalLimit, lcLimitCondRecord,
    lcLimitCondAlarm, lcLimitBLELimit
};
// The items of a condition column's list; none for another column.
QStringList LimitConditionItems(int column);

// The question whether thresholds are used (wzpLimitsUse); "Do not use thresholds" selected.
struct TLimitsUsePage {
    QWidget* page;
    QLabel* label;
    QRadioButton* edit;
    QRadioButton* noAll;
};
TLimitsUsePage MakeLimitsUsePage(QWidget& wizard);
void LoadLimitsUseTexts(const TLimitsUsePage& page, QString& title, QString& description);

// The thresholds table (qgTableLimits) with `columns` columns: T1 and T2 typed as numbers, the
// conditions chosen from their lists. The header
// captions follow the current language through SetLimitsTableHeader.
QTableWidget* MakeLimitsTable(QWidget& parent, int columns);
void SetLimitsTableHeader(QTableWidget& table);
// The channel of each row, and whether it has an entry in the limit list: a list shorter than the
// channel list shows the channel with the defaults and does not store it.
struct TLimitRows {
    std::vector<int> channels;
    std::vector<bool> stored;
};
// A row for each listed channel in channel order (its index + 1 shown); the BLE conditions only
// withBle.
TLimitRows FillLimitsTable(QTableWidget& table, const TChannelListQUV& channels, const TLimitList& limits,
                           const std::function<bool(const TChannelQUV&)>& listed, bool withBle);
// The row without thresholds: conditions of code 0 (the BLE one too where the table has it),
// cross-channel off; T1 and T2 stay.
void ResetLimitRow(QTableWidget& table, int row);
// The first threshold cell that is no number, named for the user; empty when every cell is.
QString LimitsTableProblem(const QTableWidget& table);
// Each row into its channel's limit: the conditions by their texts, the thresholds (a cell left
// as loaded keeps the value read; a cell that is no number keeps the limit's), the cross-channel
// box, and the BLE condition only withBle. Channels without a row stay as they are.
void StoreLimitsTable(const QTableWidget& table, const TLimitRows& rows, bool withBle, TLimitList& limits);

// The work copy of a first-family controller; none for another controller.
TQUVT2* WorkModelQUVT2(TBaseController* controller);

} // namespace quv
