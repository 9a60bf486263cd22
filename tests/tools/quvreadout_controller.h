#pragma once
// A family's controller as the readout tests and the quvreadout tool use it: the program's own
// controller, task and readout, keeping the debug lines the readout writes.
// DebugKeepingController gives any family's controller the same for the other tools.

#include "control/uControllerQUVN4.h"
#include "control/uControllerQUVT2.h"
#include "control/ubRecordInfo.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <utility>

namespace quvtest {

// A controller that keeps the debug lines its orders write until the caller takes them.
template <class Base>
class DebugKeepingController : public Base {
public:
    using Base::Base;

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

template <class Family>
class FamilyReadoutController : public DebugKeepingController<Family> {
public:
    using DebugKeepingController<Family>::DebugKeepingController;

    quv::TRecordInfoList& Records() const { return *this->RecordInfoList(); }
};

using ReadoutControllerQUVT2 = FamilyReadoutController<quv::TControllerQUVT2>;
using ReadoutControllerQUVN4 = FamilyReadoutController<quv::TControllerQUVN4>;

} // namespace quvtest
