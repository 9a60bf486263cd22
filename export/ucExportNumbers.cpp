#include "export/ucExportNumbers.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

namespace quv {

namespace {

// True when x * 10^q lies exactly halfway between two integers. With x = M * 2^E (M odd) that
// holds exactly when E = -q - 1 and, for q < 0, 5^-q divides M.
bool isTie(double x, int q)
{
    if (x == 0.0 || !std::isfinite(x))
        return false;
    int e = 0;
    const double m = std::frexp(std::fabs(x), &e);
    auto mantissa = static_cast<std::uint64_t>(std::ldexp(m, 53));
    e -= 53;
    while ((mantissa & 1u) == 0) {
        mantissa >>= 1;
        ++e;
    }
    if (e != -q - 1)
        return false;
    if (q >= 0)
        return true;
    std::uint64_t five = 1;
    for (int i = 0; i < -q; ++i) {
        if (five > mantissa / 5)
            return false;  // 5^-q is larger than the mantissa
        five *= 5;
    }
    return mantissa % five == 0;
}

// The next double away from zero: rounding it half-to-even gives what rounding x half away from
// zero gives, when x is a tie.
double awayFromTie(double x)
{
    return std::nextafter(x, x > 0 ? std::numeric_limits<double>::infinity()
                                   : -std::numeric_limits<double>::infinity());
}

// Every writer below writes at p, which has room for kExportNumberMaxChars, and returns the end.

char* writeText(char* p, std::string_view text)
{
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

char* writeNonFinite(char* p, double x)
{
    if (std::isnan(x))
        return writeText(p, "NaN");
    return writeText(p, x > 0 ? "INF" : "-INF");
}

char* writeDigits(char* p, std::uint64_t v)
{
    return std::to_chars(p, p + 24, v).ptr;
}

// A fixed text "[-]ddd.ddd" from to_chars: separator replaced, the sign of a zero dropped.
char* writeFixedText(char* out, const char* begin, const char* end, char sep)
{
    const bool negative = *begin == '-';
    bool allZero = true;
    for (const char* p = begin; p != end; ++p)
        if (*p >= '1' && *p <= '9') {
            allZero = false;
            break;
        }
    if (negative && allZero)
        ++begin;
    for (const char* p = begin; p != end; ++p)
        *out++ = *p == '.' ? sep : *p;
    return out;
}

using Wide = unsigned __int128;

// 10^n and 5^n as 128-bit integers, for n up to 38 and 55.
struct Powers {
    Wide ten[39];
    Wide five[56];
    constexpr Powers() : ten(), five()
    {
        ten[0] = five[0] = 1;
        for (int n = 1; n < 39; ++n)
            ten[n] = ten[n - 1] * 10;
        for (int n = 1; n < 56; ++n)
            five[n] = five[n - 1] * 5;
    }
};
constexpr Powers kPowers;

// The digits of n > 0: n has floor(log10(2) * bit width) or one more (1233 / 4096 stands for
// log10(2), close enough for every width up to 128).
int decimalDigits(Wide n)
{
    const auto high = static_cast<std::uint64_t>(n >> 64);
    const int width = high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(static_cast<std::uint64_t>(n));
    const int estimate = width * 1233 >> 12;
    return estimate + (n >= kPowers.ten[estimate] ? 1 : 0);
}

// The exact value of x as a 128-bit integer n times 10^-k: with |x| = M * 2^E (M odd), n = M << E,
// or n = M * 5^k for k = -E. False for zero and where n does not fit: for a widened single, from
// 2^127 up and where E is below -44 (with a full mantissa, below about 1e-6).
bool exactDecimal(double x, Wide& n, int& k)
{
    const auto bits = std::bit_cast<std::uint64_t>(x);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int e = -1074;
    if (biased != 0) {
        mantissa |= std::uint64_t{1} << 52;
        e = biased - 1075;
    }
    if (mantissa == 0)
        return false;
    const int zeros = std::countr_zero(mantissa);
    mantissa >>= zeros;
    e += zeros;
    n = mantissa;
    k = 0;
    if (e >= 0) {
        if (e + static_cast<int>(std::bit_width(mantissa)) > 127)
            return false;
        n <<= e;
        return true;
    }
    k = -e;
    if (k > 55 || n > ~Wide{0} / kPowers.five[k])
        return false;
    n *= kPowers.five[k];
    return true;
}

// n / 10^drop rounded half up.
Wide roundedDivision(Wide n, int drop)
{
    if (drop > 38)
        return 0;  // n < 2^128 < 10^39 / 2
    const Wide unit = kPowers.ten[drop];
    Wide q = n / unit;
    if ((n - q * unit) * 2 >= unit)
        ++q;
    return q;
}

// The digits of a number beyond 64 bits.
char* writeWide(char* p, Wide v)
{
    char digits[40];
    char* d = digits + sizeof digits;
    for (; v != 0; v /= 10)
        *--d = static_cast<char>('0' + static_cast<int>(v % 10));
    const auto length = static_cast<std::size_t>(digits + sizeof digits - d);
    std::memcpy(p, d, length);
    return p + length;
}

// v below 1000 without leading zeros; four bytes written.
char* writeLead(char* p, std::uint64_t v)
{
    std::memcpy(p, kExportDigits.lead[v], 4);
    return p + kExportDigits.leadSize[v];
}

char* writeTriple(char* p, std::uint64_t v)
{
    std::memcpy(p, kExportDigits.text[v], 3);
    return p + 3;
}

// The digits of v; below 10^9 from the tables.
char* writeWhole(char* p, std::uint64_t v)
{
    if (v < 1000)
        return writeLead(p, v);
    if (v < 1'000'000)
        return writeTriple(writeLead(p, v / 1000), v % 1000);
    if (v < 1'000'000'000)
        return writeTriple(writeTriple(writeLead(p, v / 1'000'000), v / 1000 % 1000), v % 1000);
    return writeDigits(p, v);
}

// The separator and three decimals "<sep>fff"; four bytes written.
char* writeFraction3(char* p, std::uint64_t f, char sep)
{
    std::memcpy(p, kExportDigits.fraction[f], 4);
    *p = sep;
    return p + 4;
}

// "[-]w<sep>fff" for the count k of thousandths.
char* writeThousandths(char* p, bool negative, std::uint64_t k, char sep)
{
    if (k < 1'000'000)
        return WriteExportSmallThousandths(p, negative, static_cast<std::uint32_t>(k), sep);
    if (negative)
        *p++ = '-';
    return writeFraction3(writeWhole(p, k / 1000), k % 1000, sep);
}

char* writeThousandths(char* p, bool negative, Wide k, char sep)
{
    if (k <= UINT64_MAX)
        return writeThousandths(p, negative, static_cast<std::uint64_t>(k), sep);
    if (negative)
        *p++ = '-';
    return writeFraction3(writeWide(p, k / 1000), static_cast<std::uint64_t>(k % 1000), sep);
}

// Three decimals of the exact value; null where exactDecimal fails (or the thousandths overflow).
char* writeExactFixed3(char* p, double x, char sep)
{
    Wide n = 0;
    int k = 0;
    if (!exactDecimal(x, n, k))
        return nullptr;
    if (k <= 3 && n > ~Wide{0} / kPowers.ten[3 - k])
        return nullptr;
    return writeThousandths(p, std::signbit(x), k > 3 ? roundedDivision(n, k - 3) : n * kPowers.ten[3 - k], sep);
}

// A widened single times 10^3 needs at most 34 bits: the product and its rounding are exact.
// False (and nothing written) for any other value, NaN and the infinities among them.
bool writeSingleFixed3(char*& p, double x, char sep)
{
    const double scaled = std::fabs(x) * 1000.0;
    if (!(scaled < 0x1p50) || static_cast<double>(static_cast<float>(x)) != x)
        return false;
    p = writeThousandths(p, x < 0, static_cast<std::uint64_t>(scaled + 0.5), sep);
    return true;
}

char* writeFixed3(char* p, double x, char sep)
{
    if (writeSingleFixed3(p, x, sep))
        return p;
    if (char* end = writeExactFixed3(p, x, sep))
        return end;
    // Left are values no tie can be among (ties at the third decimal are exact above).
    char buf[kExportNumberMaxChars];
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 3);
    return writeFixedText(p, buf, r.ptr, sep);
}

// Significant digits and decimal exponent of x rounded to `digits` significant digits.
struct Scientific {
    char digits[24];
    int count = 0;
    int exponent = 0;
    bool negative = false;
};

// x rounded to `digits` significant digits in integer arithmetic: halves round away from zero
// on the exact value, as the decimal module does. False where exactDecimal is.
bool exactScientific(double x, int digits, Scientific& s)
{
    Wide n = 0;
    int k = 0;
    if (!exactDecimal(x, n, k))
        return false;
    const int length = decimalDigits(n);
    std::uint64_t kept = 0;
    int exponent = length - 1 - k;
    if (length > digits) {
        Wide q = roundedDivision(n, length - digits);
        if (q == kPowers.ten[digits]) {
            q /= 10;
            ++exponent;
        }
        kept = static_cast<std::uint64_t>(q);
    } else {
        kept = static_cast<std::uint64_t>(n * kPowers.ten[digits - length]);
    }
    const auto r = std::to_chars(s.digits, s.digits + sizeof s.digits, kept);
    s.count = static_cast<int>(r.ptr - s.digits);
    s.exponent = exponent;
    s.negative = std::signbit(x);
    return true;
}

Scientific scientific(double x, int digits)
{
    Scientific s;
    if (exactScientific(x, digits, s))
        return s;
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, digits - 1);
    auto parse = [&](Scientific& s) {
        const char* p = buf;
        s.negative = *p == '-';
        if (s.negative)
            ++p;
        s.count = 0;
        for (; p != r.ptr && *p != 'e'; ++p)
            if (*p != '.')
                s.digits[s.count++] = *p;
        std::from_chars(p + 1 + (p[1] == '+'), r.ptr, s.exponent);
    };
    parse(s);
    if (isTie(x, digits - 1 - s.exponent)) {
        r = std::to_chars(buf, buf + sizeof buf, awayFromTie(x), std::chars_format::scientific, digits - 1);
        parse(s);
    }
    return s;
}

char* writeSci3(char* p, double x, char sep)
{
    const Scientific s = scientific(x, 4);
    if (s.negative)
        *p++ = '-';
    *p++ = s.digits[0];
    *p++ = sep;
    p = writeText(p, std::string_view(s.digits + 1, 3));
    *p++ = 'E';
    *p++ = s.exponent < 0 ? '-' : '+';
    const int e = std::abs(s.exponent);
    if (e < 10)
        *p++ = '0';
    return writeDigits(p, static_cast<std::uint64_t>(e));
}

// The digits of s (at most 15, trailing zeros dropped) in the full-precision pattern.
char* writeGeneralDigits(char* p, const Scientific& s, char sep)
{
    auto count = static_cast<std::size_t>(s.count);
    while (count > 1 && s.digits[count - 1] == '0')
        --count;
    if (s.negative)
        *p++ = '-';
    const int e = s.exponent;
    if (e >= -5 && e < 15) {
        if (e < 0) {
            *p++ = '0';
            *p++ = sep;
            for (int i = 0; i < -e - 1; ++i)
                *p++ = '0';
            return writeText(p, std::string_view(s.digits, count));
        }
        const auto intDigits = static_cast<std::size_t>(e + 1);
        for (std::size_t i = 0; i < intDigits; ++i)
            *p++ = i < count ? s.digits[i] : '0';
        if (count > intDigits) {
            *p++ = sep;
            p = writeText(p, std::string_view(s.digits + intDigits, count - intDigits));
        }
        return p;
    }
    *p++ = s.digits[0];
    if (count > 1) {
        *p++ = sep;
        p = writeText(p, std::string_view(s.digits + 1, count - 1));
    }
    *p++ = 'E';
    if (e < 0)
        *p++ = '-';
    return writeDigits(p, static_cast<std::uint64_t>(std::abs(e)));
}

char* writeGeneral15(char* p, double x, char sep)
{
    if (x == 0.0) {
        *p++ = '0';
        return p;
    }
    return writeGeneralDigits(p, scientific(x, 15), sep);
}

std::uint64_t powerOfTen(int n)
{
    std::uint64_t p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

} // namespace

char* WriteExportNumber(char* p, double x, TExportNumberPattern pattern, char decimalSeparator)
{
    if (!std::isfinite(x))
        return writeNonFinite(p, x);
    switch (pattern) {
    case TExportNumberPattern::Fixed3:
        return writeFixed3(p, x, decimalSeparator);
    case TExportNumberPattern::Sci3:
        return writeSci3(p, x, decimalSeparator);
    case TExportNumberPattern::General15:
        return writeGeneral15(p, x, decimalSeparator);
    }
    return p;
}

void AppendExportNumber(std::string& out, double x, TExportNumberPattern pattern, char decimalSeparator)
{
    char buf[kExportNumberMaxChars];
    out.append(buf, WriteExportNumber(buf, x, pattern, decimalSeparator));
}

TExportSpan ExportSpan(std::int64_t from, std::int64_t to)
{
    // Unsigned wrap-around gives the exact magnitude of the difference of any two stamps.
    const auto a = static_cast<std::uint64_t>(from);
    const auto b = static_cast<std::uint64_t>(to);
    return to >= from ? TExportSpan{false, b - a} : TExportSpan{true, a - b};
}

char* WriteSecondsFixed6(char* p, TExportSpan span, char decimalSeparator)
{
    const std::uint64_t us = span.Ns / 1000 + (span.Ns % 1000 >= 500 ? 1 : 0);
    if (span.Negative && us != 0)
        *p++ = '-';
    const std::uint64_t f = us % 1'000'000;
    return writeTriple(writeFraction3(writeWhole(p, us / 1'000'000), f / 1000, decimalSeparator), f % 1000);
}

void AppendSecondsFixed6(std::string& out, TExportSpan span, char decimalSeparator)
{
    char buf[kExportNumberMaxChars];
    out.append(buf, WriteSecondsFixed6(buf, span, decimalSeparator));
}

void AppendSecondsGeneral15(std::string& out, TExportSpan span, char decimalSeparator)
{
    if (span.Ns == 0) {
        out += '0';
        return;
    }
    char all[24];
    const auto r = std::to_chars(all, all + sizeof all, span.Ns);
    const int length = static_cast<int>(r.ptr - all);
    Scientific s;
    s.negative = span.Negative;
    s.exponent = length - 1 - 9;  // the count is in nanoseconds
    std::uint64_t kept = span.Ns;
    if (length > 15) {
        const std::uint64_t dropped = powerOfTen(length - 15);
        kept = span.Ns / dropped + (span.Ns % dropped >= dropped / 2 ? 1 : 0);
        if (kept == powerOfTen(15)) {
            kept /= 10;
            ++s.exponent;
        }
    }
    const auto k = std::to_chars(s.digits, s.digits + sizeof s.digits, kept);
    s.count = static_cast<int>(k.ptr - s.digits);
    char buf[kExportNumberMaxChars];
    out.append(buf, writeGeneralDigits(buf, s, decimalSeparator));
}

void AppendInt(std::string& out, std::int64_t v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

} // namespace quv
