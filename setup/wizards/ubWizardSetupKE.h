#pragma once
// What the second family's two connection tests (BLE and WLAN) share: a one-page dialog with
// Close only, the module's state fields refreshed every five seconds while no order runs, the
// buttons that switch the module on and off, and the chaining of the module orders in
// orderFinished. Every action is an order on the controller with the dialog as respond window;
// the dialog never talks to the logger itself. An order that ends aborted is reported inside the
// dialog (the status bar lies behind it), and closing the dialog stops the refresh and drops its
// queued orders: an order still running finishes without it.

#include "gui/ubWizard.h"

#include <array>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace quv {

class TController;
class TControllerQUVN4;
class TQUVN4;

class TWizardSetupKE : public TBaseWizard {
public:
    static constexpr int kStateUpdateMs = 5000;

    void btnStartKEClick();
    void btnStopKEClick();
    void tmrStateUpdateTimerTimer();
    // Every way out (Close, Esc, the title bar) stops the refresh and drops the dialog's orders
    // still waiting in the controller's queue.
    void done(int result) override;

    QPushButton* btnStartKE = nullptr;
    QPushButton* btnStopKE = nullptr;
    QPushButton* btnApplyKE = nullptr;
    QTimer* tmrStateUpdateTimer = nullptr;
    // The outcome of the last order that ended aborted; empty while the last one succeeded.
    QLabel* lblOrderFailure = nullptr;

protected:
    TWizardSetupKE(QWidget* AOwner, TBaseController* InController);

    void loadLanguageRes() override;
    int ApplyWizzard() override;
    void orderFinished(TBaseController* controller, TOrder order, bool aborted, std::uint16_t code) override;

    TControllerQUVN4* controllerQUVN4() const;
    TQUVN4* work() const;
    // A copy of the live model, with the module's latest state (none without a controller).
    std::unique_ptr<TQUVN4> liveModel() const;
    // Starts the order with the dialog as respond window: true when it started at once. A start
    // that fails is reported like an aborted order.
    bool startTestOrder(TOrder order);
    virtual void setTestControlsEnabled(bool enabled);
    virtual void showModuleState() = 0;
    // The order that follows a successful one of the dialog's own (besides the state refresh
    // after a start or stop); none by default.
    virtual void chainAfter(TOrder) {}
    // The status group: three captioned state rows with disabled fields named as given, the
    // Activate and Deactivate buttons, and the report of a failed order.
    QGroupBox* makeStatusGroup(QWidget* parent, const std::array<const char*, 3>& fieldNames,
                               std::array<QLineEdit*, 3>& fields);
    // A field the module's answers are shown in: disabled (the state fields) or read-only (texts
    // the user may copy).
    static QLineEdit* makeInfoField(QWidget* parent, const char* name, bool disabled);

    QGroupBox* chbSetupStatus = nullptr;
    QLabel* lblKEState = nullptr;
    QLabel* lblKEStateResult = nullptr;
    QLabel* lblKEStateCode = nullptr;

private:
    // The Activate and Deactivate buttons with their pictures.
    QWidget* makeStartStopButtons(QWidget* parent);
    QLabel* makeOrderFailureLabel(QWidget* parent);
    void reportAbortedOrder(std::uint16_t code);
};

} // namespace quv
