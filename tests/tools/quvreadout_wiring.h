#pragma once
// A first-family controller whose task runs the readout operations and whose record list and
// file writer are the readout's own classes. Used by the readout tests and the quvreadout tool.

#include "control/uControllerQUVT2.h"
#include "control/uFileWriter.h"
#include "control/uTaskQUVT2.h"
#include "control/uTaskQUVT2Readout.h"
#include "control/ubRecordInfo.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <utility>

namespace quvtest {

class ReadoutTaskQUVT2 : public quv::TTaskQUVT2 {
public:
    using TTaskQUVT2::TTaskQUVT2;
    bool ReadRecordInfoOnly() override { return quv::ReadRecordInfoOnlyQUVT2(controller()); }
    bool ReadRecordData() override { return quv::ReadRecordDataQUVT2(controller()); }
};

class ReadoutControllerQUVT2 : public quv::TControllerQUVT2 {
public:
    using TControllerQUVT2::TControllerQUVT2;

    quv::TBaseTaskRef getREF_Task() const override
    {
        return &quv::newBoundInstance<quv::TBaseTask, ReadoutTaskQUVT2>;
    }
    quv::TBaseRecordInfoListRef getREF_RecordInfoList() const override
    {
        return &quv::newInstance<quv::TBaseRecordInfoList, quv::TRecordInfoList>;
    }
    quv::TBaseFileWriterRef getREF_FileWriter() const override
    {
        return &quv::newBoundInstance<quv::TBaseFileWriter, quv::TFileWriter>;
    }
    quv::TRecordInfoList& Records() const
    {
        return dynamic_cast<quv::TRecordInfoList&>(*TBaseController::RecordInfoList());
    }

    // The debug lines, kept (the worker adds them).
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
