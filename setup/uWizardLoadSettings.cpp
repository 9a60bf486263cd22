/*
 * Lets the user choose which sections of a settings file to load. listSections reads the file
 * named by the controller and adds one box for each section it finds there, while flagOf ties the
 * choice to the section's enqLoad flag.
 */
#include "setup/uWizardLoadSettings.h"

#include "control/ubController.h"
#include "core/uLangText.h"
#include "core/ubSections.h"
#include "core/ucIniFile.h"

#include <QLabel>

namespace quv {
namespace {

const QString kSectionsOfFile = QStringLiteral("Configuration sections");

// True when the file lists the section under one of its names.
bool fileHoldsSection(const IniFile& ini, const TSection& section)
{
    // The names in all languages are tried, so a file written under another program language is
    // still recognised.
    for (const QString& name : SectionNamesInAllLanguages(section))
        if (!ini.readString(kSectionsOfFile, name, QString()).isEmpty())
            return true;
    return false;
}

} // namespace

TWizardLoadSettings::TWizardLoadSettings(QWidget* AOwner, TBaseController* InController)
    : TWizardSections(AOwner, InController)
{
    setObjectName(QStringLiteral("WizardLoadSettings"));
    setLayoutNames(QStringLiteral("laycSectionsSaveSelection"), QStringLiteral("laycSectionsSaveSelectionGroup_Root"));
}

bool& TWizardLoadSettings::flagOf(TSection& section) const
{
    // Returned by reference, so the caller can set the flag as well as read it.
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
    // Cleared before the early returns, so a section without a box cannot keep a load request from
    // an earlier run.
    for (int i = 0; i < sections.Count(); ++i)
        sections.getItem(i)->enqLoad = false;
    if (controller->SettingsFile().isEmpty())
        return false;
    IniFile ini;
    if (!ini.load(controller->SettingsFile()))
        return false;
    int boxes = 0;
    for (int i = 0; i < sections.Count(); ++i) {
        if (!fileHoldsSection(ini, *sections.getItem(i)))
            continue;
        // The box carries the section's index, but its name counts boxes: if the file holds
        // sections 0 and 3, they become chkCfgGroup0 and chkCfgGroup1.
        addSectionBox(i, QStringLiteral("chkCfgGroup") + QString::number(boxes));
        ++boxes;
    }
    // A readable file without a known section still counts as listed; the page then shows only a
    // note.
    if (boxes == 0)
        addNote(LoadLangText(ltGreyedOutItemsAreNot));
    return true;
}

} // namespace quv
