#pragma once
// The list of serial ports the program may look at, and which of them belong to a USB-serial
// adapter of the kind the loggers use. Discovery and the port watcher take the list from a
// PortSource, so that tests can hand in pseudo-terminals.

#include <QList>
#include <QString>
#include <QStringList>

namespace quv {

struct PortInfo {
    QString name;         // what the port list and the controllers call the port ("ttyUSB0", "COM7")
    QString path;         // the device path the system reports ("/dev/ttyUSB0")
    bool adapter = false; // a logger adapter port: the only kind that is ever probed

    friend bool operator==(const PortInfo&, const PortInfo&) = default;
};

class PortSource {
public:
    virtual ~PortSource() = default;
    // Every serial port present now, adapter or not. Called on the GUI thread, and by a port
    // list's prefetch on a worker thread while the GUI thread does other work.
    virtual QList<PortInfo> ports() const = 0;
};

// The ports of the system (QSerialPortInfo). A port counts as an adapter port when its USB vendor
// id is 0x0403 or its driver is ftdi_sio; the extra ports (device paths) count as adapter ports
// while their device exists. Nothing else is probed: probing unknown serial devices blindly can
// disturb them.
class SerialPortSource : public PortSource {
public:
    explicit SerialPortSource(QStringList extraPorts = {});
    QList<PortInfo> ports() const override;

private:
    QStringList extraPorts_;
};

// The extra ports named by the environment variable QUVORA_EXTRA_PORTS.
QStringList extraPortsFromEnvironment();
// Splits a list of paths at ':' (';' on Windows); empty parts are dropped.
QStringList splitExtraPorts(const QString& list);

// The kernel driver bound to a tty ("ftdi_sio"), or empty. sysClassTty is the folder of the tty
// class in sysfs.
QString ttyDriverName(const QString& ttyName, const QString& sysClassTty = QStringLiteral("/sys/class/tty"));

} // namespace quv
