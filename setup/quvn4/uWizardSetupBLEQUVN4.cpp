/*
 * Builds a one-page dialog that shows the BLE module's state and lets the user write a new
 * password. Two models feed it: the password is read from and stored in the working copy, while
 * the state fields come from the live model. An accepted password goes into the working copy, then
 * a write order is started, and chainAfter follows that order with a start order. The widgets are
 * created without captions, so loadLanguageRes and setValues both rely on the constructor having
 * built the page.
 */
#include "setup/quvn4/uWizardSetupBLEQUVN4.h"

#include "control/uControllerQUVN4.h"
#include "control/uQUVN4.h"
#include "core/uLangText.h"
#include "core/ucQuvDlg.h"
#include "setup/ucTileStatus.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quv {

TWizardSetupBLEQUVN4::TWizardSetupBLEQUVN4(QWidget* AOwner, TBaseController* InController)
    : TWizardSetupKE(AOwner, InController)
{
    setObjectName(QStringLiteral("WizardSetupBLEQUVN4"));
    addPage(buildPage());
}

QWidget* TWizardSetupBLEQUVN4::buildPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("wzpBLESettingsSetup"));
    auto* layout = new QVBoxLayout(page);
    auto* columns = new QHBoxLayout;

    // Filled by makeStatusGroup in the order of the object names passed to it, so the three
    // assignments below must keep that order. The second field is the one loadLanguageRes captions
    // as the module.
    std::array<QLineEdit*, 3> fields{};
    columns->addWidget(makeStatusGroup(page, {"edtKEBLEState", "edtKEBLEModul", "edtKEBLEStateCode"}, fields), 1);
    edtKEBLEState = fields[0];
    edtKEBLEModul = fields[1];
    edtKEBLEStateCode = fields[2];

    cgbBLEPwd = new QGroupBox(page);
    cgbBLEPwd->setObjectName(QStringLiteral("cgbBLEPwd"));
    // A plain group box takes no focus. This policy lets btnSeePasswordMouseUp park the focus
    // here.
    cgbBLEPwd->setFocusPolicy(Qt::StrongFocus);
    auto* pwdLayout = new QVBoxLayout(cgbBLEPwd);
    // Hint, field and both buttons sit on this panel rather than directly in the group, so
    // setTestControlsEnabled can switch them together while the group itself stays enabled.
    pnlPwdContent = new QWidget(cgbBLEPwd);
    auto* contentLayout = new QVBoxLayout(pnlPwdContent);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    lblPwdHint = new QLabel(pnlPwdContent);
    auto* pwdRow = new QHBoxLayout;
    edtBLEPwd = new QLineEdit(pnlPwdContent);
    edtBLEPwd->setObjectName(QStringLiteral("edtBLEPwd"));
    edtBLEPwd->setEchoMode(QLineEdit::Password);
    // Typing stops at four characters of one byte each; a longer text from the logger stays whole
    // and is refused when it would be written.
    edtBLEPwd->setValidator(BlePasswordValidator(edtBLEPwd));
    btnSeePassword = new QToolButton(pnlPwdContent);
    btnSeePassword->setObjectName(QStringLiteral("btnSeePassword"));
    btnSeePassword->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    // Uses pressed and released instead of clicked, so the password is readable just while the
    // button is held.
    QObject::connect(btnSeePassword, &QToolButton::pressed, this, [this] { btnSeePasswordMouseDown(); });
    QObject::connect(btnSeePassword, &QToolButton::released, this, [this] { btnSeePasswordMouseUp(); });
    pwdRow->addWidget(edtBLEPwd, 1);
    pwdRow->addWidget(btnSeePassword);
    btnApplyKE = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), QString(), pnlPwdContent);
    btnApplyKE->setObjectName(QStringLiteral("btnApplyKE"));
    // Qt makes push buttons in a dialog auto-default, and Enter in the password field could then
    // start a write.
    btnApplyKE->setAutoDefault(false);
    QObject::connect(btnApplyKE, &QPushButton::clicked, this, [this] { btnApplyKEClick(); });
    contentLayout->addWidget(lblPwdHint);
    contentLayout->addLayout(pwdRow);
    contentLayout->addWidget(btnApplyKE, 0, Qt::AlignLeft);
    contentLayout->addStretch(1);
    pwdLayout->addWidget(pnlPwdContent);
    columns->addWidget(cgbBLEPwd, 1);
    layout->addLayout(columns);

    auto* notice = new QGroupBox(page);
    notice->setObjectName(QStringLiteral("dxCheckGroupBox1"));
    auto* noticeLayout = new QHBoxLayout(notice);
    auto* picture = new QLabel(notice);
    picture->setPixmap(BLEPicture(32));
    picture->setAlignment(Qt::AlignTop);
    memSetupNotice = new QPlainTextEdit(notice);
    memSetupNotice->setObjectName(QStringLiteral("memSetupNotice"));
    memSetupNotice->setReadOnly(true);
    memSetupNotice->setFixedHeight(76);
    noticeLayout->addWidget(picture);
    noticeLayout->addWidget(memSetupNotice, 1);
    layout->addWidget(notice);
    page->setMinimumWidth(620);
    return page;
}

void TWizardSetupBLEQUVN4::loadLanguageRes()
{
    // Runs first, so that the captions set below replace whatever the base class gave the same
    // labels.
    TWizardSetupKE::loadLanguageRes();
    setWindowTitle(LoadLangText(ltBLESetup));
    memSetupNotice->clear();
    memSetupNotice->setPlainText(LoadLangText(ltTheBLEModuleCanBe));
    setPageHeader(0, LoadLangText(ltConnectionTest), LoadLangText(ltControlTheBLEModulesStatus));
    lblKEState->setText(LoadLangText(ltState_41));
    lblKEStateResult->setText(LoadLangText(ltModule));
    lblKEStateCode->setText(LoadLangText(ltCode));
    cgbBLEPwd->setTitle(LoadLangText(ltPassword));
    lblPwdHint->setText(LoadLangText(lt4Digits));
    btnApplyKE->setText(LoadLangText(ltWrite));
}

bool TWizardSetupBLEQUVN4::setValues()
{
    // Names TBaseWizard directly, so an override in TWizardSetupKE would not run here. Without a
    // working model the method returns false before the timer starts; otherwise the fields are
    // filled first and the timer starts last.
    TBaseWizard::setValues();
    const TQUVN4* model = work();
    if (!model)
        return false;
    edtBLEPwd->setText(model->BLE_PWD);
    showModuleState();
    tmrStateUpdateTimer->start();
    return true;
}

// Reads a live model fetched anew on each call. When there is none, the fields keep their last
// texts instead of being emptied.
void TWizardSetupBLEQUVN4::showModuleState()
{
    const std::unique_ptr<TQUVN4> live = liveModel();
    if (!live)
        return;
    // May refer into the object that live owns, so it must not be kept beyond this function.
    const TKEBLEstateQUVN4& state = live->KEBLEstate();
    edtKEBLEModul->setText(state.getModulStateStr());
    edtKEBLEState->setText(state.getStateStr());
    edtKEBLEStateCode->setText(state.getStateCodeStr());
}

void TWizardSetupBLEQUVN4::setTestControlsEnabled(bool enabled)
{
    TWizardSetupKE::setTestControlsEnabled(enabled);
    pnlPwdContent->setEnabled(enabled);
}

void TWizardSetupBLEQUVN4::btnApplyKEClick()
{
    TControllerQUVN4* controller = controllerQUVN4();
    TQUVN4* model = work();
    // Not while an order runs: the write takes the password from this copy.
    if (!controller || !model || controller->isOrderExecuting())
        return;
    const QString password = edtBLEPwd->text();
    // Checked before the model is touched, so a refused password leaves the working copy as it was
    // and the typed text in the field.
    if (!IsValidBlePassword(password)) {
        QuvDlg().ShowErrMsg(BlePasswordProblem());
        return;
    }
    model->BLE_PWD = password;
    // The result is inverted: true from startTestOrder disables the controls, false leaves them
    // usable for another try.
    setTestControlsEnabled(!startTestOrder(orderWriteSettingsKE));
}

// Links one order to the next: orderWriteSettingsKE leads to orderStartKE. When orderStartKE
// itself is passed in, nothing matches and the chain ends, so it cannot loop.
void TWizardSetupBLEQUVN4::chainAfter(TOrder order)
{
    // A written password takes effect when the module starts again.
    if (order == orderWriteSettingsKE)
        startTestOrder(orderStartKE);
}

void TWizardSetupBLEQUVN4::btnSeePasswordMouseDown()
{
    edtBLEPwd->setEchoMode(QLineEdit::Normal);
}

void TWizardSetupBLEQUVN4::btnSeePasswordMouseUp()
{
    edtBLEPwd->setEchoMode(QLineEdit::Password);
    // Takes the focus off the eye button and gives it to the group, not to the password field.
    cgbBLEPwd->setFocus();
}

void RunConnectionTestBLE(TController& controller, QWidget* owner)
{
    // The wizard is created with a null controller and gets the real one through ShowModalQuvCfg,
    // so its constructor must not rely on having a controller.
    const auto wizard = TBaseWizard::create<TWizardSetupBLEQUVN4>(owner, nullptr);
    wizard->ShowModalQuvCfg(&controller, nullptr);
}

} // namespace quv
