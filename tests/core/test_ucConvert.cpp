// ctest-label: codecs
#include "core/ubQuvID.h"
#include "core/ucConvert.h"
#include "core/uLangText.h"

#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include <vector>

using namespace quv;

namespace {

// One 32-bit value as separate bytes, b1 being the most significant, in the order the codec
// functions take them.
struct Bytes4 {
    std::uint8_t b1, b2, b3, b4;
};

} // namespace

// The high byte is the major number and the low byte the minor one, each written in decimal with
// the minor padded to two digits. So 0x0218 gives 2 and 24, "2.24", and 0x0105 gives "1.05".
TEST(ModelIds, VersionTextAndNames)
{
    const struct {
        std::uint16_t word;
        const char* text;
    } cases[] = {{0x0105, "1.05"}, {0x020A, "2.10"}, {0x0600, "6.00"}, {0x0218, "2.24"},
                 {0x0150, "1.80"}, {0xFFFF, "255.255"}, {0x0000, "0.00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(VersionText(c.word), QString::fromLatin1(c.text));
    }
    EXPECT_EQ(MakeID(2, 24), 0x0218);
    // Here the id appears in decimal, 0x1234 being 4660, while the two ids below are shown in hex.
    EXPECT_EQ(ModelName(0x1234), QStringLiteral("? [4660]"));
    EXPECT_EQ(ModelName(0x6601), QStringLiteral("QUV model 0x6601"));
    EXPECT_EQ(ModelName(0x661A), QStringLiteral("QUV model 0x661A"));
}

TEST(ModelIds, KnownClassesExcludeTheSupportedOnes)
{
    int known = 0;
    // The counter is an int because a 16-bit one would wrap from 0xFFFF to 0 and the loop would
    // never end.
    for (int code = 0; code <= 0xFFFF; ++code)
        known += IsKnownClass(static_cast<std::uint16_t>(code)) ? 1 : 0;
    // Counting over all 65536 codes catches a class added or dropped by mistake that the samples
    // below would miss.
    EXPECT_EQ(known, 33);
    EXPECT_FALSE(IsKnownClass(MCLASS_QUVT2));
    EXPECT_FALSE(IsKnownClass(MCLASS_QUVN4));
    for (std::uint16_t code : {0x0001, 0x6602, 0x660E, 0x6610, 0x6618, 0x661F, 0x6627, 0x662E, 0xC801})
        EXPECT_TRUE(IsKnownClass(code)) << code;
    for (std::uint16_t code : {0x6611, 0x6614, 0x6620, 0xC802})
        EXPECT_FALSE(IsKnownClass(code)) << code;
}

TEST(ByteCodecs, WordsAndLongsAreBigEndian)
{
    std::uint8_t hi = 0, lo = 0;
    WordToBytes(0xA1B2, hi, lo);
    EXPECT_EQ(hi, 0xA1);
    EXPECT_EQ(lo, 0xB2);
    EXPECT_EQ(BytesToWord(0xA1, 0xB2), 0xA1B2);

    std::uint8_t b1 = 0, b2 = 0, b3 = 0, b4 = 0;
    LongToBytes(0x01020304u, b1, b2, b3, b4);
    EXPECT_EQ((std::array<int, 4>{b1, b2, b3, b4}), (std::array<int, 4>{1, 2, 3, 4}));
    // The top bit is set here, so the result has to be built from unsigned values to come out as
    // 0xFF008001.
    EXPECT_EQ(BytesToLong(0xFF, 0x00, 0x80, 0x01), 0xFF008001u);
    EXPECT_EQ(WordsToLong(0x1234, 0xABCD), 0x1234ABCDu);

    const std::vector<std::uint8_t> three{0x12, 0x34, 0x56};
    // The span forms read from the front and ignore what is left over, so three bytes still give
    // the word 0x1234. With too few bytes they return an empty optional instead of reading past
    // the end.
    EXPECT_EQ(BytesToWord(Bytes(three)), std::optional<std::uint16_t>(0x1234));
    EXPECT_FALSE(BytesToLong(Bytes(three)).has_value());
    EXPECT_FALSE(BytesToWord(Bytes(three).first(1)).has_value());
    EXPECT_FALSE(BytesToSingle(Bytes()).has_value());
    EXPECT_FALSE(BytesToSingleErased(Bytes(three)).has_value());
}

TEST(ByteCodecs, PrintableChar)
{
    EXPECT_EQ(PrintableChar('\0'), ' ');
    EXPECT_EQ(PrintableChar('\x1F'), ' ');
    EXPECT_EQ(PrintableChar(' '), ' ');
    EXPECT_EQ(PrintableChar('A'), 'A');
    // Where char is signed, FF is negative and so less than a space. The comparison must be made
    // on the unsigned value, or this character would be blanked like a control character.
    EXPECT_EQ(PrintableChar('\xFF'), '\xFF');
}

TEST(ByteCodecs, SinglesMatchIndependentPacking)
{
    // Bytes from Python: struct.pack('>f', x).
    const struct {
        float value;
        Bytes4 bytes;
    } cases[] = {
        {1.0f, {0x3F, 0x80, 0x00, 0x00}},       {-2.5f, {0xC0, 0x20, 0x00, 0x00}},
        {3.14159274f, {0x40, 0x49, 0x0F, 0xDB}}, {0.001f, {0x3A, 0x83, 0x12, 0x6F}},
        {123456.789f, {0x47, 0xF1, 0x20, 0x65}}, {65504.0f, {0x47, 0x7F, 0xE0, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const auto& b = c.bytes;
        // Exact comparison is right for these floats, since the conversion only moves bits and
        // does no arithmetic that could round.
        EXPECT_EQ(BytesToSingle(b.b1, b.b2, b.b3, b.b4), c.value);
        EXPECT_EQ(BytesToSingleErased(b.b1, b.b2, b.b3, b.b4), c.value);
        Bytes4 out{};
        SingleToBytes(c.value, out.b1, out.b2, out.b3, out.b4);
        EXPECT_EQ((std::array<int, 4>{out.b1, out.b2, out.b3, out.b4}),
                  (std::array<int, 4>{b.b1, b.b2, b.b3, b.b4}));
        // The fifth byte must not affect the result, as the reader takes just the first four.
        const std::array<std::uint8_t, 5> span{b.b1, b.b2, b.b3, b.b4, 0x99};
        EXPECT_EQ(BytesToSingle(Bytes(span)), std::optional<float>(c.value));
    }
    Bytes4 neg{};
    SingleToBytes(-0.0f, neg.b1, neg.b2, neg.b3, neg.b4);
    // -0.0f compares equal to 0.0f, so only the byte with the sign bit can show that the sign was
    // kept.
    EXPECT_EQ(neg.b1, 0x80);
}

TEST(ByteCodecs, ErasedAndThreeByteSingles)
{
    // All bits set means a full exponent with a nonzero fraction, which is a NaN. A NaN is not
    // equal even to itself, hence isnan.
    EXPECT_TRUE(std::isnan(BytesToSingle(0xFF, 0xFF, 0xFF, 0xFF)));
    EXPECT_EQ(BytesToSingleErased(0xFF, 0xFF, 0xFF, 0xFF), 0.0f);
    // Only all four bytes erased count; FF FF FF FE is still a NaN.
    EXPECT_TRUE(std::isnan(BytesToSingleErased(0xFF, 0xFF, 0xFF, 0xFE)));
    const std::array<std::uint8_t, 4> erased{0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(BytesToSingleErased(Bytes(erased)), std::optional<float>(0.0f));

    // The missing lowest byte is taken as zero, so values whose last byte is zero anyway, such as
    // 1.0 and -2.5, come back exactly.
    EXPECT_EQ(Bytes3ToSingle(0x3F, 0x80, 0x00), 1.0f);
    EXPECT_EQ(Bytes3ToSingle(0xC0, 0x20, 0x00), -2.5f);
    // 3.14159274 loses its lowest byte: 40 49 0F 00.
    EXPECT_EQ(Bytes3ToSingle(0x40, 0x49, 0x0F), BytesToSingle(0x40, 0x49, 0x0F, 0x00));
}

TEST(DeviceDates, CalendarBytes)
{
    TDateTime dt = 0;
    // The bytes run from seconds up to the year. Day and month count from 0 and the year from
    // 2000, so 30, 0, 25 means 31 January 2025.
    ASSERT_TRUE(DeviceBytesToDateTime(dt, 1, 25, 14, 30, 0, 25));
    EXPECT_EQ(dt, EncodeDateTime(2025, 1, 31, 14, 25, 1));

    std::uint8_t sec, min, hour, day0, month0, year;
    // A leap day checks the opposite direction: the 29th goes out as 28, February as 1 and 2024 as
    // 24.
    DateTimeToDeviceBytes(EncodeDateTime(2024, 2, 29, 23, 59, 58), sec, min, hour, day0, month0, year);
    EXPECT_EQ((std::array<int, 6>{sec, min, hour, day0, month0, year}),
              (std::array<int, 6>{58, 59, 23, 28, 1, 24}));
    // A year the byte cannot carry is refused, never wrapped (2300 would go out as 2044).
    DateTimeToDeviceBytes(EncodeDateTime(2255, 12, 31, 23, 59, 59), sec, min, hour, day0, month0, year);
    EXPECT_EQ(year, 255);
    EXPECT_THROW(DateTimeToDeviceBytes(EncodeDateTime(2300, 1, 1), sec, min, hour, day0, month0, year), std::out_of_range);
    EXPECT_THROW(DateTimeToDeviceBytes(EncodeDateTime(1999, 12, 31), sec, min, hour, day0, month0, year), std::out_of_range);
    // 2256 is the first year past the byte's range. The problem comes back as text here, so a
    // caller can ask beforehand and avoid the exception.
    EXPECT_FALSE(DeviceBytesProblem(EncodeDateTime(2256, 1, 1)).isEmpty());

    // Day and month are zero-based in this table too: month 12 is the thirteenth, and day 29 of
    // month 1 is 30 February.
    const struct {
        const char* name;
        std::uint8_t sec, min, hour, day0, month0, year;
    } invalid[] = {
        {"13th month", 0, 0, 0, 0, 12, 25}, {"30 February", 0, 0, 0, 29, 1, 25},
        {"29 February 2023", 0, 0, 0, 28, 1, 23}, {"hour 24", 0, 0, 24, 0, 0, 25},
        {"minute 60", 0, 60, 0, 0, 0, 25}, {"second 60", 60, 0, 0, 0, 0, 25},
        {"erased", 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    };
    for (const auto& c : invalid) {
        SCOPED_TRACE(c.name);
        // The start value differs from the fallback, so the check below proves that a failed
        // conversion writes 1 January 2000 and does not leave the caller's old value in place.
        TDateTime out = 12345.0;
        EXPECT_FALSE(DeviceBytesToDateTime(out, c.sec, c.min, c.hour, c.day0, c.month0, c.year));
        EXPECT_EQ(out, EncodeDate(2000, 1, 1));
    }
}

TEST(DeviceDates, PackedBytesCarryTheSeconds)
{
    // 59 s = 0b111011: bits 0-2 (011) go above the hour, bits 3-5 (111) above the day.
    std::uint8_t min, hourByte, dayByte, month0, year;
    DateTimeToPackedDeviceBytes(EncodeDateTime(2025, 12, 31, 23, 45, 59), min, hourByte, dayByte,
                                month0, year);
    EXPECT_EQ(min, 45);
    // Hours up to 23 and zero-based days up to 30 fit in five bits, which leaves three free bits
    // in each byte, together enough for the six bits of the seconds. Here 3 * 32 + 23 = 119, and
    // the day byte is 7 * 32 + 30 = 254.
    EXPECT_EQ(hourByte, 0b011'10111);
    EXPECT_EQ(dayByte, 0b111'11110);
    EXPECT_EQ(month0, 11);
    EXPECT_EQ(year, 25);
}

TEST(DeviceDates, Seconds2000)
{
    // Times before 2000 are held at 0 instead of wrapping to a huge unsigned number, so 0 can
    // stand for the start of 2000 or for anything earlier.
    EXPECT_EQ(DateTimeToSeconds2000(EncodeDate(1999, 12, 31)), 0u);
    EXPECT_EQ(DateTimeToSeconds2000(EncodeDate(2000, 1, 1)), 0u);
    EXPECT_EQ(DateTimeToSeconds2000(EncodeDateTime(2000, 1, 1, 0, 0, 1)), 1u);
    // Fractions round to the nearest second with the half going up: 1.499 s gives 1 and 1.500 s
    // gives 2.
    EXPECT_EQ(DateTimeToSeconds2000(EncodeDateTime(2000, 1, 1, 0, 0, 1, 499)), 1u);
    EXPECT_EQ(DateTimeToSeconds2000(EncodeDateTime(2000, 1, 1, 0, 0, 1, 500)), 2u);
    // Python: (datetime(2025,1,31,14,25,1) - datetime(2000,1,1)).total_seconds()
    EXPECT_EQ(DateTimeToSeconds2000(EncodeDateTime(2025, 1, 31, 14, 25, 1)), 791648701u);
    EXPECT_EQ(Seconds2000ToDateTime(791648701u), EncodeDateTime(2025, 1, 31, 14, 25, 1));
    EXPECT_EQ(Seconds2000ToDateTime(0), EncodeDate(2000, 1, 1));
    // The largest 32-bit count falls in the year 2136. It must survive the trip through the date
    // value without losing a second or overflowing.
    EXPECT_EQ(DateTimeToSeconds2000(Seconds2000ToDateTime(0xFFFFFFFFu)), 0xFFFFFFFFu);
}

TEST(NumberTexts, DecimalFormats)
{
    const struct {
        int n;
        const char* pattern;
    } cases[] = {{0, "0"}, {1, "0.0"}, {2, "0.00"}, {3, "0.000"}, {4, "0.0000"}, {5, "0"},
                 {7, "0"}, {8, "0"}, {9, "0.0"}, {-1, "0"}};
    // From 0 to 4 the number is the count of decimals. 9 also gives one decimal, and 5, 7, 8 and
    // -1 fall back to whole numbers.
    for (const auto& c : cases)
        EXPECT_EQ(DecimalFormatString(c.n), QString::fromLatin1(c.pattern)) << c.n;

    // The format settings are shared by the whole process, so the test sets them before it relies
    // on the decimal point.
    ApplyFormatSettings(0, 0);
    EXPECT_EQ(FormatDecimals(2, 3.14159), QStringLiteral("3.14"));
    EXPECT_EQ(FormatDecimals(5, 2.4), QStringLiteral("2"));  // five decimals fall back to "0"
    // Rounding goes to the nearest number, not towards zero, so -7.6 becomes -8.
    EXPECT_EQ(FormatDecimals(0, -7.6), QStringLiteral("-8"));
    // A negative value that rounds to zero loses its sign, so no "-0.0" is shown.
    EXPECT_EQ(FormatDecimals(1, -0.01), QStringLiteral("0.0"));
    ApplyFormatSettings(0, 1);
    EXPECT_EQ(FormatDecimals(1, 3.5), QStringLiteral("3,5"));
    // Without this reset the decimal comma would stay on for tests that run later in the same
    // process.
    ApplyFormatSettings(0, 0);
}

TEST(NumberTexts, IntervalTables)
{
    SetLanguage(langEnglish);
    // The same tick count is read at 1024 and at 512 ticks per second, so 30720 is 30 s in one
    // column and 60 s, shown as 1min, in the other. The texts come from fixed entries: 1000 ticks
    // has none and gives "?", not a rounded value.
    const struct {
        std::uint32_t ticks;
        const char* text1024;
        const char* text512;
    } cases[] = {
        {0, "off", "off"},         {10, "?", "~50Hz"},      {51, "~20Hz", "~10Hz"},
        {64, "16Hz", "8Hz"},       {128, "8Hz", "4Hz"},     {512, "2Hz", "1s"},
        {26, "~50Hz", "~20Hz"},    {205, "~5Hz", "?"},      {20, "?", "?"},
        {1024, "1s", "2s"},        {1000, "?", "?"},        {30720, "30s", "1min"},
        {3686400, "1h", "2h"},     {22118400, "6h", "12h"}, {44236800, "12h", "?"},
        {0xFFFFFFFFu, "?", "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticks);
        EXPECT_EQ(IntervalText1024(c.ticks), QString::fromLatin1(c.text1024));
        EXPECT_EQ(IntervalText512(c.ticks), QString::fromLatin1(c.text512));
    }
    // The word for "off" follows the current language, which is shared state, so English is set
    // again before the test ends.
    SetLanguage(langGerman);
    EXPECT_EQ(IntervalText512(0), QStringLiteral("aus"));
    SetLanguage(langEnglish);
}
