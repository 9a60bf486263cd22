/*
 * Reduces each running network interface to a name and one IPv4 address, then turns these pairs
 * into text lines; an adapter without IPv4 stays in the first list and drops out only in the
 * second step.
 */
#include "comm/ucNetwork.h"

#include <QHostAddress>
#include <QNetworkInterface>

namespace quv {
namespace {

const QString kNoAddress = QStringLiteral("0.0.0.0");

// IPv6 entries are skipped, and any further IPv4 address of the same adapter is ignored.
QString firstIPv4(const QNetworkInterface& adapter)
{
    for (const QNetworkAddressEntry& entry : adapter.addressEntries())
        if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
            return entry.ip().toString();
    return kNoAddress;
}

} // namespace

QList<TAdapterInfo> SystemAdapters()
{
    QList<TAdapterInfo> adapters;
    for (const QNetworkInterface& adapter : QNetworkInterface::allInterfaces()) {
        const auto flags = adapter.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        adapters.append({adapter.humanReadableName(), firstIPv4(adapter)});
    }
    return adapters;
}

void ListAdapterAddresses(QStringList& list)
{
    ListAdapterAddresses(list, SystemAdapters());
}

void ListAdapterAddresses(QStringList& list, const QList<TAdapterInfo>& adapters)
{
    // The comparison is by text, so an adapter with an empty address would still add a line, one
    // starting with the colon.
    for (const TAdapterInfo& adapter : adapters)
        if (adapter.firstIPv4 != kNoAddress)
            list.append(adapter.firstIPv4 + QStringLiteral(": ") + adapter.description);
}

} // namespace quv
