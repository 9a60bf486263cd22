/*
 * Offers the changed sections for writing to the logger and marks the choice in enqWrite. The
 * class adds to the section wizard it derives from only its flag, its list of sections and its
 * captions.
 */
#include "setup/wizards/uWizardApplySettings.h"

#include "control/ubController.h"
#include "core/uLangText.h"
#include "core/ubSections.h"

#include <QLabel>

namespace quv {

TWizardApplySettings::TWizardApplySettings(QWidget* AOwner, TBaseController* InController)
    : TWizardSections(AOwner, InController)
{
    setObjectName(QStringLiteral("WizardApplySettings"));
    setLayoutNames(QStringLiteral("laycSectionsWriteSelection"), QStringLiteral("laycSectionsWriteSelectionGroup_Root"));
}

bool& TWizardApplySettings::flagOf(TSection& section) const
{
    return section.enqWrite;
}

void TWizardApplySettings::loadLanguageRes()
{
    TWizardSections::loadLanguageRes();
    setWindowTitle(LoadLangText(ltSelectConfiguration_671));
    lblTitle->setText(LoadLangText(ltSelectSectionsToBeApplied));
}

bool TWizardApplySettings::listSections()
{
    const TSectionsList& sections = QuvController()->Sections();
    // Boxes are named by list index, so numbers can be missing: with only sections 1 and 4
    // changed, the names end in 1 and 4.
    for (int i = 0; i < sections.Count(); ++i)
        if (sections.getItem(i)->isChanged)
            addSectionBox(i, QStringLiteral("chkCfgSectionsGroup") + QString::number(i));
    return true;
}

int TWizardApplySettings::ApplyWizzard()
{
    // A section that is not offered must not be written by a flag left from an earlier choice.
    TSectionsList& sections = QuvController()->Sections();
    // Has to run before the base class applies the choice; afterwards it would wipe the flags just
    // set.
    for (int i = 0; i < sections.Count(); ++i)
        sections.getItem(i)->enqWrite = false;
    return TWizardSections::ApplyWizzard();
}

} // namespace quv
