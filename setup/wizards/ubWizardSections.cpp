/*
 * Carries a choice of configuration sections from check boxes into one flag per section. setValues
 * has the derived class fill the group through addSectionBox and addNote, each toggle recomputes
 * the Finish button from the boxes, and ApplyWizzard copies their states into the controller's
 * list. The boxes alone hold the choice until then, so nothing in this code changes a section
 * before ApplyWizzard runs.
 */
#include "setup/wizards/ubWizardSections.h"

#include "control/ubController.h"
#include "core/uLangText.h"
#include "core/ubSections.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quv {
namespace {

constexpr const char* kSectionIndex = "sectionIndex";

} // namespace

TWizardSections::TWizardSections(QWidget* AOwner, TBaseController* InController)
    : TBaseWizard(AOwner, InController)
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("wcpSections"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(11, 8, 11, 8);
    lblTitle = new QLabel(page);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont font = lblTitle->font();
    font.setBold(true);
    lblTitle->setFont(font);
    layout->addWidget(lblTitle);
    laycRoot = new QWidget(page);
    FRootLayout = new QVBoxLayout(laycRoot);
    FRootLayout->setContentsMargins(0, 4, 0, 0);
    FRootLayout->addStretch(1);
    layout->addWidget(laycRoot, 1);
    addPage(page); // no header: the title says it all
    btnNext->hide(); // one page: nowhere to go but Finish
    setMinimumSize(380, 260);
}

void TWizardSections::setLayoutNames(const QString& control, const QString& rootGroup)
{
    laycRoot->setObjectName(rootGroup);
    laycRoot->parentWidget()->setProperty("layoutControl", control);
}

TController* TWizardSections::QuvController() const
{
    return dynamic_cast<TController*>(FController);
}

QList<QCheckBox*> TWizardSections::checkBoxes() const
{
    return laycRoot->findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly);
}

QCheckBox* TWizardSections::addSectionBox(int sectionIndex, const QString& name)
{
    const TController* controller = QuvController();
    // Being a child of laycRoot, the new box counts in checkBoxes() at once, so its place in the
    // layout is the count less one: the first box goes to 0, the third to 2, each ahead of the
    // stretch.
    auto* box = new QCheckBox(controller->Sections().getItem(sectionIndex)->Caption, laycRoot);
    box->setObjectName(name);
    box->setProperty(kSectionIndex, sectionIndex);
    QObject::connect(box, &QCheckBox::toggled, this, [this, box] { onChkBoxChange(box); });
    // Above the stretch and the note.
    FRootLayout->insertWidget(static_cast<int>(checkBoxes().size()) - 1, box);
    return box;
}

void TWizardSections::addNote(const QString& text)
{
    auto* note = new QLabel(text, laycRoot);
    note->setObjectName(QStringLiteral("lblNote"));
    note->setWordWrap(true);
    FRootLayout->addWidget(note, 0, Qt::AlignBottom);
}

bool TWizardSections::setValues()
{
    // Disabled before the listing, so that a box ticked while listSections runs can enable Finish
    // again through its toggled signal.
    btnFinish->setEnabled(false);
    return QuvController() && listSections();
}

void TWizardSections::onChkBoxChange(QCheckBox*)
{
    bool ticked = false;
    for (const QCheckBox* box : checkBoxes())
        ticked = ticked || box->isChecked();
    btnFinish->setEnabled(ticked);
}

int TWizardSections::ApplyWizzard()
{
    TController* controller = QuvController();
    if (!controller)
        return wrCancelled;
    TSectionsList& sections = controller->Sections();
    for (const QCheckBox* box : checkBoxes()) {
        const int index = box->property(kSectionIndex).toInt();
        // Unticked boxes write too, clearing a flag left from before; sections without a box keep
        // theirs. With 4 sections the indexes 0 to 3 pass.
        if (index >= 0 && index < sections.Count())
            flagOf(*sections.getItem(index)) = box->isChecked();
    }
    return wrKeptInMemory;
}

} // namespace quv
