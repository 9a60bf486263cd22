#pragma once
// Number texts of the export in the program's classic patterns, written straight into a byte
// buffer: the data section formats millions of values, so nothing here allocates or consults a
// locale. Rounding is to the nearest, halves away from zero, on the exact binary value.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace quv {

enum class TExportNumberPattern {
    Fixed3,     // "0.000"
    Sci3,       // "0.000E+00"
    General15,  // shortest form of at most 15 significant digits, "E" only where needed
};

// The longest number text below: three decimals of the largest double.
constexpr std::size_t kExportNumberMaxChars = 400;

// Appends x in the pattern with the given decimal separator. NaN, +inf and -inf give "NaN",
// "INF" and "-INF"; a value that rounds to zero carries no sign.
void AppendExportNumber(std::string& out, double x, TExportNumberPattern pattern, char decimalSeparator);
// The same text written at p, which has room for kExportNumberMaxChars; returns its end.
char* WriteExportNumber(char* p, double x, TExportNumberPattern pattern, char decimalSeparator);

// The three-digit groups "000" to "999"; the same without their leading zeros ("7", "42"), and
// after a free first byte (for the decimal separator), each in four bytes that one copy writes:
// every writer here has room beyond the text it writes.
struct TExportDigits {
    char text[1000][3];
    char lead[1000][4];
    std::uint8_t leadSize[1000];
    char fraction[1000][4];
    constexpr TExportDigits() : text(), lead(), leadSize(), fraction()
    {
        for (int i = 0; i < 1000; ++i) {
            const char digits[3] = {static_cast<char>('0' + i / 100), static_cast<char>('0' + i / 10 % 10),
                                    static_cast<char>('0' + i % 10)};
            const int size = i < 10 ? 1 : i < 100 ? 2 : 3;
            leadSize[i] = static_cast<std::uint8_t>(size);
            for (int d = 0; d < 3; ++d) {
                text[i][d] = digits[d];
                fraction[i][d + 1] = digits[d];
            }
            for (int d = 0; d < size; ++d)
                lead[i][d] = digits[3 - size + d];
        }
    }
};
inline constexpr TExportDigits kExportDigits;

// "[-]w<sep>fff" for a count k of thousandths below 10^6, written at p with room beyond it.
inline char* WriteExportSmallThousandths(char* p, bool negative, std::uint32_t k, char decimalSeparator)
{
    if (negative && k != 0)
        *p++ = '-';
    const std::uint32_t whole = k / 1000;
    std::memcpy(p, kExportDigits.lead[whole], 4);
    p += kExportDigits.leadSize[whole];
    std::memcpy(p, kExportDigits.fraction[k - whole * 1000], 4);
    *p = decimalSeparator;
    return p + 4;
}

// The same for a single, as a data file stores its values. The data rows call it for every value:
// three decimals below 1000, the usual sensor value, are written here in line. A single times
// 1000 is exact in a double, and so is its rounding half up.
inline char* WriteExportSingle(char* p, float x, TExportNumberPattern pattern, char decimalSeparator)
{
    if (pattern == TExportNumberPattern::Fixed3) {
        const double scaled = std::fabs(static_cast<double>(x)) * 1000.0;
        if (scaled < 999'999.5)
            return WriteExportSmallThousandths(p, x < 0, static_cast<std::uint32_t>(scaled + 0.5), decimalSeparator);
    }
    return WriteExportNumber(p, static_cast<double>(x), pattern, decimalSeparator);
}

// The signed distance between two time stamps in nanoseconds. Two stamps can lie up to 2^64 - 1 ns
// apart, which no signed 64-bit count holds: the magnitude is kept unsigned beside its sign.
struct TExportSpan {
    bool Negative = false;
    std::uint64_t Ns = 0;
};
TExportSpan ExportSpan(std::int64_t from, std::int64_t to);

// Appends a span as seconds with six decimals ("0.000000"), rounded half away from zero in
// integer arithmetic.
void AppendSecondsFixed6(std::string& out, TExportSpan span, char decimalSeparator);
char* WriteSecondsFixed6(char* p, TExportSpan span, char decimalSeparator);
// Appends a span as seconds in the full-precision pattern (General15), rounded exactly from the
// integer count.
void AppendSecondsGeneral15(std::string& out, TExportSpan span, char decimalSeparator);

void AppendInt(std::string& out, std::int64_t v);

} // namespace quv
