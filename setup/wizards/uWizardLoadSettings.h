#pragma once
// Chooses the sections to load from the decoded configuration file named by the controller's
// settings file (enqLoad); only the sections the file holds are offered.

#include "setup/wizards/ubWizardSections.h"

namespace quv {

class TWizardLoadSettings : public TWizardSections {
public:
    TWizardLoadSettings(QWidget* AOwner, TBaseController* InController);

protected:
    bool& flagOf(TSection& section) const override;
    // False (not shown, result 2) when there is no decoded file.
    bool listSections() override;
    void loadLanguageRes() override;
};

} // namespace quv
