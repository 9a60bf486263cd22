// The whole live road: eight simulated loggers (four of each family, eight channels each) on
// pseudo-terminals, found by the data loggers view, opened in the live view through its
// real-time command, and refreshed every second of an injected clock for one simulated hour:
// each tick starts the refresh orders through the controllers, their workers talk to the
// simulators over the serial link, and the completions reach the viewer, which appends the
// points, updates monitors and grid cells and redraws the chart at the screen's pace, with the
// channel grid shown. Figures: the GUI thread's longest single event (its longest stall, in wall
// time, as a user waits it), beside it that event's own processor time, how often the scheduler
// preempted it and how often it waited of its own, and how late a plain thread of ours woke
// meanwhile (the delay the loaded machine adds, which no code removes); the GUI thread's CPU share
// of each one-second interval in the steady state (the last sixth of the run); and the slowest
// refresh from its tick to the last completion. "bench_realtime <ticks> [table]" runs a shorter
// hour, or with the value table shown instead of the chart; QUV_BENCH_SLOW=1 adds the cost of
// each kind of event and the longest events with their tick.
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
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <memory>
#include <thread>
#include <typeinfo>
#include <vector>

#include <cxxabi.h>
#include <sys/resource.h>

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

// The receiver's own class, also where it declares no meta-object of its own.
std::string className(const QObject& object)
{
    const char* mangled = typeid(object).name();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && plain ? plain : mangled;
    std::free(plain);
    return name.starts_with("quv::") ? name.substr(5) : name;
}

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

struct ThreadTimes {
    double cpuSeconds = 0;
    long involuntarySwitches = 0;  // times the scheduler took the processor away from the thread
    long waits = 0;                // times the thread waited of its own (a lock, a page from disk)
};

ThreadTimes threadTimes()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {threadCpuSeconds(), usage.ru_nivcsw, usage.ru_nvcsw};
}

// What one kind of event cost the GUI thread: by wall time (what a user waits) and by the
// thread's own processor time (what our code spent).
struct HandlerCost {
    long count = 0;
    double totalMs = 0;
    double totalCpuMs = 0;
    double longestMs = 0;
    double longestCpuMs = 0;
};

// Times every event the GUI thread handles at the top level: the longest is its longest stall.
class TimedApplication final : public QApplication {
public:
    using QApplication::QApplication;
    bool measuring = false;
    double longestMs = 0;
    QString longestWhat;  // receiver and event type of the longest
    // What the longest event cost in processor time, and how often the scheduler preempted the
    // thread during it: the rest of its wall time was spent waiting for a processor.
    double longestOwnCpuMs = 0;
    long longestPreempted = 0;
    long longestWaits = 0;
    // The same by the thread's own processor time: what the event cost without the time the
    // loaded machine kept the thread waiting.
    double longestCpuMs = 0;
    QString longestCpuWhat;
    // A handler may name itself for the figures (the bench's tick does), as a timer's receiver
    // does not say whose timer it is.
    const char* label = nullptr;
    // The live chart's redraw count: an event that raised it was the redraw.
    std::function<std::int64_t()> redraws;
    std::map<std::string, HandlerCost> handlers;
    // The longest events with the tick they came in, to tell a first-time cost from a steady one.
    struct Stall {
        double ms;
        double cpuMs;
        int tick;
        std::string what;
    };
    std::vector<Stall> longest;
    int tick = -1;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (QThread::currentThread() != thread() || FDepth > 0)
            return nested(receiver, event);
        QElapsedTimer timer;
        timer.start();
        const ThreadTimes t0 = threadTimes();
        const int type = event->type();  // the event may be gone once handled
        const std::string receiverClass = className(*receiver);
        label = nullptr;
        const std::int64_t redrawsBefore = redraws ? redraws() : 0;
        const bool result = nested(receiver, event);
        if (!label && redraws && redraws() != redrawsBefore)
            label = "the chart's redraw";
        if (!measuring)
            return result;
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        const ThreadTimes t1 = threadTimes();
        const double cpuMs = (t1.cpuSeconds - t0.cpuSeconds) * 1e3;
        const QString what = label ? QString::fromLatin1(label)
                                   : QStringLiteral("%1 event %2").arg(QString::fromStdString(receiverClass)).arg(type);
        HandlerCost& cost = handlers[what.toStdString()];
        ++cost.count;
        cost.totalMs += ms;
        cost.totalCpuMs += cpuMs;
        cost.longestMs = std::max(cost.longestMs, ms);
        cost.longestCpuMs = std::max(cost.longestCpuMs, cpuMs);
        noteStall({ms, cpuMs, tick, what.toStdString()});
        if (ms > longestMs) {
            longestMs = ms;
            longestWhat = what;
            longestOwnCpuMs = cpuMs;
            longestPreempted = t1.involuntarySwitches - t0.involuntarySwitches;
            longestWaits = t1.waits - t0.waits;
        }
        if (cpuMs > longestCpuMs) {
            longestCpuMs = cpuMs;
            longestCpuWhat = what;
        }
        return result;
    }

private:
    void noteStall(Stall stall)
    {
        constexpr size_t kKept = 8;
        if (longest.size() == kKept && stall.ms <= longest.back().ms)
            return;
        longest.insert(std::upper_bound(longest.begin(), longest.end(), stall,
                                        [](const Stall& a, const Stall& b) { return a.ms > b.ms; }),
                       std::move(stall));
        if (longest.size() > kKept)
            longest.pop_back();
    }

    bool nested(QObject* receiver, QEvent* event)
    {
        // The depth is the GUI thread's alone: a worker's event must not even write it back.
        if (QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        const bool paint = measuring && event->type() == QEvent::Paint;
        const char* receiverClass = receiver->metaObject()->className();
        QElapsedTimer timer;
        timer.start();
        struct Depth {
            int& depth;
            ~Depth() { --depth; }
        } const depth{++FDepth};
        const bool result = QApplication::notify(receiver, event);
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

// A plain thread that asks to wake every two milliseconds and notes how late it wakes: what the
// machine's scheduler alone delays a thread by, which no code of ours can remove.
class SchedulingProbe {
public:
    SchedulingProbe()
        : FThread([this] { run(); })
    {
    }
    ~SchedulingProbe() { stop(); }

    std::vector<double> stop()
    {
        FRunning = false;
        if (FThread.joinable())
            FThread.join();
        return FLateMs;
    }

private:
    void run()
    {
        constexpr long kPeriodNs = 2'000'000;
        timespec target{};
        clock_gettime(CLOCK_MONOTONIC, &target);
        while (FRunning) {
            target.tv_nsec += kPeriodNs;
            if (target.tv_nsec >= 1'000'000'000) {
                target.tv_nsec -= 1'000'000'000;
                ++target.tv_sec;
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &target, nullptr);
            timespec woke{};
            clock_gettime(CLOCK_MONOTONIC, &woke);
            const double late = double(woke.tv_sec - target.tv_sec) * 1e3 + double(woke.tv_nsec - target.tv_nsec) / 1e6;
            FLateMs.push_back(late);
            // After a long delay the missed wake-ups are not made up for.
            if (late > 2.0)
                target = woke;
        }
    }

    std::atomic<bool> FRunning{true};
    std::vector<double> FLateMs;
    std::thread FThread;
};

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(fraction * double(values.size())))];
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
    app.redraws = [viewer] { return viewer->LiveRedrawCount(); };
    app.measuring = true;
    SchedulingProbe probe;
    for (int t = 0; t < ticks; ++t) {
        app.tick = t;
        now += kSecondNs;
        const std::int64_t before = fewestPoints();
        const std::int64_t redraws = viewer->LiveRedrawCount();
        QElapsedTimer tick;
        tick.start();
        const double c0 = threadCpuSeconds();
        QTimer::singleShot(0, viewer, [viewer, &app] {
            viewer->timRTRefreshTimer();
            app.label = "the tick's refresh orders";
        });
        const bool inTime = waitFor([&] { return fewestPoints() > before; }, int(kIntervalMs));
        refresh[size_t(t)] = double(tick.nsecsElapsed()) / 1e6;
        late += inTime ? 0 : 1;
        waitFor([&] { return fewestPoints() > before && allIdle(); }, 30000);
        waitFor([&] { return viewer->LiveRedrawCount() > redraws; }, 1000);  // the frame's redraw
        cpu[size_t(t)] = threadCpuSeconds() - c0;
    }
    app.measuring = false;
    const std::vector<double> schedulerLate = probe.stop();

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
        std::vector<std::pair<std::string, HandlerCost>> costs(app.handlers.begin(), app.handlers.end());
        std::sort(costs.begin(), costs.end(), [](const auto& a, const auto& b) { return a.second.longestMs > b.second.longestMs; });
        costs.resize(std::min<size_t>(costs.size(), 12));
        std::fprintf(stderr, "%-48s %8s %10s %10s %10s %10s\n", "handler", "count", "max ms", "max cpu", "total ms",
                     "total cpu");
        for (const auto& [name, c] : costs)
            std::fprintf(stderr, "%-48s %8ld %10.2f %10.2f %10.1f %10.1f\n", name.c_str(), c.count, c.longestMs,
                         c.longestCpuMs, c.totalMs, c.totalCpuMs);
        for (const auto& stall : app.longest)
            std::fprintf(stderr, "long event at tick %d: %s, %.2f ms, %.2f ms processor\n", stall.tick,
                         stall.what.c_str(), stall.ms, stall.cpuMs);
        for (const auto& [name, times] : app.paints)
            std::fprintf(stderr, "paint %s: longest %.2f ms, total %.1f ms\n", name.c_str(), times.first, times.second);
    }
    // The stall a user sees is the wall time; beside it what that event cost in processor time,
    // how often the scheduler preempted it, and how late a plain thread woke meanwhile.
    std::printf("figure gui_stall_max_ms %.2f ms\n", app.longestMs);
    std::printf("figure gui_stall_max_own_cpu_ms %.2f ms\n", app.longestOwnCpuMs);
    std::printf("figure gui_stall_max_preempted %ld switches\n", app.longestPreempted);
    std::printf("figure gui_stall_max_waits %ld waits\n", app.longestWaits);
    std::printf("figure gui_stall_max_cpu_ms %.2f ms\n", app.longestCpuMs);
    std::printf("figure scheduler_late_p99_ms %.2f ms\n", percentile(schedulerLate, 0.99));
    std::printf("figure scheduler_late_max_ms %.2f ms\n", percentile(schedulerLate, 1.0));
    std::printf("figure gui_cpu_steady %.2f %%\n", cpuPercent);
    goal("gui_stall_max_ms", "<=", kStallGoalMs, app.longestMs <= kStallGoalMs);
    goal("gui_cpu_steady", "<=", kCpuGoalPercent, cpuPercent <= kCpuGoalPercent);
    goal("refresh_slowest_ms", "<=", kIntervalMs, late == 0);
    main.reset();
    ControllerList().clear();
    return 0;
}
