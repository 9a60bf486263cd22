/*
 * Turns button clicks and timer ticks into orders on the controller and shows how they end. Orders
 * go out through startTestOrder and come back in orderFinished, which asks for a fresh state after
 * a start or stop, has the derived dialog show the state after an update, and passes other orders
 * to chainAfter. A click that starts its order at once disables the buttons, and the next state
 * update that succeeds enables them again. The status group must be built before loadLanguageRes
 * runs, since that sets texts on its widgets.
 */
#include "setup/wizards/ubWizardSetupKE.h"

#include "control/uControllerQUVN4.h"
#include "control/uQUVN4.h"
#include "core/uLangText.h"
#include "core/ubExceptions.h"
#include "gui/ubFrame.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QtDebug>

namespace quv {

TWizardSetupKE::TWizardSetupKE(QWidget* AOwner, TBaseController* InController) : TBaseWizard(AOwner, InController)
{
    // The timer is only prepared here and not started; as a child of the dialog it is freed with
    // it.
    tmrStateUpdateTimer = new QTimer(this);
    tmrStateUpdateTimer->setObjectName(QStringLiteral("tmrStateUpdateTimer"));
    tmrStateUpdateTimer->setInterval(kStateUpdateMs);
    QObject::connect(tmrStateUpdateTimer, &QTimer::timeout, this, [this] { tmrStateUpdateTimerTimer(); });
}

// Builds the group and fills the caller's array with the new fields in the order of fieldNames.
// The three caption labels get no text here, nor in loadLanguageRes below.
QGroupBox* TWizardSetupKE::makeStatusGroup(QWidget* parent, const std::array<const char*, 3>& fieldNames,
                                           std::array<QLineEdit*, 3>& fields)
{
    chbSetupStatus = new QGroupBox(parent);
    chbSetupStatus->setObjectName(QStringLiteral("chbSetupStatus"));
    auto* statusLayout = new QVBoxLayout(chbSetupStatus);
    auto* stateForm = new QFormLayout;
    lblKEState = new QLabel(chbSetupStatus);
    lblKEStateResult = new QLabel(chbSetupStatus);
    lblKEStateCode = new QLabel(chbSetupStatus);
    const std::array<QLabel*, 3> captions{lblKEState, lblKEStateResult, lblKEStateCode};
    // Captions and fields pair up by index: fields[0] stands beside lblKEState, fields[1] beside
    // lblKEStateResult and fields[2] beside lblKEStateCode.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        fields[i] = makeInfoField(chbSetupStatus, fieldNames[i], true);
        stateForm->addRow(captions[i], fields[i]);
    }
    statusLayout->addLayout(stateForm);
    statusLayout->addWidget(makeStartStopButtons(chbSetupStatus));
    statusLayout->addWidget(makeOrderFailureLabel(chbSetupStatus));
    statusLayout->addStretch(1);
    return chbSetupStatus;
}

QWidget* TWizardSetupKE::makeStartStopButtons(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    btnStartKE = new QPushButton(style()->standardIcon(QStyle::SP_MediaPlay), QString(), row);
    btnStartKE->setObjectName(QStringLiteral("btnStartKE"));
    btnStopKE = new QPushButton(style()->standardIcon(QStyle::SP_MediaStop), QString(), row);
    btnStopKE->setObjectName(QStringLiteral("btnStopKE"));
    for (QPushButton* button : {btnStartKE, btnStopKE}) {
        // Push buttons in a dialog are auto-default buttons unless told otherwise, so Enter could
        // switch the module on or off.
        button->setAutoDefault(false);
        layout->addWidget(button);
    }
    QObject::connect(btnStartKE, &QPushButton::clicked, this, [this] { btnStartKEClick(); });
    QObject::connect(btnStopKE, &QPushButton::clicked, this, [this] { btnStopKEClick(); });
    return row;
}

QLabel* TWizardSetupKE::makeOrderFailureLabel(QWidget* parent)
{
    lblOrderFailure = new QLabel(parent);
    lblOrderFailure->setObjectName(QStringLiteral("lblOrderFailure"));
    lblOrderFailure->setWordWrap(true);
    QPalette palette = lblOrderFailure->palette();
    palette.setColor(QPalette::WindowText, QColor(0xB0, 0x20, 0x20));
    lblOrderFailure->setPalette(palette);
    // Room for a report from the start: one appearing later would squeeze the state fields.
    lblOrderFailure->setMinimumHeight(3 * lblOrderFailure->fontMetrics().lineSpacing());
    lblOrderFailure->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return lblOrderFailure;
}

QLineEdit* TWizardSetupKE::makeInfoField(QWidget* parent, const char* name, bool disabled)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumHeight(edit->sizeHint().height()); // a report below must not squeeze it
    if (disabled)
        edit->setEnabled(false);
    else
        edit->setReadOnly(true);
    // Only a click focuses it: when an order disables the buttons, focus must not land here with the text selected.
    edit->setFocusPolicy(Qt::ClickFocus);
    return edit;
}

void TWizardSetupKE::loadLanguageRes()
{
    // The base class goes first, so that the Close caption set below is the one that stays.
    TBaseWizard::loadLanguageRes();
    btnCancel->hide();
    btnFinish->setText(LoadLangText(ltClose));
    chbSetupStatus->setTitle(LoadLangText(ltStatus));
    btnStartKE->setText(LoadLangText(ltActivate_10));
    btnStopKE->setText(LoadLangText(ltDeactivate_11));
}

// Null without a controller and also for a controller of another family, so callers test the
// result before using it.
TControllerQUVN4* TWizardSetupKE::controllerQUVN4() const
{
    return dynamic_cast<TControllerQUVN4*>(FController);
}

TQUVN4* TWizardSetupKE::work() const
{
    const TControllerQUVN4* controller = controllerQUVN4();
    return controller ? controller->QUVWork() : nullptr;
}

std::unique_ptr<TQUVN4> TWizardSetupKE::liveModel() const
{
    const TControllerQUVN4* controller = controllerQUVN4();
    if (!controller)
        return nullptr;
    std::unique_ptr<TQUV> live = controller->Copies().liveSnapshot();
    // The type is checked while the snapshot still has its owner: a model of another type is freed
    // on return, and release() runs only once the cast is known to fit.
    if (!dynamic_cast<TQUVN4*>(live.get()))
        return nullptr;
    return std::unique_ptr<TQUVN4>(static_cast<TQUVN4*>(live.release()));
}

// No standard exception leaves this method, so it can be called from click and timer handlers.
// False can mean that there is no fitting controller, that the start threw, or that startOrder
// itself returned false; only the second case puts a report in the dialog.
bool TWizardSetupKE::startTestOrder(TOrder order)
{
    TControllerQUVN4* controller = controllerQUVN4();
    if (!controller)
        return false;
    try {
        return controller->startOrder(order, Handle());
    } catch (const EQuv& error) {
        reportAbortedOrder(static_cast<std::uint16_t>(error.code()));
    } catch (const std::exception&) {
        reportAbortedOrder(tecNO_QUV_EXCEPTION);
    }
    return false;
}

// btnApplyKE is used without a test, so the derived dialog must have created it before the first
// call.
void TWizardSetupKE::setTestControlsEnabled(bool enabled)
{
    btnApplyKE->setEnabled(enabled);
    btnStartKE->setEnabled(enabled);
    btnStopKE->setEnabled(enabled);
}

void TWizardSetupKE::btnStartKEClick()
{
    // The buttons go off only when the order started at once. After orderStartKE succeeds,
    // orderFinished starts orderUpdateKE, and the success of that one switches them on again.
    setTestControlsEnabled(!startTestOrder(orderStartKE));
}

void TWizardSetupKE::btnStopKEClick()
{
    setTestControlsEnabled(!startTestOrder(orderStopKE));
}

void TWizardSetupKE::tmrStateUpdateTimerTimer()
{
    const TControllerQUVN4* controller = controllerQUVN4();
    if (!controller || controller->isOrderExecuting())
        return; // the next tick tries again
    startTestOrder(orderUpdateKE);
}

void TWizardSetupKE::orderFinished(TBaseController* controller, TOrder order, bool aborted, std::uint16_t code)
{
    if (controller != FController)
        return;
    // After an abort the buttons are left as they are. The periodic orderUpdateKE enables them as
    // soon as one succeeds.
    if (aborted) {
        reportAbortedOrder(code);
        return;
    }
    lblOrderFailure->clear();
    if (order == orderStartKE || order == orderStopKE) {
        startTestOrder(orderUpdateKE);
    } else if (order == orderUpdateKE) {
        showModuleState();
        setTestControlsEnabled(true);
    } else {
        chainAfter(order);
    }
    // The logger's tile in the main window is refreshed after each successful order. Any missing
    // link, from controller to GUI to tile, just skips this.
    const TControllerQUVN4* n4 = controllerQUVN4();
    const TGUIDatalogger* gui = n4 ? n4->GUI() : nullptr;
    if (auto* tile = gui ? dynamic_cast<TBaseFrame*>(gui->Datalogger()) : nullptr)
        tile->updateView(viewUPDATE);
}

// The status bar behind the modal dialog already has the order's outcome; the dialog says in
// the user's language what it means. A running recording and another logger on the port have
// their own warning boxes.
void TWizardSetupKE::reportAbortedOrder(std::uint16_t code)
{
    // These two codes return before the label is touched, so a text already shown there stays.
    if (code == tecRECORD_RUNNING || code == tecANOTHER_LOGGER)
        return;
    if (code == tecCANCEL)
        lblOrderFailure->setText(LoadLangText(ltTheOrderWasCancelled_2123));

    else if (code == tecPORT_OPEN || code == tecPORT_ERROR)
        lblOrderFailure->setText(LoadLangText(ltTheLoggerCannotBeReached_2120));
    else
        lblOrderFailure->setText(LoadLangText(ltTheLoggerDidNotAnswer_2121));
}

// The timer stops before the base class applies, so that no tick starts a state order in between.
int TWizardSetupKE::ApplyWizzard()
{
    tmrStateUpdateTimer->stop();
    return TBaseWizard::ApplyWizzard();
}

// Handle() is the respond window that startTestOrder gave with each order, and here it selects the
// orders to drop. The base class closes the dialog last, after the timer and the queue are dealt
// with.
void TWizardSetupKE::done(int result)
{
    tmrStateUpdateTimer->stop();
    // A button order still waiting behind another one must not run unseen once the window is
    // gone (a queued Activate would switch the module on); the running order finishes alone.
    if (FController)
        FController->dropQueuedOrders(Handle());
    TBaseWizard::done(result);
}

} // namespace quv
