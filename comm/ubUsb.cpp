/*
 * Hands port arrivals and removals from a watcher to the owner's two callbacks, letting through
 * only adapter ports that have a name. The lookup functions ask a port source for its ports and
 * turn a device path into a port name.
 */
#include "comm/ubUsb.h"

#include "comm/ubQuvPorts.h"

namespace quv {

TUsbNotifier::TUsbNotifier(std::unique_ptr<PortWatcher> watcher, QObject* parent)
    : QObject(parent), watcher_(std::move(watcher))
{
    if (!watcher_)
        watcher_ = std::make_unique<PollingPortWatcher>(QuvPortList().portSource(), QuvPortList().presentPorts());
    // The callback member is read at each signal, not when connecting, so the owner can assign it
    // after construction; until then notify drops the event.
    connect(watcher_.get(), &PortWatcher::portArrived, this,
            [this](const PortInfo& port) { notify(FOnUsbArrival, port); });
    connect(watcher_.get(), &PortWatcher::portRemoved, this,
            [this](const PortInfo& port) { notify(FOnUsbRemoval, port); });
}

TUsbNotifier::~TUsbNotifier() = default;

void TUsbNotifier::notify(const TUsbNotifyProc& callback, const PortInfo& port)
{
    // Ports of other drivers are none of the loggers' business.
    if (!port.adapter || port.name.isEmpty() || !callback)
        return;
    try {
        callback(this, port.path, port.name);
    } catch (...) {
        // A failing receiver must not stop the notifications that follow.
    }
}

QString GetFtdiComPortName(const PortSource& source, const QString& dbcc_name)
{
    for (const PortInfo& port : source.ports()) {
        if (port.adapter && port.path == dbcc_name)
            return port.name;
    }
    return {};
}

QString GetFtdiComPortName(const QString& dbcc_name)
{
    return GetFtdiComPortName(*QuvPortList().portSource(), dbcc_name);
}

} // namespace quv
