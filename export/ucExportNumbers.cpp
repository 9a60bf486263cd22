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

void appendGeneral15(std::string& out, double x, char sep)
{
    if (x == 0.0) {
        out += '0';
        return;
    }
    const Scientific s = scientific(x, 15);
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

void AppendSecondsFixed6(std::string& out, std::int64_t ns, char decimalSeparator)
{
    // Magnitude in unsigned arithmetic, so that the most negative count needs no special case.
    const std::uint64_t magnitude = ns < 0 ? 0 - static_cast<std::uint64_t>(ns) : static_cast<std::uint64_t>(ns);
    const std::uint64_t us = magnitude / 1000 + (magnitude % 1000 >= 500 ? 1 : 0);
    if (ns < 0 && us != 0)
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

void AppendInt(std::string& out, std::int64_t v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

} // namespace quv
