/*
 * Narrows the base calibration wizard to one device family through two overrides: which channels
 * it lists and which dialog it runs for them.
 */
#include "setup/quvn4/uWizardSettingsCalibrationQUVN4.h"

#include "core/ubQUV.h"
#include "core/ubQUVChannel.h"

namespace quv {

TWizardSettingsCalibrationQUVN4::TWizardSettingsCalibrationQUVN4(QWidget* AOwner, TBaseController* InController)
    : TWizardSettingsCalibration(AOwner, InController)
{
    setObjectName(QStringLiteral("WizardSettingsCalibrationQUVN4"));
}

TWizardSettingsCalibrationQUVN4::~TWizardSettingsCalibrationQUVN4() = default;

bool TWizardSettingsCalibrationQUVN4::isListed(const TQUV& model, int i) const
{
    const TChannelQUV& channel = *model.Channels().getItem(i);
    return channel.Enabled && channel.FlexChannelType == 0;
}

TfrmChannelCalBase& TWizardSettingsCalibrationQUVN4::calibrationDialog()
{
    if (frmChannelCal)
        return *frmChannelCal;
    // Made on first need and kept. The wizard is also its Qt parent, but the member is destroyed
    // before QObject deletes children, so it is deleted once.
    if (!FOwnDialog)
        FOwnDialog = std::make_unique<TfrmChannelCal>(this);
    return *FOwnDialog;
}

} // namespace quv
