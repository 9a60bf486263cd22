#include "gui/ufProgress.h"

#include "core/uLangText.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quv {
namespace {

// The progress dialog must notice the application closing even when no message arrives any
// more (nothing is posted while it closes).
constexpr int kClosingWatchMs = 200;

QWidget* mainForm()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<QMainWindow*>(widget))
            return main;
    }
    return nullptr;
}

} // namespace

TProgressForm::TProgressForm(TBaseController* controller, QWidget* parent)
    : QDialog(parent), Controller(controller)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(360);

    pnlWrapper = new QWidget(this);
    lblProgressText = new QLabel(pnlWrapper);
    pbarProgress = new QProgressBar(pnlWrapper);
    pbarProgress->setTextVisible(false); // the label carries the text; a busy bar hides its own
    btnCancel = new QPushButton(LoadLangText(ltCancel_594), pnlWrapper);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    auto* wrapper = new QVBoxLayout(pnlWrapper);
    wrapper->addWidget(lblProgressText);
    wrapper->addWidget(pbarProgress);
    wrapper->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlWrapper);

    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    FClosingWatch.setInterval(kClosingWatchMs);
    connect(&FClosingWatch, &QTimer::timeout, this, [this] {
        if (ApplicationClosing.load(std::memory_order_acquire))
            closeWithoutCancel();
    });
    FClosingWatch.start();
}

TProgressForm* TProgressForm::create(TBaseController& controller)
{
    // Parented to the main form so that it opens centred on it.
    return new TProgressForm(&controller, mainForm());
}

WindowHandle TProgressForm::handle()
{
    return quv::windowHandle(this);
}

QString TProgressForm::progressText() const
{
    return lblProgressText->text();
}

void TProgressForm::setProgressText(const QString& text)
{
    lblProgressText->setText(text);
    pbarProgress->setFormat(text);
}

void TProgressForm::setMaximum(int maximum, bool running)
{
    FMaximum = maximum;
    FRunningIndicator = running;
    // Qt shows a running indicator for an empty range.
    pbarProgress->setRange(0, running ? 0 : maximum);
}

void TProgressForm::btnCancelClick()
{
    if (FNoCancel || FClosed)
        return;
    if (FOnCancel)
        FOnCancel(this);
    reject();
}

void TProgressForm::done(int result)
{
    if (FClosed)
        return;
    FClosed = true; // later messages and clicks change nothing
    if (!FNoCancel && Controller)
        Controller->cancelOrder();
    FClosingWatch.stop();
    QDialog::done(result);
}

void TProgressForm::closeWithoutCancel()
{
    if (FClosed)
        return;
    FNoCancel = true;
    done(QDialog::Accepted);
}

bool TProgressForm::event(QEvent* e)
{
    if (windowMessageOf(e) != WM_QUV_ORDER_PROGRESS)
        return QDialog::event(e);
    try {
        const UnpackedOrderMessage m = UnpackOrderMessage(static_cast<const WindowMessageEvent*>(e)->lParam());
        handleProgress(m.kind, m.value);
    } catch (...) {
        // A failing progress update must not take the event loop down.
    }
    return true;
}

void TProgressForm::handleProgress(std::uint8_t kind, std::uint16_t value)
{
    if (ApplicationClosing.load(std::memory_order_acquire)) {
        closeWithoutCancel();
        return;
    }
    // Once closed (the order ended first), nothing shows the dialog again.
    if (FClosed)
        return;
    switch (kind) {
    case pkDone:
        pbarProgress->setValue(FMaximum);
        closeWithoutCancel();
        break;
    case pkFailed:
        closeWithoutCancel();
        break;
    case pkPosition:
        pbarProgress->setValue(value);
        break;
    case pkText:
        setProgressText(Controller ? Controller->ThreadText() : QString());
        break;
    case pkMaximum:
        setMaximum(value, false);
        pbarProgress->setValue(0);
        break;
    case pkStarted:
        showStarted(value);
        break;
    default:
        break;
    }
}

void TProgressForm::showStarted(std::uint16_t maximum)
{
    setWindowTitle(QString());
    setProgressText(LoadLangText(ltProcessing));
    // A maximum of 0 means no known end: a running indicator.
    if (maximum != 0)
        setMaximum(maximum, false);
    else
        setMaximum(100, true);
    pbarProgress->setValue(0);
    // Modal without a nested event loop: the next queued order may start (and open its own
    // dialog) from inside this one's message handling.
    setWindowModality(Qt::ApplicationModal);
    show();
}

WindowHandle CreateProgressForm(TBaseController& controller)
{
    return TProgressForm::create(controller)->handle();
}

} // namespace quv
