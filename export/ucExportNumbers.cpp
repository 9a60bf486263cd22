#include "export/ucExportNumbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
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

void appendFixed(std::string& out, double x, int decimals, char sep)
{
    // A widened single times 10^3 needs at most 34 bits: the product and its rounding are exact.
    const double scaled = std::fabs(x) * 1000.0;
    if (decimals == 3 && static_cast<double>(static_cast<float>(x)) == x && scaled < 0x1p50) {
        std::uint64_t k = static_cast<std::uint64_t>(std::floor(scaled + 0.5));
        char buf[24];
        char* p = buf + sizeof buf;
        for (int i = 0; i < 3; ++i, k /= 10)
            *--p = static_cast<char>('0' + k % 10);
        *--p = sep;
        do {
            *--p = static_cast<char>('0' + k % 10);
            k /= 10;
        } while (k != 0);
        const bool zero = scaled + 0.5 < 1.0;
        if (x < 0 && !zero)
            *--p = '-';
        out.append(p, static_cast<std::size_t>(buf + sizeof buf - p));
        return;
    }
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

Scientific scientific(double x, int digits)
{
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
    Scientific s;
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
    if (span.Negative && us != 0)
        out += '-';
    appendDigits(out, us / 1'000'000);
    out += decimalSeparator;
    char frac[6];
    std::uint64_t f = us % 1'000'000;
    for (int i = 5; i >= 0; --i) {
        frac[i] = static_cast<char>('0' + f % 10);
        f /= 10;
    }
    out.append(frac, sizeof frac);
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
