// bench-links: quv_control quv_core
// Readout without the link: page decoding into the data-file writer, and the data-file writing
// itself against plain zlib deflate of the same record bytes at the level the writer used with
// zlib, and against plain libdeflate at the writer's own level, side by side.
#include "control/uPageDecode.h"
#include "core/ubQuvZipFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <libdeflate.h>
#include <random>
#include <time.h>
#include <vector>
#include <zlib.h>

using namespace quv;

namespace {

using Clock = std::chrono::steady_clock;

// The level the writer used while zlib packed its entries: the goal is stated against it.
constexpr int kZlibLevel = 4;

double bestSeconds(int rounds, const std::function<void()>& fn)
{
    double best = 1e30;
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = Clock::now();
        fn();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
}

// First-family pages: 262 entries over 4 channels with small steps, as a logger writes them.
std::vector<std::vector<std::uint8_t>> makeT2Pages(int count)
{
    std::mt19937 rng(7);
    std::vector<std::vector<std::uint8_t>> pages;
    std::int64_t ticks = 808'784'485'047 / 2;
    for (int p = 0; p < count; ++p) {
        std::vector<std::uint8_t> page(1056, 0xFF);
        page[0] = 0x00;
        page[1] = std::uint8_t(ticks >> 32);
        for (int i = 0; i < 4; ++i)
            page[2 + i] = std::uint8_t(ticks >> (8 * i));
        for (size_t at = 8; at + 4 <= page.size(); at += 4) {
            const int channel = int((at / 4) % 4);
            const int raw = 2000 + int(rng() % 64);
            page[at] = channel == 0 ? 0x40 : 0x00;  // 64 ticks between rows
            page[at + 1] = std::uint8_t(channel << 3);
            page[at + 2] = std::uint8_t(raw);
            page[at + 3] = std::uint8_t(raw >> 8);
        }
        ticks += 64 * 66;
        pages.push_back(std::move(page));
    }
    return pages;
}

struct WriterSink : TPageEntrySink {
    TQuvZipWriteFile* file = nullptr;
    void rawValue(int channel, std::int64_t ticks, std::int16_t raw) override
    {
        file->AddChannelValue(std::uint32_t(channel), QuvT2TicksToNs(ticks), float(0.01 * raw - 5.0));
    }
};

// Records of a slowly wandering, quantised sensor value, one channel.
std::vector<std::pair<std::int64_t, float>> makeRecords(int count)
{
    std::mt19937 rng(3);
    std::normal_distribution<double> noise(0.0, 0.01);
    std::vector<std::pair<std::int64_t, float>> records;
    records.reserve(size_t(count));
    double v = 20.0;
    for (int i = 0; i < count; ++i) {
        v += noise(rng);
        records.emplace_back(789'000'000'000'000'000LL + std::int64_t(i) * 1'953'000, float(std::round(v * 100) / 100));
    }
    return records;
}

// The processor time of this process, every thread of it: what the writing costs whatever else
// the machine runs, the writer's packing threads included (the flush to disk at the end, waiting
// rather than working, is left out of it).
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.qrec"));

    // Decoding and handing every value to the writer; the deflate at close is timed apart.
    const auto pages = makeT2Pages(20000);
    double decodeSeconds = 1e30, closeSeconds = 1e30;
    for (int round = 0; round < 5; ++round) {
        TQuvZipWriteFile file;
        file.OpenFile(path);
        for (int ch = 0; ch < 4; ++ch)
            file.AddChannel(std::uint32_t(ch));
        WriterSink sink;
        sink.file = &file;
        decodeSeconds = std::min(decodeSeconds, bestSeconds(1, [&] {
            for (const auto& page : pages)
                decodePageQUVT2(page, sink);
        }));
        closeSeconds = std::min(closeSeconds, bestSeconds(1, [&] { file.CloseFile(); }));
    }
    const double pagesPerSecond = double(pages.size()) / decodeSeconds;

    // Writing a whole data file against deflating the same blocks with zlib.
    const auto records = makeRecords(2'000'000);
    std::vector<QByteArray> blocks;
    for (size_t i = 0; i < records.size(); i += kQuvZipBlockValues) {
        QByteArray block;
        for (size_t j = i; j < std::min(records.size(), i + kQuvZipBlockValues); ++j) {
            char b[12];
            std::memcpy(b, &records[j].first, 8);
            std::memcpy(b + 8, &records[j].second, 4);
            block.append(b, 12);
        }
        blocks.push_back(block);
    }
    // The two in turn, round after round. The figure is the middle one of the rounds' own ratios:
    // a busy spell of a shared machine that slows a round slows both of its halves alike, and
    // the rounds it spoils on one side only fall at the ends.
    double writeSeconds = 0, zlibSeconds = 0, libdeflateSeconds = 0;
    qint64 fileBytes = 0, zlibBytes = 0, libdeflateBytes = 0;
    std::vector<Bytef> out(compressBound(kQuvZipBlockBytes));
    double writeCpu = 1e30, zlibCpu = 1e30;
    std::vector<double> roundRatios, libdeflateRatios;
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(kQuvZipDeflateLevel);
    for (int round = 0; round < 11; ++round) {
        const double cpu0 = cpuSeconds();
        const double w = bestSeconds(1, [&] {
            TQuvZipWriteFile file;
            file.OpenFile(path);
            file.AddChannel(0);
            for (const auto& [t, v] : records)
                file.AddChannelValue(0, t, v);
            file.CloseFile();
        });
        const double cpu1 = cpuSeconds();
        const double z = bestSeconds(1, [&] {
            zlibBytes = 0;
            for (const auto& block : blocks) {
                uLongf n = uLongf(out.size());
                compress2(out.data(), &n, reinterpret_cast<const Bytef*>(block.constData()), uLong(block.size()),
                          kZlibLevel);
                zlibBytes += qint64(n);
            }
        });
        const double cpu2 = cpuSeconds();
        // The same with libdeflate's zlib format, checksum and all, as compress2 makes it.
        const double d = bestSeconds(1, [&] {
            libdeflateBytes = 0;
            for (const auto& block : blocks)
                libdeflateBytes += qint64(libdeflate_zlib_compress(compressor, block.constData(), size_t(block.size()),
                                                                   out.data(), out.size()));
        });
        writeCpu = std::min(writeCpu, cpu1 - cpu0);
        zlibCpu = std::min(zlibCpu, cpu2 - cpu1);
        roundRatios.push_back(w / z);
        libdeflateRatios.push_back(w / d);
        writeSeconds = round ? std::min(writeSeconds, w) : w;
        zlibSeconds = round ? std::min(zlibSeconds, z) : z;
        libdeflateSeconds = round ? std::min(libdeflateSeconds, d) : d;
    }
    libdeflate_free_compressor(compressor);
    fileBytes = QFileInfo(path).size();
    std::sort(roundRatios.begin(), roundRatios.end());
    std::sort(libdeflateRatios.begin(), libdeflateRatios.end());
    const double ratio = roundRatios[roundRatios.size() / 2];

    std::printf("figure decode_write_pages_per_s %.0f pages/s\n", pagesPerSecond);
    std::printf("figure decode_close_s %.4f s\n", closeSeconds);
    std::printf("figure decode_with_close_pages_per_s %.0f pages/s\n", double(pages.size()) / (decodeSeconds + closeSeconds));
    std::printf("figure datafile_write_s %.4f s\n", writeSeconds);
    std::printf("figure zlib_deflate_s %.4f s\n", zlibSeconds);
    std::printf("figure datafile_bytes %lld bytes\n", static_cast<long long>(fileBytes));
    std::printf("figure zlib_bytes %lld bytes\n", static_cast<long long>(zlibBytes));
    std::printf("figure libdeflate_deflate_s %.4f s\n", libdeflateSeconds);
    std::printf("figure libdeflate_bytes %lld bytes\n", static_cast<long long>(libdeflateBytes));
    std::printf("figure datafile_write_ratio %.3f x\n", ratio);
    std::printf("figure datafile_write_best_ratio %.3f x\n", writeSeconds / zlibSeconds);
    std::printf("figure datafile_write_cpu_ratio %.3f x\n", writeCpu / zlibCpu);
    std::printf("figure datafile_write_ratio_to_libdeflate %.3f x\n", libdeflateRatios[libdeflateRatios.size() / 2]);
    std::printf("goal decode_write_pages_per_s >= 50000 %s\n", pagesPerSecond >= 50000 ? "met" : "missed");
    std::printf("goal datafile_write_ratio <= 1.10 %s\n", ratio <= 1.10 ? "met" : "missed");
    return 0;
}
