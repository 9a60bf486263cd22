#pragma once
// The first family's controller as the readout tests and the quvreadout tool use it: the
// program's own controller, task and readout, keeping the debug lines the readout writes.

#include "control/uControllerQUVT2.h"
#include "control/ubRecordInfo.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <utility>

namespace quvtest {

class ReadoutControllerQUVT2 : public quv::TControllerQUVT2 {
public:
    using TControllerQUVT2::TControllerQUVT2;

    quv::TRecordInfoList& Records() const { return *RecordInfoList(); }

    // The worker adds them; the caller takes them once the order has ended.
    void addDebugText(const QString& text) override
    {
        QMutexLocker lock(&FDebugMutex);
        FDebug << text;
    }
    void addDebugText(const QStringList& lines) override
    {
        QMutexLocker lock(&FDebugMutex);
        FDebug << lines;
    }
    QStringList takeDebug()
    {
        QMutexLocker lock(&FDebugMutex);
        return std::exchange(FDebug, QStringList());
    }

private:
    QMutex FDebugMutex;
    QStringList FDebug;
};

} // namespace quvtest
