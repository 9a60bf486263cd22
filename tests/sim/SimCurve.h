#pragma once
// The slow signal a simulated channel measures: a sine with a period, phase and level of its own
// per channel, so that live view, readout and chart of the same channel can be laid side by side.
// The first family measures raw counts that the channel's gain and offset scale; the second
// family measures the value itself.

#include <cstdint>

namespace quvsim {

// Raw counts of a first-family channel at a time in seconds (since 2000, as the logger counts).
std::int16_t curveCounts(int channel, double seconds);
// The value of a second-family channel at a time in seconds.
float curveValue(int channel, double seconds);

} // namespace quvsim
