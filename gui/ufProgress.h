#pragma once
// The modal progress dialog of an order: shown on pkStarted, fed by the worker's progress
// messages, closed when the order ends; Cancel asks the controller to stop the order.

#include "core/ubClasses.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace quv {

class TProgressForm : public QDialog {
public:
    using TNotifyEvent = std::function<void(QObject* sender)>;

    explicit TProgressForm(TBaseController* controller, QWidget* parent = nullptr);

    // A dialog for the controller's order, owned by the main window when there is one and
    // freed when it closes.
    static TProgressForm* create(TBaseController& controller);

    // The window handle that the worker posts its progress to.
    WindowHandle handle();

    const TNotifyEvent& OnCancel() const { return FOnCancel; }
    void setOnCancel(TNotifyEvent handler) { FOnCancel = std::move(handler); }
    bool NoCancel() const { return FNoCancel; }
    int progressMaximum() const { return FMaximum; }
    bool isRunningIndicator() const { return FRunningIndicator; }

    // The text shown on the bar.
    QString progressText() const;

    void btnCancelClick();

    QPointer<TBaseController> Controller;
    QWidget* pnlWrapper = nullptr;
    QProgressBar* pbarProgress = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    bool event(QEvent* e) override;
    // Every way of closing ends here (Cancel, Escape, the window frame, the order's end).
    void done(int result) override;

private:
    void handleProgress(std::uint8_t kind, std::uint16_t value);
    void setProgressText(const QString& text);
    void setMaximum(int maximum, bool running);
    void showStarted(std::uint16_t maximum);
    // The order has ended (or the application closes): close without cancelling.
    void closeWithoutCancel();

    QLabel* lblProgressText = nullptr;
    QTimer FClosingWatch;
    TNotifyEvent FOnCancel;
    bool FNoCancel = false;
    bool FClosed = false;
    int FMaximum = 100;
    bool FRunningIndicator = false;
};

// A progress dialog for the controller's order; its handle is the order's progress window.
WindowHandle CreateProgressForm(TBaseController& controller);

} // namespace quv
