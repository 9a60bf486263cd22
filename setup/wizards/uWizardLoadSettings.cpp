/*
 * Offers the sections found in the controller's settings file and marks the choice in enqLoad. The
 * file is read here only to see which sections it holds; its values are not taken over.
 */
#include "setup/wizards/uWizardLoadSettings.h"

#include "control/uConfigFile.h"
#include "control/ubController.h"
#include "core/uLangText.h"
#include "core/ubExceptions.h"
#include "core/ubSections.h"
#include "core/ucConf2Ini.h"

#include <QLabel>

namespace quv {

TWizardLoadSettings::TWizardLoadSettings(QWidget* AOwner, TBaseController* InController)
    : TWizardSections(AOwner, InController)
{
    setObjectName(QStringLiteral("WizardLoadSettings"));
    setLayoutNames(QStringLiteral("laycSectionsSaveSelection"), QStringLiteral("laycSectionsSaveSelectionGroup_Root"));
}

bool& TWizardLoadSettings::flagOf(TSection& section) const
{
    return section.enqLoad;
}

void TWizardLoadSettings::loadLanguageRes()
{
    TWizardSections::loadLanguageRes();
    setWindowTitle(LoadLangText(ltSelectConfiguration_672));
    lblTitle->setText(LoadLangText(ltSelectSectionsToBeLoaded));
}

bool TWizardLoadSettings::listSections()
{
    TController* controller = QuvController();
    TSectionsList& sections = controller->Sections();
    // Cleared before the early returns, so a missing or unreadable file leaves no section marked
    // by an earlier choice.
    for (int i = 0; i < sections.Count(); ++i)
        sections.getItem(i)->enqLoad = false;
    if (controller->SettingsFile().isEmpty())
        return false;
    TQUVIniFile ini;
    try {
        ini = ReadConfigurationFile(controller->SettingsFile(), controller->getConfigFileExtension());
    } catch (const EQuv&) {
        return false;
    }
    int boxes = 0;
    for (int i = 0; i < sections.Count(); ++i) {
        // Stored under either language, the section is found.
        if (StoredSectionName(ini, *sections.getItem(i)).isEmpty())
            continue;
        // The name counts boxes while the first argument stays the list index: with sections 0 and
        // 3 stored, chkCfgGroup1 stands for section 3.
        addSectionBox(i, QStringLiteral("chkCfgGroup") + QString::number(boxes));
        ++boxes;
    }
    // A readable file without a matching section still opens the wizard, with this note in place
    // of the boxes.
    if (boxes == 0)
        addNote(LoadLangText(ltGreyedOutItemsAreNot));
    return true;
}

} // namespace quv
