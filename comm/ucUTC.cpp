#include "comm/ucUTC.h"

#include <QString>
#include <algorithm>

namespace quv {

namespace {

constexpr std::int64_t Ms2000 = 36526LL * MsPerDay;

std::int64_t roundHalfEven(std::int64_t value, std::int64_t divisor)
{
    // value >= 0, divisor > 0
    std::int64_t q = value / divisor;
    const std::int64_t r2 = (value % divisor) * 2;
    if (r2 > divisor || (r2 == divisor && (q & 1) != 0))
        ++q;
    return q;
}

struct UtcOfLocal {
    std::int64_t utcMs;  // since 1899-12-30
    TLocalTimeInfo zone;
};

UtcOfLocal utcOfLocal(TDateTime local)
{
    const TLocalTimeInfo zone = LocalTimeInfo(local);
    if (zone.kind == TLocalTimeKind::lkInvalid) {
        throw ELocalTimeInvalid(
            QStringLiteral("Invalid local time %1").arg(FormatDateTime(QString(), local)).toStdString());
    }
    return {DateTimeToMs(local) - zone.offsetSeconds * 1000LL, zone};
}

std::uint32_t secondsSince2000(std::int64_t utcMs)
{
    const std::int64_t s = roundHalfEven(utcMs - Ms2000, 1000);
    return static_cast<std::uint32_t>(std::min<std::int64_t>(s, DeviceSecondsUnset));
}

} // namespace

bool DeviceSecondsToLocal(TDateTime& local, std::uint32_t seconds)
{
    if (seconds == DeviceSecondsUnset)
        return false;
    local = DateTime2000;
    const TDateTime result = UtcToLocal(MsToDateTime(Ms2000 + std::int64_t{seconds} * 1000));
    if (DateTimeToMs(result) <= Ms2000)
        return false;
    local = result;
    return true;
}

void LocalToDeviceSeconds(TDateTime local, std::uint32_t& seconds)
{
    seconds = 0;
    const UtcOfLocal utc = utcOfLocal(local);
    if (utc.utcMs > Ms2000)
        seconds = secondsSince2000(utc.utcMs);
}

std::uint32_t LocalToDeviceSecondsZone(TDateTime local, std::int16_t& utcOffset, bool& dst)
{
    utcOffset = 0;
    dst = false;
    const UtcOfLocal utc = utcOfLocal(local);
    if (utc.utcMs <= Ms2000)
        return 0;
    // Half hours, rounded half to even: +5:45 gives 12.
    const int offset = utc.zone.offsetSeconds;
    const std::int64_t halfHours = offset >= 0 ? roundHalfEven(offset, 1800) : -roundHalfEven(-offset, 1800);
    utcOffset = static_cast<std::int16_t>(halfHours);
    dst = utc.zone.daylight;
    return secondsSince2000(utc.utcMs);
}

} // namespace quv
