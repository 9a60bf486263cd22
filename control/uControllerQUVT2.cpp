/*
 * Sets up a first-family logger's controller: the base creates the task, the link and the command
 * set, then the sections receive read and save functions that call this task. Absent parts lead to
 * a fallback, not to a failure: without the family's task the sections have no operations, without
 * a GUI hook the base holder serves, and without a live model the device name is empty.
 */
#include "control/uControllerQUVT2.h"

#include "control/uConfigFileQUVT2.h"
#include "control/ubTaskVirtual.h"
#include "core/uLangText.h"
#include "core/ubQuvID.h"

namespace quv {

void TControllerQUVT2::initialize()
{
    // Must run first, because the task, link and command set fetched below come from it.
    TController::initialize();
    // A virtual logger's task reads nothing from a device: its sections have no operations.
    TTaskQUVT2* task = Task();
    const auto bind = [task](bool (TTaskQUVT2::*fn)()) -> TOrderFn {
        if (!task)
            return {};
        // Holds the bare task pointer, so the section must not call this after the task is freed.
        return [task, fn] { return (task->*fn)(); };
    };
    FSections.addNewSection(LoadLangText(ltDeviceConfiguration_668), LoadLangText(ltDeviceConfiguration_20),
                            orderReadCfgDevice, bind(&TTaskQUVT2::ReadCfgDevice), bind(&TTaskQUVT2::SaveCfgDevice));
    FSections.addNewSection(LoadLangText(ltRecordingConfiguration), LoadLangText(ltRecording_21), orderReadCfgRecord,
                            bind(&TTaskQUVT2::ReadCfgRecord), bind(&TTaskQUVT2::SaveCfgRecord));
    FSections.addNewSection(LoadLangText(ltCalibrationConfiguration), LoadLangText(ltCalibration_22),
                            orderReadCfgCalibration, bind(&TTaskQUVT2::ReadCfgCali), bind(&TTaskQUVT2::SaveCfgCali));
    if (TTransferCom* link = Transfer(); link && CMD())
        link->setTxBaudrateProc(CMD()->baudrateProc());
}

TBaseGUIRef TControllerQUVT2::getREF_GUI() const
{
    if (const TBaseGUIRef ref = ControlHooks().guiQUVT2)
        return ref;
    return TController::getREF_GUI();
}

const TConfigFileFamily* TControllerQUVT2::ConfigFileFamily() const
{
    return &ConfigFileQUVT2();
}

TBaseTaskRef TControllerQUVT2::getREF_Task() const
{
    if (IsVirtual())
        return &newBoundInstance<TBaseTask, TTaskVirtual>;
    return &newBoundInstance<TBaseTask, TTaskQUVT2>;
}

QString TControllerQUVT2::getDeviceName() const
{
    const TQUVT2* live = QUV();
    return live ? live->QUVNAME : QString();
}

void RegisterControllerQUVT2()
{
    registerFamilyController(&TBaseController::createAs<TControllerQUVT2>, MCLASS_QUVT2, MakeID(6, 0), MakeID(6, 6),
                             QStringLiteral(".quvcfgt2"));
}

} // namespace quv
