#pragma once
// Chooses the changed sections to write to the logger (enqWrite).

#include "setup/wizards/ubWizardSections.h"

namespace quv {

class TWizardApplySettings : public TWizardSections {
public:
    TWizardApplySettings(QWidget* AOwner, TBaseController* InController);

protected:
    bool& flagOf(TSection& section) const override;
    bool listSections() override;
    int ApplyWizzard() override;
    void loadLanguageRes() override;
};

} // namespace quv
