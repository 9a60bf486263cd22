/*
 * Polls a port source on a timer and turns the difference between two successive lists into
 * removal and arrival signals. Ports are matched by name and path, so a change of the adapter flag
 * alone is not reported.
 */
#include "platform/PortWatcher.h"

#include <algorithm>
#include <utility>

namespace quv {
namespace {

bool containsPort(const QList<PortInfo>& list, const PortInfo& port)
{
    return std::any_of(list.begin(), list.end(),
                       [&](const PortInfo& p) { return p.name == port.name && p.path == port.path; });
}

} // namespace

// The source is copied, not moved, into the other constructor: the same argument list also calls
// source->ports().
PollingPortWatcher::PollingPortWatcher(std::shared_ptr<const PortSource> source, std::chrono::milliseconds interval,
                                       QObject* parent)
    : PollingPortWatcher(source, source->ports(), interval, parent)
{
}

PollingPortWatcher::PollingPortWatcher(std::shared_ptr<const PortSource> source, QList<PortInfo> startingPoint,
                                       std::chrono::milliseconds interval, QObject* parent)
    : PortWatcher(parent), source_(std::move(source)), known_(std::move(startingPoint))
{
    timer_.setInterval(interval);
    connect(&timer_, &QTimer::timeout, this, &PollingPortWatcher::poll);
    timer_.start();
}

void PollingPortWatcher::poll()
{
    const QList<PortInfo> now = source_->ports();
    // Replaced before a signal goes out, so a slot that asks knownPorts() already gets the new
    // list.
    const QList<PortInfo> before = std::exchange(known_, now);
    // Removals first: a port that went and came back under another path reads as gone, then new.
    for (const PortInfo& port : before) {
        if (!containsPort(now, port))
            Q_EMIT portRemoved(port);
    }
    for (const PortInfo& port : now) {
        if (!containsPort(before, port))
            Q_EMIT portArrived(port);
    }
}

} // namespace quv
