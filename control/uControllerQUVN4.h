#pragma once
// The controller of a second-family logger: its task, command set, model and GUI holder, its
// three configuration sections, its registration for device class 0x6617, firmware 2.00 to
// 2.28, and the WLAN warning: a second radio-module order soon after the previous one asks the
// user first, because the module needs time between two sessions.

#include "comm/uCommandQUVN4.h"
#include "control/uQUVN4.h"
#include "control/ubController.h"
#include "control/uTaskQUVN4.h"

#include <QTimer>

namespace quv {

class TControllerQUVN4 : public TController {
public:
    explicit TControllerQUVN4(bool VirtualCont);

    // Base creation, then the sections and the link's baud-rate switch.
    void initialize() override;
    void shutdown() override;

    TBaseGUIRef getREF_GUI() const override;
    TBaseTaskRef getREF_Task() const override;
    TBaseCommandRef getREF_CMD() const override;
    TBaseQUVRef getREF_QUV() const override { return &newInstance<TBaseQUV, TQUVN4>; }
    QString getConfigFileExtension() const override { return QStringLiteral(".quvcfgn4"); }
    const TConfigFileFamily* ConfigFileFamily() const override;
    // "QUVN4W" for a logger with a WLAN module, else "QUVN4B".
    QString getDisplayName() const override;
    QString getDeviceName() const override;
    bool isRecordRunning() const override;

    // The family's task (a TTaskQUVN4) for a real logger.
    TTask* Task() const { return dynamic_cast<TTask*>(TBaseController::Task()); }
    TTaskQUVN4* TaskQUVN4() const { return dynamic_cast<TTaskQUVN4*>(Task()); }
    TCommandQUVN4* CMD() const { return typed<TCommandQUVN4>(TBaseController::CMD()); }
    TQUVN4* QUV() const { return typed<TQUVN4>(TBaseController::QUV()); }
    TQUVN4* QUVWork() const { return typed<TQUVN4>(TBaseController::QUVWork()); }
    TQUVN4* QUVStored() const { return typed<TQUVN4>(TBaseController::QUVStored()); }

    // True while the warning window of the radio-module orders is open.
    bool WLANWarningTime() const { return FWLANWarningTime; }
    const QTimer& TimerWLAN() const { return FTimerWLAN; }
    // Lengths of the warning window: with a module that reports its state, and without.
    // The loggers need 5000 and 40000 ms; tests shorten them.
    void setWLANWarningIntervals(int withModuleStateMs, int withoutModuleStateMs);

protected:
    void doStartOrder(TOrder order, bool& handled) override;
    void doFinishOrder(TOrder order, bool& handled) override;

private:
    // Asks whether to run a module order inside the warning window; True for Yes.
    bool confirmWLANWarning() const;
    void openWLANWarning();
    void closeWLANWarning();

    bool FWLANWarningTime = false;
    QTimer FTimerWLAN;
    int FWarningWithStateMs = 5000;
    int FWarningWithoutStateMs = 40000;
};

// Registers the controller class and the configuration-file extension of the second family.
// Start-up calls it once; a second call changes nothing.
void RegisterControllerQUVN4();

} // namespace quv
