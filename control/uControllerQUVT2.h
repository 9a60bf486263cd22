#pragma once
// The controller of a first-family logger: its task, command set, model and GUI holder, its
// three configuration sections, and its registration for device class 0x6601, firmware 6.00 to
// 6.06.

#include "comm/uCommandQUVT2.h"
#include "control/uQUVT2.h"
#include "control/uTaskQUVT2.h"
#include "control/ubController.h"

namespace quv {

class TControllerQUVT2 : public TController {
public:
    using TController::TController;

    // Base creation, then the sections bound to the task and the link's baud-rate switch.
    void initialize() override;

    TBaseGUIRef getREF_GUI() const override;
    TBaseTaskRef getREF_Task() const override;
    TBaseCommandRef getREF_CMD() const override { return &newInstance<TBaseCommand, TCommandQUVT2>; }
    TBaseQUVRef getREF_QUV() const override { return &newInstance<TBaseQUV, TQUVT2>; }
    QString getConfigFileExtension() const override { return QStringLiteral(".quvcfgt2"); }
    const TConfigFileFamily* ConfigFileFamily() const override;
    QString getDisplayName() const override { return QStringLiteral("QUVT"); }
    QString getDeviceName() const override;

    TTaskQUVT2* Task() const { return dynamic_cast<TTaskQUVT2*>(TBaseController::Task()); }
    TCommandQUVT2* CMD() const { return typed<TCommandQUVT2>(TBaseController::CMD()); }
    TQUVT2* QUV() const { return typed<TQUVT2>(TBaseController::QUV()); }
    TQUVT2* QUVWork() const { return typed<TQUVT2>(TBaseController::QUVWork()); }
    TQUVT2* QUVStored() const { return typed<TQUVT2>(TBaseController::QUVStored()); }
};

// Registers the controller class and the configuration-file extension of the first family.
// Start-up calls it once; a second call changes nothing.
void RegisterControllerQUVT2();

} // namespace quv
