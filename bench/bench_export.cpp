// bench-links: quv_export
// bench-requires: xlsxwriter
// Export of eight channels of one million values each, side by side in one run: the CSV writer
// (values per second on one core), and the XLSX writer against libxlsxwriter in its
// constant-memory mode writing the same cells from the same data file. Every phase runs in a
// child process of its own, so that its peak memory is its own. Beside them, the data entries
// inflated by plain zlib and by plain libdeflate, with nothing of ours in between.
#include "bench/BenchInflate.h"
#include "core/ubQuvZipFile.h"
#include "core/ubQuvZipFileRead.h"
#include "export/uQuvExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

using namespace quv;

namespace {

constexpr int kChannels = 8;
constexpr int kValues = 1'000'000;
constexpr double kCells = double(kChannels + 1) * kValues;  // a time cell and eight values per row

using Clock = std::chrono::steady_clock;

struct PhaseResult {
    double seconds = 0;
    double cpuSeconds = 0;  // user and system time of the phase: its cost on one core, whatever the load
    double peakMiB = 0;
    bool ok = false;
};

double seconds(const timeval& tv)
{
    return static_cast<double>(tv.tv_sec) + tv.tv_usec / 1e6;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double systemSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return seconds(usage.ru_stime);
}

// Runs fn in a child process; its wall time (measured inside) and peak resident memory.
PhaseResult inChild(int argc, char** argv, const std::function<bool()>& fn)
{
    int pipeFd[2];
    if (pipe(pipeFd) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFd[0]);
        QCoreApplication app(argc, argv);
        const double cpu0 = cpuSeconds();
        const auto t0 = Clock::now();
        const bool ok = fn();
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        const double message[3] = {seconds, cpuSeconds() - cpu0, ok ? 1.0 : 0.0};
        if (write(pipeFd[1], message, sizeof message) != sizeof message)
            _exit(2);
        _exit(0);
    }
    close(pipeFd[1]);
    double message[3] = {0, 0, 0};
    const bool got = read(pipeFd[0], message, sizeof message) == sizeof message;
    close(pipeFd[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return {message[0], message[1], static_cast<double>(usage.ru_maxrss) / 1024.0, got && message[2] != 0};
}

constexpr std::int64_t kStep = 100'000'000;  // 10 values per second

bool makeInput(const QString& path)
{
    TQuvZipWriteFile file;
    file.OpenFile(path);
    for (int c = 0; c < kChannels; ++c) {
        TQuvZipChannel* channel = file.AddChannel(static_cast<std::uint32_t>(c + 1));
        channel->SetName(QStringLiteral("Channel %1").arg(c + 1));
        channel->SetUnit(QStringLiteral("°C"));
        for (int i = 0; i < kValues; ++i)
            channel->AddValue(i * kStep, 20.0f + 0.001f * static_cast<float>((i * (c + 3)) % 9973));
    }
    file.CloseFile();
    return true;
}

// timeLayout 2 writes each row's local date and time in one cell instead of its seconds.
bool runExport(TQuvExportFormat format, const QString& input, const QString& output, int timeLayout = 0)
{
    TQuvExportOptions o = format == qefXLSX ? TQuvExportOptions::CreateDefaultXLSX()
                                            : TQuvExportOptions::CreateDefaultCSV();
    o.TimeColumnIndex = timeLayout;
    o.OutputDirectory = QFileInfo(output).absolutePath();
    o.BaseFileName = output;
    TQuvExportJob job(o);
    job.Files().AddFile(input);
    QString error;
    job.setOnFinished([&](TQuvExportJob*, const QString& e) { error = e; });
    job.Execute();
    if (!error.isEmpty())
        std::fprintf(stderr, "export failed: %s\n", qPrintable(error));
    return error.isEmpty();
}

// What no CSV writer can avoid: every value unpacked through the reader, and as many bytes as
// the CSV file has written to a file in the writer's chunks and synced to disk, as the writer's
// save does (none for the unpacking alone). Its rate is the ceiling of the CSV figure on this
// machine.
bool runUnpackAndWrite(const QString& input, const QString& output, qint64 bytes)
{
    TQuvZipReadFile reader;
    if (!reader.OpenFile(input))
        return false;
    reader.ReadChannels();
    reader.BeginReadout();
    std::int64_t t = 0;
    float v = 0;
    bool newBlock = false;
    double sum = 0;
    for (const auto& channel : reader.Channels())
        while (channel->GetNextValue(t, v, newBlock))
            sum += v;
    QFile file(output);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const std::string chunk(1 << 16, sum == 0 ? '0' : '1');
    for (qint64 left = bytes; left > 0; left -= static_cast<qint64>(chunk.size()))
        if (file.write(chunk.data(), std::min<qint64>(left, static_cast<qint64>(chunk.size()))) < 0)
            return false;
    return file.flush() && (bytes == 0 || ::fdatasync(file.handle()) == 0);
}

// The same rows through libxlsxwriter: the values read with the same reader, all channels in step.
bool runLibxlsxwriter(const QString& input, const QString& output, const QString& tmp)
{
    TQuvZipReadFile reader;
    if (!reader.OpenFile(input))
        return false;
    reader.ReadChannels();
    reader.BeginReadout();
    const QByteArray tmpDir = QFile::encodeName(tmp);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(tmpDir.constData());
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(output).constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Export");
    std::int64_t t = 0;
    float v = 0;
    bool newBlock = false;
    for (lxw_row_t row = 0; row < static_cast<lxw_row_t>(kValues); ++row) {
        std::int64_t t0 = 0;
        for (int c = 0; c < kChannels; ++c) {
            if (!reader.Channels()[static_cast<std::size_t>(c)]->GetNextValue(t, v, newBlock))
                return false;
            t0 = t;
            worksheet_write_number(sheet, row, static_cast<lxw_col_t>(c + 1), v, nullptr);
        }
        worksheet_write_number(sheet, row, 0, static_cast<double>(t0) / 1e9, nullptr);
    }
    return workbook_close(workbook) == LXW_NO_ERROR;
}

void figure(const char* name, double value, const char* unit)
{
    std::printf("figure %s %.3f %s\n", name, value, unit);
}

void goal(const char* name, const char* op, double limit, double value)
{
    const bool met = std::string(op) == ">=" ? value >= limit : value <= limit;
    std::printf("goal %s %s %g %s\n", name, op, limit, met ? "met" : "missed");
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-export-XXXXXX"));
    const QString input = dir.filePath(QStringLiteral("input.qrec"));
    const QString csv = dir.filePath(QStringLiteral("out.csv"));
    const QString ours = dir.filePath(QStringLiteral("ours.xlsx"));
    const QString theirs = dir.filePath(QStringLiteral("theirs.xlsx"));
    // Both XLSX writers keep their temporary files beside the outputs, on the same disk.
    qputenv("TMPDIR", QFile::encodeName(dir.path()));

    // "bench_export csv", "bench_export csv-dates" or "bench_export xlsx" runs only that phase (for
    // a profiler), on the data file named after it if there is one ("bench_export input FILE"
    // writes one), else on a new one.
    const std::string phase = argc > 1 ? argv[1] : "";
    const QString given = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (phase == "input")
        return !given.isEmpty() && inChild(argc, argv, [&] { return makeInput(given); }).ok ? 0 : 1;
    const bool reuse = !given.isEmpty() && QFileInfo(given).isFile();
    if (!reuse && !inChild(argc, argv, [&] { return makeInput(input); }).ok)
        return 1;
    if (phase == "csv" || phase == "csv-dates" || phase == "xlsx") {
        QCoreApplication app(argc, argv);
        const bool isCsv = phase != "xlsx";
        const double cpu0 = cpuSeconds();
        const double system0 = systemSeconds();
        const bool ok = runExport(isCsv ? qefCSV : qefXLSX, reuse ? given : input, isCsv ? csv : ours,
                                  phase == "csv-dates" ? 2 : 0);
        std::printf("%s %.2f s cpu, %.2f s of it in the system\n", argv[1], cpuSeconds() - cpu0, systemSeconds() - system0);
        return ok ? 0 : 1;
    }
    // The CSV phases and their yardsticks are short: the fastest of seven runs stands for each, which
    // a loaded machine disturbs least. The runs take turns, so that a slow spell of the machine
    // falls on all of them alike.
    const QString dates = dir.filePath(QStringLiteral("dates.csv"));
    const QString floorFile = dir.filePath(QStringLiteral("floor.bin"));
    const std::int64_t entryBytes = std::int64_t(kChannels) * kValues * kQuvZipValueSize;
    qint64 csvBytes = 0;
    const std::function<bool()> shortPhases[] = {
        [&] { return runExport(qefCSV, input, csv); },
        [&] { return runExport(qefCSV, input, dates, 2); },
        [&] { return runUnpackAndWrite(input, floorFile, csvBytes); },  // as many bytes as the CSV file
        [&] { return runUnpackAndWrite(input, dir.filePath(QStringLiteral("none.bin")), 0); },
        [&] { return quvbench::inflateDataEntries(input) == entryBytes; },
        [&] { return quvbench::LibdeflateInflater().inflateDataEntries(input) == entryBytes; },
    };
    constexpr std::size_t kShortPhases = std::size(shortPhases);
    const QString outputs[kShortPhases] = {csv, dates, floorFile, QString(), QString(), QString()};
    PhaseResult best[kShortPhases];
    for (int run = 0; run < 7; ++run) {
        for (std::size_t i = 0; i < kShortPhases; ++i) {
            // A phase's output of the run before is gone before it runs: removing it is no part
            // of the phase.
            if (!outputs[i].isEmpty())
                QFile::remove(outputs[i]);
            const PhaseResult r = inChild(argc, argv, shortPhases[i]);
            if (!r.ok)
                return 1;
            if (run == 0 || r.cpuSeconds < best[i].cpuSeconds)
                best[i] = r;
            if (i == 0)
                csvBytes = QFileInfo(csv).size();
        }
    }
    const PhaseResult& c = best[0];
    const PhaseResult& d = best[1];
    const PhaseResult& f = best[2];
    const PhaseResult& u = best[3];
    const PhaseResult& z = best[4];
    const PhaseResult& ld = best[5];
    const PhaseResult x = inChild(argc, argv, [&] { return runExport(qefXLSX, input, ours); });
    const PhaseResult l = inChild(argc, argv, [&] { return runLibxlsxwriter(input, theirs, dir.path()); });
    if (!c.ok || !d.ok || !x.ok || !l.ok || !f.ok || !u.ok || !z.ok || !ld.ok)
        return 1;

    // Rates per CPU second: the machine may be shared, and the goals are about one core.
    const double csvValues = kChannels * double(kValues) / c.cpuSeconds;
    const double oursCells = kCells / x.cpuSeconds;
    const double theirCells = kCells / l.cpuSeconds;
    auto line = [](const char* what, const PhaseResult& r, const QString& file) {
        std::printf("%s: %.2f s wall, %.2f s cpu, %.1f MiB peak, %.1f MB\n", what, r.seconds, r.cpuSeconds, r.peakMiB,
                    QFileInfo(file).size() / 1e6);
    };
    line("csv", c, csv);
    std::printf("csv with date and time: %.2f s wall, %.2f s cpu\n", d.seconds, d.cpuSeconds);
    line("xlsx ours", x, ours);
    line("xlsx libxlsxwriter", l, theirs);
    line("unpack and write alone", f, floorFile);
    std::printf("unpack alone: %.2f s wall, %.2f s cpu\n", u.seconds, u.cpuSeconds);
    std::printf("plain zlib inflate: %.2f s cpu, plain libdeflate inflate: %.2f s cpu\n", z.cpuSeconds, ld.cpuSeconds);
    figure("csv_values_per_s", csvValues / 1e6, "Mvalues/s");
    figure("csv_values_per_s_dates", kChannels * double(kValues) / d.cpuSeconds / 1e6, "Mvalues/s");
    figure("csv_values_per_s_wall", kChannels * double(kValues) / c.seconds / 1e6, "Mvalues/s");
    figure("csv_ceiling_unpack_and_write_per_s", kChannels * double(kValues) / f.cpuSeconds / 1e6, "Mvalues/s");
    figure("csv_ceiling_unpack_per_s", kChannels * double(kValues) / u.cpuSeconds / 1e6, "Mvalues/s");
    // The share of the unpack-and-write ceiling the CSV writer reaches: what the machine's speed
    // of the moment does not change.
    figure("csv_share_of_ceiling", f.cpuSeconds / c.cpuSeconds, "ratio");
    figure("zlib_inflate_values_per_s", kChannels * double(kValues) / z.cpuSeconds / 1e6, "Mvalues/s");
    figure("libdeflate_inflate_values_per_s", kChannels * double(kValues) / ld.cpuSeconds / 1e6, "Mvalues/s");
    figure("xlsx_cells_per_s", oursCells / 1e6, "Mcells/s");
    figure("libxlsxwriter_cells_per_s", theirCells / 1e6, "Mcells/s");
    figure("xlsx_ratio_to_libxlsxwriter", oursCells / theirCells, "x");
    figure("xlsx_ratio_to_libxlsxwriter_wall", l.seconds / x.seconds, "x");
    figure("xlsx_peak_memory", x.peakMiB, "MiB");
    goal("csv_values_per_s", ">=", 20, csvValues / 1e6);
    goal("xlsx_ratio_to_libxlsxwriter", ">=", 1.0, oursCells / theirCells);
    goal("xlsx_peak_memory", "<=", 64, x.peakMiB);
    return 0;
}
