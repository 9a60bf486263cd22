/*
 * Lets the user choose which time to filter by and the two ends of the range, and accepts the
 * dialog only for a range in the right order. The editors hold the range and the button group the
 * choice; the getters read both straight from the widgets. The three free functions at the top
 * create, read and set an editor whose fields are plain wall-clock values, and they must be used
 * together because they rely on the same UTC setting.
 */
#include "app/datafiles/ufFilterByTime.h"

#include "core/uLangText.h"
#include "core/ucQuvDlg.h"

#include <QButtonGroup>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quv {

QDateTimeEdit* CreateWallClockEdit(QWidget* parent)
{
    auto* edit = new QDateTimeEdit(parent);
    // UTC carries the wall fields unchanged: a local time inside a daylight-saving change is
    // neither moved nor refused by the editor.
    edit->setTimeSpec(Qt::UTC);
    edit->setCalendarPopup(false);
    edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edit->setDisplayFormat(QtDateTimePattern(DateTimeFormatByIndex(0)));
    // The local times whose instants data files can hold, whatever the zone's offset.
    edit->setMinimumDateTime(QDateTime(QDate(1707, 9, 23), QTime(0, 0), Qt::UTC));
    edit->setMaximumDateTime(QDateTime(QDate(2292, 4, 9), QTime(23, 59, 59, 999), Qt::UTC));
    return edit;
}

TDateTime WallClockOf(const QDateTimeEdit* edit)
{
    const QDateTime v = edit->dateTime();
    // Passes the date and time fields on separately, so no conversion from UTC to local time takes
    // place.
    return DateTimeFromQt(v.date(), v.time());
}

void SetWallClock(QDateTimeEdit* edit, TDateTime dt)
{
    // The value is marked as UTC like the editor itself; a local time here could be shifted by the
    // zone's offset.
    edit->setDateTime(QDateTime(DateOf(dt), TimeOf(dt), Qt::UTC));
}

TFormFilterByTime::TFormFilterByTime(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormFilterByTime"));
    // Only the system menu in the title bar.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    lblApplyTo = new QLabel(this);
    layout->addWidget(lblApplyTo);
    rbngrpTimeFilteringApplyTo = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        rbItems[i] = new QRadioButton(this);
        // The loop index becomes the button's id, which ItemIndex returns and setItemIndex looks
        // up; the captions in loadLanguageRes follow the same order.
        rbngrpTimeFilteringApplyTo->addButton(rbItems[i], i);
        layout->addWidget(rbItems[i]);
    }
    rbItems[0]->setChecked(true);

    auto* grid = new QGridLayout;
    lblBegin = new QLabel(this);
    lblEnd = new QLabel(this);
    dtwpReportBeginDateTime = CreateWallClockEdit(this);
    dtwpReportBeginDateTime->setObjectName(QStringLiteral("dtwpReportBeginDateTime"));
    dtwpReportEndDateTime = CreateWallClockEdit(this);
    dtwpReportEndDateTime->setObjectName(QStringLiteral("dtwpReportEndDateTime"));
    grid->addWidget(lblBegin, 0, 0);
    grid->addWidget(dtwpReportBeginDateTime, 1, 0);
    grid->addWidget(lblEnd, 0, 1);
    grid->addWidget(dtwpReportEndDateTime, 1, 1);
    layout->addSpacing(8);
    layout->addLayout(grid);

    btnApplyTimeFilteringToReport = new QPushButton(this);
    btnApplyTimeFilteringToReport->setObjectName(QStringLiteral("btnApplyTimeFilteringToReport"));
    // As the default button it is also triggered by Enter and then goes through the same range
    // check.
    btnApplyTimeFilteringToReport->setDefault(true);
    layout->addSpacing(8);
    layout->addWidget(btnApplyTimeFilteringToReport, 0, Qt::AlignRight);
    QObject::connect(btnApplyTimeFilteringToReport, &QPushButton::clicked, this,
                     [this] { btnApplyTimeFilteringToReportClick(); });
    const TDateTime now = CurrentDateTime();
    // The begin starts out earlier than the end, the order that the apply button demands.
    setRange(now - 1.0, now);
    // Must come after the widgets are created, as it sets their texts through the member pointers.
    loadLanguageRes();
}

void TFormFilterByTime::loadLanguageRes()
{
    setWindowTitle(LoadLangText(ltFilterDataFilesByTime));
    lblApplyTo->setText(LoadLangText(ltApplyTimeFilteringTo));
    rbItems[0]->setText(LoadLangText(ltRecordingTime));
    rbItems[1]->setText(LoadLangText(ltMeasurementStartTime));
    rbItems[2]->setText(LoadLangText(ltMeasurementEndTime));
    lblBegin->setText(LoadLangText(ltBeginDateTime));
    lblEnd->setText(LoadLangText(ltEndDateTime));
    btnApplyTimeFilteringToReport->setText(LoadLangText(ltApplyFiltering));
}

int TFormFilterByTime::ItemIndex() const
{
    // checkedId() is -1 when no button is checked; that is reported as 0, the recording time.
    return std::max(0, rbngrpTimeFilteringApplyTo->checkedId());
}

void TFormFilterByTime::setItemIndex(int index)
{
    // An index without a button yields null and leaves the choice unchanged. Checking one button
    // clears the others, as the group is exclusive by default.
    if (QAbstractButton* b = rbngrpTimeFilteringApplyTo->button(index))
        b->setChecked(true);
}

TDateTime TFormFilterByTime::BeginDateTime() const
{
    return WallClockOf(dtwpReportBeginDateTime);
}

TDateTime TFormFilterByTime::EndDateTime() const
{
    return WallClockOf(dtwpReportEndDateTime);
}

void TFormFilterByTime::setRange(TDateTime begin, TDateTime end)
{
    // The order isn't checked here; a reversed range is shown as given and turned away when the
    // user applies it.
    SetWallClock(dtwpReportBeginDateTime, begin);
    SetWallClock(dtwpReportEndDateTime, end);
}

void TFormFilterByTime::btnApplyTimeFilteringToReportClick()
{
    // Equal times fail too: 10:00 to 10:00 on one day brings the warning. The dialog then stays
    // open with the entries kept, so the user can correct them.
    if (!(dtwpReportBeginDateTime->dateTime() < dtwpReportEndDateTime->dateTime())) {
        QuvDlg().ShowWrnMsg(LoadLangText(ltInvalidTimeRangeSelection));
        return;
    }
    accept();
}

} // namespace quv
