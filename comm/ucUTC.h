#pragma once
// Device seconds (unsigned 32-bit seconds since 2000-01-01 00:00:00 UTC) and the local
// date-times the user sees. Every conversion takes the PC's time zone with the offset in force
// at the date-time converted, not at the moment of conversion; a local time that occurs twice
// at the end of daylight-saving time takes the pass given.

#include "core/ucQuvDateTime.h"

#include <cstdint>

namespace quv {

// Erased device memory: no time set.
inline constexpr std::uint32_t DeviceSecondsUnset = 0xFFFFFFFFu;

// False (local untouched) for the unset value; false with local = 2000-01-01 00:00:00 when the
// local result is not later than that; else true with the local date-time.
// pass, when given, tells which pass of a repeated hour the local time is.
bool DeviceSecondsToLocal(TDateTime& local, std::uint32_t seconds, TLocalPass* pass = nullptr);
// The last instant device seconds can hold (the value after it means "no time set").
inline constexpr std::uint32_t DeviceSecondsLast = DeviceSecondsUnset - 1;

// Why a local time cannot go to a logger as device seconds, in the interface language: it lies
// in the gap when the clocks go forward, or after the last device second. Empty when it can.
QString DeviceSecondsProblem(TDateTime local, TLocalPass pass);

// 0 for a date-time at or before the epoch; seconds rounded half to even. Raises
// ELocalTimeInvalid for a local time that DeviceSecondsProblem refuses.
void LocalToDeviceSeconds(TDateTime local, std::uint32_t& seconds, TLocalPass pass = TLocalPass::lpFirst);
// As LocalToDeviceSeconds, and the zone the logger is told: the offset (local minus UTC) in
// half hours and whether daylight-saving time is in force. Before the epoch: 0, 0, false.
std::uint32_t LocalToDeviceSecondsZone(TDateTime local, std::int16_t& utcOffset, bool& dst,
                                       TLocalPass pass = TLocalPass::lpFirst);

} // namespace quv
