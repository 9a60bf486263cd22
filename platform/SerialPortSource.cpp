/*
 * Lists the system's serial ports and marks those that belong to an adapter, by USB vendor id or,
 * on Linux, by driver name. Extra ports are matched against the system's list first; those left
 * over are appended while their path exists. splitExtraPorts makes such a list from one string.
 */
#include "platform/SerialPortSource.h"

#include <QFileInfo>
#include <QSerialPortInfo>

namespace quv {
namespace {

constexpr quint16 kAdapterVendorId = 0x0403;
constexpr const char* kAdapterDriver = "ftdi_sio";

bool isAdapter(const QSerialPortInfo& info)
{
    if (info.hasVendorIdentifier() && info.vendorIdentifier() == kAdapterVendorId)
        return true;
#ifdef Q_OS_LINUX
    return ttyDriverName(info.portName()) == QLatin1String(kAdapterDriver);
#else
    return false;
#endif
}

} // namespace

SerialPortSource::SerialPortSource(QStringList extraPorts) : extraPorts_(std::move(extraPorts)) {}

QList<PortInfo> SerialPortSource::ports() const
{
    QList<PortInfo> result;
    QStringList extrasLeft = extraPorts_;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        PortInfo port{info.portName(), info.systemLocation(), isAdapter(info)};
        // An extra port the system lists anyway keeps the system's name and becomes an adapter port.
        qsizetype extra = extrasLeft.indexOf(port.path);
        if (extra < 0)
            extra = extrasLeft.indexOf(port.name);
        if (extra >= 0) {
            port.adapter = true;
            // Taken out so that the loop below does not list the same port a second time.
            extrasLeft.removeAt(extra);
        }
        result.append(port);
    }
    for (const QString& path : extrasLeft) {
        if (QFileInfo::exists(path))
            result.append(PortInfo{path, path, true});
    }
    return result;
}

QStringList extraPortsFromEnvironment()
{
    return splitExtraPorts(qEnvironmentVariable("QUVORA_EXTRA_PORTS"));
}

QStringList splitExtraPorts(const QString& list)
{
#ifdef Q_OS_WIN
    const QChar separator = u';';
#else
    const QChar separator = u':';
#endif
    QStringList result;
    for (const QString& part : list.split(separator, Qt::SkipEmptyParts)) {
        // A blank part passes SkipEmptyParts and is only empty once trimmed: with ':' as
        // separator, "/dev/a: :/dev/a" gives the single entry "/dev/a".
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty() && !result.contains(trimmed))
            result.append(trimmed);
    }
    return result;
}

QString ttyDriverName(const QString& ttyName, const QString& sysClassTty)
{
    // A name with a slash would leave the tty folder.
    if (ttyName.isEmpty() || ttyName.contains(u'/'))
        return {};
    // In sysfs this entry is a symbolic link to the driver's folder, so the last part of its
    // target is the name: a target ending in "drivers/ftdi_sio" gives "ftdi_sio".
    const QFileInfo driver(sysClassTty + u'/' + ttyName + QStringLiteral("/device/driver"));
    if (!driver.isSymLink())
        return {};
    return QFileInfo(driver.symLinkTarget()).fileName();
}

} // namespace quv
