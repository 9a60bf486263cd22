#pragma once
// The time filter dialog of the data files view: which time of a row to test (recording start,
// first or last measurement) and a begin and end in local time. "Apply filtering" closes it with
// OK only when the begin lies before the end.

#include "core/ucQuvDateTime.h"

#include <QDialog>

class QButtonGroup;
class QDateTimeEdit;
class QLabel;
class QPushButton;
class QRadioButton;

namespace quv {

class TFormFilterByTime : public QDialog {
public:
    explicit TFormFilterByTime(QWidget* parent = nullptr);

    // 0 recording time, 1 measurement start time, 2 measurement end time.
    int ItemIndex() const;
    void setItemIndex(int index);
    // Local wall-clock times.
    TDateTime BeginDateTime() const;
    TDateTime EndDateTime() const;
    void setRange(TDateTime begin, TDateTime end);

    void loadLanguageRes();

    QButtonGroup* rbngrpTimeFilteringApplyTo = nullptr;
    QDateTimeEdit* dtwpReportBeginDateTime = nullptr;
    QDateTimeEdit* dtwpReportEndDateTime = nullptr;
    QPushButton* btnApplyTimeFilteringToReport = nullptr;

private:
    void btnApplyTimeFilteringToReportClick();

    QLabel* lblApplyTo = nullptr;
    QLabel* lblBegin = nullptr;
    QLabel* lblEnd = nullptr;
    QRadioButton* rbItems[3] = {};
};

// A date-and-time edit in the program's format (short date, a blank, long time) that holds the
// wall-clock fields exactly, with no time-zone adjustment.
QDateTimeEdit* CreateWallClockEdit(QWidget* parent);
TDateTime WallClockOf(const QDateTimeEdit* edit);
void SetWallClock(QDateTimeEdit* edit, TDateTime dt);

} // namespace quv
