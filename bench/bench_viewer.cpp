// The viewer on large data files: one file of 10 million values in one channel and one of eight
// channels of 1 million each. Loading through the viewer's loader against plain zlib inflating
// of the same data entries, and against plain libdeflate, side by side; a redraw after a zoom and
// a pan; the cursor following the mouse; the memory the loaded points take.
#include "app/viewer/uQuvZipFileAddToViewer.h"
#include "app/datafiles/uSelectedFiles.h"
#include "app/viewer/uViewViewer.h"
#include "app/viewer/uViewerChart.h"
#include "bench/BenchInflate.h"
#include "core/ubQuvZipFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineSeries>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <vector>

using namespace quv;
using namespace quvbench;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(const std::function<void()>& fn)
{
    const auto t0 = Clock::now();
    fn();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

double best(int rounds, const std::function<void()>& fn)
{
    double b = 1e30;
    for (int i = 0; i < rounds; ++i)
        b = std::min(b, seconds(fn));
    return b;
}

// A sensor-like signal, one value a second from 2025-01-06.
void writeFile(const QString& path, int channels, std::int64_t values)
{
    TQuvZipWriteFile w;
    w.OpenFile(path);
    const std::int64_t start = 789'436'800'000'000'000LL;
    for (int c = 0; c < channels; ++c) {
        TQuvZipChannel* ch = w.AddChannel(std::uint32_t(c));
        ch->SetName(QStringLiteral("C%1").arg(c));
        ch->SetUnit(QStringLiteral("°C"));
        for (std::int64_t i = 0; i < values; ++i)
            ch->AddValue(start + i * 1'000'000'000LL,
                         float(std::round((20 + 5 * std::sin(double(i) / 3600 + c) + 0.01 * double(i % 17)) * 100) / 100));
    }
    w.CloseFile();
}

std::unique_ptr<TViewerSensorList> listFor(const QString& path, int channels)
{
    auto list = std::make_unique<TViewerSensorList>(nullptr);
    list->Name = path;
    for (int c = 0; c < channels; ++c) {
        auto s = std::make_unique<TQuvViewerSensor>();
        s->Name = QStringLiteral("C%1").arg(c);
        list->add(std::move(s));
    }
    return list;
}

std::int64_t rssBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("ten_million.qrec"));
    const QString eight = dir.filePath(QStringLiteral("eight_channels.qrec"));
    writeFile(big, 1, 10'000'000);
    writeFile(eight, 8, 1'000'000);
    const std::int64_t values = 18'000'000;

    // The viewer itself: both files in one run, then zoom, pan and cursor moves.
    auto viewer = std::unique_ptr<TViewViewer>(TQUVFrame::create<TViewViewer>(nullptr, nullptr));
    viewer->resize(1600, 900);
    viewer->show();
    QCoreApplication::processEvents();
    // What the writing left behind goes back first, and the shown empty viewer is the base, so
    // that the growth is what the loaded values take.
    malloc_trim(0);
    const std::int64_t rssBefore = rssBytes();
    TSelectedFiles files;
    for (const auto& [path, channels] : {std::pair{big, 1}, std::pair{eight, 8}}) {
        auto item = std::make_unique<TSelectedFileData>(path);
        for (int c = 0; c < channels; ++c) {
            auto r = std::make_unique<TQuvZipFileChannelInfoRecord>();
            r->Name = QStringLiteral("C%1").arg(c);
            item->FChannelInfoList.push_back(std::move(r));
        }
        files.add(std::move(item));
    }
    QElapsedTimer wall;
    wall.start();
    viewer->InitializeFileView(files, false);
    while (!viewer->FileLoadSessions().empty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const double viewerLoadSeconds = wall.elapsed() / 1000.0;
    QCoreApplication::processEvents();
    const std::int64_t rssAfter = rssBytes();

    TViewerChart* chart = viewer->ChartMain();
    const TAxisRange whole = chart->RangeX();
    std::vector<double> redraws;
    chart->repaint();  // the first paint sets up fonts and caches
    for (int i = 0; i < 20; ++i) {
        const double span = (whole.max - whole.min) / double(1 << (i % 10));
        const double mid = whole.min + (whole.max - whole.min) * (0.3 + 0.02 * i);
        redraws.push_back(seconds([&] {
            chart->setRangeX({mid - span / 2, mid + span / 2});  // zoom
            chart->repaint();
        }));
        redraws.push_back(seconds([&] {
            chart->setRangeX({mid - span / 2 + span / 10, mid + span / 2 + span / 10});  // pan
            chart->repaint();
        }));
    }
    chart->AutoScale();
    std::vector<double> moves;
    const QRectF plot = chart->PlotArea();
    for (int i = 0; i < 200; ++i) {
        const double x = chart->MapToValue({plot.left() + plot.width() * (i + 0.5) / 200, plot.center().y()}).x();
        moves.push_back(seconds([&] {
            chart->setCursorX(x);
            chart->repaint();
        }));
    }
    viewer.reset();

    // Loading, single-threaded, against zlib on the same entries: rounds of each in turn, so that
    // a busy spell of the machine does not fall on one side only, the best round of each counting.
    double loadSeconds = 1e30;
    double zlibSeconds = 1e30;
    double libdeflateSeconds = 1e30;
    LibdeflateInflater libdeflate;
    std::int64_t inflated = 0;
    std::int64_t pointBytes = 0;
    std::int64_t loadRss = 0;
    for (int round = 0; round < 7; ++round) {
        malloc_trim(0);
        const std::int64_t before = rssBytes();
        auto a = listFor(big, 1);
        auto b = listFor(eight, 8);
        loadSeconds = std::min(loadSeconds, seconds([&] {
            LoadFileIntoSensorList(big, *a, -1, -1, {});
            LoadFileIntoSensorList(eight, *b, -1, -1, {});
        }));
        loadRss = std::max(loadRss, rssBytes() - before);
        pointBytes = 0;
        for (auto* l : {a.get(), b.get()})
            for (const auto& s : l->Sensors)
                pointBytes += s->Points.bytes();
        a.reset();
        b.reset();
        zlibSeconds = std::min(zlibSeconds, seconds([&] { inflated = inflateDataEntries(big) + inflateDataEntries(eight); }));
        libdeflateSeconds = std::min(libdeflateSeconds, seconds([&] {
            libdeflate.inflateDataEntries(big);
            libdeflate.inflateDataEntries(eight);
        }));
    }
    // What no loader can save: the system handing out fresh memory for the points, page by page.
    volatile int touched = 0;
    const double firstTouchSeconds = best(7, [&] {
        std::vector<char> memory(static_cast<size_t>(pointBytes));
        for (size_t i = 0; i < memory.size(); i += 4096)
            memory[i] = 1;
        touched = touched + memory[memory.size() / 2];
    });
    const double loadRatio = loadSeconds / zlibSeconds;


    const double redrawMs = percentile(redraws, 1.0) * 1000;
    const double moveMs = percentile(moves, 1.0) * 1000;
    const double bytesPerValue = double(pointBytes) / double(values);
    const double rssPerValue = double(loadRss) / double(values);
    const double viewerRssPerValue = double(rssAfter - rssBefore) / double(values);
    std::printf("figure load_s %.3f s\n", loadSeconds);
    std::printf("figure zlib_inflate_s %.3f s\n", zlibSeconds);
    std::printf("figure inflated_bytes %lld bytes\n", static_cast<long long>(inflated));
    std::printf("figure load_ratio %.2f x\n", loadRatio);
    std::printf("figure libdeflate_inflate_s %.3f s\n", libdeflateSeconds);
    std::printf("figure load_ratio_to_libdeflate %.2f x\n", loadSeconds / libdeflateSeconds);
    std::printf("figure points_first_touch_s %.3f s\n", firstTouchSeconds);
    std::printf("figure load_ratio_past_first_touch %.2f x\n", (loadSeconds - firstTouchSeconds) / zlibSeconds);
    std::printf("figure viewer_load_wall_s %.3f s\n", viewerLoadSeconds);
    std::printf("figure redraw_median_ms %.1f ms\n", percentile(redraws, 0.5) * 1000);
    std::printf("figure redraw_max_ms %.1f ms\n", redrawMs);
    std::printf("figure cursor_move_median_ms %.2f ms\n", percentile(moves, 0.5) * 1000);
    std::printf("figure cursor_move_max_ms %.2f ms\n", moveMs);
    std::printf("figure point_bytes_per_value %.2f bytes\n", bytesPerValue);
    std::printf("figure rss_bytes_per_value %.2f bytes\n", rssPerValue);
    std::printf("figure viewer_rss_bytes_per_value %.2f bytes\n", viewerRssPerValue);
    std::printf("goal load_ratio <= 1.3 %s\n", loadRatio <= 1.3 ? "met" : "missed");
    std::printf("goal redraw_max_ms <= 50 %s\n", redrawMs <= 50 ? "met" : "missed");
    std::printf("goal cursor_move_max_ms <= 16 %s\n", moveMs <= 16 ? "met" : "missed");
    std::printf("goal viewer_rss_bytes_per_value <= 16 %s\n", viewerRssPerValue <= 16 ? "met" : "missed");
    return 0;
}
