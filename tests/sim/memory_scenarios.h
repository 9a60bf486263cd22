#pragma once
// Ring memories of a logger of either family with recordings in them, generated from a description,
// together with what a reader must find there: the records the backward scan lists and every
// (channel, time in ns, raw value) the pages of each record hold. Pages are encoded here from the
// page format itself, apart from the program's decoders, and the expected times are computed in
// integer arithmetic of our own.

#include "SimWire.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quvsim {

class SimLogger;
class SimQUVT2;

constexpr int kMemPageSize = 1056;
constexpr int kMemPages = 8192;

using MemPage = std::vector<std::uint8_t>;

struct MemSample {
    int channel = 0;
    std::int64_t timeNs = 0;
    std::int16_t raw = 0;       // first family: the raw value the channel scales
    std::uint32_t bits = 0;     // second family: the bit pattern of the value itself
};

// A plug-in sensor a second-family recording names in its start page: channel, serial number
// and the six name and six unit bytes as they stand in the page.
struct MemFlexItem {
    std::uint8_t channel = 0;
    std::uint32_t serial = 0;
    std::string name;
    std::string unit;
};

// A recording as the scan must list it, with the samples its pages yield in page order.
struct MemRecord {
    std::uint32_t firstPage = 0;  // virtual
    std::uint32_t lastPage = 0;   // virtual
    std::uint32_t startPage = 0;  // real, as the page headers name it
    std::int64_t firstTimeNs = 0; // time of the first page
    std::int64_t lastPageTimeNs = 0;
    int damagedPages = 0;         // pages of the record whose extended header is malformed
    std::vector<MemSample> samples;
    std::vector<MemFlexItem> flex; // second family: the sensors named in the start page

    std::uint32_t pageCount() const { return lastPage - firstPage + 1; }
};

struct MemScenario {
    std::string name;
    std::vector<MemPage> pages;     // kMemPages pages of kMemPageSize bytes
    std::uint16_t lastPage = 0;     // the last written page (recording state)
    std::vector<MemRecord> records; // newest first, as the scan lists them
    int channels = 3;               // channels the recordings use (0 .. channels-1)
};

// Ticks of 1/512 s to ns, truncated toward zero to whole microseconds.
std::int64_t memTicksToNs(std::int64_t ticks);

// One recording written from page 0 to 99; last page 99.
MemScenario memoryNoWrap(bool withSamples = true);
// Two recordings, pages 0-49 and 50-99.
MemScenario memoryTwoRecordings(bool withSamples = true);
// A ring that has wrapped: the newest recording runs across page 8191 to page 0 and has
// overwritten the start of the older one, which is listed from virtual page 0 (or 1 when
// virtual page 0 is erased).
MemScenario memoryWrapped(bool firstPageErased = false, bool withSamples = true);
// Nothing recorded.
MemScenario memoryErased();
// A recording of a single start page.
MemScenario memorySingleStartPage(bool withSamples = true);
// A recording of 40 pages of which two have a malformed extended header (wrong marker; a block
// running past the page): those two yield nothing.
MemScenario memoryDamagedExtHeader(bool withSamples = true);
// One recording filling the whole ring from page 0 to 8191.
MemScenario memoryFull(bool withSamples = true);

// Second family: ticks of 1/1024 s to ns, truncated toward zero to whole microseconds.
std::int64_t memTicksToNsN4(std::int64_t ticks);
// A second-family memory of two recordings of two channels: the older on pages 0-29, the newer
// on pages 30-79, which names a plug-in sensor on channel 1 in its start page. Time steps of
// both lengths (also backwards) and values of all signs.
MemScenario memoryTwoRecordingsN4(bool withSamples = true);

// Puts the scenario's memory and recording state (not recording, last page) into the logger.
void installMemory(SimQUVT2& sim, const MemScenario& scenario);
void installMemory(SimQUVT2& sim, std::vector<MemPage> pages, std::uint16_t lastPage, bool recording);

// Channels "CH0" to "CH<n-1>" of one task and the name "Simulated <serial>": how a logger that
// replays a memory shows itself.
void describeReplayLogger(SimQUVT2& sim, int channels, std::uint32_t serial);

// A memory image file: kMemPages x kMemPageSize bytes, page 0 first.
bool saveMemoryImage(const std::string& path, const std::vector<MemPage>& pages, std::string& error);
bool loadMemoryImage(const std::string& path, std::vector<MemPage>& pages, std::string& error);

// Serves page reads from the logger's memory in place of its own table entry, and can pace the
// answers like a wire of a given bit rate (10 bits per byte, request and answer) or go dead after
// a number of full pages.
class MemoryPageServer {
public:
    MemoryPageServer(SimLogger& logger, SimQUVT2& sim);

    // 0: answer at once.
    void setPacedBitRate(int bitRate);
    // The line is pulled when the full-page read after `pages` full-page reads arrives; -1: never.
    void setDisconnectAfterPages(int pages);
    int fullPagesServed() const;

private:
    struct State;
    SimLogger& logger_;
    SimQUVT2& sim_;
    std::shared_ptr<State> state_;
};

} // namespace quvsim
