#pragma once
// Conversions between bytes of the logger protocol and numbers, floats and date-times, and the
// texts of decimal formats and measuring intervals. Multi-byte values here are most significant
// byte first. The span forms check the length and give nothing for too few bytes.

#include "core/ucQuvDateTime.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <span>

namespace quv {

using Bytes = std::span<const std::uint8_t>;

void WordToBytes(std::uint16_t w, std::uint8_t& hi, std::uint8_t& lo);
constexpr std::uint16_t BytesToWord(std::uint8_t hi, std::uint8_t lo)
{
    return static_cast<std::uint16_t>(hi << 8 | lo);
}
std::optional<std::uint16_t> BytesToWord(Bytes bytes);

void LongToBytes(std::uint32_t v, std::uint8_t& b1, std::uint8_t& b2, std::uint8_t& b3,
                 std::uint8_t& b4);
constexpr std::uint32_t BytesToLong(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                                    std::uint8_t b4)
{
    return std::uint32_t{b1} << 24 | std::uint32_t{b2} << 16 | std::uint32_t{b3} << 8 | b4;
}
std::optional<std::uint32_t> BytesToLong(Bytes bytes);
constexpr std::uint32_t WordsToLong(std::uint16_t hi, std::uint16_t lo)
{
    return std::uint32_t{hi} << 16 | lo;
}

// Control characters (below 32) of device texts become blanks.
constexpr char PrintableChar(char c)
{
    return static_cast<unsigned char>(c) < 32 ? ' ' : c;
}

// b1 holds the sign and exponent, b4 the lowest mantissa byte.
float BytesToSingle(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4);
std::optional<float> BytesToSingle(Bytes bytes);
// Erased memory (four 0xFF bytes) reads as 0.0.
float BytesToSingleErased(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4);
std::optional<float> BytesToSingleErased(Bytes bytes);
// The single of b1 b2 b3 followed by a zero byte.
float Bytes3ToSingle(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3);
void SingleToBytes(float x, std::uint8_t& b1, std::uint8_t& b2, std::uint8_t& b3,
                   std::uint8_t& b4);

// Device calendar bytes: seconds, minutes, hours, day - 1, month - 1, year - 2000. Invalid
// fields give 2000-01-01 00:00:00 and false.
bool DeviceBytesToDateTime(TDateTime& dt, std::uint8_t sec, std::uint8_t min, std::uint8_t hour,
                           std::uint8_t day0, std::uint8_t month0, std::uint8_t year2000);
// The years device calendar bytes can carry.
inline constexpr int DeviceBytesFirstYear = 2000;
inline constexpr int DeviceBytesLastYear = 2255;
// Why a date-time cannot go to a logger as calendar bytes (its year lies outside those the year
// byte carries), in the interface language; empty when it can.
QString DeviceBytesProblem(TDateTime dt);
// Raises std::out_of_range for a date-time DeviceBytesProblem refuses: a year is never wrapped.
void DateTimeToDeviceBytes(TDateTime dt, std::uint8_t& sec, std::uint8_t& min, std::uint8_t& hour,
                           std::uint8_t& day0, std::uint8_t& month0, std::uint8_t& year2000);
// Five bytes: the seconds travel in the top three bits of the hour byte (bits 0-2) and of the
// day byte (bits 3-5).
void DateTimeToPackedDeviceBytes(TDateTime dt, std::uint8_t& min, std::uint8_t& hourByte,
                                 std::uint8_t& dayByte, std::uint8_t& month0,
                                 std::uint8_t& year2000);

// Whole seconds since 2000-01-01 00:00:00 (nearest second); 0 at or before that instant.
std::uint32_t DateTimeToSeconds2000(TDateTime dt);
TDateTime Seconds2000ToDateTime(std::uint32_t s);

// "0", "0.0" ... "0.0000" for n & 7 = 0..4; "0" for 5..7.
QString DecimalFormatString(int n);
// x with DecimalFormatString(n) decimals and the program's decimal separator.
QString FormatDecimals(int n, double x);

// Measuring-interval texts of tick counts in 1/1024 s and 1/512 s; 0 gives the "off" text, a
// count outside the table "?".
QString IntervalText1024(std::uint32_t ticks);
QString IntervalText512(std::uint32_t ticks);

} // namespace quv
