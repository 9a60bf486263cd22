#pragma once
// The BLE connection test of a second-family logger: switches the module on and off, writes its
// password and shows the module state. Writing the password is followed by switching the module
// on and a state refresh.

#include "setup/wizards/ubWizardSetupKE.h"
#include "setup/wizards/ucModuleEntries.h"

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace quv {

class TWizardSetupBLEQUVN4 : public TWizardSetupKE {
public:
    TWizardSetupBLEQUVN4(QWidget* AOwner, TBaseController* InController);

    void btnApplyKEClick();
    void btnSeePasswordMouseDown();
    void btnSeePasswordMouseUp();

    QLineEdit* edtKEBLEState = nullptr;
    QLineEdit* edtKEBLEModul = nullptr;
    QLineEdit* edtKEBLEStateCode = nullptr;
    QGroupBox* cgbBLEPwd = nullptr;
    QLineEdit* edtBLEPwd = nullptr;
    QToolButton* btnSeePassword = nullptr;
    QPlainTextEdit* memSetupNotice = nullptr;

protected:
    void loadLanguageRes() override;
    bool setValues() override;
    void setTestControlsEnabled(bool enabled) override;
    void showModuleState() override;
    void chainAfter(TOrder order) override;

private:
    QWidget* buildPage();

    QLabel* lblPwdHint = nullptr;
    QWidget* pnlPwdContent = nullptr; // what the password group's (hidden) check enables
};

// The test's class reference for the setup view.
void RunConnectionTestBLE(TController& controller, QWidget* owner);

} // namespace quv
