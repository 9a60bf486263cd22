#pragma once
// The first family's calibration wizard: channels of hidden tasks are not listed.

#include "setup/wizards/ubWizardSettingsCalibration.h"
#include "setup/dialogs/ufChannelCal.h"

#include <memory>

namespace quv {

class TWizardSettingsCalibrationQUVT2 : public TWizardSettingsCalibration {
public:
    TWizardSettingsCalibrationQUVT2(QWidget* AOwner, TBaseController* InController);
    ~TWizardSettingsCalibrationQUVT2() override;

protected:
    bool isListed(const TQUV& model, int i) const override;
    TfrmChannelCalBase& calibrationDialog() override;

private:
    std::unique_ptr<TfrmChannelCalQUVT2> FOwnDialog; // only when the start-up made none
};

} // namespace quv
