// bench-links: quv_control quv_sim
// The readout road end to end (controller, worker, link, page decoder, data-file writer) against
// the simulated logger on a pseudo-terminal:
//  - paced, both families: the simulator answers a page no sooner than a 230400-baud wire would
//    carry request and answer (10 bits per byte); the page rate as a fraction of that wire limit;
//  - unpaced: a full 8192-page memory served by quvsim in its own process, pages per second of
//    the whole order, and the peak memory of this process during it.
// Build without sanitizers for meaningful figures.

#include "sim/SimQUVN4.h"
#include "sim/SimQUVT2.h"
#include "sim/memory_scenarios.h"
#include "tools/quvreadout_controller.h"

#include "control/uControlHooks.h"
#include "core/ubQuvID.h"
#include "core/ucQuvReg.h"
#include "core/utOrder.h"
#include "platform/WindowMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>
#include <malloc.h>
#include <sys/resource.h>

namespace {

using namespace quv;

constexpr int kPacedBitRate = 230400;
constexpr double kPacedGoal = 0.98;
constexpr double kPacedGoalN4 = 0.98;
constexpr double kUnpacedGoal = 2000.0;
constexpr double kMemoryGoalMiB = 64.0;

class Window : public QObject {
public:
    TBaseController* controller = nullptr;
    std::optional<UnpackedOrderMessage> done;
    WindowHandle handle() { return windowHandle(this); }
    bool event(QEvent* e) override
    {
        const int message = windowMessageOf(e);
        if (message == 0)
            return QObject::event(e);
        if (message == WM_QUV_ORDER_DONE && controller) {
            done = UnpackOrderMessage(static_cast<const WindowMessageEvent*>(e)->lParam());
            try {
                controller->finishOrder();
            } catch (...) {
            }
        }
        return true;
    }
};

template <class Controller>
struct FamilyRoad {
    Window respond;
    Window tile;
    TControllerOwner<Controller> controller = TBaseController::create<Controller>(false);

    FamilyRoad(const QString& port, std::uint16_t deviceClass)
    {
        TQuvPort record;
        record.comport = port;
        record.id_class = deviceClass;
        controller->setQuvPort(record);
        controller->GUI()->setDatalogger(&tile);
        respond.controller = controller.get();
    }
    bool run(TOrder order)
    {
        respond.done.reset();
        controller->startOrder(order, respond.handle());
        while (controller->isOrderBusy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return respond.done && respond.done->kind == kOrderSucceeded;
    }
    bool readAll()
    {
        if (!run(orderReadInitialInfo) || !run(orderRecordsList))
            return false;
        for (int i = 0; i < controller->Records().Count(); ++i)
            controller->Records().GetItem(i)->bSelected = true;
        return run(orderRecordsReadout);
    }
};

struct Road : FamilyRoad<quvtest::ReadoutControllerQUVT2> {
    explicit Road(const QString& port) : FamilyRoad(port, MCLASS_QUVT2) {}
};

// Peak resident memory since the last reset, in MiB.
void resetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

double peakMemoryMiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void goal(const char* name, const char* op, double value, bool met)
{
    std::printf("goal %s %s %g %s\n", name, op, value, met ? "met" : "missed");
}

// Pages per second of the page reads in the simulator's log (first to last full-page request).
double pageRate(const std::vector<quvsim::LogEntry>& log, int& pages)
{
    std::int64_t first = -1;
    std::int64_t last = -1;
    pages = 0;
    for (const auto& e : log) {
        if (e.code() != 11 || (e.bytes[5] | (e.bytes[6] << 8)) != quvsim::kMemPageSize)
            continue;
        first = first < 0 ? e.atMs : first;
        last = e.atMs;
        ++pages;
    }
    return pages > 1 && last > first ? (pages - 1) * 1000.0 / static_cast<double>(last - first) : 0.0;
}

// The intervals between full-page requests that cross from one recording to the next (the page
// number does not follow on), and the time all others take.
struct RecordSwitches {
    int count = 0;
    std::int64_t switchMs = 0;
    std::int64_t otherMs = 0;
    int otherIntervals = 0;
};

RecordSwitches recordSwitches(const std::vector<quvsim::LogEntry>& log)
{
    RecordSwitches out;
    std::int64_t lastAt = -1;
    int lastPage = -1;
    for (const auto& e : log) {
        if (e.code() != 11 || (e.bytes[5] | (e.bytes[6] << 8)) != quvsim::kMemPageSize)
            continue;
        const int page = e.bytes[3] | (e.bytes[4] << 8);
        if (lastAt >= 0) {
            const bool crossing = page != lastPage + 1;
            out.count += crossing;
            (crossing ? out.switchMs : out.otherMs) += e.atMs - lastAt;
            out.otherIntervals += !crossing;
        }
        lastAt = e.atMs;
        lastPage = page;
    }
    return out;
}

// The paced page rate of a whole readout against the wire limit.
void pacedFigures(const char* family, const quvsim::SimLogger& logger, double goalRatio)
{
    int pages = 0;
    const auto log = logger.commands();
    const double rate = pageRate(log, pages);
    const double wire = kPacedBitRate / 10.0 / (8 + quvsim::kMemPageSize + 2);
    const std::string name = std::string("paced") + family;
    std::printf("figure %s_pages %d count\n", name.c_str(), pages);
    std::printf("figure %s_page_rate %.2f pages/s\n", name.c_str(), rate);
    std::printf("figure %s_wire_limit %.2f pages/s\n", name.c_str(), wire);
    // What a page costs beyond the wire: the link's turnaround, decoding, writing, the files.
    const double overheadMs = rate > 0 ? (1000.0 / rate - 1000.0 / wire) : 0.0;
    std::printf("figure %s_overhead_per_page %.3f ms\n", name.c_str(), overheadMs);
    // The same apart from the crossings between recordings (closing one file, starting the next),
    // and what a crossing costs beyond an ordinary page.
    const RecordSwitches s = recordSwitches(log);
    if (s.count > 0 && s.otherIntervals > 0) {
        const double pageMs = static_cast<double>(s.otherMs) / s.otherIntervals;
        std::printf("figure %s_overhead_per_page_within_records %.3f ms\n", name.c_str(), pageMs - 1000.0 / wire);
        std::printf("figure %s_record_switch_extra %.1f ms\n", name.c_str(),
                    static_cast<double>(s.switchMs) / s.count - pageMs);
    }
    std::printf("figure %s_wire_fraction %.3f ratio\n", name.c_str(), rate / wire);
    goal((name + "_wire_fraction").c_str(), ">=", goalRatio, rate / wire >= goalRatio);
}

bool paced(const QString& folder)
{
    const quvsim::MemScenario s = quvsim::memoryNoWrap(false);
    quvsim::SimLogger logger;
    logger.addCommonCommands();
    if (!logger.start())
        return false;
    quvsim::SimQUVT2 t2(logger);
    quvsim::installMemory(t2, s);
    quvsim::MemoryPageServer server(logger, t2);
    server.setPacedBitRate(kPacedBitRate);
    RegistryConfig.sRegFileDir = folder;
    Road road(QString::fromStdString(logger.slavePath()));
    if (!road.readAll())
        return false;
    pacedFigures("", logger, kPacedGoal);
    return true;
}

// The second family: two recordings of 50 and 30 pages, read out at the top rate.
bool pacedN4(const QString& folder)
{
    const quvsim::MemScenario s = quvsim::memoryTwoRecordingsN4(false);
    quvsim::Persona persona;
    persona.classId = MCLASS_QUVN4;
    persona.version = 0x0218;
    persona.versionPc = 0x021A;
    persona.maxBaudIndex = 5;
    quvsim::SimLogger logger(persona);
    logger.addCommonCommands();
    if (!logger.start())
        return false;
    quvsim::SimQUVN4 n4(logger);
    quvsim::describeReplayLogger(n4, s.channels, persona.serial);
    quvsim::installMemory(n4, s);
    quvsim::MemoryPageServer server(logger, n4);
    server.setPacedBitRate(kPacedBitRate);
    RegistryConfig.sRegFileDir = folder + QStringLiteral("/n4");
    QDir().mkpath(RegistryConfig.sRegFileDir);
    FamilyRoad<quvtest::ReadoutControllerQUVN4> road(QString::fromStdString(logger.slavePath()), MCLASS_QUVN4);
    if (!road.readAll() || QDir(RegistryConfig.sRegFileDir).entryList(QDir::Files).size() != 2)
        return false;
    pacedFigures("_n4", logger, kPacedGoalN4);
    return true;
}

bool unpaced(const QString& work)
{
    const QString image = work + QStringLiteral("/full.img");
    {
        const quvsim::MemScenario s = quvsim::memoryFull(false);
        std::string error;
        if (!quvsim::saveMemoryImage(image.toStdString(), s.pages, error))
            return false;
    }
    malloc_trim(0);  // the generated memory is not part of the readout
    QProcess sim;
    sim.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../tests/quvsim"),
              {"--memory", image, "--last-page", "8191", "--channels", "3"});
    if (!sim.waitForReadyRead(10000))
        return false;
    const QString port = QString::fromUtf8(sim.readLine()).trimmed();
    RegistryConfig.sRegFileDir = work + QStringLiteral("/unpaced");
    QDir().mkpath(RegistryConfig.sRegFileDir);
    Road road(port);
    resetPeakMemory();
    const double before = peakMemoryMiB();
    QElapsedTimer timer;
    if (!road.run(orderReadInitialInfo) || !road.run(orderRecordsList))
        return false;
    road.controller->Records().GetItem(0)->bSelected = true;
    const std::uint32_t pages = road.controller->Records().GetItem(0)->getPageCount();
    timer.start();
    const bool ok = road.run(orderRecordsReadout);
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    const double peak = peakMemoryMiB();
    sim.terminate();
    sim.waitForFinished(5000);
    if (!ok)
        return false;
    const double rate = pages / seconds;
    std::printf("figure unpaced_pages %u count\n", pages);
    std::printf("figure unpaced_page_rate %.0f pages/s\n", rate);
    std::printf("figure unpaced_rate_ratio %.3f ratio\n", rate / kUnpacedGoal);
    std::printf("figure memory_before_readout %.1f MiB\n", before);
    std::printf("figure readout_peak_memory %.1f MiB\n", peak);
    std::printf("figure readout_peak_memory_ratio %.3f ratio\n", peak / kMemoryGoalMiB);
    goal("unpaced_page_rate", ">=", kUnpacedGoal, rate >= kUnpacedGoal);
    goal("readout_peak_memory", "<", kMemoryGoalMiB, peak < kMemoryGoalMiB);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    // The memory figure first, before the in-process simulator of the paced run adds its own.
    if (!unpaced(work.path())) {
        std::fprintf(stderr, "bench_readout: unpaced readout failed\n");
        return 1;
    }
    if (!paced(work.path())) {
        std::fprintf(stderr, "bench_readout: paced readout failed\n");
        return 1;
    }
    if (!pacedN4(work.path())) {
        std::fprintf(stderr, "bench_readout: paced second-family readout failed\n");
        return 1;
    }
    return 0;
}
