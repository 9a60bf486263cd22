#pragma once
// Runs orders of a controller to their completion, as the headless tools need:
// a window that receives the order messages and finishes each order as a frame would, and the
// probe that tells which family's logger is on a port.

#include "quvreadout_controller.h"

#include "comm/ubQuvPorts.h"
#include "core/utOrder.h"
#include "platform/WindowMessages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QString>
#include <atomic>
#include <optional>

namespace quvtest {

class OrderWindow : public QObject {
public:
    quv::TBaseController* controller = nullptr;
    std::optional<quv::UnpackedOrderMessage> done;

    quv::WindowHandle handle() { return quv::windowHandle(this); }

    bool event(QEvent* e) override
    {
        const int message = quv::windowMessageOf(e);
        if (message == 0)
            return QObject::event(e);
        if (message != quv::WM_QUV_ORDER_DONE || !controller)
            return true;
        done = quv::UnpackOrderMessage(static_cast<const quv::WindowMessageEvent*>(e)->lParam());
        try {
            controller->finishOrder();
        } catch (...) {
        }
        return true;
    }
};

inline QString orderFailureText(quv::TOrder order, int code, const QStringList& debug)
{
    QString text = QStringLiteral("%1 failed with code %2").arg(quv::OrderText(order)).arg(code);
    if (!debug.isEmpty())
        text += QStringLiteral(" (") + debug.join(QStringLiteral("; ")) + QLatin1Char(')');
    return text;
}

// Fills the record with the identity the logger on the port answers with (device class, firmware
// word, serial number), as the data loggers view learns it; False when no logger answers.
inline bool probeLogger(const QString& port, OrderWindow& window, quv::TQuvPort& record)
{
    record.comport = port;
    const std::atomic<bool> stop{false};
    {
        const quv::TQuvPortThread thread(window.handle(), record, 1, quv::TQuvProbeTiming{}, stop);
        while (!thread.finished())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return record.error == quv::qpeOK;
}

// A controller of the given class for the logger of the port record, with the progress window
// as its tile.
template <class Controller>
quv::TControllerOwner<Controller> toolControllerFor(const quv::TQuvPort& record, OrderWindow& respond,
                                                    OrderWindow& progress)
{
    auto controller = quv::TBaseController::create<Controller>(false);
    controller->setQuvPort(record);
    controller->GUI()->setDatalogger(&progress);
    respond.controller = controller.get();
    return controller;
}

// The first family's controller on a port, with the progress window as its tile.
inline quv::TControllerOwner<ReadoutControllerQUVT2> toolController(const QString& port, OrderWindow& respond,
                                                                      OrderWindow& progress)
{
    quv::TQuvPort record;
    record.comport = port;
    record.id_class = quv::MCLASS_QUVT2;
    return toolControllerFor<ReadoutControllerQUVT2>(record, respond, progress);
}

// Runs one order to its completion; the error text when it failed, with the readout's debug
// lines where the controller keeps them.
template <class Controller>
std::optional<QString> runOrder(Controller& c, OrderWindow& respond, quv::TOrder order)
{
    respond.done.reset();
    if (!c.startOrder(order, respond.handle()))
        return QStringLiteral("%1 could not be started").arg(quv::OrderText(order));
    while (c.isOrderBusy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!respond.done)
        return QStringLiteral("%1 ended without completion").arg(quv::OrderText(order));
    if (respond.done->kind == quv::kOrderSucceeded)
        return std::nullopt;
    QStringList debug;
    if constexpr (requires { c.takeDebug(); })
        debug = c.takeDebug();
    return orderFailureText(order, respond.done->value, debug);
}

} // namespace quvtest
