#pragma once
// The choice between the two passes of a local time that occurs twice, when the clocks go back:
// shown beside a date-time edit only while its time is such a one, each pass named by its offset
// from UTC.

#include "core/ucQuvDateTime.h"

#include <QComboBox>

class QDateTimeEdit;

namespace quv {

class TLocalPassChoice : public QComboBox {
public:
    // Follows the edit's wall-clock time (the edit carries local fields in a UTC date-time).
    TLocalPassChoice(QDateTimeEdit* edit, QWidget* parent, TLocalPass initial);

    TLocalPass pass() const;
    void setPass(TLocalPass pass);
    // The offset text of a pass of the time, such as "UTC+02:00".
    static QString OffsetText(TDateTime local, TLocalPass pass);

private:
    void follow();

    QDateTimeEdit* FEdit;
    TLocalPass FInitial;
};

} // namespace quv
