#pragma once
// The base of the three section choice wizards (apply, save, load): one page with a title and a
// check box per listed configuration section. Each box carries the index of its section in the
// controller's list; Finish is enabled only while a box is ticked and copies the ticks into one
// flag of the listed sections. Result 1: the flags are set; Cancel and Esc: 2.

#include "gui/ubWizard.h"

#include <QString>
#include <QStringList>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace quv {

class TController;
class TSection;

class TWizardSections : public TBaseWizard {
public:
    // The listed sections' boxes, in list order.
    QList<QCheckBox*> checkBoxes() const;

    QLabel* lblTitle = nullptr;
    QWidget* laycRoot = nullptr; // the layout control's root group

protected:
    TWizardSections(QWidget* AOwner, TBaseController* InController);

    // The flag the wizard sets on the sections.
    virtual bool& flagOf(TSection& section) const = 0;

    // Lists the sections (a box per section the wizard offers) with Finish disabled; false when
    // there is nothing to choose from at all, so that the wizard is not shown.
    bool setValues() override;
    virtual bool listSections() = 0;
    int ApplyWizzard() override;

    TController* QuvController() const;
    // A box for the section at the index; its text is the section's caption.
    QCheckBox* addSectionBox(int sectionIndex, const QString& name);
    // A note at the bottom of the group.
    void addNote(const QString& text);
    void setLayoutNames(const QString& control, const QString& rootGroup);
    void onChkBoxChange(QCheckBox* sender);

private:
    QVBoxLayout* FRootLayout = nullptr;
};


} // namespace quv
