/*
 * Runs a second-family logger. After the base creation, three configuration sections are tied to
 * the task's read and save methods. The two radio-module orders have no section, so they are
 * started here directly and, on a logger with WLAN, guarded by a warning window. The window is a
 * flag and a single-shot timer that change together: starting a module order opens it, and the
 * timeout or a confirmed further order closes it.
 */
#include "control/uControllerQUVN4.h"

#include "control/uConfigFileQUVN4.h"
#include "control/ubTaskVirtual.h"
#include "core/uLangText.h"
#include "core/ubQuvID.h"
#include "core/ucQuvDlg.h"

namespace quv {

TControllerQUVN4::TControllerQUVN4(bool VirtualCont) : TController(VirtualCont)
{
    // Only a starting value: openWLANWarning sets the real interval before it starts the timer.
    FTimerWLAN.setInterval(15000);
    FTimerWLAN.setSingleShot(true);
    QObject::connect(&FTimerWLAN, &QTimer::timeout, this, [this] { closeWLANWarning(); });
}

void TControllerQUVN4::initialize()
{
    // Must come first: the task, the link and the command set used below are created by the base.
    TController::initialize();
    // A virtual logger's task reads nothing from a device: its sections have no operations.
    TTaskQUVN4* task = dynamic_cast<TTaskQUVN4*>(Task());
    // The bound function keeps the bare task pointer, so a section must not call it once the task
    // is freed.
    const auto bind = [task](bool (TTaskQUVN4::*fn)()) -> TOrderFn {
        if (!task)
            return {};
        return [task, fn] { return (task->*fn)(); };
    };
    FSections.addNewSection(LoadLangText(ltDeviceConfiguration_668), LoadLangText(ltDeviceConfiguration_20),
                            orderReadCfgDevice, bind(&TTaskQUVN4::ReadCfgDevice), bind(&TTaskQUVN4::SaveCfgDevice));
    FSections.addNewSection(LoadLangText(ltRecordingConfiguration), LoadLangText(ltRecording_21), orderReadCfgRecord,
                            bind(&TTaskQUVN4::ReadCfgRecord), bind(&TTaskQUVN4::SaveCfgRecord));
    FSections.addNewSection(LoadLangText(ltCalibrationConfiguration), LoadLangText(ltCalibration_22),
                            orderReadCfgCalibration, bind(&TTaskQUVN4::ReadCfgCali), bind(&TTaskQUVN4::SaveCfgCali));
    if (TTransferCom* link = Transfer(); link && CMD())
        link->setTxBaudrateProc(CMD()->baudrateProc());
}

void TControllerQUVN4::shutdown()
{
    // Stopped before the base takes the controller apart, so that no timeout arrives during or
    // after it.
    FTimerWLAN.stop();
    TController::shutdown();
}

TBaseGUIRef TControllerQUVN4::getREF_GUI() const
{
    if (const TBaseGUIRef ref = ControlHooks().guiQUVN4)
        return ref;
    return TController::getREF_GUI();
}

const TConfigFileFamily* TControllerQUVN4::ConfigFileFamily() const
{
    return &ConfigFileQUVN4();
}

TBaseTaskRef TControllerQUVN4::getREF_Task() const
{
    if (IsVirtual())
        return &newBoundInstance<TBaseTask, TTaskVirtual>;
    return &newBoundInstance<TBaseTask, TTaskQUVN4>;
}

TBaseCommandRef TControllerQUVN4::getREF_CMD() const
{
    return &newInstance<TBaseCommand, TCommandQUVN4>;
}

QString TControllerQUVN4::getDisplayName() const
{
    const TQUVN4* live = QUV();
    // Without a live model the WLAN module is unknown and the name is QUVN4B.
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
    // Either of the two low bits of REC_CTRL counts as recording. With REC_CTRL 0x02 and STATE
    // 0x0001 the answer is true only if the model has record information.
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
            // A confirmed order closes the old window, and the call below opens a new one of full
            // length, counted from this order.
            closeWLANWarning();
        }
        // Opened when the order starts, not when it ends, so the order's own run time is part of
        // the window: after a run of 10 s, 30 s of the 40 s are left.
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
        // Goes past TController's version straight to the common base, which needs no section to
        // finish the order.
        TBaseController::doFinishOrder(order, handled);
        return;
    }
    TController::doFinishOrder(order, handled);
}

bool TControllerQUVN4::confirmWLANWarning() const
{
    const int answer = QuvDlg().ShowMsgBox(LoadLangText(ltWarning), mtWarning, {mbYes, mbCancel}, mbCancel);
    // Any answer but Yes counts as a refusal.
    return answer == mrYes;
}

void TControllerQUVN4::openWLANWarning()
{
    FTimerWLAN.stop();
    // The module state is asked of the work model, while doStartOrder asks the live one for WLAN.
    // Without a work model the window for an unknown state applies, 40000 ms unless changed.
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
