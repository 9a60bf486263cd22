#pragma once
// Answers for the selection wizards in tests that run a readout or a live view from the loggers
// view: every record (or enabled channel) of the ticked loggers chosen, as a user who ticks all.

#include "control/uControlHooks.h"
#include "control/ubController.h"
#include "control/ubRecordInfo.h"

#include <QDateTime>

namespace quvtest {

inline int selectAllRecords()
{
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < quv::ControllerList().Count(); ++i) {
        quv::TController* c = quv::ControllerList().getItem(i);
        quv::TRecordInfoList* records = c->RecordInfoList();
        if (!c->RecordSelected() || !records)
            continue;
        for (int r = 0; r < records->Count(); ++r)
            records->GetItem(r)->bSelected = true;
        records->setReadoutTime(now);
    }
    return 1;
}

// Installs the answer for the lifetime of the object.
class ScopedSelectAllRecords {
public:
    ScopedSelectAllRecords() { quv::ControlHooks().selectRecordsWizard = &selectAllRecords; }
    ~ScopedSelectAllRecords() { quv::ControlHooks().selectRecordsWizard = nullptr; }
    ScopedSelectAllRecords(const ScopedSelectAllRecords&) = delete;
    ScopedSelectAllRecords& operator=(const ScopedSelectAllRecords&) = delete;
};

} // namespace quvtest
