// The Wi-Fi page and the four BLE pages of the second family's recording wizard.
#include "setup/uWizardSettingsRecordQUVN4.h"

#include "control/uQUVN4.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace quv {

// Builds the five radio pages in one loop. They share a vertical layout ending in a stretch and
// are told apart by object name.
void TWizardSettingsRecordQUVN4::buildRadioPages()
{
    // The order here is the order in which the pages reach addPage, so moving a name moves its
    // page.
    for (const char* name : {"wzpWLAN", "wzpBLEInfo", "wzpBLESettings", "wzpBLEBaseStation", "wzpBLEPassword"}) {
        auto* page = new QWidget(this);
        page->setObjectName(QString::fromLatin1(name));
        auto* layout = new QVBoxLayout(page);
        // qstrcmp gives 0 for equal text, whereas == would compare pointers. The box goes in ahead
        // of the stretch, which keeps it at the top of its page.
        if (qstrcmp(name, "wzpBLEInfo") == 0) {
            chkSkipBLEInfoPage = new QCheckBox(page);
            chkSkipBLEInfoPage->setObjectName(QStringLiteral("chkSkipBLEInfoPage"));
            layout->addWidget(chkSkipBLEInfoPage);
        }
        layout->addStretch(1);
        addPage(page);
    }
}

void TWizardSettingsRecordQUVN4::loadRadioLanguageRes() {}

void TWizardSettingsRecordQUVN4::loadWlanSchedule(const TQUVN4&) {}

void TWizardSettingsRecordQUVN4::storeWlanSchedule(TQUVN4&) const {}

void TWizardSettingsRecordQUVN4::loadBleSettings(const TQUVN4&) {}

void TWizardSettingsRecordQUVN4::storeBleSettings(TQUVN4&) const {}

bool TWizardSettingsRecordQUVN4::radioPageChanging(int, int)
{
    return true;
}

QString TWizardSettingsRecordQUVN4::radioProblem() const
{
    return {};
}

QString TWizardSettingsRecordQUVN4::pageFullDurationText() const
{
    return {};
}

} // namespace quv
