/*
 * Adds the milliseconds a test has advanced to the real time since the clock was made times its
 * speed; at speed 0 only advance moves it.
 */
#include "SimClock.h"

namespace quvsim {

SimClock SimClock::running(double speed)
{
    SimClock c;
    c.speed_ = speed;
    return c;
}

// Written out because an atomic cannot be copied; the shared origin keeps both clocks in step.
SimClock::SimClock(const SimClock& other)
    : speed_(other.speed_), origin_(other.origin_), advancedMs_(other.advancedMs_.load())
{
}

std::int64_t SimClock::nowMs() const
{
    const auto real = std::chrono::duration<double, std::milli>(Steady::now() - origin_).count();
    return advancedMs_.load() + static_cast<std::int64_t>(real * speed_);
}

void SimClock::advance(std::chrono::milliseconds by)
{
    advancedMs_ += by.count();
}

} // namespace quvsim
