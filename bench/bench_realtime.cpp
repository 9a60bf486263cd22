// The whole live road: eight simulated loggers (four of each family, eight channels each) on
// pseudo-terminals, found by the data loggers view, opened in the live view through its
// real-time command, and refreshed every second of an injected clock for one simulated hour:
// each tick starts the refresh orders through the controllers, their workers talk to the
// simulators over the serial link, and the completions reach the viewer, which appends the
// points, updates monitors and grid cells and redraws the chart at the screen's pace, with the
// channel grid shown. Figures: the GUI thread's longest single event (its longest stall), its
// CPU share of each one-second interval in the steady state (the last sixth of the run), and the
// slowest refresh from its tick to the last completion. "bench_realtime <ticks> [table]" runs a
// shorter hour, or with the value table shown instead of the chart.
#include "tests/support/EventLoop.h"
#include "bench/BenchLoggerSupport.h"
#include "app/uGUIApplication.h"
#include "app/uMain.h"
#include "app/loggers/uViewDataloggers.h"
#include "app/viewer/uViewViewer.h"
#include "app/viewer/uViewerChart.h"
#include "comm/ubQuvPorts.h"
#include "control/uControlHooks.h"
#include "control/ubController.h"
#include "core/ubQUVChannel.h"
#include "core/ubQuvID.h"
#include "core/ucQuvDlg.h"
#include "sim/SimQUVN4.h"
#include "sim/SimQUVT2.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <memory>
#include <vector>

using namespace quv;
using quvbench::BenchPorts;
using quvbench::allIdle;

namespace {

constexpr int kLoggers = 8;
constexpr int kChannels = 8;
constexpr int kTicks = 3600;
constexpr std::int64_t kSecondNs = 1'000'000'000;
constexpr double kIntervalMs = 1000.0;
constexpr double kStallGoalMs = 30.0;
constexpr double kCpuGoalPercent = 5.0;

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Times every event the GUI thread handles at the top level: the longest is its longest stall.
class TimedApplication final : public QApplication {
public:
    using QApplication::QApplication;
    bool measuring = false;
    double longestMs = 0;
    QString longestWhat;  // receiver and event type of the longest
    // The same by the thread's own processor time: what the event cost without the time the
    // loaded machine kept the thread waiting.
    double longestCpuMs = 0;
    QString longestCpuWhat;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (FDepth > 0 || QThread::currentThread() != thread())
            return nested(receiver, event);
        QElapsedTimer timer;
        timer.start();
        const double cpu0 = threadCpuSeconds();
        const int type = event->type();  // the event may be gone once handled
        const char* receiverClass = receiver->metaObject()->className();
        const bool result = nested(receiver, event);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        const double cpuMs = (threadCpuSeconds() - cpu0) * 1e3;
        const auto what = [&] { return QStringLiteral("%1 event %2").arg(QString::fromLatin1(receiverClass)).arg(type); };
        if (measuring && ms > longestMs) {
            longestMs = ms;
            longestWhat = what();
        }
        if (measuring && cpuMs > longestCpuMs) {
            longestCpuMs = cpuMs;
            longestCpuWhat = what();
        }
        return result;
    }

private:
    bool nested(QObject* receiver, QEvent* event)
    {
        const bool gui = QThread::currentThread() == thread();
        const bool paint = gui && measuring && event->type() == QEvent::Paint;
        const char* receiverClass = receiver->metaObject()->className();
        QElapsedTimer timer;
        timer.start();
        FDepth += gui ? 1 : 0;
        const bool result = QApplication::notify(receiver, event);
        FDepth -= gui ? 1 : 0;
        if (paint) {
            auto& [longest, total] = paints[receiverClass];
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            longest = std::max(longest, ms);
            total += ms;
        }
        return result;
    }

public:
    // Paint events by widget class: the longest and the sum, for a closer look.
    std::map<std::string, std::pair<double, double>> paints;

private:
    int FDepth = 0;
};

struct Simulated {
    std::unique_ptr<quvsim::SimLogger> logger;
    std::unique_ptr<quvsim::SimQUVT2> model;  // a SimQUVN4 for the second family
};

template <std::size_t N>
void setText(std::array<std::uint8_t, N>& field, const std::string& text)
{
    field.fill(' ');
    std::memcpy(field.data(), text.data(), std::min(N, text.size()));
}

Simulated startLogger(bool secondFamily, std::uint32_t serial)
{
    quvsim::Persona persona;
    persona.serial = serial;
    if (secondFamily) {
        persona.classId = MCLASS_QUVN4;
        persona.version = MakeID(2, 24);
    }
    Simulated s;
    s.logger = std::make_unique<quvsim::SimLogger>(persona);
    s.logger->addCommonCommands();
    if (secondFamily)
        s.model = std::make_unique<quvsim::SimQUVN4>(*s.logger);
    else
        s.model = std::make_unique<quvsim::SimQUVT2>(*s.logger);
    quvsim::T2Store& store = s.model->store;
    setText(store.quvName, "Logger " + std::to_string(serial));
    store.channels.assign(kChannels, {});
    for (int k = 0; k < kChannels; ++k) {
        quvsim::T2Channel& channel = store.channels[static_cast<std::size_t>(k)];
        for (auto& level : channel.level) {
            setText(level.name, "Ch" + std::to_string(k + 1));
            setText(level.unit, "C");
        }
        channel.measValue = std::bit_cast<std::uint32_t>(20.f + float(k));
    }
    quvsim::T2Task task;
    task.id = 1;
    task.channelCount = kChannels;
    setText(task.name, "Climate");
    store.tasks = {task};
    s.logger->start();
    return s;
}

bool allReady()
{
    if (ControllerList().Count() != kLoggers)
        return false;
    for (int i = 0; i < ControllerList().Count(); ++i)
        if (ControllerList().getItem(i)->QUV()->Channels().Count() < kChannels)
            return false;
    return allIdle();
}

// The channel wizard as a user who ticks every channel of every logger asked for.
int tickAllChannels()
{
    for (int i = 0; i < ControllerList().Count(); ++i) {
        TController* c = ControllerList().getItem(i);
        if (!c->RTSelected())
            continue;
        for (int k = 0; k < c->QUV()->Channels().Count(); ++k)
            c->QUV()->Channels()[k].RTSelected = true;
    }
    return 1;
}

std::int64_t fewestPoints()
{
    std::int64_t fewest = INT64_MAX;
    for (const auto& list : ViewerLoggerList())
        for (const auto& sensor : list->Sensors)
            fewest = std::min(fewest, sensor->Points.size());
    return ViewerLoggerList().empty() ? 0 : fewest;
}

// Waits in the event loop (not spinning, so that the GUI thread's CPU is its own work) until
// done() holds; false after timeoutMs.
template <class Done>
bool waitFor(Done done, int timeoutMs)
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, [&] { loop.exit(1); });
    poll.start();
    return done() || loop.exec() == 0;
}

void goal(const char* name, const char* op, double value, bool met)
{
    std::printf("goal %s %s %g %s\n", name, op, value, met ? "met" : "missed");
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    quvbench::useOwnHome(home);
    TimedApplication app(argc, argv);
    TScopedScriptedQuvDlg boxes;
    const int ticks = argc > 1 ? std::max(60, std::atoi(argv[1])) : kTicks;
    const bool table = argc > 2 && std::strcmp(argv[2], "table") == 0;

    std::vector<Simulated> loggers;
    auto ports = std::make_shared<BenchPorts>();
    for (int i = 0; i < kLoggers; ++i) {
        loggers.push_back(startLogger(i % 2 == 1, static_cast<std::uint32_t>(6001 + i)));
        const QString path = QString::fromStdString(loggers.back().logger->slavePath());
        ports->list.append(PortInfo{path, path, true});
    }
    QuvPortList().setPortSource(ports);

    auto main = std::make_unique<TMainForm>();
    main->setGUIApplication(TBaseGUIApplication::create<TGUIApplication>(*main));
    auto* gui = static_cast<TGUIApplication*>(main->GUIApp());
    TViewDataloggers* view = gui->DataloggersView();
    gui->activateView(view);
    main->resize(1600, 1000);
    main->show();
    if (!quvtest::spinUntil(&allReady, 120000)) {
        std::fprintf(stderr, "bench_realtime: the loggers did not come up\n");
        return 1;
    }

    // Opened as the user does: every logger selected, the real-time command, every channel ticked.
    std::int64_t now = 814'753'800'000'000'000;
    TViewViewer* viewer = gui->ViewerView();
    viewer->setClock([&now] { return now; });
    ControlHooks().selectRealTimeChannelsWizard = &tickAllChannels;
    for (int i = 0; i < ControllerList().Count(); ++i)
        ControllerList().getItem(i)->setSelected(true);
    view->btnViewRealTimeClick();
    if (!quvtest::spinUntil([] { return fewestPoints() > 0 && allIdle(); }, 60000)) {
        std::fprintf(stderr, "bench_realtime: the live view did not open\n");
        return 1;
    }
    ControlHooks().selectRealTimeChannelsWizard = nullptr;
    // The ticks come from the loop below, on the injected clock.
    viewer->Action("swtRTSettingsActive")->setChecked(false);
    if (table)
        viewer->Action("btnShowGrid")->trigger();
    quvtest::spinFor(300);

    const auto n = static_cast<size_t>(ticks);
    std::vector<double> cpu(n), refresh(n);
    int late = 0;
    app.measuring = true;
    for (int t = 0; t < ticks; ++t) {
        now += kSecondNs;
        const std::int64_t before = fewestPoints();
        const std::int64_t redraws = viewer->LiveRedrawCount();
        QElapsedTimer tick;
        tick.start();
        const double c0 = threadCpuSeconds();
        QTimer::singleShot(0, viewer, [viewer] { viewer->timRTRefreshTimer(); });
        const bool inTime = waitFor([&] { return fewestPoints() > before; }, int(kIntervalMs));
        refresh[size_t(t)] = double(tick.nsecsElapsed()) / 1e6;
        late += inTime ? 0 : 1;
        waitFor([&] { return fewestPoints() > before && allIdle(); }, 30000);
        waitFor([&] { return viewer->LiveRedrawCount() > redraws; }, 1000);  // the frame's redraw
        cpu[size_t(t)] = threadCpuSeconds() - c0;
    }
    app.measuring = false;

    const int steady = std::max(1, ticks / 6);
    double steadyCpu = 0;
    for (int t = ticks - steady; t < ticks; ++t)
        steadyCpu += cpu[size_t(t)];
    const double cpuPercent = steadyCpu / steady / (kIntervalMs / 1000.0) * 100.0;
    std::vector<double> sorted = refresh;
    std::sort(sorted.begin(), sorted.end());
    const double slowest = sorted.back();
    std::printf("figure loggers %d count\n", kLoggers);
    std::printf("figure channels_per_logger %d count\n", kChannels);
    std::printf("figure points_per_channel %lld points\n", static_cast<long long>(fewestPoints()));
    std::printf("figure mode %s\n", table ? "table" : "chart");
    std::printf("figure refresh_median_ms %.2f ms\n", sorted[sorted.size() / 2]);
    std::printf("figure refresh_slowest_ms %.2f ms\n", slowest);
    std::printf("figure refreshes_late %d ticks\n", late);
    std::printf("figure full_redraws %lld redraws\n", static_cast<long long>(viewer->ChartMain()->FullRedraws()));
    if (qEnvironmentVariableIsSet("QUV_BENCH_SLOW")) {
        std::fprintf(stderr, "longest: %s; by processor time: %s\n", qPrintable(app.longestWhat),
                     qPrintable(app.longestCpuWhat));
        for (const auto& [name, times] : app.paints)
            std::fprintf(stderr, "paint %s: longest %.2f ms, total %.1f ms\n", name.c_str(), times.first, times.second);
    }
    std::printf("figure gui_stall_max_ms %.2f ms\n", app.longestMs);
    std::printf("figure gui_stall_max_cpu_ms %.2f ms\n", app.longestCpuMs);
    std::printf("figure gui_cpu_steady %.2f %%\n", cpuPercent);
    goal("gui_stall_max_ms", "<=", kStallGoalMs, app.longestMs <= kStallGoalMs);
    goal("gui_cpu_steady", "<=", kCpuGoalPercent, cpuPercent <= kCpuGoalPercent);
    goal("refresh_slowest_ms", "<=", kIntervalMs, late == 0);
    main.reset();
    ControllerList().clear();
    return 0;
}
