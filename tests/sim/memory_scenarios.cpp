/*
 * The scenario functions encode made-up recordings into a ring of pages and derive, in the same
 * pass, the records and samples a reader has to find there. A scenario with recordings lets a
 * writer for one of the two page formats fill the pages, older recording first, then gathers the
 * expectations with record() and hands the pages over with finish(). Samples, header ticks and
 * damage are kept per real page, so a recording that overwrites a page replaces its expectations
 * too. The remaining functions put a memory into a simulated logger, save and load it as a file,
 * and answer page reads from it.
 */
#include "memory_scenarios.h"

#include "SimLogger.h"
#include "SimQUVT2.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

namespace quvsim {

namespace {

// 2026-01-15 10:20:30 UTC in seconds since 2000-01-01.
constexpr std::int64_t kBaseSeconds = 821787630;
constexpr std::int64_t kTicksPerSecond = 512;

// Writers start from a page full of 0xFF, so whatever they leave unwritten reads as erased.
MemPage erasedPage() { return MemPage(kMemPageSize, 0xFF); }

// Virtual page 0 is the page after the last written one and virtual page 8191 is the last written
// page itself. With lastPage 99, virtual page 8092 is (100 + 8092) % 8192 = real page 0.
std::uint32_t realOf(std::uint32_t virtualPage, std::uint32_t lastPage)
{
    return (lastPage + 1 + virtualPage) % kMemPages;
}

// Writes the pages of one recording into the ring and keeps, per real page, what it holds.
class RecordingWriter {
public:
    struct Plan {
        std::uint32_t startPage = 0;   // real page of the start page
        std::uint32_t pageCount = 1;
        std::int64_t startTicks = 0;
        // The channel number has five bits in an entry and the time jump fills them with 31, which
        // leaves 0 to 30 for channels.
        int channels = 3;
        // Stored in a signed 10-bit field, so it has to stay within -512 to 511.
        int stepTicks = 256;           // between rounds of all channels
        std::uint32_t seed = 1;
        std::vector<std::uint32_t> badMarkerPages;  // page indexes in the recording
        std::vector<std::uint32_t> overrunPages;
    };

    // The vectors are indexed by real page and never grown here, so each must already have
    // kMemPages elements and must outlive the writer.
    RecordingWriter(std::vector<MemPage>& pages, std::vector<std::vector<MemSample>>& pageSamples,
                    std::vector<std::int64_t>& pageTicks, std::vector<bool>& damaged)
        : pages_(pages), samples_(pageSamples), ticks_(pageTicks), damaged_(damaged)
    {
    }

    // Time, random state, round and channel carry over from one page to the next, so the pages
    // have to be written in index order. A fresh writer gives the same bytes for the same plan.
    void write(const Plan& plan)
    {
        plan_ = plan;
        t_ = plan.startTicks;
        rng_ = plan.seed;
        round_ = 0;
        ch_ = 0;
        for (std::uint32_t i = 0; i < plan.pageCount; ++i)
            writePage(i);
    }

private:
    static bool contains(const std::vector<std::uint32_t>& v, std::uint32_t x)
    {
        return std::find(v.begin(), v.end(), x) != v.end();
    }

    std::uint32_t nextRandom()
    {
        // Unsigned arithmetic wraps at 32 bits by definition, which this generator relies on. Its
        // low bits repeat after short periods, so the lowest eight are dropped and 24 bits remain.
        rng_ = rng_ * 1103515245u + 12345u;
        return rng_ >> 8;
    }

    std::int16_t nextRaw()
    {
        const std::uint32_t r = nextRandom();
        // The two ends of the 16-bit range come up now and then; the other values lie within
        // -10000 to 10000. When both tests match, as for r = 8633 = 97 * 89, the first one wins.
        if (r % 97 == 0)
            return -32768;
        if (r % 89 == 0)
            return 32767;
        return static_cast<std::int16_t>(static_cast<std::int32_t>(r % 20001) - 10000);
    }

    // A round may be split between pages: the next page goes on with the channel that is due, not
    // with channel 0.
    void writePage(std::uint32_t index)
    {
        const std::uint32_t real = (plan_.startPage + index) % kMemPages;
        MemPage page = erasedPage();
        const bool start = index == 0;
        const bool badMarker = contains(plan_.badMarkerPages, index);
        const bool overrun = contains(plan_.overrunPages, index);
        const bool ext = start || badMarker || overrun;
        // A start page gets 0x30, a damaged page further on 0x10 and a plain page 0x00.
        page[0] = static_cast<std::uint8_t>((start ? 0x20 : 0) | (ext ? 0x10 : 0));
        const std::uint64_t t = static_cast<std::uint64_t>(t_);
        // The tick count needs more than 32 bits: kBaseSeconds * 512 is 420755266560, so this byte
        // is 97 and the other four bytes hold the rest.
        page[1] = static_cast<std::uint8_t>((t >> 32) & 0xFF);
        putLe32(&page[2], static_cast<std::uint32_t>(t & 0xFFFFFFFF));
        putLe16(&page[6], static_cast<std::uint16_t>(plan_.startPage));
        // The time before the page's first entry, the same value the header carries. The first
        // entry's step counts from here.
        ticks_[real] = t_;

        std::size_t pos = 8;
        if (ext) {
            putLe16(&page[8], badMarker ? 0x00E1 : 0x00E0);
            // One block of type 1 with one 10-byte item: n = 2 + 5 words.
            putLe16(&page[10], 7);
            putLe16(&page[12], 1);
            // 600 words are 1200 bytes, more than the whole page of 1056 and more than the 7 words
            // announced above. The ten item bytes are written all the same.
            putLe16(&page[14], overrun ? 600 : 5);
            for (int i = 0; i < 10; ++i)
                page[16 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0x30 + i);
            // Entries begin at byte 26 after an extended header. A full page then takes (1056 -
            // 26) / 4 = 257 entries and keeps two erased bytes at its end, while a plain page
            // takes 262.
            pos = 12 + 2 * 7;
        }
        const bool lastPage = index + 1 == plan_.pageCount;
        // The last page of a recording is written only in part; the rest stays erased.
        const std::size_t end = lastPage ? pos + 4 * 100 : static_cast<std::size_t>(kMemPageSize);
        std::vector<MemSample> got;
        while (pos + 4 <= end) {
            writeEntry(&page[pos], got);
            pos += 4;
        }
        pages_[real] = std::move(page);
        damaged_[real] = badMarker || overrun;
        // A damaged page was still filled with entries, which moved the clock and the random state
        // on, so the pages after it keep consistent times. Only its expected samples are dropped.
        samples_[real] = damaged_[real] ? std::vector<MemSample>{} : std::move(got);
    }

    void writeEntry(std::uint8_t* e, std::vector<MemSample>& got)
    {
        // Now and then a time jump (a multiple of 256 ticks) in place of a value.
        if (ch_ == 0 && round_ % 41 == 40 && !jumped_) {
            // In round 40 the jump is 256 * (1 + 5) = 1536 ticks, or 0x600, and the entry becomes
            // 00 F8 06 00. The lowest byte is not stored, which loses nothing because the jump is
            // a multiple of 256.
            const std::int32_t jump = static_cast<std::int32_t>(256 * (1 + round_ % 7));
            const auto u = static_cast<std::uint32_t>(jump);
            e[0] = static_cast<std::uint8_t>(u >> 24);
            e[1] = 0xF8;
            e[2] = static_cast<std::uint8_t>((u >> 8) & 0xFF);
            e[3] = static_cast<std::uint8_t>((u >> 16) & 0xFF);
            t_ += jump;
            // The round has not advanced, so without this flag the next entry would be a jump
            // again, and so on without end. As a member it also holds when the jump is the last
            // entry of a page.
            jumped_ = true;
            return;
        }
        jumped_ = false;
        // A step of 0 gives a channel the same time as the entry before it, which is the usual
        // case for channels after the first.
        int step = 0;
        bool seconds = false;
        if (ch_ == 0) {
            if (round_ % 13 == 12) {
                step = 2; // two whole seconds
                seconds = true;
            } else {
                step = plan_.stepTicks;
            }
        } else if (ch_ == 1 && round_ % 5 == 4) {
            step = -3; // a channel a little before the first one
        } else if (ch_ == 2 && round_ % 5 == 4) {
            step = 3;
        }
        // Ten bits of two's complement: -3 becomes 0x3FD, so channel 1 gets FD in the first byte
        // and 0B in the second (channel 1 in the upper five bits, the step's top two bits in the
        // lowest two).
        const auto bits = static_cast<std::uint32_t>(step) & 0x3FF;
        const std::int16_t raw = nextRaw();
        const auto rawBits = static_cast<std::uint16_t>(raw);
        e[0] = static_cast<std::uint8_t>(bits & 0xFF);
        e[1] = static_cast<std::uint8_t>((ch_ << 3) | (seconds ? 0x04 : 0) | (bits >> 8));
        e[2] = static_cast<std::uint8_t>(rawBits & 0xFF);
        e[3] = static_cast<std::uint8_t>(rawBits >> 8);
        // The seconds flag changes the unit of the step: 2 then stands for 1024 ticks. The time
        // has to move before the sample is taken, since a step belongs to the value in its own
        // entry.
        t_ += seconds ? step * kTicksPerSecond : step;
        got.push_back({ch_, memTicksToNs(t_), raw});
        if (++ch_ == plan_.channels) {
            ch_ = 0;
            ++round_;
        }
    }

    std::vector<MemPage>& pages_;
    std::vector<std::vector<MemSample>>& samples_;
    std::vector<std::int64_t>& ticks_;
    std::vector<bool>& damaged_;
    Plan plan_;
    std::int64_t t_ = 0;
    std::uint32_t rng_ = 1;
    std::uint32_t round_ = 0;
    int ch_ = 0;
    bool jumped_ = false;
};

// A memory under construction: the pages and, per real page, its time and samples.
struct MemoryBuilder {
    // Second-family scenarios must replace this before they call record(), or the record times
    // would come out for 512 ticks per second.
    std::int64_t (*toNs)(std::int64_t ticks) = &memTicksToNs;
    std::vector<MemPage> pages = std::vector<MemPage>(kMemPages, erasedPage());
    std::vector<std::vector<MemSample>> samples = std::vector<std::vector<MemSample>>(kMemPages);
    std::vector<std::int64_t> ticks = std::vector<std::int64_t>(kMemPages, 0);
    std::vector<bool> damaged = std::vector<bool>(kMemPages, false);

    void write(const RecordingWriter::Plan& plan)
    {
        // Writing over a page replaces its bytes, samples, ticks and damage together, so
        // recordings that overlap must be written oldest first.
        RecordingWriter w(pages, samples, ticks, damaged);
        w.write(plan);
    }

    // The record (virtual first..last) with its expectations gathered from the pages.
    MemRecord record(std::uint32_t first, std::uint32_t last, std::uint32_t start, std::uint32_t lastPage,
                     bool withSamples) const
    {
        // Both ends are included, so first must not exceed last. The pages themselves are not
        // read, only what the writers noted per real page.
        MemRecord r;
        r.firstPage = first;
        r.lastPage = last;
        r.startPage = start;
        r.firstTimeNs = toNs(ticks[realOf(first, lastPage)]);
        // The time in the last page's header, not that of its last sample.
        r.lastPageTimeNs = toNs(ticks[realOf(last, lastPage)]);
        for (std::uint32_t v = first; v <= last; ++v) {
            const std::uint32_t real = realOf(v, lastPage);
            r.damagedPages += damaged[real] ? 1 : 0;
            // Without samples the pages are generated just the same; only the copying into the
            // record is left out.
            if (withSamples)
                r.samples.insert(r.samples.end(), samples[real].begin(), samples[real].end());
        }
        return r;
    }

    MemScenario finish(std::string name, std::uint16_t lastPage)
    {
        MemScenario s;
        s.name = std::move(name);
        // The pages are moved out, so nothing can be written to this builder afterwards.
        s.pages = std::move(pages);
        s.lastPage = lastPage;
        return s;
    }
};

std::int64_t secondsToTicks(std::int64_t seconds) { return seconds * kTicksPerSecond; }

// --- second family ----------------------------------------------------------------------------

constexpr std::int64_t kTicksPerSecondN4 = 1024;

// Writes the pages of one second-family recording: a time step, then one value per channel, round
// after round; the start page names the plug-in sensors in its extended header.
class RecordingWriterN4 {
public:
    struct Plan {
        std::uint32_t startPage = 0;
        std::uint32_t pageCount = 1;
        std::int64_t startTicks = 0;
        int channels = 2;
        int stepTicks = 1024;
        std::uint32_t seed = 1;
        std::vector<MemFlexItem> flex;
    };

    explicit RecordingWriterN4(MemoryBuilder& b) : b_(b) {}

    void write(const Plan& plan)
    {
        plan_ = plan;
        t_ = plan.startTicks;
        rng_ = plan.seed;
        round_ = 0;
        // Phase 0 means a time step is due; phase p from 1 on means the value of channel p - 1. It
        // carries over between pages.
        phase_ = 0;
        for (std::uint32_t i = 0; i < plan.pageCount; ++i)
            writePage(i);
    }

private:
    std::uint32_t nextRandom()
    {
        rng_ = rng_ * 1103515245u + 12345u;
        return rng_ >> 8;
    }

    // A finite single of either sign whose lowest byte is 0, as the loggers store them.
    std::uint32_t nextValueBits()
    {
        const std::uint32_t r = nextRandom();
        const std::uint32_t sign = (r & 1u) << 31;
        // Exponents run from 112 to 143, short of 0 and 255, so no zero, denormal, infinity or NaN
        // comes out. The 15 mantissa bits are shifted up by 8 to leave the lowest byte clear.
        const std::uint32_t exponent = 112 + (r >> 1) % 32;
        const std::uint32_t mantissa = nextRandom() & 0x7FFFu;
        return sign | exponent << 23 | mantissa << 8;
    }

    // The step before the next round: mostly the interval, now and then a little backwards, a long
    // jump that only the 29-bit form carries, or one just inside the 13-bit form.
    std::int32_t nextStep() const
    {
        // The first match decides the step, so a round that meets several conditions takes the
        // earliest one listed.
        if (round_ % 37 == 36)
            return 3600 * 1024 + 17;
        if (round_ % 11 == 10)
            return -5;
        // -4096 and 4095 are the two limits of the 13-bit form.
        if (round_ % 23 == 22)
            return -4096;
        if (round_ % 29 == 28)
            return 4095;
        return plan_.stepTicks;
    }

    std::size_t writeExtendedHeader(MemPage& page) const
    {
        // A type 1 block with one 10-byte item, then a type 3 block with the sensors.
        const auto flexWords = static_cast<std::uint16_t>(9 * plan_.flex.size());
        // The length counts 16-bit words: 7 without sensors, 7 + 2 + 9 = 18 with one, since a
        // sensor item takes 18 bytes.
        const auto n = static_cast<std::uint16_t>(2 + 5 + (plan_.flex.empty() ? 0 : 2 + flexWords));
        putLe16(&page[8], 0x00E0);
        putLe16(&page[10], n);
        std::size_t pos = 12;
        putLe16(&page[pos], 1);
        putLe16(&page[pos + 2], 5);
        for (int i = 0; i < 10; ++i)
            page[pos + 4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0x40 + i);
        pos += 14;
        if (!plan_.flex.empty()) {
            putLe16(&page[pos], 3);
            putLe16(&page[pos + 2], flexWords);
            pos += 4;
            for (const MemFlexItem& f : plan_.flex) {
                page[pos] = f.channel;
                page[pos + 1] = 0;
                putLe32(&page[pos + 2], f.serial);
                for (std::size_t i = 0; i < 6; ++i) {
                    // Name and unit fill six bytes each: shorter texts are padded with spaces and
                    // longer ones cut.
                    page[pos + 6 + i] = i < f.name.size() ? static_cast<std::uint8_t>(f.name[i]) : ' ';
                    page[pos + 12 + i] = i < f.unit.size() ? static_cast<std::uint8_t>(f.unit[i]) : ' ';
                }
                pos += 18;
            }
        }
        // The first byte after the header: 26 without sensors, 12 + 36 = 48 with one.
        return 12 + 2 * static_cast<std::size_t>(n);
    }

    void writePage(std::uint32_t index)
    {
        const std::uint32_t real = (plan_.startPage + index) % kMemPages;
        MemPage page = erasedPage();
        const bool start = index == 0;
        page[0] = static_cast<std::uint8_t>(start ? 0x30 : 0x00);
        const auto t = static_cast<std::uint64_t>(t_);
        page[1] = static_cast<std::uint8_t>((t >> 32) & 0xFF);
        putLe32(&page[2], static_cast<std::uint32_t>(t & 0xFFFFFFFF));
        putLe16(&page[6], static_cast<std::uint16_t>(plan_.startPage));
        // If the previous page ended with a time step, this time already includes it, and the page
        // opens with the values that belong to it.
        b_.ticks[real] = t_;
        std::size_t pos = start ? writeExtendedHeader(page) : 8;

        const bool lastPage = index + 1 == plan_.pageCount;
        const std::size_t end = lastPage ? pos + 4 * 90 : static_cast<std::size_t>(kMemPageSize);
        std::vector<MemSample> got;
        // An entry is read only while four bytes remain, the 2-byte step form too.
        while (pos + 4 <= end)
            pos += writeEntry(&page[pos], got);
        b_.pages[real] = std::move(page);
        b_.samples[real] = std::move(got);
    }

    std::size_t writeEntry(std::uint8_t* e, std::vector<MemSample>& got)
    {
        // The step moves the clock once for the whole round, so all values of a round share one
        // time.
        if (phase_ == 0) {
            phase_ = 1;
            const std::int32_t step = nextStep();
            t_ += step;
            const auto u = static_cast<std::uint32_t>(step);
            // The short form has 0x80 in its first byte and five step bits below: -5 becomes 9F FB
            // and 1024 becomes 84 00.
            if (step >= -4096 && step <= 4095) {
                e[0] = static_cast<std::uint8_t>(0x80 | ((u >> 8) & 0x1F));
                e[1] = static_cast<std::uint8_t>(u & 0xFF);
                return 2;
            }
            // The long form sets bit 0x20 as well and stores its lower two bytes low byte first:
            // 3686417 = 0x384011 becomes A0 38 11 40.
            e[0] = static_cast<std::uint8_t>(0xA0 | ((u >> 24) & 0x1F));
            e[1] = static_cast<std::uint8_t>((u >> 16) & 0xFF);
            e[2] = static_cast<std::uint8_t>(u & 0xFF);
            e[3] = static_cast<std::uint8_t>((u >> 8) & 0xFF);
            return 4;
        }
        const int ch = phase_ - 1;
        const std::uint32_t bits = nextValueBits();
        e[0] = static_cast<std::uint8_t>(ch);
        // Only the upper three bytes of the value are stored. The expected bits match what a
        // reader rebuilds because nextValueBits leaves the lowest byte 0.
        e[1] = static_cast<std::uint8_t>((bits >> 8) & 0xFF);
        e[2] = static_cast<std::uint8_t>((bits >> 16) & 0xFF);
        e[3] = static_cast<std::uint8_t>(bits >> 24);
        MemSample sample;
        sample.channel = ch;
        sample.timeNs = memTicksToNsN4(t_);
        sample.bits = bits;
        got.push_back(sample);
        if (++phase_ > plan_.channels) {
            phase_ = 0;
            ++round_;
        }
        return 4;
    }

    MemoryBuilder& b_;
    Plan plan_;
    std::int64_t t_ = 0;
    std::uint32_t rng_ = 1;
    std::uint32_t round_ = 0;
    int phase_ = 0;
};

} // namespace

// Multiplying by 1000000 before dividing keeps the fraction and still fits 64 bits for these
// times, about 4.2e17; going straight to nanoseconds would overflow. One tick gives 1953 us, thus
// 1953000 ns.
std::int64_t memTicksToNs(std::int64_t ticks)
{
    // Whole microseconds first (truncated toward zero), then ns.
    return ticks * 1000000 / kTicksPerSecond * 1000;
}

std::int64_t memTicksToNsN4(std::int64_t ticks)
{
    // One tick is 976.5625 us and gives 976000 ns.
    return ticks * 1000000 / kTicksPerSecondN4 * 1000;
}

MemScenario memoryTwoRecordingsN4(bool withSamples)
{
    MemoryBuilder b;
    b.toNs = &memTicksToNsN4;
    {
        RecordingWriterN4::Plan plan;
        plan.startPage = 0;
        plan.pageCount = 30;
        plan.startTicks = kBaseSeconds * kTicksPerSecondN4 + 333;
        plan.seed = 71;
        RecordingWriterN4(b).write(plan);
    }
    // The unit is split into two literals because a hex escape takes in every hex digit that
    // follows, and the C would otherwise become part of it.
    const MemFlexItem sensor{1, 777, std::string("Pt100\x01"), std::string("\xB0" "C\x85   ")};
    {
        RecordingWriterN4::Plan plan;
        plan.startPage = 30;
        plan.pageCount = 50;
        plan.startTicks = (kBaseSeconds + 86400) * kTicksPerSecondN4 + 1;
        plan.stepTicks = 512;
        plan.seed = 72;
        plan.flex = {sensor};
        RecordingWriterN4(b).write(plan);
    }
    // The last 50 virtual pages: (80 + 8142) % 8192 = real page 30, where this recording starts.
    MemRecord newer = b.record(8142, 8191, 30, 79, withSamples);
    newer.flex = {sensor};
    const MemRecord older = b.record(8112, 8141, 0, 79, withSamples);
    MemScenario s = b.finish("two recordings, second family", 79);
    s.records = {newer, older};
    // Replaces the default of 3.
    s.channels = 2;
    return s;
}

MemScenario memoryNoWrap(bool withSamples)
{
    MemoryBuilder b;
    {
        RecordingWriter::Plan plan;
        plan.startPage = 0;
        plan.pageCount = 100;
        plan.startTicks = secondsToTicks(kBaseSeconds) + 77;
        plan.seed = 11;
        b.write(plan);
    }
    const MemRecord r = b.record(8092, 8191, 0, 99, withSamples);
    MemScenario s = b.finish("no wrap", 99);
    s.records = {r};
    return s;
}

MemScenario memoryTwoRecordings(bool withSamples)
{
    MemoryBuilder b;
    {
        RecordingWriter::Plan plan;
        plan.startPage = 0;
        plan.pageCount = 50;
        plan.startTicks = secondsToTicks(kBaseSeconds);
        plan.seed = 21;
        b.write(plan);
    }
    {
        RecordingWriter::Plan plan;
        plan.startPage = 50;
        plan.pageCount = 50;
        plan.startTicks = secondsToTicks(kBaseSeconds + 86400) + 300;
        // Two channels here against three in the older recording; the scenario's channel count
        // stays at the larger number.
        plan.channels = 2;
        plan.stepTicks = 100;
        plan.seed = 22;
        b.write(plan);
    }
    const MemRecord newer = b.record(8142, 8191, 50, 99, withSamples);
    const MemRecord older = b.record(8092, 8141, 0, 99, withSamples);
    MemScenario s = b.finish("two recordings", 99);
    s.records = {newer, older};
    return s;
}

MemScenario memoryWrapped(bool firstPageErased, bool withSamples)
{
    // The older recording started at 8160 and ran round the ring to 8149; the newer one started at
    // 8150 and ran on across page 8191 to page 40, over the older one's start page.
    MemoryBuilder b;
    {
        RecordingWriter::Plan plan;
        plan.startPage = 8160;
        // 8160 + 8181 is 16341, which wraps to page 8149. Pages 8150 to 8159 are the only ones
        // this recording does not reach.
        plan.pageCount = 8182;
        plan.startTicks = secondsToTicks(kBaseSeconds);
        plan.stepTicks = 300;
        plan.seed = 31;
        b.write(plan);
    }
    {
        RecordingWriter::Plan plan;
        plan.startPage = 8150;
        // 8150 + 82 wraps to page 40. This overwrites the first 73 pages of the older recording:
        // 8160 to 8191 and 0 to 40.
        plan.pageCount = 83;
        plan.startTicks = secondsToTicks(kBaseSeconds + 1000000);
        plan.seed = 32;
        b.write(plan);
    }
    constexpr std::uint16_t last = 40;
    if (firstPageErased) {
        // Virtual page 0 is real page 41 here, the oldest page left of the older recording. Its
        // samples go with it, and the record below begins one page later.
        b.pages[realOf(0, last)] = erasedPage();
        b.samples[realOf(0, last)].clear();
    }
    const MemRecord newer = b.record(8109, 8191, 8150, last, withSamples);
    // The start page stays 8160 although that page now belongs to the newer recording, because the
    // older recording's remaining page headers still name it.
    const MemRecord older = b.record(firstPageErased ? 1 : 0, 8108, 8160, last, withSamples);
    MemScenario s = b.finish(firstPageErased ? "wrapped, oldest page erased" : "wrapped", last);
    s.records = {newer, older};
    return s;
}

MemScenario memoryErased()
{
    MemoryBuilder b;
    // The last page is given as 0 although nothing is written there, and the list of records stays
    // empty.
    return b.finish("erased", 0);
}

MemScenario memorySingleStartPage(bool withSamples)
{
    MemoryBuilder b;
    {
        RecordingWriter::Plan plan;
        plan.startPage = 0;
        plan.pageCount = 1;
        plan.startTicks = secondsToTicks(kBaseSeconds) + 5;
        plan.seed = 41;
        b.write(plan);
    }
    // With last page 0, virtual page 8191 is real page 0. It is first and last page at once, so
    // both record times are equal.
    const MemRecord r = b.record(8191, 8191, 0, 0, withSamples);
    MemScenario s = b.finish("single start page", 0);
    s.records = {r};
    return s;
}

MemScenario memoryDamagedExtHeader(bool withSamples)
{
    MemoryBuilder b;
    {
        RecordingWriter::Plan plan;
        plan.startPage = 0;
        plan.pageCount = 40;
        plan.startTicks = secondsToTicks(kBaseSeconds) + 1;
        plan.seed = 51;
        // The recording starts at real page 0, so these indexes are real page numbers too. Neither
        // is the start page, which keeps its valid header.
        plan.badMarkerPages = {10};
        plan.overrunPages = {20};
        b.write(plan);
    }
    const MemRecord r = b.record(8152, 8191, 0, 39, withSamples);
    MemScenario s = b.finish("damaged extended header", 39);
    s.records = {r};
    return s;
}

MemScenario memoryFull(bool withSamples)
{
    MemoryBuilder b;
    {
        RecordingWriter::Plan plan;
        plan.startPage = 0;
        plan.pageCount = kMemPages;
        plan.startTicks = secondsToTicks(kBaseSeconds);
        plan.seed = 61;
        b.write(plan);
    }
    // With last page 8191, virtual and real page numbers are the same.
    const MemRecord r = b.record(0, 8191, 0, 8191, withSamples);
    MemScenario s = b.finish("full", 8191);
    s.records = {r};
    return s;
}

void installMemory(SimQUVT2& sim, std::vector<MemPage> pages, std::uint16_t lastPage, bool recording)
{
    sim.pages = std::move(pages);
    sim.recPage = lastPage;
    sim.recCtrl = recording ? 0x01 : 0x00;
}

void installMemory(SimQUVT2& sim, const MemScenario& scenario)
{
    // The pages are copied, so one scenario can be installed in several loggers.
    installMemory(sim, scenario.pages, scenario.lastPage, false);
}

void describeReplayLogger(SimQUVT2& sim, int channels, std::uint32_t serial)
{
    // Channels and task are appended to what the store already holds, so this is meant to run once
    // for a logger.
    for (int ch = 0; ch < channels; ++ch) {
        T2Channel c;
        for (auto& level : c.level) {
            const std::string name = "CH" + std::to_string(ch);
            // The fields have a fixed width and are padded with spaces, not ended by a terminator.
            std::fill(level.name.begin(), level.name.end(), ' ');
            std::copy(name.begin(), name.end(), level.name.begin());
            std::fill(level.unit.begin(), level.unit.end(), ' ');
        }
        c.recMask = 1; // a recording started from the program records it
        sim.store.channels.push_back(c);
    }
    // A name, so that the program shows the replayed logger as a person would have named it.
    const std::string loggerName = "Simulated " + std::to_string(serial);
    auto& quvName = sim.store.quvName;
    std::fill(quvName.begin(), quvName.end(), ' ');
    std::copy_n(loggerName.begin(), std::min(loggerName.size(), quvName.size()), quvName.begin());
    // With no channels there is no task either.
    if (channels > 0) {
        T2Task task;
        task.channelCount = static_cast<std::uint8_t>(channels);
        task.rate = static_cast<std::uint32_t>(sim.ticksPerSecond()); // one second
        sim.store.tasks.push_back(task);
    }
}

bool saveMemoryImage(const std::string& path, const std::vector<MemPage>& pages, std::string& error)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const MemPage& p : pages)
        out.write(reinterpret_cast<const char*>(p.data()), static_cast<std::streamsize>(p.size()));
    // Closing flushes the last buffered bytes, so the check has to come after it to catch a
    // failure there. A failed open shows in the same check.
    out.close();
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool loadMemoryImage(const std::string& path, std::vector<MemPage>& pages, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    // Loading into a separate vector leaves the caller's pages as they were on any failure.
    std::vector<MemPage> loaded(kMemPages, MemPage(kMemPageSize));
    for (MemPage& p : loaded) {
        if (!in.read(reinterpret_cast<char*>(p.data()), kMemPageSize)) {
            error = path + " is shorter than " + std::to_string(kMemPages) + " pages of "
                    + std::to_string(kMemPageSize) + " bytes";
            return false;
        }
    }
    // A read of exactly the right length does not touch the end of the file, so surplus bytes show
    // only by looking for one more.
    if (in.peek() != std::char_traits<char>::eof()) {
        error = path + " is longer than " + std::to_string(kMemPages) + " pages of " + std::to_string(kMemPageSize)
                + " bytes";
        return false;
    }
    pages = std::move(loaded);
    return true;
}

// --- page server ------------------------------------------------------------------------------

struct MemoryPageServer::State {
    std::mutex m;
    int bitRate = 0;
    int disconnectAfter = -1;
    int served = 0;
};

MemoryPageServer::MemoryPageServer(SimLogger& logger, SimQUVT2& sim)
    : logger_(logger), sim_(sim), state_(std::make_shared<State>())
{
    // The handler captures the shared state and plain pointers instead of the server itself, so it
    // can go on after the server is gone. The logger and the simulated device must live as long as
    // it can be called.
    auto state = state_;
    SimQUVT2* s = &sim_;
    SimLogger* l = &logger_;
    logger_.setHandler(11, SimLogger::kAnySub, [state, s, l](const Request& r) -> Answer {
        const auto arrived = std::chrono::steady_clock::now();
        const int n = r.le16At(5);
        // Bytes with no memory behind them stay 0xFF, so a page number past the ring reads as
        // erased.
        Bytes out(static_cast<std::size_t>(n), 0xFF);
        // The first family selects the RAM page with b2, the second with b1.
        const bool ram = r.b(2) == 1 || r.b(1) == 1;
        const int page = r.le16At(3);
        if (ram)
            std::copy_n(s->ramPage.begin(), std::min(s->ramPage.size(), out.size()), out.begin());
        else if (page < kMemPages && static_cast<std::size_t>(page) < s->pages.size())
            std::copy_n(s->pages[static_cast<std::size_t>(page)].begin(),
                        std::min<std::size_t>(static_cast<std::size_t>(n), s->pages[static_cast<std::size_t>(page)].size()),
                        out.begin());
        int bitRate = 0;
        {
            std::lock_guard lock(state->m);
            // Only reads of at least a whole page count; shorter ones and reads of the RAM page
            // neither count nor trigger the disconnect.
            if (n >= kMemPageSize && !ram) {
                // With a limit of 3, three full pages are served and the fourth request cuts the
                // line. That request is not counted.
                if (state->disconnectAfter >= 0 && state->served >= state->disconnectAfter) {
                    // Taken for this very request once the handler returns: the line goes dead.
                    l->injectFault(Fault::Disconnect, 1, 11);
                    return out;
                }
                ++state->served;
            }
            // Copied under the lock so that the wait below runs without it and the setters are not
            // held up.
            bitRate = state->bitRate;
        }
        if (bitRate > 0) {
            // A full page makes 10 * (8 + 1056 + 2) = 10660 bits, about 92.5 ms at 115200. The
            // wait counts from the arrival, so time spent in the handler is not added on top.
            const double bits = 10.0 * (8 + n + 2);
            std::this_thread::sleep_until(arrived + std::chrono::duration<double>(bits / bitRate));
        }
        return out;
    });
}

void MemoryPageServer::setPacedBitRate(int bitRate)
{
    std::lock_guard lock(state_->m);
    state_->bitRate = bitRate;
}

void MemoryPageServer::setDisconnectAfterPages(int pages)
{
    std::lock_guard lock(state_->m);
    // The limit is compared with all full pages served since construction, as the count is never
    // reset: after 5 pages, a limit of 8 leaves 3 more.
    state_->disconnectAfter = pages;
}

int MemoryPageServer::fullPagesServed() const
{
    std::lock_guard lock(state_->m);
    return state_->served;
}

} // namespace quvsim
