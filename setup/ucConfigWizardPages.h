#pragma once
// What the configuration wizards share: the start page (picture, information, "skip next
// time"), the finish page (write, save, optionally start), read-only information memos, and the
// captioned layout groups and items the wizards build at run time; and the class reference by
// which a setup view opens a configuration wizard on a section.

#include "control/ubController.h"
#include "core/ubQUVChannel.h"
#include "core/ucQuvDateTime.h"
#include "gui/ubWizard.h"

#include <functional>

#include <QDateTime>
#include <QString>

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;
class QWidget;

namespace quv {

class TQUVT2;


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
// The finish page (wzpWizardFinish); withStart adds "Send start command ...".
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
// The error of a start at a time: a start less than a minute ahead or one the clock change skips;
// with a stop time, a stop not after the start or one the clock change skips. Empty when both
// times are sound.
QString StartTimeProblem(const QDateTimeEdit& start, bool withStop, const QDateTimeEdit& stop);
// The page a change from fromIndex to the passed-over toIndex goes to instead: forward the first
// visible page after it, backward (when allowed) the last visible page before it; -1 for none.
int PassedOverPageTarget(const TBaseWizard& wizard, int fromIndex, int toIndex, bool backwardAllowed);

// The work copy of a first-family controller; none for another controller.
TQUVT2* WorkModelQUVT2(TBaseController* controller);

} // namespace quv
