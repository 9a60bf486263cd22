// The live view of 8 loggers with 8 channels each, refreshed every second for one simulated hour
// on an injected clock: per tick the completions of all loggers reach the viewer (points,
// monitors, grid cells) and the chart is redrawn once, as the frame timer would (drawing only the
// new points while the axes stay). Measures the GUI thread's longest stall per tick and its CPU
// share of the one-second interval.
#include "app/viewer/uViewViewer.h"
#include "app/viewer/uViewerChart.h"
#include "control/uControllerQUVT2.h"
#include "control/uQUVT2.h"
#include "control/ubController.h"
#include "core/ubQUVChannel.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

using namespace quv;

namespace {

constexpr int kLoggers = 8;
constexpr int kChannels = 8;
constexpr int kTicks = 3600;
constexpr std::int64_t kSecondNs = 1'000'000'000;

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

TController* addLogger(std::uint32_t serial)
{
    auto owner = TBaseController::create<TControllerQUVT2>(false);
    TController* c = owner.get();
    c->QUV()->SN = serial;
    c->QuvPort().id_sn = serial;
    for (int k = 0; k < kChannels; ++k) {
        auto* channel = c->QUV()->Channels().addNew<TChannelQUVT2>();
        channel->Enabled = true;
        channel->RTSelected = true;
        channel->Info.sName = QStringLiteral("Channel %1").arg(k + 1);
        channel->Info.sUnit = QStringLiteral("°C");
    }
    ControllerList().add(std::move(owner));
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<TController*> loggers;
    for (int i = 0; i < kLoggers; ++i)
        loggers.push_back(addLogger(40001 + i));

    std::int64_t now = 814'753'800'000'000'000;
    auto viewer = std::unique_ptr<TViewViewer>(TQUVFrame::create<TViewViewer>(nullptr, nullptr));
    viewer->setClock([&now] { return now; });
    viewer->resize(1600, 1000);
    viewer->show();
    viewer->InitializeRT();
    // The completions come from the loop below, not from orders.
    viewer->Action("swtRTSettingsActive")->setChecked(false);
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents();

    // A shorter run for a quick look: bench_realtime <ticks>.
    const int ticks = argc > 1 ? std::max(60, std::atoi(argv[1])) : kTicks;
    const auto n = static_cast<size_t>(ticks);
    std::vector<double> wall(n), cpu(n), redraw(n);
    for (int t = 0; t < ticks; ++t) {
        now += kSecondNs;
        QElapsedTimer tick;
        tick.start();
        const double c0 = threadCpuSeconds();
        for (int i = 0; i < kLoggers; ++i) {
            for (int k = 0; k < kChannels; ++k)
                loggers[size_t(i)]->QUV()->Channels()[k].fValue = float(20 + 5 * std::sin(t / 60.0 + i + k));
            viewer->orderFinished(loggers[size_t(i)], orderUpdateSensorData, false, 0);
        }
        QElapsedTimer drawing;
        drawing.start();
        viewer->FlushLiveRedraw();
        viewer->ChartMain()->repaint();
        QCoreApplication::processEvents();
        redraw[size_t(t)] = double(drawing.nsecsElapsed()) / 1e6;
        cpu[size_t(t)] = threadCpuSeconds() - c0;
        wall[size_t(t)] = double(tick.nsecsElapsed()) / 1e6;
    }

    const double stallMs = *std::max_element(wall.begin(), wall.end());
    if (qEnvironmentVariableIsSet("QUV_BENCH_SLOW"))  // the slow ticks, for a closer look
        for (int t = 0; t < ticks; ++t)
            if (wall[size_t(t)] > 25)
                std::fprintf(stderr, "tick %d: %.1f ms\n", t, wall[size_t(t)]);
    // Steady state: the last sixth of the run (ten minutes of an hour).
    const int steady = ticks / 6;
    double steadyCpu = 0;
    for (int t = ticks - steady; t < ticks; ++t)
        steadyCpu += cpu[size_t(t)];
    const double cpuPercent = steadyCpu / steady * 100.0;  // share of each 1 s interval
    std::vector<double> draws = redraw;
    std::sort(draws.begin(), draws.end());
    std::vector<double> sorted = wall;
    std::sort(sorted.begin(), sorted.end());
    std::printf("figure points_per_channel %d points\n", ticks);
    std::printf("figure redraw_median_ms %.2f ms\n", draws[draws.size() / 2]);
    std::printf("figure tick_median_ms %.2f ms\n", sorted[sorted.size() / 2]);
    std::printf("figure tick_p99_ms %.2f ms\n", sorted[sorted.size() * 99 / 100]);
    std::printf("figure redraws %lld redraws\n", static_cast<long long>(viewer->LiveRedrawCount()));
    std::printf("figure full_redraws %lld redraws\n", static_cast<long long>(viewer->ChartMain()->FullRedraws()));
    std::printf("figure gui_stall_max_ms %.2f ms\n", stallMs);
    std::printf("figure gui_cpu_steady %.2f %%\n", cpuPercent);
    std::printf("goal gui_stall_max_ms <= 50 %s\n", stallMs <= 50 ? "met" : "missed");
    std::printf("goal gui_cpu_steady <= 10 %s\n", cpuPercent <= 10 ? "met" : "missed");
    viewer.reset();
    ControllerList().clear();
    return 0;
}
