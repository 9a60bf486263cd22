// Start-up in process, offscreen, up to the main window shown (the 200 ms pause included, no
// web request): the time and the resident memory afterwards.
// bench-links: quv_app

#include "app/uMain.h"
#include "app/uStartup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

namespace {

double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // A home of its own: the bench never touches the user's configuration.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    int code = 0;
    double ms = 0;
    double rss = 0;
    {
        quv::TQuvoraStartup startup;
        code = quv::RunStartup(startup, false);
        QApplication::processEvents();
        ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        rss = residentMiB();
        startup.finish();
    }
    std::printf("figure startup_time %.1f ms\n", ms);
    std::printf("figure startup_rss %.1f MiB\n", rss);
    std::printf("goal startup_time <= 300 ms %s\n", ms <= 300.0 ? "met" : "missed");
    std::printf("goal startup_rss <= 60 MiB %s\n", rss <= 60.0 ? "met" : "missed");
    return code;
}
