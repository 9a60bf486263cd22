#pragma once
// The first family's controller as the readout tests and the quvreadout tool use it: the
// program's own controller, task and readout, keeping the debug lines the readout writes.

#include "control/uControllerQUVT2.h"
#include "control/ubRecordInfo.h"
#include "quvtool_support.h"

namespace quvtest {

class ReadoutControllerQUVT2 : public DebugKeepingController<quv::TControllerQUVT2> {
public:
    using DebugKeepingController::DebugKeepingController;

    quv::TRecordInfoList& Records() const { return *RecordInfoList(); }
};

} // namespace quvtest
