/*
 * Converts between protocol bytes and integers, singles and date-times, and renders decimals and
 * measuring intervals as text. Singles go through the 32-bit integer conversions and a bit cast,
 * so the byte order is settled in one place. The span forms check the length and then call the
 * form that takes separate bytes. Calendar bytes are range-checked in DeviceBytesProblem before
 * any is stored, and the packed form builds on the unpacked one. The functions hold no state of
 * their own, but texts and the decimal separator follow the program's language and format
 * settings.
 */
#include "core/ucConvert.h"

#include "core/uLangText.h"


#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <stdexcept>

namespace quv {

namespace {

// One interval with its tick count in both units. The fast rates are not exact halves of each
// other (51 and 26, 205 and 102), so neither column can be computed from the other.
struct IntervalRow {
    const char* text;
    std::uint32_t ticks1024;
    std::uint32_t ticks512;
};

// The fast rates in 1/1024 s are the ones the second family's record wizard writes ("~50Hz" is 26 there, about
// 39 Hz), so a report or tile names every interval a logger can be given.
constexpr std::array<IntervalRow, 27> Intervals = {{
    {"~50Hz", 26, 10},         {"32Hz", 32, 16},          {"~20Hz", 51, 26},
    {"16Hz", 64, 32},          {"~10Hz", 102, 51},        {"8Hz", 128, 64},
    {"~5Hz", 205, 102},        {"4Hz", 256, 128},         {"2Hz", 512, 256},
    {"1s", 1024, 512},         {"2s", 2048, 1024},        {"5s", 5120, 2560},
    {"10s", 10240, 5120},      {"20s", 20480, 10240},     {"30s", 30720, 15360},
    {"1min", 61440, 30720},    {"2min", 122880, 61440},   {"5min", 307200, 153600},
    {"10min", 614400, 307200}, {"15min", 921600, 460800}, {"30min", 1843200, 921600},
    {"1h", 3686400, 1843200},  {"2h", 7372800, 3686400},  {"3h", 11059200, 5529600},
    {"4h", 14745600, 7372800}, {"6h", 22118400, 11059200}, {"12h", 44236800, 22118400},
}};

// The member pointer selects the column, so both units share one search. Zero is answered before
// the table, which has no such row, and a count must match exactly: 1025 ticks in the 1/1024 s
// column give "?", not "1s".
QString intervalText(std::uint32_t ticks, std::uint32_t IntervalRow::*column)
{
    if (ticks == 0)
        return LoadLangText(ltOff_348);
    const auto it = std::find_if(Intervals.begin(), Intervals.end(),
                                 [&](const IntervalRow& r) { return r.*column == ticks; });
    return it == Intervals.end() ? QStringLiteral("?") : QString::fromLatin1(it->text);
}

// 2000-01-01 00:00:00 on the millisecond scale of DateTimeToMs, as day 36526 of its count.
constexpr std::int64_t Ms2000 = 36526LL * MsPerDay;

} // namespace

void WordToBytes(std::uint16_t w, std::uint8_t& hi, std::uint8_t& lo)
{
    hi = static_cast<std::uint8_t>(w >> 8);
    lo = static_cast<std::uint8_t>(w);
}

std::optional<std::uint16_t> BytesToWord(Bytes bytes)
{
    // A longer span is accepted; the bytes after the first two are ignored.
    if (bytes.size() < 2)
        return std::nullopt;
    return BytesToWord(bytes[0], bytes[1]);
}

void LongToBytes(std::uint32_t v, std::uint8_t& b1, std::uint8_t& b2, std::uint8_t& b3,
                 std::uint8_t& b4)
{
    b1 = static_cast<std::uint8_t>(v >> 24);
    b2 = static_cast<std::uint8_t>(v >> 16);
    b3 = static_cast<std::uint8_t>(v >> 8);
    b4 = static_cast<std::uint8_t>(v);
}

std::optional<std::uint32_t> BytesToLong(Bytes bytes)
{
    if (bytes.size() < 4)
        return std::nullopt;
    return BytesToLong(bytes[0], bytes[1], bytes[2], bytes[3]);
}

float BytesToSingle(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4)
{
    // The bits are reinterpreted, not converted as a number: 3F 80 00 00 gives 1.0.
    return std::bit_cast<float>(BytesToLong(b1, b2, b3, b4));
}

std::optional<float> BytesToSingle(Bytes bytes)
{
    if (bytes.size() < 4)
        return std::nullopt;
    return BytesToSingle(bytes[0], bytes[1], bytes[2], bytes[3]);
}

float BytesToSingleErased(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4)
{
    // The test is made on the integer because four 0xFF bytes form a NaN, which compares unequal
    // even to itself. Other NaN patterns pass through unchanged.
    if (BytesToLong(b1, b2, b3, b4) == 0xFFFFFFFFu)
        return 0.0f;
    return BytesToSingle(b1, b2, b3, b4);
}

std::optional<float> BytesToSingleErased(Bytes bytes)
{
    if (bytes.size() < 4)
        return std::nullopt;
    return BytesToSingleErased(bytes[0], bytes[1], bytes[2], bytes[3]);
}

float Bytes3ToSingle(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3)
{
    // The missing byte is the lowest of the mantissa, so only precision is lost: 41 20 00 gives
    // 10.0.
    return BytesToSingle(b1, b2, b3, 0);
}

void SingleToBytes(float x, std::uint8_t& b1, std::uint8_t& b2, std::uint8_t& b3, std::uint8_t& b4)
{
    LongToBytes(std::bit_cast<std::uint32_t>(x), b1, b2, b3, b4);
}

bool DeviceBytesToDateTime(TDateTime& dt, std::uint8_t sec, std::uint8_t min, std::uint8_t hour,
                           std::uint8_t day0, std::uint8_t month0, std::uint8_t year2000)
{
    // The value the caller sees if the fields are refused.
    dt = DateTime2000;
    // The sums are made in int, so a byte of 0xFF gives month 256 and is refused instead of
    // wrapping to 0. Real calendar rules apply too: day0 30 with month0 1 would be 31 February.
    return TryEncodeDateTime(2000 + year2000, month0 + 1, day0 + 1, hour, min, sec, 0, dt);
}

QString DeviceBytesProblem(TDateTime dt)
{
    const int year = DateOf(dt).year();
    if (year >= DeviceBytesFirstYear && year <= DeviceBytesLastYear)
        return {};
    return FillPlaceholders(LoadLangText(ltTheTimeLiesOutsideLogger),
                            {FormatDateTimeByIndex(0, dt), FormatDateTimeByIndex(0, EncodeDate(DeviceBytesFirstYear, 1, 1)),
                             FormatDateTimeByIndex(0, EncodeDateTime(DeviceBytesLastYear, 12, 31, 23, 59, 59))});
}

void DateTimeToDeviceBytes(TDateTime dt, std::uint8_t& sec, std::uint8_t& min, std::uint8_t& hour,
                           std::uint8_t& day0, std::uint8_t& month0, std::uint8_t& year2000)
{
    // Checked before the first output is written, so the bytes stay untouched when this throws.
    // The narrowing of the year below relies on it: 2256 would otherwise be stored as 0, meaning
    // 2000.
    if (const QString problem = DeviceBytesProblem(dt); !problem.isEmpty())
        throw std::out_of_range(problem.toStdString());
    const QDate date = DateOf(dt);
    const QTime time = TimeOf(dt);
    sec = static_cast<std::uint8_t>(time.second());
    min = static_cast<std::uint8_t>(time.minute());
    hour = static_cast<std::uint8_t>(time.hour());
    day0 = static_cast<std::uint8_t>(date.day() - 1);
    month0 = static_cast<std::uint8_t>(date.month() - 1);
    year2000 = static_cast<std::uint8_t>(date.year() - DeviceBytesFirstYear);
}

void DateTimeToPackedDeviceBytes(TDateTime dt, std::uint8_t& min, std::uint8_t& hourByte,
                                 std::uint8_t& dayByte, std::uint8_t& month0,
                                 std::uint8_t& year2000)
{
    std::uint8_t sec = 0;
    std::uint8_t hour = 0;
    std::uint8_t day0 = 0;
    DateTimeToDeviceBytes(dt, sec, min, hour, day0, month0, year2000);
    // Hours (up to 23) and day - 1 (up to 30) fit in five bits, leaving three free in each byte.
    // With 37 seconds (binary 100 101), hour 14 and the 31st, the hour byte is 5 << 5 | 14 = 0xAE
    // and the day byte is 4 << 5 | 30 = 0x9E.
    hourByte = static_cast<std::uint8_t>((sec & 0x07) << 5 | (hour & 0x1F));
    dayByte = static_cast<std::uint8_t>(((sec >> 3) & 0x07) << 5 | (day0 & 0x1F));
}

std::uint32_t DateTimeToSeconds2000(TDateTime dt)
{
    const std::int64_t ms = DateTimeToMs(dt) - Ms2000;
    // A negative difference would wrap to a huge count in the unsigned result.
    if (ms <= 0)
        return 0;
    // Adding half a second rounds to the nearest: 1499 ms gives 1 and 1500 ms gives 2. Times
    // beyond the 32-bit range stop at its maximum instead of wrapping.
    const std::int64_t s = (ms + 500) / 1000;
    return static_cast<std::uint32_t>(std::min<std::int64_t>(s, 0xFFFFFFFFLL));
}

TDateTime Seconds2000ToDateTime(std::uint32_t s)
{
    // Widened before the multiplication, as the milliseconds overflow 32 bits after about 49.7
    // days.
    return MsToDateTime(Ms2000 + static_cast<std::int64_t>(s) * 1000);
}

QString DecimalFormatString(int n)
{
    // Only the low three bits count, so n = 10 gives two decimals, "0.00".
    const int decimals = n & 7;
    if (decimals < 1 || decimals > 4)
        return QStringLiteral("0");
    return QStringLiteral("0.") + QString(decimals, QLatin1Char('0'));
}

QString FormatDecimals(int n, double x)
{
    // Asking DecimalFormatString keeps both functions in step: n = 6 yields "0" there and
    // therefore no decimals here.
    const int decimals = DecimalFormatString(n).size() > 1 ? (n & 7) : 0;
    QString text = QString::number(x, 'f', decimals);
    if (text.startsWith(QLatin1Char('-')) && text.toDouble() == 0.0)
        text.remove(0, 1);  // a value that rounds to zero shows no sign
    return text.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
}

QString IntervalText1024(std::uint32_t ticks)
{
    return intervalText(ticks, &IntervalRow::ticks1024);
}

QString IntervalText512(std::uint32_t ticks)
{
    return intervalText(ticks, &IntervalRow::ticks512);
}

} // namespace quv
