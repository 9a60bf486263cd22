/*
 * Builds and runs the parts that recording wizards share: start and finish pages, date and time
 * fields, captioned groups of controls and the channel format dialog. Dates travel as wall-clock
 * values labelled UTC, so that Qt applies no clock change to them, and StartTimeProblem alone
 * tests them against local time. The Make functions create widgets without texts, and the Load
 * functions fill these in through the returned structs. Widgets belong to their Qt parents, so the
 * pointers handed out last only as long as those do.
 */
#include "setup/ucConfigWizardPages.h"

#include "control/uControllerQUVT2.h"
#include "core/uLangText.h"
#include "setup/uSetupDialogs.h"
#include "setup/ufChannelFormat.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace quv {

namespace {

// Both names are set and looked up only in FindOrCreateLayoutGroup, which recognises its own
// groups by them.
const char* const kCaption = "caption";  // the property by which groups are found
const char* const kLayoutGroup = "layoutGroup";

// False for a local time that the clock change skips.
bool existsInLocalTime(TDateTime dt)
{
    const QDate date = DateOf(dt);
    const QTime time = TimeOf(dt);
    const QDateTime local(date, time, Qt::LocalTime);
    // Qt makes a skipped time invalid or moves it, for example from 02:30 to 03:30, so hour and
    // minute are compared with what was asked for. Seconds play no part.
    return local.isValid() && local.date() == date && local.time().hour() == time.hour()
           && local.time().minute() == time.minute();
}

} // namespace

// UTC has no clock changes, so the fields of the value pass through unchanged; it does not mean
// that the time is in UTC.
QDateTime WallClock(TDateTime dt)
{
    return DateTimeToQDateTime(dt, Qt::UTC);
}

TDateTime WallClockOf(const QDateTimeEdit& edit)
{
    return QDateTimeToDateTime(edit.dateTime());
}

QDateTimeEdit* MakeDateTimeEdit(QWidget* parent, const char* name)
{
    auto* edit = new QDateTimeEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setCalendarPopup(false);
    // Must match WallClock. With local time the field could not hold a skipped hour as typed, and
    // StartTimeProblem could not report it.
    edit->setTimeSpec(Qt::UTC);
    const TFormatSettings& f = FormatSettings();
    edit->setDisplayFormat(QtDateTimePattern(f.ShortDateFormat + QLatin1Char(' ') + f.LongTimeFormat));
    return edit;
}

// Returns the first problem as text, or an empty string if the times can be used. The start must
// lie at least a minute ahead: at 10:00:00, a start at 10:00:30 is refused. The stop is looked at
// only if withStop is set, and must be later than the start.
QString StartTimeProblem(const QDateTimeEdit& start, bool withStop, const QDateTimeEdit& stop)
{
    const TDateTime startAt = WallClockOf(start);
    // A TDateTime counts in days, so one minute is 1/1440.
    const TDateTime inAMinute = CurrentDateTime() + 1.0 / (24 * 60);
    if (startAt < inAMinute || !existsInLocalTime(startAt))
        return LoadLangText(ltAbortedBecauseTheStartTime);
    if (!withStop)
        return {};
    const TDateTime stopAt = WallClockOf(stop);
    if (startAt >= stopAt || !existsInLocalTime(stopAt))
        return LoadLangText(ltAbortedBecauseTheStopTime);
    return {};
}

// Finds where to go when the page at toIndex is to be passed over: the next visible page in the
// direction of travel, or -1 if there is none. Going from 1 to 2 with page 3 hidden gives 4; going
// back from 3 to 2 with page 1 hidden gives 0. Equal indexes count as backward.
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

QPlainTextEdit* AddInfoMemo(QWidget& page, QVBoxLayout& layout, const char* name)
{
    auto* memo = new QPlainTextEdit(&page);
    memo->setObjectName(QString::fromLatin1(name));
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QPalette palette = memo->palette();
    // The colour is copied once, so a palette set on the page later does not reach the memo.
    palette.setColor(QPalette::Base, page.palette().color(QPalette::Window));
    memo->setPalette(palette);
    layout.addWidget(memo, 1);
    return memo;
}

// Copies the edit into the dialog's data and, once accepted, only the user part back. Without a
// dialog or after a cancel it returns false and leaves the edit as it was.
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
    // The dialog works in double and the edit in float, so digits beyond float precision are lost
    // here.
    edit.user.dGain = static_cast<float>(data.dGain);
    edit.user.dOfs = static_cast<float>(data.dOfs);
    edit.user.nDispFmt = data.nUserFmt;
    return true;
}

// The page is a child of the wizard but is not added to it here; that is left to the caller.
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

TWizardFinishPage MakeWizardFinishPage(QWidget& wizard, bool withStart)
{
    auto* page = new QWidget(&wizard);
    page->setObjectName(QStringLiteral("wzpWizardFinish"));
    auto* layout = new QVBoxLayout(page);
    // Each call appends a line to the layout, so the order of the calls below is the order on the
    // page.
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
    // Set in by 24 as a sub-choice of applying. Without it the pointer is null, which
    // LoadFinishPageTexts checks before setting the text.
    QCheckBox* start = withStart ? box("chkApplySettingsAndStart", 24) : nullptr;
    QCheckBox* save = box("chkSaveSettings", 0);
    layout->addSpacing(16);
    auto* info = new QLabel(page);
    info->setObjectName(QStringLiteral("lblFinishInfo"));
    info->setWordWrap(true);
    layout->addWidget(info);
    layout->addStretch(1);
    // The struct takes save before start, unlike the order on the page.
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

// The caption is the key: a second call with the same caption under the same parent returns the
// first group, and its border and direction arguments are then ignored. If the parent has no box
// layout, the group is created but not placed.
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
    if (auto* outer = qobject_cast<QBoxLayout*>(parent.layout()))
        outer->addWidget(group);
    return group;
}

QWidget* AddLayoutItemForControl(QWidget& group, const QString& caption, QWidget* control, int minCaptionWidth)
{
    auto* item = new QWidget(&group);
    auto* line = new QHBoxLayout(item);
    line->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(caption, item);
    label->setMinimumWidth(minCaptionWidth);
    line->addWidget(label);
    // The control moves to the new item and from then on is deleted with it, for instance by
    // ClearLayoutGroups.
    control->setParent(item);
    line->addWidget(control);
    label->setBuddy(control);
    if (auto* layout = qobject_cast<QBoxLayout*>(group.layout()))
        layout->addWidget(item);
    return item;
}

// Deletes all direct child widgets, not only groups, together with the controls inside them, so
// pointers kept to those are dead afterwards. The layout itself stays and can be filled again.
void ClearLayoutGroups(QWidget& parent)
{
    for (QWidget* child : parent.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    QLayout* layout = parent.layout();
    // Deleted widgets leave the layout by themselves; this removes what remains, such as spacers.
    while (layout && layout->count() > 0)
        delete layout->takeAt(0);
}

TQUVT2* WorkModelQUVT2(TBaseController* controller)
{
    // The cast gives null for a null controller as well as for one of another family, so both end
    // in a null model.
    const auto* family = dynamic_cast<TControllerQUVT2*>(controller);
    return family ? family->QUVWork() : nullptr;
}

} // namespace quv
