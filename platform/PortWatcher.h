#pragma once
// Arrival and removal of serial ports, reported on the thread the watcher lives on (the GUI
// thread). The polling watcher compares the port list once per interval; a watcher on system
// device events can take its place without changing its users.

#include "platform/SerialPortSource.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>

namespace quv {

class PortWatcher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PortWatcher() override = default;

    // The ports as the watcher saw them last: what a scan at this moment would find, without
    // reading the system's list once more.
    virtual QList<PortInfo> knownPorts() const = 0;

Q_SIGNALS:
    void portArrived(const quv::PortInfo& port);
    void portRemoved(const quv::PortInfo& port);
};

// Compares the source's list with the previous one every interval. The ports present when it is
// created are its starting point and are not reported.
class PollingPortWatcher : public PortWatcher {
    Q_OBJECT
public:
    explicit PollingPortWatcher(std::shared_ptr<const PortSource> source,
                                std::chrono::milliseconds interval = std::chrono::milliseconds(1000),
                                QObject* parent = nullptr);
    // Starts from a list of the source's ports read just before, instead of reading it again.
    PollingPortWatcher(std::shared_ptr<const PortSource> source, QList<PortInfo> startingPoint,
                       std::chrono::milliseconds interval = std::chrono::milliseconds(1000),
                       QObject* parent = nullptr);

    QList<PortInfo> knownPorts() const override { return known_; }

    // One comparison now (the timer calls it).
    void poll();

private:
    std::shared_ptr<const PortSource> source_;
    QList<PortInfo> known_;
    QTimer timer_;
};

} // namespace quv
