#pragma once
// The setup view of one logger. Its wizards, buttons and report preview come later; for now it
// says so, and does what the data loggers view and the controller rely on: it knows whether it
// is the shown view, stamps the controller's last setup change, and takes back a logger that
// was unplugged while it was shown.

#include "gui/uQUVView.h"
#include "control/uControlHooks.h"

class QAction;
class QLabel;

namespace quv {

class TController;

class TViewSetup : public TQUVView, public ISetupView {
public:
    TViewSetup(QWidget* AOwner, TBaseController* InController);

    bool isActive() const override { return FIsActive; }
    void updateView(TUpdateView view) override;

    // Back to the data loggers view.
    void btnViewExitClick();
    QAction* btnViewExit = nullptr;

    virtual void disableDataloggerDependedControls();
    virtual void enableDataloggerDependedControls();
    bool dataloggerDependedControlsEnabled() const { return FControlsEnabled; }

protected:
    TController* QuvController() const;

private:
    QLabel* lblPlaceholder = nullptr;
    bool FIsActive = false;
    bool FControlsEnabled = true;
};

// The class reference of the setup view, as the GUI holders hand it out.
QObject* createViewSetup(QObject* owner, TController& controller);

} // namespace quv
