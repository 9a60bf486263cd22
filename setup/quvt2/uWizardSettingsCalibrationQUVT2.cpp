/*
 * Narrows the shared calibration wizard to enabled channels whose task is not hidden, and gives it
 * the dialog that edits one channel. A dialog that already exists is preferred; otherwise one is
 * built on first need and kept for later calls.
 */
#include "setup/quvt2/uWizardSettingsCalibrationQUVT2.h"

#include "core/ubQUV.h"
#include "core/ubQUVChannel.h"
#include "core/ubQUVTask.h"

namespace quv {

TWizardSettingsCalibrationQUVT2::TWizardSettingsCalibrationQUVT2(QWidget* AOwner, TBaseController* InController)
    : TWizardSettingsCalibration(AOwner, InController)
{
    setObjectName(QStringLiteral("WizardSettingsCalibrationQUVT2"));
}

TWizardSettingsCalibrationQUVT2::~TWizardSettingsCalibrationQUVT2() = default;

bool TWizardSettingsCalibrationQUVT2::isListed(const TQUV& model, int i) const
{
    const TChannelQUV& channel = *model.Channels().getItem(i);
    if (!channel.Enabled || channel.FlexChannelType != 0)
        return false;
    // A task number from the logger is checked before it indexes the task list.
    const int task = channel.MTaskNo;
    // With 4 tasks, a channel holding task 7 or -1 is still listed, because getItem is reached for
    // 0 to 3 only.
    return task < 0 || task >= model.Tasks().Count() || !model.Tasks().getItem(task)->isHidden();
}

TfrmChannelCalBase& TWizardSettingsCalibrationQUVT2::calibrationDialog()
{
    if (frmChannelCalQUVT2)
        return *frmChannelCalQUVT2;
    if (!FOwnDialog)
        FOwnDialog = std::make_unique<TfrmChannelCalQUVT2>(this);
    return *FOwnDialog;
}

} // namespace quv
