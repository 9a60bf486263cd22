#pragma once
// Supply current of a first-family measuring task, by task type: the basis of the battery-life
// prediction.

#include <cstdint>

namespace quv {

// Mean supply current in µA of a task measuring every x ms (x <= 0: not measuring), with or
// without fast peak.
double calcSensorCurrent(std::uint16_t taskID, std::uint16_t reg_config, double x, bool fastPeak);

} // namespace quv
