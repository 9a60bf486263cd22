#pragma once
// The time a simulated logger lives by. A new clock stands still, so that a test sees exactly the
// clock and values it set; a test moves it on by hand (advance), and quvsim lets it run with real
// time, optionally faster. Read from the logger's thread, moved from the test's.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace quvsim {

class SimClock {
public:
    // Stands still until advanced.
    SimClock() = default;
    // Runs with real time, `speed` simulated seconds to one real second.
    static SimClock running(double speed = 1.0);

    SimClock(const SimClock& other);
    SimClock& operator=(const SimClock&) = delete;

    // Simulated milliseconds since the clock was made.
    std::int64_t nowMs() const;
    void advance(std::chrono::milliseconds by);

private:
    using Steady = std::chrono::steady_clock;
    double speed_ = 0.0;
    Steady::time_point origin_ = Steady::now();
    std::atomic<std::int64_t> advancedMs_{0};
};

} // namespace quvsim
