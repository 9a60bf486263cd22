// The PC's network list from nmcli's terse output, as another version or a hostile network name
// may shape it: the devices and the networks of each are read, and both listings are built. A
// network's signal stays within 0..100, and a line's fields, escaped again, split back into the
// same fields. The part before the first NUL byte is the device listing, the rest the networks.
#include "comm/uWLAN.h"

#include <cstdlib>

namespace {

class OutputService : public quv::TWlanService {
public:
    OutputService(QByteArray devices, QByteArray networks)
        : devices_(std::move(devices)), networks_(std::move(networks))
    {
    }
    std::uint32_t open() override { return 0; }
    std::uint32_t enumInterfaces(QList<quv::TWlanInterfaceInfo>& interfaces) override
    {
        interfaces = quv::ParseNmcliDevices(devices_);
        return 0;
    }
    std::uint32_t availableNetworks(const quv::TWlanInterfaceInfo&, QList<quv::TWlanNetworkEntry>& networks) override
    {
        networks = quv::ParseNmcliNetworks(networks_);
        return 0;
    }

private:
    QByteArray devices_;
    QByteArray networks_;
};

QByteArray escaped(const QStringList& fields)
{
    QStringList parts;
    for (QString f : fields)
        parts << f.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char(':'), QLatin1String("\\:"));
    return parts.join(QLatin1Char(':')).toUtf8();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype cut = input.indexOf('\0');
    const QByteArray devices = cut < 0 ? input : input.left(cut);
    const QByteArray networks = cut < 0 ? QByteArray() : input.mid(cut + 1);

    for (const QByteArray& line : networks.split('\n')) {
        const QStringList fields = quv::SplitNmcliFields(line);
        if (quv::SplitNmcliFields(escaped(fields)) != fields)
            std::abort();
    }
    for (const quv::TWlanNetworkEntry& n : quv::ParseNmcliNetworks(networks))
        if (n.signalQuality < 0 || n.signalQuality > 100)
            std::abort();

    OutputService service(devices, networks);
    QStringList list;
    quv::ListWlanNetworks(true, list, service);
    list.clear();
    quv::ListWlanNetworks(false, list, service);
    return 0;
}
