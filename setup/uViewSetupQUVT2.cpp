/*
 * Lets the user edit a logger's configuration section by section: a button reads the section, and
 * the finished read opens the wizard that cfgWizardOf names for that order. Aborted orders, orders
 * of another controller and orders that belong to no section go to the base class instead.
 */
#include "setup/uViewSetupQUVT2.h"

#include "setup/quvt2/uWizardSettingsDeviceQUVT2.h"
#include "setup/quvt2/uWizardSettingsRecordQUVT2.h"

#include "setup/quvt2/uWizardSettingsCalibrationQUVT2.h"

namespace quv {

TViewSetupQUVT2::TViewSetupQUVT2(QWidget* AOwner, TBaseController* InController) : TViewSetup(AOwner, InController)
{
    setObjectName(QStringLiteral("ViewSetupQUVT2"));
    addSectionButtons();
    addHelpButton();
}

TCfgWizardRef TViewSetupQUVT2::cfgWizardOf(TOrder order) const
{
    switch (order) {
    // The device wizard also needs the channel format dialog, so it has its own reference function
    // in place of CfgWizardRef.
    case orderReadCfgDevice: return DeviceWizardQUVT2Ref(&RunChannelFormatDialog);
    case orderReadCfgRecord: return CfgWizardRef<TWizardSettingsRecordQUVT2>();
    case orderReadCfgCalibration: return CfgWizardRef<TWizardSettingsCalibrationQUVT2>();
    default: return {};
    }
}

void TViewSetupQUVT2::orderFinished(TBaseController* controller, TOrder order, bool aborted, std::uint16_t code)
{
    // An aborted order opens nothing; the base only tidies up after it.
    if (!aborted && controller == FController && QuvController()->Sections().HasOrder(order)) {
        // Returning without the base call leaves the follow-up order or the refresh to
        // openSectionWizard.
        openSectionWizard(order);
        return;
    }
    TViewSetup::orderFinished(controller, order, aborted, code);
}

void TViewSetupQUVT2::disableDataloggerDependedControls()
{
    TViewSetup::disableDataloggerDependedControls();
    setSectionButtonsEnabled(false);
}

void TViewSetupQUVT2::enableDataloggerDependedControls()
{
    TViewSetup::enableDataloggerDependedControls();
    setSectionButtonsEnabled(true);
}

} // namespace quv
