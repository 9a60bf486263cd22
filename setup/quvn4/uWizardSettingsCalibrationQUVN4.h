#pragma once
// The second family's calibration wizard: every enabled fixed channel is listed.

#include "setup/wizards/ubWizardSettingsCalibration.h"
#include "setup/dialogs/ufChannelCal.h"

#include <memory>

namespace quv {

class TWizardSettingsCalibrationQUVN4 : public TWizardSettingsCalibration {
public:
    TWizardSettingsCalibrationQUVN4(QWidget* AOwner, TBaseController* InController);
    ~TWizardSettingsCalibrationQUVN4() override;

protected:
    bool isListed(const TQUV& model, int i) const override;
    TfrmChannelCalBase& calibrationDialog() override;

private:
    std::unique_ptr<TfrmChannelCal> FOwnDialog; // only when the start-up made none
};

} // namespace quv
