/*
 * Gives a task's mean supply current by picking four figures for its type and weighting measuring
 * time against resting time.
 */
#include "control/uSensorsQUVT2.h"

namespace quv {

namespace {

struct TSensorCurrents {
    double A;  // while measuring
    double B;  // measuring time per interval, ms
    double C;  // between measurements
    double D;  // with fast peak
};

TSensorCurrents currentsOf(std::uint16_t taskID, std::uint16_t reg_config)
{
    if (taskID == 1 && (reg_config & 0x07) == 0)
        return {100, 30, 10, 100};
    if (taskID == 4)
        return {150, 10, 2, 200};
    if (taskID == 29)
        return {1000, 100, 2, 1000};
    return {1000, 100, 10, 1000};
}

} // namespace

double calcSensorCurrent(std::uint16_t taskID, std::uint16_t reg_config, double x, bool fastPeak)
{
    const TSensorCurrents k = currentsOf(taskID, reg_config);
    if (x <= 0)
        return k.C;
    if (fastPeak)
        return k.D;
    if (x <= k.B)
        return k.A;
    // Time-weighted mean: taskID 4 with x = 100 gives (150 * 10 + 2 * 90) / 100 = 16.8 µA. Here x
    // exceeds k.B, so the divisor is positive.
    return (k.A * k.B + k.C * (x - k.B)) / x;
}

} // namespace quv
