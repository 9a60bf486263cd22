#pragma once
// Shared by the setup tests: a driver for the modal dialogs the code under test opens, and
// configuration files built by Python (base64 and zlib), not by our own code.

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

} // namespace quvtest
