#pragma once
// What the headless test tools share: a window that finishes each order as a frame would, a
// controller that keeps the debug lines its orders write, and running one order to its end.

#include "control/ubController.h"
#include "core/utOrder.h"
#include "platform/WindowMessages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

namespace quvtest {

// Receives the order messages; finishes each order as a frame would.
class ToolWindow : public QObject {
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

// A family controller that keeps the debug lines the worker adds until the caller takes them.
template <class Base>
class DebugKeepingController : public Base {
public:
    using Base::Base;

    void addDebugText(const QString& text) override
    {
        QMutexLocker lock(&FDebugMutex);
        FDebug << text;
    }
    void addDebugText(const QStringList& lines) override
    {
        QMutexLocker lock(&FDebugMutex);
        FDebug << lines;
    }
    QStringList takeDebug()
    {
        QMutexLocker lock(&FDebugMutex);
        return std::exchange(FDebug, QStringList());
    }

private:
    QMutex FDebugMutex;
    QStringList FDebug;
};

// Runs one order to its completion; the error text when it failed, with the debug lines the
// order wrote.
inline std::optional<QString> runToolOrder(quv::TBaseController& c, ToolWindow& respond, quv::TOrder order,
                                           const std::function<QStringList()>& debugLines)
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
    QString text = QStringLiteral("%1 failed with code %2").arg(quv::OrderText(order)).arg(respond.done->value);
    const QStringList debug = debugLines();
    if (!debug.isEmpty())
        text += QStringLiteral(" (") + debug.join(QStringLiteral("; ")) + QLatin1Char(')');
    return text;
}

inline int toolFailure(const char* tool, const QString& text)
{
    std::fprintf(stderr, "%s: %s\n", tool, text.toLocal8Bit().constData());
    return 1;
}

} // namespace quvtest
