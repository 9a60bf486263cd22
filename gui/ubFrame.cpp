/*
 * Turns the order messages posted to a frame into calls of its virtual hooks. event() picks out
 * the two message kinds and leaves the rest to QWidget. A completion passes through
 * HandleOrderDone(), which finds the controller, reports the outcome, ends the order, runs the
 * hook and then starts the next queued order. Progress goes straight to its hook. The base hooks
 * do nothing, so a subclass overrides just those it needs.
 */
#include "gui/ubFrame.h"

#include "gui/ubGUIApplication.h"
#include "control/ubController.h"
#include "core/uLangText.h"
#include "core/ubExceptions.h"
#include "core/ucQuvDlg.h"

#include <QtDebug>

namespace quv {

QString OrderOutcomeText(std::uint32_t serial, TOrder order, bool aborted)
{
    return QStringLiteral("SN") + QString::number(serial)
        + LoadLangText(aborted ? ltAbortedItsOrder : ltFinishedItsOrder)
        + OrderText(order);
}

TBaseFrame::TBaseFrame(QWidget* parent) : QWidget(parent) {}

WindowHandle TBaseFrame::Handle()
{
    return quv::windowHandle(static_cast<QObject*>(this));
}

void TBaseFrame::orderFinished(TBaseController*, TOrder, bool, std::uint16_t) {}
void TBaseFrame::orderProgress(TOrder, TOrderProgressKind, std::uint16_t) {}
void TBaseFrame::updateView(TUpdateView) {}

bool TBaseFrame::event(QEvent* e)
{
    const int message = windowMessageOf(e);
    if (message != WM_QUV_ORDER_DONE && message != WM_QUV_ORDER_PROGRESS)
        return QWidget::event(e);
    // The cast relies on the check above: only these two message numbers get here.
    const auto* m = static_cast<const WindowMessageEvent*>(e);
    // Qt does not support exceptions passing through its event loop, so whatever a hook throws
    // ends here as a log line.
    try {
        if (message == WM_QUV_ORDER_DONE)
            WMQuvOrderDone(m->wParam(), m->lParam());
        else
            WMQuvOrderProgress(m->lParam());
    } catch (const std::exception& error) {
        qWarning().noquote() << objectName() << "order message:" << error.what();
    } catch (...) {
        qWarning().noquote() << objectName() << "order message: unknown error";
    }
    return true;
}

void HandleOrderDone(std::int64_t wParam, std::uint64_t lParam, const TOrderFinishedHook& orderFinished)
{
    const auto [order, kind, code] = UnpackOrderMessage(lParam);
    // The message carries an ID, not a pointer, because the controller may have been removed while
    // it was queued.
    const int index = ControllerList().findID(static_cast<std::int32_t>(wParam));
    if (index < 0)
        return;
    TController* controller = ControllerList().getItem(index);

    // The tiles' periodic state refresh succeeds every few seconds: saying so would hide what the
    // user did. Its failures, and every outcome of the other orders, are shown.
    QString status;
    // A successful orderUpdateLoggerState matches no branch and leaves status empty. The three
    // special failure codes give a warning dialog in place of the status text, so they must be
    // tested before the general failure.
    if (kind == kOrderSucceeded && order != orderUpdateLoggerState)
        status = OrderOutcomeText(controller->QuvPort().id_sn, order, false);
    else if (kind == kOrderFailed && code == tecRECORD_RUNNING)
        QuvDlg().ShowWrnMsg(LoadLangText(ltRecordingIsActiveToPerform));
    else if (kind == kOrderFailed && code == tecANOTHER_LOGGER)
        QuvDlg().ShowWrnMsg(LoadLangText(ltAnotherDataLoggerOnThePort_60450));
    else if (kind == kOrderFailed && code == tecNO_DEVICE)
        QuvDlg().ShowWrnMsg(LoadLangText(ltAVirtualDataLoggerHasNoDevice_60451));
    else if (kind == kOrderFailed)
        status = OrderOutcomeText(controller->QuvPort().id_sn, order, true);
    if (!status.isEmpty() && GUIApplication())
        GUIApplication()->showStatus(0, status);

    // The hook reads what the order left in the models, so the next queued order waits until it
    // has run. A modal dialog of the hook may let the removal timer free the controller: it is
    // found again by its ID.
    const std::int32_t id = controller->ControllerID();
    controller->endOrder();
    // Catches standard exceptions itself, so that a failed start does not replace the hook's own
    // exception in the catch block below.
    const auto startNext = [id] {
        const int again = ControllerList().findID(id);
        if (again < 0)
            return;
        try {
            ControllerList().getItem(again)->startNextOrder();
        } catch (const std::exception& error) {
            if (GUIApplication())
                GUIApplication()->showStatus(0, QString::fromUtf8(error.what()));
        }
    };
    try {
        if (orderFinished)
            orderFinished(controller, order, kind != kOrderSucceeded, code);
    } catch (...) {
        // The queue must go on even if the hook fails; the exception then travels on to the
        // caller.
        startNext();
        throw;
    }
    startNext();
}

void TBaseFrame::WMQuvOrderDone(std::int64_t wParam, std::uint64_t lParam)
{
    // While the program closes, the message is dropped before the controller list is touched.
    if (ApplicationClosing.load())
        return;
    HandleOrderDone(wParam, lParam,
                    [this](TBaseController* controller, TOrder order, bool aborted, std::uint16_t code) {
                        orderFinished(controller, order, aborted, code);
                    });
}

void TBaseFrame::WMQuvOrderProgress(std::uint64_t lParam)
{
    if (ApplicationClosing.load())
        return;
    const auto [order, kind, value] = UnpackOrderMessage(lParam);
    // Progress neither looks up the controller nor ends the order; the hook learns only order,
    // kind and value.
    orderProgress(order, static_cast<TOrderProgressKind>(kind), value);
}

} // namespace quv
