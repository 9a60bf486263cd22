#include "setup/uViewSetupQUVT2.h"

#include "setup/uSetupDialogs.h"
#include "setup/uWizardSettingsDeviceQUVT2.h"
#include "setup/uWizardSettingsRecordQUVT2.h"
#include "setup/ufChannelFormat.h"

#include "setup/uWizardSettingsCalibrationQUVT2.h"

namespace quv {

TViewSetupQUVT2::TViewSetupQUVT2(QWidget* AOwner, TBaseController* InController) : TViewSetup(AOwner, InController)
{
    setObjectName(QStringLiteral("ViewSetupQUVT2"));
    addSectionButtons();
    addHelpButton();
}

namespace {

// The device wizard's quantity edits go through the global channel format dialog.
bool EditQuantityWithChannelFormat(TQuantityEdit& edit)
{
    TfrmChannelFormat* dialog = frmChannelFormat();
    if (!dialog)
        return false;
    TChannelFormatData data;
    data.mode = edit.mode;
    data.channel = edit.channel;
    data.sBaseName = edit.base.sName;
    data.sBaseUnit = edit.base.sUnit;
    data.nBaseFmt = edit.base.nDispFmt;
    data.bUserName = edit.user.bEnabled;
    data.sUserName = edit.user.sName;
    data.sUserUnit = edit.user.sUnit;
    data.dGain = edit.user.dGain;
    data.dOfs = edit.user.dOfs;
    data.nUserFmt = edit.user.nDispFmt;
    if (!dialog->Execute(data))
        return false;
    edit.user.bEnabled = data.bUserName;
    edit.user.sName = data.sUserName;
    edit.user.sUnit = data.sUserUnit;
    edit.user.dGain = static_cast<float>(data.dGain);
    edit.user.dOfs = static_cast<float>(data.dOfs);
    edit.user.nDispFmt = data.nUserFmt;
    return true;
}

} // namespace

TCfgWizardRef TViewSetupQUVT2::cfgWizardOf(TOrder order) const
{
    switch (order) {
    case orderReadCfgDevice: return DeviceWizardQUVT2Ref(&EditQuantityWithChannelFormat);
    case orderReadCfgRecord: return CfgWizardRef<TWizardSettingsRecordQUVT2>();
    case orderReadCfgCalibration: return CfgWizardRef<TWizardSettingsCalibrationQUVT2>();
    default: return {};
    }
}

void TViewSetupQUVT2::orderFinished(TBaseController* controller, TOrder order, bool aborted, std::uint16_t code)
{
    // An aborted order opens nothing; the base only tidies up after it.
    if (!aborted && controller == FController && QuvController()->Sections().HasOrder(order)) {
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
