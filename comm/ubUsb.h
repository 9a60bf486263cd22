#pragma once
// Tells its owner (the data loggers view) when an adapter port appears or disappears, with the
// port's device path and name, on the GUI thread.

#include "platform/PortWatcher.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace quv {

// (Sender, device path, port name)
using TUsbNotifyProc = std::function<void(QObject* Sender, const QString& dbcc_name, const QString& comport_name)>;

class TUsbNotifier : public QObject {
public:
    // Without a watcher it polls the port source of the program's port list once a second,
    // starting from the list's present ports (a prefetched list when one waits).
    explicit TUsbNotifier(std::unique_ptr<PortWatcher> watcher = nullptr, QObject* parent = nullptr);
    ~TUsbNotifier() override;

    // The ports present at the last look: the starting point of the changes reported later.
    QList<PortInfo> knownPorts() const { return watcher_->knownPorts(); }

    TUsbNotifyProc FOnUsbArrival;
    TUsbNotifyProc FOnUsbRemoval;

private:
    void notify(const TUsbNotifyProc& callback, const PortInfo& port);

    std::unique_ptr<PortWatcher> watcher_;
};

// The name of the adapter port whose device path is dbcc_name in the program's port source, or
// empty (not an adapter port, or no longer present).
QString GetFtdiComPortName(const QString& dbcc_name);
QString GetFtdiComPortName(const PortSource& source, const QString& dbcc_name);

} // namespace quv
