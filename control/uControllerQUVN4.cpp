#include "control/uControllerQUVN4.h"

#include "control/ubTaskVirtual.h"
#include "core/uLangText.h"
#include "core/ubQuvID.h"
#include "core/ucQuvDlg.h"

namespace quv {

TControllerQUVN4::TControllerQUVN4(bool VirtualCont) : TController(VirtualCont)
{
    FTimerWLAN.setInterval(15000);
    FTimerWLAN.setSingleShot(true);
    QObject::connect(&FTimerWLAN, &QTimer::timeout, this, [this] { closeWLANWarning(); });
}

void TControllerQUVN4::initialize()
{
    TController::initialize();
    // The family's own task, with the read and save operation of each section, is still to come;
    // until then the sections have no operations and reading one fails.
    FSections.addNewSection(LoadLangText(ltDeviceConfiguration_668), LoadLangText(ltDeviceConfiguration_20),
                            orderReadCfgDevice, {}, {});
    FSections.addNewSection(LoadLangText(ltRecordingConfiguration), LoadLangText(ltRecording_21), orderReadCfgRecord,
                            {}, {});
    FSections.addNewSection(LoadLangText(ltCalibrationConfiguration), LoadLangText(ltCalibration_22),
                            orderReadCfgCalibration, {}, {});
    if (TTransferCom* link = Transfer(); link && CMD())
        link->setTxBaudrateProc(CMD()->baudrateProc());
}

void TControllerQUVN4::shutdown()
{
    FTimerWLAN.stop();
    TController::shutdown();
}

TBaseGUIRef TControllerQUVN4::getREF_GUI() const
{
    if (const TBaseGUIRef ref = ControlHooks().guiQUVN4)
        return ref;
    return TController::getREF_GUI();
}

TBaseTaskRef TControllerQUVN4::getREF_Task() const
{
    if (IsVirtual())
        return &newBoundInstance<TBaseTask, TTaskVirtual>;
    // The family's task comes with its command set; until then the dispatching task.
    return &newBoundInstance<TBaseTask, TTask>;
}

TBaseCommandRef TControllerQUVN4::getREF_CMD() const
{
    // The family's command set is still to come; the common commands serve until then.
    return &newInstance<TBaseCommand, TCommand>;
}

QString TControllerQUVN4::getDisplayName() const
{
    const TQUVN4* live = QUV();
    return live && live->hasWLAN() ? QStringLiteral("QUVN4W") : QStringLiteral("QUVN4B");
}

QString TControllerQUVN4::getDeviceName() const
{
    const TQUVN4* live = QUV();
    return live ? live->QUVNAME : QString();
}

bool TControllerQUVN4::isRecordRunning() const
{
    const TQUVN4* live = QUV();
    if (!live)
        return false;
    // Without record information a full memory (STATE bit 0) has ended the recording.
    const bool stateAllows = live->hasRecordInfo() || (live->STATE & 0x0001) == 0;
    return stateAllows && (live->REC_CTRL & 0x03) != 0;
}

void TControllerQUVN4::setWLANWarningIntervals(int withModuleStateMs, int withoutModuleStateMs)
{
    FWarningWithStateMs = withModuleStateMs;
    FWarningWithoutStateMs = withoutModuleStateMs;
}

// ---------------------------------------------------------------------------------------------
void TControllerQUVN4::doStartOrder(TOrder order, bool& handled)
{
    if (order != orderWriteSettingsKE && order != orderReadCfgKE) {
        TController::doStartOrder(order, handled);
        return;
    }
    const TQUVN4* live = QUV();
    if (live && live->hasWLAN()) {
        if (FWLANWarningTime) {
            if (!confirmWLANWarning()) {
                // Not an error: the order does not run and no completion will come.
                handled = true;
                dropOrder();
                return;
            }
            closeWLANWarning();
        }
        openWLANWarning();
    }
    startThreadWithProgressForm();
    handled = true;
    // Finds no section for these orders and, the order being handled, does nothing more.
    TController::doStartOrder(order, handled);
}

void TControllerQUVN4::doFinishOrder(TOrder order, bool& handled)
{
    if (order == orderReadCfgKE) {
        // The module read has no section whose state would decide.
        handled = true;
        TBaseController::doFinishOrder(order, handled);
        return;
    }
    TController::doFinishOrder(order, handled);
}

bool TControllerQUVN4::confirmWLANWarning() const
{
    const int answer = QuvDlg().ShowMsgBox(LoadLangText(ltWarning), mtWarning, {mbYes, mbCancel}, mbCancel);
    return answer == mrYes;
}

void TControllerQUVN4::openWLANWarning()
{
    FTimerWLAN.stop();
    const TQUVN4* work = QUVWork();
    const bool knowsModuleState = work && work->hasKEState();
    FTimerWLAN.setInterval(knowsModuleState ? FWarningWithStateMs : FWarningWithoutStateMs);
    FWLANWarningTime = true;
    FTimerWLAN.start();
}

void TControllerQUVN4::closeWLANWarning()
{
    FTimerWLAN.stop();
    FWLANWarningTime = false;
}

// ---------------------------------------------------------------------------------------------
void RegisterControllerQUVN4()
{
    registerFamilyController(&TBaseController::createAs<TControllerQUVN4>, MCLASS_QUVN4, MakeID(2, 0), MakeID(2, 28),
                             QStringLiteral(".quvcfgn4"));
}

} // namespace quv
