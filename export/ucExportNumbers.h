#pragma once
// Number texts of the export in the program's classic patterns, written straight into a byte
// buffer: the data section formats millions of values, so nothing here allocates or consults a
// locale. Rounding is to the nearest, halves away from zero, on the exact binary value.

#include <cstdint>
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
// The same for a single, as a data file stores its values, by the shortest road.
char* WriteExportSingle(char* p, float x, TExportNumberPattern pattern, char decimalSeparator);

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
