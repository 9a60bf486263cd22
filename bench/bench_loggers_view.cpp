// Responsiveness of the GUI thread while the data loggers view refreshes eight simulated
// first-family loggers together: a 10 ms timer ticks on the GUI thread, and the longest gap
// between two ticks during the refresh is the figure.
#include "tests/support/EventLoop.h"
#include "bench/BenchLoggerSupport.h"
#include "gui/uFrameDatalogger.h"
#include "app/uGUIApplication.h"
#include "app/uMain.h"
#include "app/loggers/uViewDataloggers.h"
#include "comm/ubQuvPorts.h"
#include "control/ubController.h"
#include "core/ucQuvDlg.h"
#include "sim/SimQUVT2.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace quv;
using quvbench::BenchPorts;
using quvbench::allIdle;

namespace {

// Eight simulated loggers reach the main form through a substituted port source, and main waits
// until each has a filled tile before it measures ten refresh rounds. The refresh and the ticker
// share the GUI thread's event loop, so a handler that holds the thread delays the next tick and
// widens the gap. The form and the controller list are taken down before the simulators, which
// live until main returns.
constexpr int kLoggers = 8;
constexpr int kRounds = 10;
constexpr double kGoalMs = 50.0;

bool allTilesReady()
{
    // Fewer controllers than loggers means the search is still running; a tile that is absent or
    // has no main line text also counts as not ready.
    if (ControllerList().Count() != kLoggers)
        return false;
    for (int i = 0; i < ControllerList().Count(); ++i) {
        const TFrameDatalogger* tile = TViewDataloggers::TileOf(*ControllerList().getItem(i));
        if (!tile || tile->lblMainLine->text().isEmpty())
            return false;
    }
    return allIdle();
}

// The model is built on a reference to the logger, so it is declared second and destroyed first.
// Both sit on the heap, which keeps that reference valid when the vector moves its elements.
struct Simulated {
    std::unique_ptr<quvsim::SimLogger> logger;
    std::unique_ptr<quvsim::SimQUVT2> t2;
};

Simulated startLogger(std::uint32_t serial)
{
    quvsim::Persona persona;
    persona.serial = serial;
    Simulated s;
    s.logger = std::make_unique<quvsim::SimLogger>(persona);
    s.logger->addCommonCommands();
    s.t2 = std::make_unique<quvsim::SimQUVT2>(*s.logger);
    const std::string name = "Logger " + std::to_string(serial);
    s.t2->store.quvName.fill(' ');
    // At most 24 bytes are copied over the spaces: "Logger 2001" fills 11 and the rest stays
    // blank.
    std::memcpy(s.t2->store.quvName.data(), name.data(), std::min<std::size_t>(name.size(), 24));
    // Started last, so that the commands, model and name are in place before the first request.
    s.logger->start();
    return s;
}

void goal(const char* name, const char* op, double value, bool met)
{
    std::printf("goal %s %s %.0f %s\n", name, op, value, met ? "met" : "missed");
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    quvbench::useOwnHome(home);
    QApplication app(argc, argv);
    TScopedScriptedQuvDlg boxes;

    std::vector<Simulated> loggers;
    auto ports = std::make_shared<BenchPorts>();
    for (int i = 0; i < kLoggers; ++i) {
        loggers.push_back(startLogger(static_cast<std::uint32_t>(2001 + i)));
        const QString path = QString::fromStdString(loggers.back().logger->slavePath());
        ports->list.append(PortInfo{path, path, true});
    }
    QuvPortList().setPortSource(ports);

    auto main = std::make_unique<TMainForm>();
    main->setGUIApplication(TBaseGUIApplication::create<TGUIApplication>(*main));
    TViewDataloggers* view = main->GUIApp()->DataloggersView();
    main->GUIApp()->activateView(view);
    main->resize(1280, 800);
    main->show();
    if (!quvtest::spinUntil(&allTilesReady, 60000)) {
        std::fprintf(stderr, "bench_loggers_view: the loggers did not come up\n");
        return 1;
    }

    QElapsedTimer clock;
    clock.start();
    // -1 means that no tick has been seen yet, so there is nothing to measure a gap from.
    qint64 lastTick = -1;
    qint64 longestGap = 0;
    bool measuring = false;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (measuring && lastTick >= 0)
            longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });
    ticker.start();
    // The condition never holds, so this runs the event loop for the full 100 ms; measuring is
    // still off, and these ticks leave longestGap at 0.
    quvtest::spinUntil([] { return false; }, 100); // the ticker settles

    qint64 refreshNs = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Forgets the tick before the round, so the time between rounds is not taken for a gap;
        // the first tick of a round only sets the mark.
        lastTick = -1;
        measuring = true;
        const qint64 start = clock.nsecsElapsed();
        view->tmrGUILoggerUpdateStatesTimer();
        if (!quvtest::spinUntil(&allIdle, 30000)) {
            std::fprintf(stderr, "bench_loggers_view: a refresh did not end\n");
            return 1;
        }
        quvtest::spinUntil([] { return false; }, 20); // the last tile refresh is part of the round
        // The 20 ms wait above is inside this time, so the slowest round reads that much longer
        // than the refresh alone.
        refreshNs = std::max(refreshNs, clock.nsecsElapsed() - start);
        measuring = false;
    }
    ticker.stop();
    main.reset();
    ControllerList().clear();

    const double gapMs = static_cast<double>(longestGap) / 1e6;
    std::printf("figure refresh_loggers %d count\n", kLoggers);
    std::printf("figure refresh_longest_round %.1f ms\n", static_cast<double>(refreshNs) / 1e6);
    std::printf("figure refresh_longest_tick_gap %.1f ms\n", gapMs);
    // The comparison uses the unrounded gap: 50.04 ms prints as 50.0 yet misses the goal.
    goal("refresh_longest_tick_gap", "<=", kGoalMs, gapMs <= kGoalMs);
    return 0;
}
