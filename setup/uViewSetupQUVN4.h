#pragma once
// The setup view of a second-family logger: the buttons that read a configuration section and
// open its wizard, and the connection test of its radio module (WLAN or BLE).

#include "setup/uViewSetup.h"

namespace quv {

// A connection test: created with the window that opens it as owner (so that it stays above that
// window) and without controller, run on the controller without a section, freed. Its result is
// not used.
using TConnectionTestRef = std::function<void(TController& controller, QWidget* owner)>;

class TViewSetupQUVN4 : public TViewSetup {
public:
    TViewSetupQUVN4(QWidget* AOwner, TBaseController* InController);

    void orderFinished(TBaseController* controller, TOrder order, bool aborted, std::uint16_t code) override;
    void updateView(TUpdateView view) override;
    void disableDataloggerDependedControls() override;
    void enableDataloggerDependedControls() override;

    void btnConfKEClick();

    QAction* btnConfQUVBLEOnePageSetup = nullptr;
    QAction* btnConfQUVWiFiSetup = nullptr;

protected:
    TCfgWizardRef cfgWizardOf(TOrder order) const override;
    // The WLAN test (wlan true) or the BLE test.
    virtual TConnectionTestRef connectionTestOf(bool wlan) const;

private:
    void openConnectionTest();
    void setModuleButtonsEnabled(bool enabled);
};

} // namespace quv
