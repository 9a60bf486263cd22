#pragma once
// The setup view of a first-family logger: the buttons that read a configuration section and
// open its wizard.

#include "setup/uViewSetup.h"

namespace quv {

class TViewSetupQUVT2 : public TViewSetup {
public:
    TViewSetupQUVT2(QWidget* AOwner, TBaseController* InController);

    void orderFinished(TBaseController* controller, TOrder order, bool aborted, std::uint16_t code) override;
    void disableDataloggerDependedControls() override;
    void enableDataloggerDependedControls() override;

protected:
    TCfgWizardRef cfgWizardOf(TOrder order) const override;
};

} // namespace quv
