// Start-up in process, offscreen, up to the main window shown (the 200 ms pause included, no
// web request): the time and the resident memory afterwards, and the time of each step, the
// application object's construction first (the hidden window's preparation runs within the
// pause: its own figure says how much of the 200 ms it takes); then the same for an ordinary
// start (the second, in the same home). Each step's processor time on the GUI thread is printed
// beside it: on a loaded machine the two part, and the gap is time spent waiting.
// bench-links: quv_app

#include "app/uMain.h"
#include "app/uStartup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>
#include <ctime>
#include <string_view>
#include <utility>
#include <vector>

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

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The program's start-up with each step's time taken.
class TimedStartup : public quv::TQuvoraStartup {
public:
    std::vector<std::pair<const char*, double>> steps;
    std::vector<std::pair<const char*, double>> cpuSteps;

    void initialiseApplication() override
    {
        timed("initialise_application", [&] { TQuvoraStartup::initialiseApplication(); });
    }
    void settleInstallState() override { timed("install_state", [&] { TQuvoraStartup::settleInstallState(); }); }
    void showSplash() override { timed("splash", [&] { TQuvoraStartup::showSplash(); }); }
    void createForms() override { timed("forms", [&] { TQuvoraStartup::createForms(); }); }
    void createGUIApplication() override { timed("views", [&] { TQuvoraStartup::createGUIApplication(); }); }
    void pauseForEarlyMessages() override { timed("pause", [&] { TQuvoraStartup::pauseForEarlyMessages(); }); }
    void prepareWhilePausing() override
    {
        timed("pause_preparation", [&] { TQuvoraStartup::prepareWhilePausing(); });
    }
    void activateWelcomeView() override { timed("first_view", [&] { TQuvoraStartup::activateWelcomeView(); }); }
    void freeSplash() override { timed("free_splash", [&] { TQuvoraStartup::freeSplash(); }); }
    void showMainWindow() override { timed("main_window", [&] { TQuvoraStartup::showMainWindow(); }); }

private:
    template <class Step>
    void timed(const char* name, Step step)
    {
        QElapsedTimer t;
        const double cpuBefore = threadCpuMs();
        t.start();
        step();
        steps.emplace_back(name, static_cast<double>(t.nsecsElapsed()) / 1e6);
        cpuSteps.emplace_back(name, threadCpuMs() - cpuBefore);
    }
};

} // namespace

// The bench starts itself once more with this argument, in the home the first start left behind:
// an ordinary start, as every start after the first is (no settings or cache to create).
constexpr std::string_view kOrdinaryStart = "--ordinary-start";

int main(int argc, char** argv)
{
    const bool ordinary = argc > 1 && std::string_view(argv[1]) == kOrdinaryStart;
    const char* figure = ordinary ? "startup_ordinary" : "startup";
    // A home of its own: the bench never touches the user's configuration.
    std::optional<QTemporaryDir> home;
    if (!ordinary) {
        home.emplace();
        qputenv("HOME", home->path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home->path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (home->path() + "/data").toUtf8());
        qputenv("XDG_RUNTIME_DIR", home->path().toUtf8());
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    const double appMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    int code = 0;
    double ms = 0;
    double rss = 0;
    double firstPaintMs = 0; // the events after the window is shown: its first paint above all
    std::vector<std::pair<const char*, double>> steps;
    std::vector<std::pair<const char*, double>> cpuSteps;
    {
        TimedStartup startup;
        code = quv::RunStartup(startup, false);
        const qint64 shownNs = clock.nsecsElapsed();
        QApplication::processEvents();
        firstPaintMs = static_cast<double>(clock.nsecsElapsed() - shownNs) / 1e6;
        ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        rss = residentMiB();
        steps = startup.steps;
        cpuSteps = startup.cpuSteps;
        startup.finish();
    }
    std::printf("figure %s_step_application %.1f ms\n", figure, appMs);
    for (const auto& [name, stepMs] : steps)
        std::printf("figure %s_step_%s %.1f ms\n", figure, name, stepMs);
    for (const auto& [name, cpuMs] : cpuSteps)
        std::printf("figure %s_step_%s_cpu %.1f ms\n", figure, name, cpuMs);
    std::printf("figure %s_step_first_paint %.1f ms\n", figure, firstPaintMs);
    std::printf("figure %s_time %.1f ms\n", figure, ms);
    // The start-up order waits a fixed 200 ms for the first port probes before the window may
    // appear: what is left of the goal for everything else.
    double pauseMs = 0;
    for (const auto& [name, stepMs] : steps)
        if (std::string_view(name) == "pause")
            pauseMs = stepMs;
    std::printf("figure %s_time_past_pause %.1f ms\n", figure, ms - pauseMs);
    std::printf("figure %s_rss %.1f MiB\n", figure, rss);
    if (ordinary)
        return code;
    // The goals hold for the first start, which also creates the settings and the cache.
    std::printf("goal startup_time <= 300 ms %s\n", ms <= 300.0 ? "met" : "missed");
    std::printf("goal startup_rss <= 60 MiB %s\n", rss <= 60.0 ? "met" : "missed");
    std::fflush(stdout);
    const int again = QProcess::execute(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kOrdinaryStart)});
    return code != 0 ? code : again;
}
