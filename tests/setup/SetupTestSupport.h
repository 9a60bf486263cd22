#pragma once
// Shared by the setup tests: a driver for the modal dialogs the code under test opens,
// configuration files built by Python (base64 and zlib), not by our own code, and a simulated
// logger with its controller, tile and setup view.

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "control/ControlTestSupport.h"
#include "control/ubController.h"
#include "gui/uQUVFrame.h"
#include "sim/SimQUVT2.h"

#include <functional>
#include <memory>

namespace quvtest {

// Runs fn on the next modal dialog of class T as soon as it is shown (its exec() is running).
// The dialog must be closed by fn, or the exec() it runs in would wait.
template <class T>
void whenModal(std::function<void(T&)> fn)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, fn] {
        auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        fn(*dialog);
    });
    timer->start();
}

// The box with that text among the dialog's check boxes, or none.
inline QCheckBox* boxWithText(const QWidget& dialog, const QString& text)
{
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
        if (box->text() == text)
            return box;
    return nullptr;
}

// Writes a configuration file: Base64 of the INI bytes (lines of 76 characters, CR LF between
// them), then the CRC-32 of the bytes, little-endian; with a broken checksum when asked.
inline bool writeConfigFile(const QString& path, const QByteArray& ini, bool breakChecksum = false)
{
    const QString script = QStringLiteral(
        "import base64, binascii, struct, sys\n"
        "data = sys.stdin.buffer.read()\n"
        "text = base64.b64encode(data).decode()\n"
        "lines = '\\r\\n'.join(text[i:i + 76] for i in range(0, len(text), 76))\n"
        "crc = binascii.crc32(data) ^ (1 if sys.argv[2] == '1' else 0)\n"
        "open(sys.argv[1], 'wb').write(lines.encode() + struct.pack('<I', crc))\n");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), script, path, breakChecksum ? QStringLiteral("1") : QStringLiteral("0")});
    if (!python.waitForStarted(10000))
        return false;
    python.write(ini);
    python.closeWriteChannel();
    return python.waitForFinished(20000) && python.exitCode() == 0 && QFile::exists(path);
}

// Two temperature channels of one measuring task, and the logger's name (either family's
// simulated logger).
inline void describeSimLogger(quvsim::SimQUVT2& logger, const char* name, const char* taskName)
{
    logger.store.quvName = padded<24>(name);
    logger.store.channels.assign(2, {});
    for (auto& channel : logger.store.channels)
        for (auto& level : channel.level) {
            level.name = padded<6>("Temp");
            level.unit = padded<6>("C");
        }
    quvsim::T2Task task;
    task.id = 1;
    task.channelCount = 2;
    task.name = padded<8>(taskName);
    logger.store.tasks = {task};
}

// The controller of the simulated logger in the global list, with a link quick to give up.
template <class C>
C* controllerOfSimLogger(const quvsim::SimLogger& sim, std::uint16_t deviceClass, std::uint16_t version,
                         std::uint32_t serial)
{
    quv::TQuvPort port;
    port.comport = QString::fromStdString(sim.slavePath());
    port.id_class = deviceClass;
    port.id_ver_pc = version;
    port.id_sn = serial;
    bool isNew = false;
    auto* controller = dynamic_cast<C*>(quv::ControllerList().addQuv(port, isNew, false));
    if (!controller)
        return nullptr;
    quv::TLinkTiming timing;
    timing.readTimeoutConstantMs = 200;
    timing.fallbackWaitMs = 40;
    timing.reopenWaitMs = 5;
    controller->Transfer()->setTiming(timing);
    return controller;
}

// The controller's tile and setup view (of class View) in the window, known to its GUI holder.
template <class View>
View* setupFramesOf(QWidget& window, quv::TController& controller, QObject*& tile)
{
    tile = controller.GUI()->getREF_LoggerFrame()(&window, controller);
    controller.GUI()->setDatalogger(tile);
    auto* view = quv::TQUVFrame::create<View>(&window, &controller);
    controller.GUI()->setSetup(view);
    return view;
}

} // namespace quvtest
