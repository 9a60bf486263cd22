#include "export/ucExportNumbers.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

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

bool appendNonFinite(std::string& out, double x)
{
    if (std::isnan(x)) {
        out += "NaN";
        return true;
    }
    if (std::isinf(x)) {
        out += x > 0 ? "INF" : "-INF";
        return true;
    }
    return false;
}

void appendDigits(std::string& out, std::uint64_t v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// A fixed text "[-]ddd.ddd" from to_chars: separator replaced, the sign of a zero dropped.
void appendFixedText(std::string& out, const char* begin, const char* end, char sep)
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
        out += *p == '.' ? sep : *p;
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

int decimalDigits(Wide n)
{
    int d = 1;
    while (d < 39 && n >= kPowers.ten[d])
        ++d;
    return d;
}

// The exact value of x as a 128-bit integer n times 10^-k: with |x| = M * 2^E, n = M << E, or
// n = M * 5^k for k = -E. False for zero and where n does not fit (for widened singles, below
// about 1e-7 or above 1e21).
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

// The three-digit groups "000" to "999".
struct Triples {
    char text[1000][3];
    constexpr Triples() : text()
    {
        for (int i = 0; i < 1000; ++i) {
            text[i][0] = static_cast<char>('0' + i / 100);
            text[i][1] = static_cast<char>('0' + i / 10 % 10);
            text[i][2] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr Triples kTriples;

char* writeWide(char* p, char* end, Wide v)
{
    if (v <= UINT64_MAX)
        return std::to_chars(p, end, static_cast<std::uint64_t>(v)).ptr;
    char digits[40];
    char* d = digits + sizeof digits;
    for (; v != 0; v /= 10)
        *--d = static_cast<char>('0' + static_cast<int>(v % 10));
    const auto length = static_cast<std::size_t>(digits + sizeof digits - d);
    std::memcpy(p, d, length);
    return p + length;
}

// Appends "[-]w<sep>fff" for the count k of thousandths.
void appendThousandths(std::string& out, bool negative, Wide k, char sep)
{
    char buf[48];
    char* p = buf;
    if (negative && k != 0)
        *p++ = '-';
    p = writeWide(p, buf + sizeof buf, k / 1000);
    *p++ = sep;
    std::memcpy(p, kTriples.text[static_cast<int>(k % 1000)], 3);
    out.append(buf, static_cast<std::size_t>(p + 3 - buf));
}

// Three decimals of the exact value; false where exactDecimal is (or the thousandths overflow).
bool exactFixed3(std::string& out, double x, char sep)
{
    Wide n = 0;
    int k = 0;
    if (!exactDecimal(x, n, k))
        return false;
    if (k <= 3 && n > ~Wide{0} / kPowers.ten[3 - k])
        return false;
    appendThousandths(out, std::signbit(x), k > 3 ? roundedDivision(n, k - 3) : n * kPowers.ten[3 - k], sep);
    return true;
}

void appendFixed(std::string& out, double x, int decimals, char sep)
{
    // A widened single times 10^3 needs at most 34 bits: the product and its rounding are exact.
    const double scaled = std::fabs(x) * 1000.0;
    if (decimals == 3 && static_cast<double>(static_cast<float>(x)) == x && scaled < 0x1p50) {
        appendThousandths(out, x < 0, static_cast<std::uint64_t>(scaled + 0.5), sep);
        return;
    }
    if (decimals == 3 && exactFixed3(out, x, sep))
        return;
    char buf[400];
    const double v = isTie(x, decimals) ? awayFromTie(x) : x;
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    appendFixedText(out, buf, r.ptr, sep);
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

void appendSci3(std::string& out, double x, char sep)
{
    const Scientific s = scientific(x, 4);
    if (s.negative)
        out += '-';
    out += s.digits[0];
    out += sep;
    out.append(s.digits + 1, 3);
    out += 'E';
    out += s.exponent < 0 ? '-' : '+';
    const int e = std::abs(s.exponent);
    if (e < 10)
        out += '0';
    appendDigits(out, static_cast<std::uint64_t>(e));
}

// The digits of s (at most 15, trailing zeros dropped) in the full-precision pattern.
void appendGeneralDigits(std::string& out, const Scientific& s, char sep)
{
    int count = s.count;
    while (count > 1 && s.digits[count - 1] == '0')
        --count;
    if (s.negative)
        out += '-';
    const int e = s.exponent;
    if (e >= -5 && e < 15) {
        if (e < 0) {
            out += '0';
            out += sep;
            out.append(static_cast<std::size_t>(-e - 1), '0');
            out.append(s.digits, static_cast<std::size_t>(count));
            return;
        }
        const int intDigits = e + 1;
        for (int i = 0; i < intDigits; ++i)
            out += i < count ? s.digits[i] : '0';
        if (count > intDigits) {
            out += sep;
            out.append(s.digits + intDigits, static_cast<std::size_t>(count - intDigits));
        }
        return;
    }
    out += s.digits[0];
    if (count > 1) {
        out += sep;
        out.append(s.digits + 1, static_cast<std::size_t>(count - 1));
    }
    out += 'E';
    if (e < 0)
        out += '-';
    appendDigits(out, static_cast<std::uint64_t>(std::abs(e)));
}

void appendGeneral15(std::string& out, double x, char sep)
{
    if (x == 0.0) {
        out += '0';
        return;
    }
    appendGeneralDigits(out, scientific(x, 15), sep);
}

std::uint64_t powerOfTen(int n)
{
    std::uint64_t p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

} // namespace

void AppendExportNumber(std::string& out, double x, TExportNumberPattern pattern, char decimalSeparator)
{
    if (appendNonFinite(out, x))
        return;
    switch (pattern) {
    case TExportNumberPattern::Fixed3:
        appendFixed(out, x, 3, decimalSeparator);
        return;
    case TExportNumberPattern::Sci3:
        appendSci3(out, x, decimalSeparator);
        return;
    case TExportNumberPattern::General15:
        appendGeneral15(out, x, decimalSeparator);
        return;
    }
}

TExportSpan ExportSpan(std::int64_t from, std::int64_t to)
{
    // Unsigned wrap-around gives the exact magnitude of the difference of any two stamps.
    const auto a = static_cast<std::uint64_t>(from);
    const auto b = static_cast<std::uint64_t>(to);
    return to >= from ? TExportSpan{false, b - a} : TExportSpan{true, a - b};
}

void AppendSecondsFixed6(std::string& out, TExportSpan span, char decimalSeparator)
{
    const std::uint64_t us = span.Ns / 1000 + (span.Ns % 1000 >= 500 ? 1 : 0);
    char buf[40];
    char* p = buf;
    if (span.Negative && us != 0)
        *p++ = '-';
    p = std::to_chars(p, buf + sizeof buf, us / 1'000'000).ptr;
    *p++ = decimalSeparator;
    const std::uint64_t f = us % 1'000'000;
    std::memcpy(p, kTriples.text[f / 1000], 3);
    std::memcpy(p + 3, kTriples.text[f % 1000], 3);
    out.append(buf, static_cast<std::size_t>(p + 6 - buf));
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
    appendGeneralDigits(out, s, decimalSeparator);
}

void AppendInt(std::string& out, std::int64_t v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

} // namespace quv
