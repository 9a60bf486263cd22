#pragma once
// Chooses the sections to save to a configuration file (enqSave); sections not read from the
// logger yet are greyed out.

#include "setup/wizards/ubWizardSections.h"

namespace quv {

class TWizardSaveSettings : public TWizardSections {
public:
    TWizardSaveSettings(QWidget* AOwner, TBaseController* InController);

protected:
    bool& flagOf(TSection& section) const override;
    bool listSections() override;
    void loadLanguageRes() override;
};

} // namespace quv
