#pragma once
// Date-times and the time base of recorded data.
//
// A TDateTime is the classic day count: whole days since 1899-12-30 plus the fraction of the day,
// without a time zone. Recorded time stamps are signed 64-bit nanoseconds since
// 2000-01-01 00:00:00 UTC. The converters to and from Qt go through whole milliseconds, so a
// value survives a round trip exactly.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <cstdint>
#include <stdexcept>

namespace quv {

using TDateTime = double;

// 2000-01-01 00:00:00 as a day count.
inline constexpr TDateTime DateTime2000 = 36526.0;
inline constexpr std::int64_t MsPerDay = 86'400'000;

// Milliseconds since 1899-12-30 00:00:00, rounded to the nearest millisecond.
std::int64_t DateTimeToMs(TDateTime dt);
TDateTime MsToDateTime(std::int64_t ms);

// Calendar fields; false (and out untouched) when they do not form a valid date-time.
bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec,
                       TDateTime& out);
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                         int msec = 0);

// The wall-clock fields of a date-time as Qt values (no zone conversion).
QDate DateOf(TDateTime dt);
QTime TimeOf(TDateTime dt);
TDateTime DateTimeFromQt(QDate date, QTime time);

// A QDateTime with the fields of dt in the given spec (UTC or local wall clock).
QDateTime DateTimeToQDateTime(TDateTime dt, Qt::TimeSpec spec = Qt::UTC);
// The wall-clock fields of qdt in its own spec.
TDateTime QDateTimeToDateTime(const QDateTime& qdt);

// The first and last whole second that nanoseconds since 2000 in 64 bits hold: 1707-09-22
// 00:12:44 and 2292-04-10 23:47:16 UTC.
TDateTime Ns2000FirstDateTime();
TDateTime Ns2000LastDateTime();
// Nanoseconds since 2000-01-01 UTC of a UTC date-time, and back (no zone shift). Raises
// std::out_of_range for a date-time outside the range above: a far date never wraps.
std::int64_t DateTimeToNs2000(TDateTime dt);
TDateTime Ns2000ToDateTime(std::int64_t ns);

// Exact integer forms for QDateTime time points.
std::int64_t QDateTimeToNs2000(const QDateTime& qdt);
QDateTime Ns2000ToQDateTime(std::int64_t ns);

// What the local time zone says about a local wall-clock time.
enum class TLocalTimeKind { lkValid, lkAmbiguous, lkInvalid };
struct TLocalTimeInfo {
    TLocalTimeKind kind = TLocalTimeKind::lkValid;
    int offsetSeconds = 0;  // local minus UTC; for an ambiguous time the standard one
    bool daylight = false;  // daylight-saving time in force at that instant
};
TLocalTimeInfo LocalTimeInfo(TDateTime local);

// The two passes of a wall time that occurs twice, in the hour repeated when the clocks go back.
enum class TLocalPass { lpFirst, lpSecond };

// The one rule that turns a local wall time into an instant, by the PC's time zone. A time that
// occurs twice takes the chosen pass; one in the gap when the clocks go forward becomes the first
// instant after the gap (kind says so). offsetSeconds and daylight are those in force at utc.
struct TLocalInstant {
    TDateTime utc = 0;
    TLocalTimeKind kind = TLocalTimeKind::lkValid;
    int offsetSeconds = 0;
    bool daylight = false;
};
TLocalInstant LocalInstant(TDateTime local, TLocalPass pass);
TDateTime LocalToUtc(TDateTime local, TLocalPass pass);

// An instant shown in the local time in force at that instant; pass says which pass of a
// repeated wall time it is.
TDateTime UtcToLocal(TDateTime utc);
TDateTime UtcToLocal(TDateTime utc, TLocalPass& pass);
// Local minus UTC, in seconds, at an instant.
int UtcOffsetSecondsAt(TDateTime utc);
TDateTime CurrentDateTime();
// Now as a local time, and which pass of a repeated hour it is.
TDateTime CurrentDateTime(TLocalPass& pass);

// Raised for a local time that has no UTC equivalent (inside the skipped hour).
class ELocalTimeInvalid : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The format text of an index (0..6, 8) built from the program's format settings; empty for any
// other index. The patterns follow the program's date/time pattern language (see
// QtDateTimePattern).
QString DateTimeFormatByIndex(int index);
QString FormatDateTimeByIndex(int index, TDateTime dt);
// The same for a time a logger may not have (0 when it reports none): "---" then, not the
// calendar's origin.
QString FormatDateTimeOrNoneByIndex(int index, TDateTime dt);

// Formatting in the program's pattern language:
//   y/yy/yyyy year, m/mm month (minutes right after an hour token), mmm/mmmm month names,
//   d/dd day, ddd/dddd day names, h/hh hour (24 h), n/nn minutes, s/ss seconds, z/zzz ms,
//   "/" the date separator, ":" the time separator, '...' and "..." literal text,
//   c the general form. Letters are case-insensitive. Month and day names come from the
//   system locale. An empty pattern gives the general form: short date, and the long time
//   unless the time is exactly midnight.
QString FormatDateTime(const QString& pattern, TDateTime dt);
// The same pattern as a Qt date-time format (for editors and QLocale::toString).
QString QtDateTimePattern(const QString& pattern);

} // namespace quv
