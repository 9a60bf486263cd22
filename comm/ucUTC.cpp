/*
 * Converts between a logger's count of seconds since 2000 and local date-times, going through UTC
 * milliseconds counted from 1899-12-30. Towards the device, utcOfLocal asks DeviceSecondsProblem
 * first and throws if it gets a text, so the cast to 32 bits that follows sees seconds that fit.
 * Instants at or before the epoch are sorted out before rounding, since roundHalfEven takes no
 * negative values.
 */
#include "comm/ucUTC.h"

#include "core/uLangText.h"

#include <QString>
#include <algorithm>

namespace quv {

namespace {

constexpr std::int64_t Ms2000 = 36526LL * MsPerDay;

std::int64_t roundHalfEven(std::int64_t value, std::int64_t divisor)
{
    // value >= 0, divisor > 0
    std::int64_t q = value / divisor;
    // The doubled remainder is compared with the divisor, so a half is found exactly: 2500 / 1000
    // stays 2, 3500 / 1000 becomes 4.
    const std::int64_t r2 = (value % divisor) * 2;
    if (r2 > divisor || (r2 == divisor && (q & 1) != 0))
        ++q;
    return q;
}

struct UtcOfLocal {
    std::int64_t utcMs;  // since 1899-12-30
    TLocalInstant zone;
};

std::int64_t secondsSince2000(std::int64_t utcMs)
{
    return roundHalfEven(utcMs - Ms2000, 1000);
}

UtcOfLocal utcOfLocal(TDateTime local, TLocalPass pass)
{
    if (const QString problem = DeviceSecondsProblem(local, pass); !problem.isEmpty())
        throw ELocalTimeInvalid(problem.toStdString());
    const TLocalInstant zone = LocalInstant(local, pass);
    return {DateTimeToMs(zone.utc), zone};
}

} // namespace

bool DeviceSecondsToLocal(TDateTime& local, std::uint32_t seconds, TLocalPass* pass)
{
    if (seconds == DeviceSecondsUnset)
        return false;
    // Set before the conversion so that the second false return leaves the epoch in local, as for
    // seconds = 0 in a zone west of UTC.
    local = DateTime2000;
    TLocalPass passOfTime = TLocalPass::lpFirst;
    const TDateTime result = UtcToLocal(MsToDateTime(Ms2000 + std::int64_t{seconds} * 1000), passOfTime);
    if (pass)
        *pass = passOfTime;
    if (DateTimeToMs(result) <= Ms2000)
        return false;
    local = result;
    return true;
}

QString DeviceSecondsProblem(TDateTime local, TLocalPass pass)
{
    const TLocalInstant at = LocalInstant(local, pass);
    const QString shown = FormatDateTimeByIndex(0, local);
    if (at.kind == TLocalTimeKind::lkInvalid)
        return FillPlaceholders(LoadLangText(ltTheTimeCannotBeSentSkipped), {shown});
    const std::int64_t utcMs = DateTimeToMs(at.utc);
    // The epoch test must come first, as secondsSince2000 needs a value that is not negative. The
    // limit applies to the rounded seconds.
    if (utcMs > Ms2000 && secondsSince2000(utcMs) > DeviceSecondsLast) {
        TDateTime last = 0;
        DeviceSecondsToLocal(last, DeviceSecondsLast);
        return FillPlaceholders(LoadLangText(ltTheTimeLiesOutsideLogger),
                                {shown, FormatDateTimeByIndex(0, UtcToLocal(DateTime2000)), FormatDateTimeByIndex(0, last)});
    }
    return {};
}

void LocalToDeviceSeconds(TDateTime local, std::uint32_t& seconds, TLocalPass pass)
{
    // Zeroed before utcOfLocal can throw, so a refused time leaves 0 in the caller's variable.
    seconds = 0;
    const UtcOfLocal utc = utcOfLocal(local, pass);
    if (utc.utcMs > Ms2000)
        seconds = static_cast<std::uint32_t>(secondsSince2000(utc.utcMs));
}

std::uint32_t LocalToDeviceSecondsZone(TDateTime local, std::int16_t& utcOffset, bool& dst, TLocalPass pass)
{
    utcOffset = 0;
    dst = false;
    const UtcOfLocal utc = utcOfLocal(local, pass);
    if (utc.utcMs <= Ms2000)
        return 0;
    // Half hours, rounded half to even: +5:45 gives 12.
    const int offset = utc.zone.offsetSeconds;
    // The magnitude is rounded and the sign put back: -34200 s (-9:30) gives -19.
    const std::int64_t halfHours = offset >= 0 ? roundHalfEven(offset, 1800) : -roundHalfEven(-offset, 1800);
    utcOffset = static_cast<std::int16_t>(halfHours);
    dst = utc.zone.daylight;
    return static_cast<std::uint32_t>(secondsSince2000(utc.utcMs));
}

} // namespace quv
