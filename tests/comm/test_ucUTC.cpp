// ctest-label: time
#include "support/ScopedTimeZone.h"
#include "comm/ucUTC.h"

#include <ctime>
#include <gtest/gtest.h>

using namespace quv;
using quvtest::ScopedTimeZone;

namespace {

// Passes on date and time of day without a zone, so the text means wall-clock time in whichever
// zone the test has set.
TDateTime at(const char* iso)
{
    const QDateTime qdt = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
    return DateTimeFromQt(qdt.date(), qdt.time());
}

} // namespace

// Device seconds count from 2000-01-01 00:00 UTC, so 01:00:01 in Berlin in winter is 1. Offsets
// are in half hours: -10 is UTC-5. Kathmandu, at 5:45, has 11.5 of them and is given as 12, while
// its seconds stay exact. In March, 01:59 and 03:00 lie only 60 seconds apart; in October they lie
// 7260 apart.
TEST(DeviceTime, ZonesAcrossDaylightSaving)
{
    // Expected seconds, offsets and flags from Python's zoneinfo.
    const struct {
        const char* zone;
        const char* local;
        std::uint32_t seconds;
        std::int16_t halfHours;
        bool dst;
    } cases[] = {
        {"Europe/Berlin", "2025-01-15T12:00:00", 790254000u, 2, false},
        {"Europe/Berlin", "2025-07-01T12:00:00", 804679200u, 4, true},
        {"Europe/Berlin", "2025-03-30T01:59:00", 796611540u, 2, false},
        {"Europe/Berlin", "2025-03-30T03:00:00", 796611600u, 4, true},
        {"Europe/Berlin", "2025-10-26T01:59:00", 814751940u, 4, true},
        {"Europe/Berlin", "2025-10-26T02:30:00", 814753800u, 4, true},  // twice: the first pass
        {"Europe/Berlin", "2025-10-26T03:00:00", 814759200u, 2, false},
        {"Europe/Berlin", "2000-01-01T01:00:01", 1u, 2, false},
        {"America/New_York", "2025-01-15T12:00:00", 790275600u, -10, false},
        {"America/New_York", "2025-07-01T12:00:00", 804700800u, -8, true},
        {"Asia/Kathmandu", "2025-01-15T12:00:00", 790236900u, 12, false},
        {"UTC", "2025-07-01T12:00:00", 804686400u, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.local);
        ScopedTimeZone zone(c.zone);
        std::uint32_t seconds = 99;
        LocalToDeviceSeconds(at(c.local), seconds);
        EXPECT_EQ(seconds, c.seconds);
        std::int16_t offset = 99;
        // Starting from the opposite flag, and from 99 for the numbers, shows up an output that
        // was never written.
        bool dst = !c.dst;
        EXPECT_EQ(LocalToDeviceSecondsZone(at(c.local), offset, dst), c.seconds);
        EXPECT_EQ(offset, c.halfHours);
        EXPECT_EQ(dst, c.dst);

        TDateTime back = 0;
        // The way back takes only the seconds and uses the zone now set, so it must run while the
        // scoped zone is still in force.
        ASSERT_TRUE(DeviceSecondsToLocal(back, c.seconds));
        EXPECT_EQ(DateTimeToMs(back), DateTimeToMs(at(c.local)));
    }
}

TEST(DeviceTime, TheSecondPassOfTheRepeatedHourIsCarriedWithItsOwnZone)
{
    ScopedTimeZone zone("Europe/Berlin");
    std::uint32_t seconds = 0;
    LocalToDeviceSeconds(at("2025-10-26T02:30:00"), seconds, TLocalPass::lpSecond);
    // One hour after the first pass: 814753800 + 3600. The offset falls from 4 to 2 with it, and
    // the flag clears.
    EXPECT_EQ(seconds, 814757400u);
    std::int16_t offset = 0;
    bool dst = true;
    EXPECT_EQ(LocalToDeviceSecondsZone(at("2025-10-26T02:30:00"), offset, dst, TLocalPass::lpSecond), 814757400u);
    EXPECT_EQ(offset, 2);
    EXPECT_FALSE(dst);
    // Now, with its pass, goes back to the instant it came from.
    TLocalPass pass = TLocalPass::lpSecond;
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const TDateTime now = CurrentDateTime(pass);
    // The two clock readings are taken one after the other, hence the 2 seconds allowed. A wrong
    // pass within the repeated hour would be off by 3600.
    EXPECT_LE(std::abs(DateTimeToMs(LocalToUtc(now, pass)) - DateTimeToMs(QDateTimeToDateTime(before))), 2000);
}

TEST(DeviceTime, TimesPastTheLastDeviceSecondAreRefusedNotSentAsUnset)
{
    ScopedTimeZone zone("UTC");
    std::uint32_t seconds = 0;
    // A 32-bit count reaches its highest value, 2^32 - 1, at 06:28:15 on this day. That value is
    // not accepted as a time, so the last usable second is 06:28:14.
    LocalToDeviceSeconds(at("2136-02-07T06:28:14"), seconds);
    EXPECT_EQ(seconds, DeviceSecondsLast);
    EXPECT_TRUE(DeviceSecondsProblem(at("2136-02-07T06:28:14"), TLocalPass::lpFirst).isEmpty());
    EXPECT_FALSE(DeviceSecondsProblem(at("2136-02-07T06:28:15"), TLocalPass::lpFirst).isEmpty());
    EXPECT_THROW(LocalToDeviceSeconds(at("2300-01-01T00:00:00"), seconds), ELocalTimeInvalid);
}

TEST(DeviceTime, SkippedHourIsAnError)
{
    ScopedTimeZone zone("Europe/Berlin");
    std::uint32_t seconds = 7;
    EXPECT_THROW(LocalToDeviceSeconds(at("2025-03-30T02:30:00"), seconds), ELocalTimeInvalid);
    // The output is set to 0 although the call throws, so a caller that catches the error does not
    // keep the old 7. The zone variant clears offset and flag in the same way.
    EXPECT_EQ(seconds, 0u);
    std::int16_t offset = 5;
    bool dst = true;
    EXPECT_THROW(LocalToDeviceSecondsZone(at("2025-03-30T02:30:00"), offset, dst), ELocalTimeInvalid);
    EXPECT_EQ(offset, 0);
    EXPECT_FALSE(dst);
}

TEST(DeviceTime, EpochEdges)
{
    {
        ScopedTimeZone zone("Europe/Berlin");
        TDateTime local = 123.0;
        // Unset leaves the caller's value as it was. This differs from a count that falls before
        // 2000 in local time, which also gives false but sets the value to DateTime2000.
        EXPECT_FALSE(DeviceSecondsToLocal(local, DeviceSecondsUnset));
        EXPECT_EQ(local, 123.0);
        EXPECT_TRUE(DeviceSecondsToLocal(local, 0));  // east of UTC: 01:00 local
        EXPECT_EQ(DateTimeToMs(local), DateTimeToMs(at("2000-01-01T01:00:00")));

        std::uint32_t seconds = 99;
        LocalToDeviceSeconds(at("2000-01-01T00:30:00"), seconds);  // 23:30 UTC the day before
        // A time before the epoch becomes 0 without an exception. Offset and flag are then 0 and
        // false as well, not Berlin's winter offset of 2.
        EXPECT_EQ(seconds, 0u);
        std::int16_t offset = 9;
        bool dst = true;
        EXPECT_EQ(LocalToDeviceSecondsZone(at("2000-01-01T00:30:00"), offset, dst), 0u);
        EXPECT_EQ(offset, 0);
        EXPECT_FALSE(dst);
    }
    {
        ScopedTimeZone zone("America/New_York");
        TDateTime local = 123.0;
        EXPECT_FALSE(DeviceSecondsToLocal(local, 0));  // west of UTC: still 1999 locally
        EXPECT_EQ(local, DateTime2000);
    }
}

TEST(DeviceTime, RoundsHalfSecondsToEven)
{
    ScopedTimeZone zone("UTC");
    std::uint32_t seconds = 0;
    LocalToDeviceSeconds(at("2000-01-01T00:00:02.500"), seconds);
    // Rounding halves upwards would give 3 here; 3.5 goes to 4 under either rule, so this is the
    // case that tells them apart.
    EXPECT_EQ(seconds, 2u);
    LocalToDeviceSeconds(at("2000-01-01T00:00:03.500"), seconds);
    EXPECT_EQ(seconds, 4u);
    // Just past the half there is no tie, and the nearest second is taken.
    LocalToDeviceSeconds(at("2000-01-01T00:00:03.501"), seconds);
    EXPECT_EQ(seconds, 4u);
}

TEST(DeviceTime, SummerStartProgrammedInWinterUsesSummerOffset)
{
    ScopedTimeZone zone("Europe/Berlin");
    // The offset comes from the date converted, whatever today's offset is.
    std::int16_t offset = 0;
    // Both start values are the wrong answers for August, so the test cannot pass on outputs left
    // untouched.
    bool dst = false;
    LocalToDeviceSecondsZone(at("2025-08-01T08:00:00"), offset, dst);
    EXPECT_EQ(offset, 4);
    EXPECT_TRUE(dst);
}
