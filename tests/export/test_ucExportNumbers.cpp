// ctest-label: export
// The export's number texts: the examples of the file format, and a few thousand widened singles
// and doubles of every magnitude (exact halves among them) against Python's decimal module, which rounds the
// exact binary value half away from zero on its own.

#include "export/ucExportNumbers.h"
#include "ExportTestSupport.h"

#include <QRandomGenerator>
#include <QStringList>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using quv::AppendExportNumber;
using quv::TExportNumberPattern;

// A float argument is widened to double before the call, so the writer sees the exact value of the
// single. 21.3f arrives as 21.299999237..., which is why General15 expects 21.2999992370605 while
// Fixed3 still gives 21.300.
std::string text(double x, TExportNumberPattern p, char sep = '.')
{
    std::string out;
    AppendExportNumber(out, x, p, sep);
    return out;
}

// The order matches the three columns the Python script prints, so one index picks both the
// pattern and its expected text.
constexpr TExportNumberPattern kPatterns[] = {TExportNumberPattern::Fixed3, TExportNumberPattern::Sci3,
                                              TExportNumberPattern::General15};

std::string singleText(float x, TExportNumberPattern p, char sep = '.')
{
    char buf[quv::kExportNumberMaxChars];
    return std::string(buf, quv::WriteExportSingle(buf, x, p, sep));
}

TEST(ExportNumbers, Examples)
{
    // 0.0625 is an exact half at the third decimal and goes away from zero to 0.063, -0.0004f
    // loses its sign because no nonzero digit is left, and 9.9995e2 carries into a new exponent.
    // General15 stays in plain notation down to 0.00001, while 1e-5f is slightly smaller and so
    // switches to the exponent form, as 1e15 does at the upper end.
    const struct {
        double x;
        TExportNumberPattern p;
        const char* expected;
    } cases[] = {
        {21.3f, TExportNumberPattern::Fixed3, "21.300"},
        {21.3f, TExportNumberPattern::Sci3, "2.130E+01"},
        {21.3f, TExportNumberPattern::General15, "21.2999992370605"},
        {0.0625, TExportNumberPattern::Fixed3, "0.063"},
        {-0.0625, TExportNumberPattern::Fixed3, "-0.063"},
        {-0.0004f, TExportNumberPattern::Fixed3, "0.000"},
        {1e-5f, TExportNumberPattern::General15, "9.99999974737875E-6"},
        {1e20f, TExportNumberPattern::General15, "1.00000002004088E20"},
        {0.0, TExportNumberPattern::General15, "0"},
        {0.5, TExportNumberPattern::General15, "0.5"},
        {123456.0, TExportNumberPattern::General15, "123456"},
        {1e15, TExportNumberPattern::General15, "1E15"},
        {0.00001, TExportNumberPattern::General15, "0.00001"},
        {-1.5e-7, TExportNumberPattern::Sci3, "-1.500E-07"},
        {9.9995e2, TExportNumberPattern::Sci3, "1.000E+03"},
        {1e100, TExportNumberPattern::Sci3, "1.000E+100"},
        {std::nan(""), TExportNumberPattern::Fixed3, "NaN"},
        {std::numeric_limits<double>::infinity(), TExportNumberPattern::General15, "INF"},
        {-std::numeric_limits<double>::infinity(), TExportNumberPattern::Sci3, "-INF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(text(c.x, c.p), c.expected);
    }
    EXPECT_EQ(text(21.3f, TExportNumberPattern::Fixed3, ','), "21,300");
    EXPECT_EQ(singleText(-21.3f, TExportNumberPattern::Fixed3, ','), "-21,300");
    EXPECT_EQ(singleText(-0.0004f, TExportNumberPattern::Fixed3), "0.000");
    // Either side of a whole part of four digits.
    EXPECT_EQ(singleText(999.9994f, TExportNumberPattern::Fixed3), "999.999");
    // The nearest single is 999.99951171875, above the half, so the carry runs through all the
    // nines and adds a whole digit. 999.9994f is stored as 999.9993896484375 and stays at 999.999.
    EXPECT_EQ(singleText(999.9995f, TExportNumberPattern::Fixed3), "1000.000");
    EXPECT_EQ(singleText(-999.9995f, TExportNumberPattern::Fixed3), "-1000.000");
    EXPECT_EQ(singleText(-0.0005f, TExportNumberPattern::Fixed3), "-0.001");
    EXPECT_EQ(singleText(1234567.0f, TExportNumberPattern::Fixed3), "1234567.000");
    EXPECT_EQ(singleText(std::nanf(""), TExportNumberPattern::Fixed3), "NaN");
    EXPECT_EQ(singleText(-std::numeric_limits<float>::infinity(), TExportNumberPattern::Fixed3), "-INF");
    EXPECT_EQ(text(21.3f, TExportNumberPattern::General15, ','), "21,2999992370605");
}

TEST(ExportNumbers, SecondsCountInIntegerArithmetic)
{
    // Their difference, 2^64 - 1, does not fit a signed 64-bit integer, so the rows with kMax and
    // kMin need a span that is more than a plain signed subtraction.
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // from and to are in nanoseconds, the texts in seconds, negative when to lies before from.
    // 1'500 ns is a half at the sixth decimal and becomes 0.000002, while 1'499 becomes 0.000001.
    // From 499 to 0 the fixed text rounds to zero and drops its sign, but the general text keeps
    // -4.99E-7.
    const struct {
        std::int64_t from;
        std::int64_t to;
        const char* fixed6;
        const char* general15;
    } cases[] = {
        {0, 0, "0.000000", "0"},
        {0, 1'500, "0.000002", "1.5E-6"},
        {0, 1'499, "0.000001", "1.499E-6"},
        {1'500, 0, "-0.000002", "-1.5E-6"},
        {499, 0, "0.000000", "-4.99E-7"},
        {0, 10'000, "0.000010", "0.00001"},
        {0, 86'400'123'456'789, "86400.123457", "86400.123456789"},
        // Whole seconds at the edges of three-digit groups keep their inner zeros.
        {0, 999'000'000'000, "999.000000", "999"},
        {0, 1'000'000'001'000, "1000.000001", "1000.000001"},
        {0, 1'000'005'000'000'000, "1000005.000000", "1000005"},
        {0, 20'030'004'000'000'000, "20030004.000000", "20030004"},
        {kMax, kMin, "-18446744073.709552", "-18446744073.7096"},
        {kMin, kMax, "18446744073.709552", "18446744073.7096"},
        {-9'000'000'000'000'000'000, 9'000'000'000'000'000'000, "18000000000.000000", "18000000000"},
        // Fifteen nines and a half round up to the next power of ten.
        {0, 999'999'999'999'999'500, "1000000000.000000", "1000000000"},
        {0, 999'999'999'999'999'499, "999999999.999999", "999999999.999999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixed6);
        std::string fixed;
        quv::AppendSecondsFixed6(fixed, quv::ExportSpan(c.from, c.to), '.');
        EXPECT_EQ(fixed, c.fixed6);
        std::string general;
        // This writer gets a comma where the fixed one got a point, so the expected text, stored
        // with a point, is converted before comparing.
        quv::AppendSecondsGeneral15(general, quv::ExportSpan(c.from, c.to), ',');
        EXPECT_EQ(general, QString::fromLatin1(c.general15).replace('.', ',').toStdString());
    }
}

TEST(ExportNumbers, AgreeWithPythonDecimalOnSinglesAndDoubles)
{
    // The fixed seed gives the same values on each run, so a reported failure can be repeated.
    QRandomGenerator rng(20261226);
    std::vector<float> values;
    // Random bit patterns spread evenly over the exponents, so tiny and huge magnitudes are as
    // frequent as ordinary ones. Infinities and NaN are left out because the script cannot split
    // them into digits; Examples covers them.
    for (int i = 0; i < 3000; ++i) {
        std::uint32_t bits = rng.generate();
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        if (std::isfinite(f))
            values.push_back(f);
    }
    // Moderate magnitudes, and exact halves at the third decimal and at the fourth digit.
    for (int i = 0; i < 1000; ++i)
        values.push_back(static_cast<float>(rng.bounded(-100000, 100000)) / 16.0f);
    for (int i = 0; i < 500; ++i)
        values.push_back(static_cast<float>(rng.generateDouble() * 2000 - 1000));
    for (float v : {0.0625f, 2.5f, 1.0005f, 0.15625f, -999.9375f, 99995.0f, 1e-5f, 1e20f})
        values.push_back(v);
    // Doubles take the same roads where their exact value allows: every magnitude, and halves.
    std::vector<double> doubles(values.begin(), values.end());
    for (int i = 0; i < 1500; ++i) {
        const std::uint64_t bits = rng.generate64();
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        if (std::isfinite(d))
            doubles.push_back(d);
    }
    for (int i = 0; i < 500; ++i)
        doubles.push_back((rng.generateDouble() - 0.5) * std::ldexp(1.0, rng.bounded(-40, 80)));
    // 1234.5 is a tie at the fourth digit and must give 1.235E+03, where rounding to even would
    // give 1.234E+03.
    for (double v : {1234.5, -0.0003125, 99999999999999.5, 0.000123456789012345, 1e21, 123456789012345678.0})
        doubles.push_back(v);

    // Bit patterns in hexadecimal let the script rebuild each double exactly; a decimal text could
    // already be rounded and would blur the comparison.
    QStringList hex;
    for (double v : doubles) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        hex << QString::number(bits, 16);
    }
    QTemporaryDir dir;
    QFile input(dir.filePath(QStringLiteral("values.txt")));
    ASSERT_TRUE(input.open(QIODevice::WriteOnly));
    input.write(hex.join(QLatin1Char('\n')).toLatin1());
    input.close();

    // Decimal(x) holds the exact binary value, so each text is rounded just once. fixed3 needs
    // prec=400 because the largest doubles have 309 whole digits plus three decimals, and quantize
    // raises an error when the result exceeds the precision. general15 chooses its notation from
    // the exponent after rounding: plain from -5 to 14, otherwise with E.
    const QString out = quvtest::runPython(QStringLiteral(R"PY(
import struct, sys
from decimal import Decimal, Context, ROUND_HALF_UP

def nozero(s):
    return s[1:] if s.startswith('-') and not any(c in '123456789' for c in s) else s

def fixed3(d):
    return nozero(str(d.quantize(Decimal('0.001'), rounding=ROUND_HALF_UP, context=Context(prec=400))))

def rounded(d, digits):
    r = Context(prec=digits, rounding=ROUND_HALF_UP).plus(d)
    sign, ds, exp = r.as_tuple()
    return sign, ''.join(map(str, ds)), exp + len(ds) - 1

def sci3(d):
    if d == 0:
        return '0.000E+00'
    sign, ds, e = rounded(d, 4)
    ds = ds.ljust(4, '0')
    return ('-' if sign else '') + ds[0] + '.' + ds[1:] + 'E' + ('-' if e < 0 else '+') + '%02d' % abs(e)

def general15(d):
    if d == 0:
        return '0'
    sign, ds, e = rounded(d, 15)
    ds = ds.rstrip('0') or '0'
    s = '-' if sign else ''
    if -5 <= e < 15:
        if e < 0:
            return s + '0.' + '0' * (-e - 1) + ds
        whole = (ds + '0' * 15)[:e + 1]
        frac = ds[e + 1:]
        return s + whole + ('.' + frac if frac else '')
    return s + ds[0] + ('.' + ds[1:] if len(ds) > 1 else '') + 'E' + ('-' if e < 0 else '') + str(abs(e))

for line in open(sys.argv[1]).read().split():
    x = struct.unpack('<d', struct.pack('<Q', int(line, 16)))[0]
    d = Decimal(x)
    print(fixed3(d), sci3(d), general15(d))
)PY"), {input.fileName()});

    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The script prints one line per value in the same order; a shorter output would make the
    // indexing below run past the end.
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(doubles.size()));
    int failures = 0;
    // The limit is checked between values, and a single value can add six failures, so up to 15
    // may be reported before the loop stops.
    for (std::size_t i = 0; i < doubles.size() && failures < 10; ++i) {
        const QStringList expected = lines[static_cast<qsizetype>(i)].split(QLatin1Char(' '));
        const double x = doubles[i];
        const std::string got[] = {text(x, TExportNumberPattern::Fixed3), text(x, TExportNumberPattern::Sci3),
                                   text(x, TExportNumberPattern::General15)};
        for (int k = 0; k < 3; ++k) {
            if (got[k] == expected[k].toStdString())
                continue;
            ADD_FAILURE() << "value " << x << ": " << got[k] << " expected " << expected[k].toStdString();
            ++failures;
        }
        // The widened singles stand at the front of doubles, so i means the same number in both
        // lists up to values.size(); the doubles behind them have no single to test.
        if (i >= values.size())
            continue;
        // The writer for singles takes its own road to the same texts.
        for (int k = 0; k < 3; ++k) {
            // Widening a single is exact, so the text expected for the double holds for the single
            // too.
            const std::string single = singleText(values[i], kPatterns[k]);
            if (single == expected[k].toStdString())
                continue;
            ADD_FAILURE() << "single " << values[i] << ": " << single << " expected " << expected[k].toStdString();
            ++failures;
        }
    }
}

} // namespace
