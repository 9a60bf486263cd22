#pragma once
// The controller of a logger that the probe identified but no registered controller serves: its
// tile says so ("Update application!" when only the firmware version is outside the registered
// range), and it runs no order.

#include "control/ubController.h"
#include "control/ubGUIDatalogger.h"

namespace quv {

class TGUIQUVUNSUPPORTED : public TGUIDatalogger {
public:
    TFrameRef getREF_LoggerFrame() const override { return ControlHooks().unsupportedLoggerFrame; }
};

class TControllerUNSUPPORTED : public TController {
public:
    using TController::TController;

    TBaseGUIRef getREF_GUI() const override { return &newInstance<TBaseGUI, TGUIQUVUNSUPPORTED>; }
    TBaseCommandRef getREF_CMD() const override { return &newInstance<TBaseCommand, TCommandUNSUPPORTED>; }

    // The model name of the probed device class.
    QString getDisplayName() const override;
    QString getDeviceName() const override { return getDisplayName(); }

    // The registry knows the device class but not its firmware version.
    bool UpdateNotice() const { return FUpdateNotice; }
    void setUpdateNotice(bool value) { FUpdateNotice = value; }

protected:
    // Takes every order and runs none. The order is dropped rather than left running, so the
    // controller stays idle instead of queueing later orders for ever.
    void doStartOrder(TOrder order, bool& handled) override;

private:
    bool FUpdateNotice = false;
};

} // namespace quv
