#pragma once
// The PC's own IPv4 addresses, as lines the WLAN setup offers as the destination host of a
// logger's data: "192.168.1.20: Ethernet".

#include <QList>
#include <QString>
#include <QStringList>

namespace quv {

struct TAdapterInfo {
    QString description;
    QString firstIPv4;  // dotted text; "0.0.0.0" for an adapter without one
};

// The PC's adapters that are up, loopback excluded, in the system's order.
QList<TAdapterInfo> SystemAdapters();

// Appends "<first IPv4 address>: <description>" for every adapter whose first address is not
// "0.0.0.0". The caller owns and clears the list.
void ListAdapterAddresses(QStringList& list);
void ListAdapterAddresses(QStringList& list, const QList<TAdapterInfo>& adapters);

} // namespace quv
