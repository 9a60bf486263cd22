// ctest-label: time
#include "support/ScopedTimeZone.h"
#include "core/uLangText.h"
#include "core/ucConvert.h"
#include "core/ucQuvDateTime.h"

#include <QLocale>
#include <ctime>
#include <gtest/gtest.h>

using namespace quv;
using quvtest::ScopedTimeZone;

namespace {

// Only the date and time fields are handed on, so the result carries no zone; whether it means
// local time or UTC is up to the test.
TDateTime at(const char* iso)
{
    const QDateTime qdt = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
    return DateTimeFromQt(qdt.date(), qdt.time());
}

// Comparing whole milliseconds leaves out the tiny rounding differences of a day count held in
// floating point.
std::int64_t ms(TDateTime dt)
{
    return DateTimeToMs(dt);
}

} // namespace

TEST(TimeBase, NanosecondsSince2000)
{
    EXPECT_EQ(DateTimeToNs2000(EncodeDate(2000, 1, 1)), 0);
    EXPECT_EQ(DateTimeToNs2000(EncodeDateTime(2000, 1, 1, 0, 0, 1)), 1'000'000'000);
    EXPECT_EQ(DateTimeToNs2000(EncodeDateTime(2000, 1, 1, 0, 0, 0, 1)), 1'000'000);
    // One day before the zero point: 86400 seconds times 10^9, with a negative sign.
    EXPECT_EQ(DateTimeToNs2000(EncodeDate(1999, 12, 31)), -86'400'000'000'000);
    // Python: (datetime(2025,1,31,14,25,1) - datetime(2000,1,1)).total_seconds() * 1e9
    EXPECT_EQ(DateTimeToNs2000(EncodeDateTime(2025, 1, 31, 14, 25, 1, 250)), 791'648'701'250'000'000);

    EXPECT_EQ(Ns2000ToDateTime(0), EncodeDate(2000, 1, 1));
    // A count just below zero must land before 2000 and not be cut to the zero point.
    EXPECT_LT(Ns2000ToDateTime(-1'000'000), EncodeDate(2000, 1, 1));
    EXPECT_EQ(ms(Ns2000ToDateTime(-86'400'000'000'000)), ms(EncodeDate(1999, 12, 31)));

    for (const char* iso : {"2000-01-01T00:00:00.001", "2013-06-30T23:59:59.999", "2099-12-31T12:34:56.789",
                            "1990-05-05T05:05:05.005"}) {
        SCOPED_TRACE(iso);
        const TDateTime dt = at(iso);
        EXPECT_EQ(ms(Ns2000ToDateTime(DateTimeToNs2000(dt))), ms(dt));
    }
    // Sub-millisecond counts survive to the microsecond.
    EXPECT_EQ(DateTimeToNs2000(Ns2000ToDateTime(791'648'701'001'953'000)), 791'648'701'001'953'000);

    // The ends of the 64-bit range (Python's datetime differences); past them an error, no wrap.
    EXPECT_EQ(DateTimeToNs2000(EncodeDateTime(2292, 4, 10, 23, 47, 16)), 9'223'372'036'000'000'000);
    // A signed 64-bit count reaches about 9'223'372'036.85 seconds to either side of 2000, so
    // these whole seconds still fit and the next one outward does not.
    EXPECT_EQ(DateTimeToNs2000(EncodeDateTime(1707, 9, 22, 0, 12, 44)), -9'223'372'036'000'000'000);
    // The first two lie one second beyond the ends. The day value made from INT64_MIN is refused
    // as well, so the lowest count has no round trip. For 1.0e300 the range must be checked before
    // the conversion, since casting such a double to an integer is undefined.
    for (const TDateTime far : {EncodeDateTime(2292, 4, 10, 23, 47, 17), EncodeDateTime(1707, 9, 22, 0, 12, 43),
                                EncodeDate(9999, 12, 31), Ns2000ToDateTime(INT64_MIN), 1.0e300})
        EXPECT_THROW(DateTimeToNs2000(far), std::out_of_range);
}

TEST(TimeBase, QtConvertersAreExact)
{
    const QDateTime utc(QDate(2025, 1, 31), QTime(14, 25, 1, 234), Qt::UTC);
    const TDateTime dt = EncodeDateTime(2025, 1, 31, 14, 25, 1, 234);
    EXPECT_EQ(DateTimeToQDateTime(dt), utc);
    EXPECT_EQ(QDateTimeToDateTime(utc), dt);
    EXPECT_EQ(QDateTimeToNs2000(utc), 791'648'701'234'000'000);
    // The 999'999 ns above the millisecond are dropped, not rounded up to 235.
    EXPECT_EQ(Ns2000ToQDateTime(791'648'701'234'999'999), utc);
    // Rounding goes down, not towards zero: -1 ns belongs to the last millisecond of 1999, whereas
    // cutting towards zero would give 2000-01-01.
    EXPECT_EQ(Ns2000ToQDateTime(-1), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC));
    EXPECT_EQ(DateOf(dt), QDate(2025, 1, 31));
    EXPECT_EQ(TimeOf(dt), QTime(14, 25, 1, 234));
    // Day 0 of this time base is 1899-12-30, and the whole part of a value counts days from there.
    EXPECT_EQ(DateOf(0.0), QDate(1899, 12, 30));
    // 23:59:59.9996 rounds to the next day, not to a time of 24:00.
    EXPECT_EQ(DateOf(EncodeDate(2025, 1, 1) + 0.9999999999), QDate(2025, 1, 2));
    // A marker value. 2025 is no leap year, so encoding February 29 fails and must leave the
    // output untouched.
    TDateTime out = 1.0;
    EXPECT_FALSE(TryEncodeDateTime(2025, 2, 29, 0, 0, 0, 0, out));
    EXPECT_EQ(out, 1.0);
}

TEST(TimeBase, LocalTimesBecomeInstantsByOneRule)
{
    // Expected instants from Python's zoneinfo. A wall time in the gap of a forward change means
    // the first instant after the gap; one that occurs twice has its first and second pass.
    const struct {
        const char* zone;
        // Wall time in the zone above, while the next two fields are UTC. The rows probe both
        // sides of each change as well as the times inside it.
        const char* local;
        // For a gap this is the moment of the change. Berlin skips from 02:00 to 03:00 at 01:00
        // UTC, so both 02:00 and 02:30 give 01:00.
        const char* first;
        // Differs from the first only for a time that occurs twice. Berlin's 02:30 on October 25
        // is 00:30 UTC at two hours' offset and 01:30 UTC at one hour's.
        const char* second;
        // Lord Howe changes by half an hour, so its two passes lie 30 minutes apart (14:45 and
        // 15:15 UTC). Santiago changes at midnight, so a repeated time can fall on the evening
        // before. Code that assumes a full hour or an early morning change fails on these rows.
        TLocalTimeKind kind;
    } cases[] = {
        {"Europe/Berlin", "2026-01-15T12:00:00", "2026-01-15T11:00:00", "2026-01-15T11:00:00", TLocalTimeKind::lkValid},
        {"Europe/Berlin", "2026-03-29T01:59:59", "2026-03-29T00:59:59", "2026-03-29T00:59:59", TLocalTimeKind::lkValid},
        {"Europe/Berlin", "2026-03-29T02:00:00", "2026-03-29T01:00:00", "2026-03-29T01:00:00", TLocalTimeKind::lkInvalid},
        {"Europe/Berlin", "2026-03-29T02:30:00", "2026-03-29T01:00:00", "2026-03-29T01:00:00", TLocalTimeKind::lkInvalid},
        {"Europe/Berlin", "2026-03-29T03:00:00", "2026-03-29T01:00:00", "2026-03-29T01:00:00", TLocalTimeKind::lkValid},
        {"Europe/Berlin", "2026-10-25T01:59:00", "2026-10-24T23:59:00", "2026-10-24T23:59:00", TLocalTimeKind::lkValid},
        {"Europe/Berlin", "2026-10-25T02:30:00", "2026-10-25T00:30:00", "2026-10-25T01:30:00",
         TLocalTimeKind::lkAmbiguous},
        {"Europe/Berlin", "2026-10-25T03:00:00", "2026-10-25T02:00:00", "2026-10-25T02:00:00", TLocalTimeKind::lkValid},
        {"America/Santiago", "2026-09-06T00:30:00", "2026-09-06T04:00:00", "2026-09-06T04:00:00",
         TLocalTimeKind::lkInvalid},
        {"America/Santiago", "2026-04-04T23:30:00", "2026-04-05T02:30:00", "2026-04-05T03:30:00",
         TLocalTimeKind::lkAmbiguous},
        {"Australia/Lord_Howe", "2026-10-04T02:10:00", "2026-10-03T15:30:00", "2026-10-03T15:30:00",
         TLocalTimeKind::lkInvalid},
        {"Australia/Lord_Howe", "2026-04-05T01:45:00", "2026-04-04T14:45:00", "2026-04-04T15:15:00",
         TLocalTimeKind::lkAmbiguous},
        {"UTC", "2026-03-29T02:30:00", "2026-03-29T02:30:00", "2026-03-29T02:30:00", TLocalTimeKind::lkValid},
        {"UTC", "2026-10-25T02:30:00", "2026-10-25T02:30:00", "2026-10-25T02:30:00", TLocalTimeKind::lkValid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.local);
        // Declared inside the loop so that each row is converted under its own zone.
        ScopedTimeZone zone(c.zone);
        const TLocalInstant first = LocalInstant(at(c.local), TLocalPass::lpFirst);
        EXPECT_EQ(first.kind, c.kind);
        EXPECT_EQ(ms(first.utc), ms(at(c.first)));
        // For valid times and gaps the pass makes no difference, so the second pass must give the
        // same instant as the first there.
        EXPECT_EQ(ms(LocalToUtc(at(c.local), TLocalPass::lpSecond)), ms(at(c.second)));
        EXPECT_EQ(LocalTimeInfo(at(c.local)).kind, c.kind);
        // Each instant comes back as its local time and pass; a gap's instant as the time after it.
        for (const auto& [utc, pass] : {std::pair{c.first, TLocalPass::lpFirst}, {c.second, TLocalPass::lpSecond}}) {
            // Filled in by UtcToLocal. It starts as the first pass, so the rows with a second pass
            // show that the call really sets it.
            TLocalPass back = TLocalPass::lpFirst;
            const TDateTime local = UtcToLocal(at(utc), back);
            // Local time and pass together must lead back to the same instant; for an ambiguous
            // time the local time alone would not be enough.
            EXPECT_EQ(ms(LocalToUtc(local, back)), ms(at(utc)));
            // A gap's wall time never existed and cannot come back: Berlin's 02:30 becomes 01:00
            // UTC, which reads as 03:00.
            if (c.kind != TLocalTimeKind::lkInvalid)
                EXPECT_EQ(ms(local), ms(at(c.local)));
            // Only here does the pass decide which instant is meant, so only here is its value
            // checked.
            if (c.kind == TLocalTimeKind::lkAmbiguous)
                EXPECT_EQ(back, pass);
        }
    }
}

TEST(TimeBase, OffsetAndDaylightAtTheInstant)
{
    ScopedTimeZone zone("Europe/Berlin");
    const TLocalInstant summer = LocalInstant(at("2026-10-25T02:30:00"), TLocalPass::lpFirst);
    // The same wall time has two offsets: the first pass is still summer time at two hours, the
    // second is standard time at one.
    EXPECT_EQ(summer.offsetSeconds, 7200);
    EXPECT_TRUE(summer.daylight);
    const TLocalInstant winter = LocalInstant(at("2026-10-25T02:30:00"), TLocalPass::lpSecond);
    EXPECT_EQ(winter.offsetSeconds, 3600);
    EXPECT_FALSE(winter.daylight);
    // The argument is UTC. The offset changes exactly at 01:00:00, with the second before it still
    // on the old one.
    EXPECT_EQ(UtcOffsetSecondsAt(at("2026-03-29T00:59:59")), 3600);
    EXPECT_EQ(UtcOffsetSecondsAt(at("2026-03-29T01:00:00")), 7200);
    EXPECT_EQ(ms(UtcToLocal(at("2025-07-01T10:00:00.123"))), ms(at("2025-07-01T12:00:00.123")));
    // One second is taken off as a margin, so rounding in the conversions cannot make the later
    // reading look earlier.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    // Under UTC the local clock equals UTC, which allows CurrentDateTime to be compared with the
    // UTC reading taken above.
    ScopedTimeZone utc("UTC");
    EXPECT_GE(ms(CurrentDateTime()), ms(QDateTimeToDateTime(before)));
}

TEST(DateTimeFormats, FormatByIndexWithBothSeparators)
{
    // Fixes the default locale so that the texts do not depend on the machine. It applies to the
    // whole process and stays set after the test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const TDateTime dt = EncodeDateTime(2025, 12, 24, 13, 5, 9, 42);
    const struct {
        int index;
        // Empty for 7, 9 and -1, which have no pattern of their own; formatting then falls back to
        // the general date and time.
        const char* pointFormat;
        // For index 8 the slashes of the pattern come out as dashes, because a slash stands for
        // the current date separator.
        const char* pointText;
        const char* commaText;
    } cases[] = {
        {0, "yyyy-MM-dd HH:mm:ss", "2025-12-24 13:05:09", "2025-12-24 13:05:09"},
        {1, "yyyy-MM-dd HH:mm:ss.zzz", "2025-12-24 13:05:09.042", "2025-12-24 13:05:09,042"},
        {2, "HH:mm:ss", "13:05:09", "13:05:09"},
        {3, "HH:mm:ss.zzz", "13:05:09.042", "13:05:09,042"},
        {4, "yyyy-MM-dd", "2025-12-24", "2025-12-24"},
        {5, "HH:mm", "13:05", "13:05"},
        {6, "yyyy-MM-dd HH:mm", "2025-12-24 13:05", "2025-12-24 13:05"},
        {7, "", "2025-12-24 13:05:09", "2025-12-24 13:05:09"},
        {8, "MM/dd/yyyy HH:mm:ss", "12-24-2025 13:05:09", "12-24-2025 13:05:09"},
        {9, "", "2025-12-24 13:05:09", "2025-12-24 13:05:09"},
        {-1, "", "2025-12-24 13:05:09", "2025-12-24 13:05:09"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        ApplyFormatSettings(0, 0);
        EXPECT_EQ(DateTimeFormatByIndex(c.index), QString::fromLatin1(c.pointFormat));
        EXPECT_EQ(FormatDateTimeByIndex(c.index, dt), QString::fromLatin1(c.pointText));
        // The second argument selects the decimal separator, 0 for a point and 1 for a comma. The
        // settings are global, so both variants are applied anew for each row.
        ApplyFormatSettings(0, 1);
        QString commaFormat = QString::fromLatin1(c.pointFormat);
        // Only these two patterns show milliseconds, and the separator before them changes in the
        // pattern itself, not just in the formatted text.
        if (c.index == 1 || c.index == 3)
            commaFormat.replace(QLatin1Char('.'), QLatin1Char(','));
        EXPECT_EQ(DateTimeFormatByIndex(c.index), commaFormat);
        EXPECT_EQ(FormatDateTimeByIndex(c.index, dt), QString::fromLatin1(c.commaText));
    }
    // The settings outlive the test, so the point form is put back for the tests that follow.
    ApplyFormatSettings(0, 0);
}

TEST(DateTimeFormats, GermanDatesTimesAndNumbers)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ApplyFormatSettings(3, 1);
    const TDateTime dt = EncodeDateTime(2025, 12, 24, 13, 5, 9);
    EXPECT_EQ(FormatDateTimeByIndex(4, dt), QStringLiteral("24.12.2025"));
    EXPECT_EQ(FormatDateTimeByIndex(2, dt), QStringLiteral("13:05:09"));
    // The comma chosen for milliseconds also applies to ordinary numbers.
    EXPECT_EQ(FormatDecimals(1, 3.5), QStringLiteral("3,5"));
    // "/" prints the date separator.
    EXPECT_EQ(FormatDateTimeByIndex(8, dt), QStringLiteral("12.24.2025 13:05:09"));
    ApplyFormatSettings(0, 0);
}

TEST(DateTimeFormats, PatternLanguage)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ApplyFormatSettings(0, 0);
    // Month 1 and minute 25 differ, so a pattern that confuses the two shows up in the text.
    const TDateTime dt = EncodeDateTime(2025, 1, 31, 14, 25, 1, 7);
    const struct {
        // mm means the month unless it follows an hour, where it means minutes: "mm hh:mm" gives
        // "01 14:25". nn means minutes in any place. Text in single or double quotes is copied as
        // it is, and a single d or m drops the leading zero.
        const char* pattern;
        const char* text;
    } cases[] = {
        {"dd.mm.yyyy", "31.01.2025"},
        {"hh:nn:ss", "14:25:01"},
        {"hh:mm", "14:25"},                // minutes right after an hour
        {"mm hh:mm", "01 14:25"},
        {"yyyymmdd_hhnnss", "20250131_142501"},
        {"dd-MMM-yyyy", "31-Jan-2025"},
        {"d/m/yy", "31-1-25"},
        {"'at' hh\"h\"", "at 14h"},
        {"hh:nn:ss.zzz", "14:25:01.007"},
        {"c", "2025-01-31 14:25:01"},
        {"dddd", "Friday"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(FormatDateTime(QString::fromLatin1(c.pattern), dt), QString::fromLatin1(c.text));
    }
    // The general form leaves out a midnight time.
    EXPECT_EQ(FormatDateTime(QString(), EncodeDate(2025, 1, 31)), QStringLiteral("2025-01-31"));

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ApplyFormatSettings(4, 0);
    // The month name comes from the default locale, whose German short form already ends in a dot;
    // the dashes belong to the date format.
    EXPECT_EQ(FormatDateTimeByIndex(4, dt), QStringLiteral("31-Jan.-2025"));
    // Locale and format settings are both put back, since either one would change the texts of
    // later tests.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ApplyFormatSettings(0, 0);
}
