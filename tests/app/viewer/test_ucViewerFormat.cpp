// ctest-label: viewer
// Number texts of the viewer: the grid's "0.##" patterns and the monitor's fixed form with
// precision, with the decimal point and the German decimal comma.
#include "app/viewer/ucViewerFormat.h"
#include "core/uLangText.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quv;

namespace {
// Switches the shared number format to the decimal comma until the scope ends. The destructor sets
// the point, not whatever was set before, so the comma does not leak into later tests.
struct DecimalComma {
    DecimalComma() { ApplyFormatSettings(0, 1); }
    ~DecimalComma() { ApplyFormatSettings(0, 0); }
};
}

TEST(ViewerFormat, PatternsOfTheFormatList)
{
    ApplyFormatSettings(0, 0);
    struct Case { const char* pattern; double value; const char* text; };
    // Halves round away from zero (2.5 gives "3"), # drops a trailing zero where 0 keeps it, and
    // -0.04 rounded to zero loses its sign.
    const Case cases[] = {
        {"0.##", 12.5, "12.5"},  {"0.##", 12.0, "12"},     {"0.##", 12.345, "12.35"}, {"0", 2.5, "3"},
        {"0.00", 3.1, "3.10"},   {"0.0##", 1.0, "1.0"},    {"0.#", -0.04, "0"},       {"0.######", 1e-7, "0"},
        {"0.000", -1.23456, "-1.235"}, {"0.##", NAN, "NAN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromLatin1(c.pattern), c.value), QString::fromLatin1(c.text)) << c.pattern;
    DecimalComma comma;
    EXPECT_EQ(FormatFloat(QStringLiteral("0.##"), 21.75), QStringLiteral("21,75"));
}

TEST(ViewerFormat, MonitorFixedFormWithPrecision)
{
    ApplyFormatSettings(0, 0);
    struct Case { double value; const char* text; };
    // Rounding to 3 significant digits comes before the 2 decimals: 12.345 becomes 12.3, then
    // "12.30". 999.6 rounds to 1000, which has more than 3 integer digits, so it takes the
    // exponent form.
    const Case cases[] = {
        {12.345, "12.30"}, {1234.5, "1.23E+003"}, {0.012345, "0.01"}, {-7.5, "-7.50"},
        {999.6, "1.00E+003"}, {0, "0.00"}, {-45678, "-4.57E+004"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFixedPrecision(c.value, 3, 2), QString::fromLatin1(c.text)) << c.value;
    EXPECT_EQ(FormatFixedPrecision(21.123456, 6, 2), QStringLiteral("21.12"));
    DecimalComma comma;
    EXPECT_EQ(FormatFixedPrecision(12.345, 3, 2), QStringLiteral("12,30"));
    EXPECT_EQ(FormatFixedPrecision(1234.5, 3, 2), QStringLiteral("1,23E+003"));
}
