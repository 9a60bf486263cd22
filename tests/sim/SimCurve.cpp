#include "SimCurve.h"

#include <algorithm>
#include <cmath>

namespace quvsim {

namespace {

// Five minutes for the first channel, two more for each further one.
double phaseAt(int channel, double seconds)
{
    constexpr double kTwoPi = 6.283185307179586;
    const double period = 300.0 + 120.0 * channel;
    return kTwoPi * std::fmod(seconds, period) / period + 0.9 * channel;
}

} // namespace

std::int16_t curveCounts(int channel, double seconds)
{
    const double counts = 2000.0 * std::sin(phaseAt(channel, seconds)) + 500.0 * channel;
    return static_cast<std::int16_t>(std::clamp(std::lround(counts), -32768L, 32767L));
}

float curveValue(int channel, double seconds)
{
    return static_cast<float>(20.0 + 5.0 * std::sin(phaseAt(channel, seconds)) + 3.0 * channel);
}

} // namespace quvsim
