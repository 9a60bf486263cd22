/*
 * Offers the controller's sections for saving and marks the choice in enqSave. Sections not read
 * yet are listed but cannot be ticked, and a note below the boxes explains the grey ones.
 */
#include "setup/wizards/uWizardSaveSettings.h"

#include "control/ubController.h"
#include "core/uLangText.h"
#include "core/ubSections.h"

#include <QCheckBox>
#include <QLabel>

namespace quv {

TWizardSaveSettings::TWizardSaveSettings(QWidget* AOwner, TBaseController* InController)
    : TWizardSections(AOwner, InController)
{
    setObjectName(QStringLiteral("WizardSaveSettings"));
    setLayoutNames(QStringLiteral("laycSectionsSaveSelection"), QStringLiteral("laycSectionsSaveSelectionGroup_Root"));
}

bool& TWizardSaveSettings::flagOf(TSection& section) const
{
    return section.enqSave;
}

void TWizardSaveSettings::loadLanguageRes()
{
    TWizardSections::loadLanguageRes();
    setWindowTitle(LoadLangText(ltSelectConfiguration_673));
    lblTitle->setText(LoadLangText(ltSelectSectionsToBeSaved));
}

bool TWizardSaveSettings::listSections()
{
    TSectionsList& sections = QuvController()->Sections();
    // Returns before the note, which would speak of greyed out boxes where there are none.
    if (sections.Count() == 0)
        return true;
    // An earlier choice does not carry over: each run starts with no section marked, including
    // those whose box is disabled below and cannot be unticked by the user.
    for (int i = 0; i < sections.Count(); ++i)
        sections.getItem(i)->enqSave = false;
    for (int i = 0; i < sections.Count(); ++i) {
        QCheckBox* box = addSectionBox(i, QStringLiteral("chkCfgSectionsGroup") + QString::number(i));
        box->setEnabled(sections.getItem(i)->isRead);
    }
    addNote(LoadLangText(ltGreyedOutItemsNeedTo));
    return true;
}

} // namespace quv
