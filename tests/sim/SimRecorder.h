#pragma once
// What makes a simulated logger record. A start request starts a recording at once or arms the
// logger for the moment its start mode names (the start time a request carries is not used); from its start the recording measures every
// recorded channel of each task at the task's interval and writes the values into the ring
// memory in the family's page format, page after page; it ends with a stop request, at the stop
// time (stop mode 2), or, with the ring memory off, when the next page still holds data. The
// record control, current page and position and the memory fill follow, so that the program's
// record list finds the recording. Nothing happens between requests: each request first brings
// the recording up to the logger's clock.

#include "memory_scenarios.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace quvsim {

class SimQUVT2;

// A recording the logger made, with every value its pages hold, in page order.
struct SimRecording {
    std::uint32_t startPage = 0; // real
    std::uint32_t pageCount = 0;
    std::int64_t startTicks = 0;
    bool running = false;
    std::vector<MemSample> samples;
};

class SimRecorder {
public:
    explicit SimRecorder(SimQUVT2& logger) : logger_(logger) {}

    // The start request at the logger's time `now` (in ticks of its page times): start mode 2
    // waits for the configured start time, the button and control-input modes wait for ever,
    // every other mode starts now. Ignored while a recording runs or the logger is armed.
    void start(std::int64_t now);
    void stop();
    void advanceTo(std::int64_t now);
    bool armed() const { return state_ == Armed; }
    bool recording() const { return state_ == Recording; }
    const std::vector<SimRecording>& recordings() const { return recordings_; }

private:
    static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
    enum State { Idle, Armed, Recording };
    struct TaskPlan {
        std::int64_t interval = 0;
        std::int64_t next = 0;
        std::vector<int> channels;
    };

    void plan();
    void begin(std::int64_t at);
    void finish();
    // The sample round due first, or nullptr when none is due before `until`.
    TaskPlan* nextDue(std::int64_t until);
    bool writeSample(const MemSample& sample, std::int64_t ticks);
    bool writeT2(const MemSample& sample, std::int64_t ticks);
    bool writeN4(const MemSample& sample, std::int64_t ticks);
    // Room for one more entry of four bytes on the current page, opening the next one if need be.
    bool room();
    bool openPage(std::uint32_t page, bool startPage);
    void put(const std::uint8_t* bytes, std::size_t n);
    void publish();

    SimQUVT2& logger_;
    State state_ = Idle;
    std::int64_t startAt_ = kNever;
    std::vector<TaskPlan> tasks_;
    std::vector<SimRecording> recordings_;
    std::uint32_t page_ = 0;     // real page being written
    std::uint32_t startPage_ = 0;
    std::size_t pos_ = 0;        // next free byte in it
    std::int64_t time_ = 0;      // the time the entries so far have reached
    int usedPages_ = 0;
};

} // namespace quvsim
