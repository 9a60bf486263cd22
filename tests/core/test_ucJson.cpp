// ctest-label: model
#include "core/ucJson.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <bit>
#include <cmath>
#include <limits>
#include <random>

using namespace quv;

namespace {

// What Qt's own parser makes of a written single, read back as a single.
float throughQtParser(float value)
{
    // The value is wrapped in an array so that the document has a container at its top level,
    // which is the form read back in the next line.
    const QByteArray doc = "[" + JsonSingleText(value).toUtf8() + "]";
    const QJsonArray array = QJsonDocument::fromJson(doc).array();
    const std::optional<float> back = JsonSingle(array.at(0));
    EXPECT_TRUE(back.has_value()) << doc.constData();
    // An unreadable value has already been recorded as a failure above; the 0 only lets the caller
    // finish.
    return back.value_or(0);
}

// One member for each kind of value the reader and writer handle. The same visit serves both
// directions, so member names and their order are fixed in one place.
struct Fields {
    bool b = false;
    std::uint8_t u8 = 0;
    std::uint16_t u16 = 0;
    std::int32_t i32 = 0;
    std::uint32_t u32 = 0;
    float f = 0;
    double d = 0;
    QString s;
    struct { float x = 0; } inner;

    // IO needs only field and object. With the writer the members are appended in this order, with
    // the reader each one is looked up by its name.
    template <class IO, class Self>
    static void visit(IO& io, Self& self)
    {
        io.field("b", self.b);
        io.field("u8", self.u8);
        io.field("u16", self.u16);
        io.field("i32", self.i32);
        io.field("u32", self.u32);
        io.field("f", self.f);
        io.field("d", self.d);
        io.field("s", self.s);
        // The nested object gets an IO of its own, so its x cannot clash with a member of the
        // outer object.
        io.object("inner", [&](IO& sub) { sub.field("x", self.inner.x); });
    }
};

// With apply false the text is parsed and its members are checked, but f is left as it was.
void read(Fields& f, const QString& text, bool apply = true)
{
    TJsonObjectReader reader(ParseJsonObjectText(text), apply);
    Fields::visit(reader, f);
}

} // namespace

TEST(Json, SinglesInShortestForm)
{
    struct Case { float value; const char* text; };
    const Case cases[] = {
        {0.1f, "0.1"}, {1.0f, "1"}, {-2.5f, "-2.5"}, {0.0f, "0"}, {-0.0f, "-0"},
        {3.4028235e38f, "3.4028235e+38"}, {1e-45f, "1e-45"}, {16777216.0f, "16777216"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Comparing the texts is what tells -0 from 0, because the comparison of values further
        // down treats them as equal.
        EXPECT_EQ(JsonSingleText(c.value), QLatin1String(c.text));
        // Equal values; Qt's reader keeps no sign of a zero.
        EXPECT_EQ(throughQtParser(c.value), c.value);
    }
    EXPECT_EQ(JsonDoubleText(0.1), "0.1");
}

TEST(Json, EveryFiniteSingleSurvivesQtsParser)
{
    // The fixed seed gives the same numbers in each run, so a failure can be repeated.
    std::mt19937 random(20240611);
    int checked = 0;
    while (checked < 200000) {
        // Random bits instead of random numbers reach all exponents, subnormals included. About 1
        // in 256 patterns has an exponent of all ones, which is an infinity or a NaN and is
        // skipped.
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        if (!std::isfinite(value) || value == 0)
            continue;
        ++checked;
        const float back = throughQtParser(value);
        // The bits are compared so that a difference in the last place counts. ASSERT stops at the
        // first mismatch instead of reporting up to 200000 of them.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(value)) << JsonSingleText(value).toStdString();
    }
}

TEST(Json, ErasedAndOtherNaNsKeepTheirBits)
{
    // FF FF FF FF is what erased logger memory reads as.
    const struct {
        // Only the plain quiet NaN 0x7FC00000 is written as "NaN". Other patterns carry their
        // eight hex digits, since sign and payload would be lost otherwise.
        std::uint32_t bits;
        const char* text;
    } cases[] = {
        {0xFFFFFFFF, "\"NaN(0xFFFFFFFF)\""},
        {0xFFC00000, "\"NaN(0xFFC00000)\""},
        {0x7F800001, "\"NaN(0x7F800001)\""},
        {0x7FC00000, "\"NaN\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const float value = std::bit_cast<float>(c.bits);
        EXPECT_EQ(JsonSingleText(value), QString::fromLatin1(c.text));
        // A NaN is unequal even to itself, so only the bits can be compared.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(throughQtParser(value)), c.bits);
    }
    // 0x3F800000 is the pattern of 1.0f, so accepting it would let a number in under the NaN
    // spelling.
    EXPECT_FALSE(JsonSingle(QJsonValue(QStringLiteral("NaN(0x3F800000)")))) << "bits of a number are no NaN";
    // Four digits do not describe a full 32-bit pattern and are refused.
    EXPECT_FALSE(JsonSingle(QJsonValue(QStringLiteral("NaN(0xFFFF)"))));
}

TEST(Json, NonFiniteValuesAsTexts)
{
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(JsonSingleText(std::nanf("")), "\"NaN\"");
    EXPECT_EQ(JsonSingleText(inf), "\"Infinity\"");
    EXPECT_EQ(JsonDoubleText(-std::numeric_limits<double>::infinity()), "\"-Infinity\"");

    TJsonObjectWriter w;
    // JSON has no literal for NaN or infinity, so the writer puts them in as quoted texts and the
    // reader has to accept a string for a number member.
    w.field("f", std::nanf(""));
    w.field("d", -std::numeric_limits<double>::infinity());
    Fields f;
    read(f, w.text());
    EXPECT_TRUE(std::isnan(f.f));
    EXPECT_EQ(f.d, -std::numeric_limits<double>::infinity());
    EXPECT_THROW(read(f, R"({"f":"nan"})"), EQuv);  // only the spellings written
}

TEST(Json, MembersInTheOrderWritten)
{
    Fields in;
    in.b = true;
    in.u8 = 255;
    in.u16 = 65535;
    // Written as a subtraction because the literal 2147483648 does not fit a 32-bit int, so the
    // minus sign would apply to a wider type.
    in.i32 = -2147483647 - 1;
    in.u32 = 4294967295u;
    in.f = 0.1f;
    in.d = 1e300;
    // Mixes characters that JSON must escape (quote, backslash, line feed, control character) with
    // two non-ASCII ones that may stand as they are.
    in.s = QStringLiteral("a\"b\\c\n\x01\u00FF\u20AC");
    in.inner.x = -1.5f;
    TJsonObjectWriter w;
    Fields::visit(w, in);
    EXPECT_EQ(w.text(), QStringLiteral("{\"b\":true,\"u8\":255,\"u16\":65535,\"i32\":-2147483648,\"u32\":4294967295,"
                                       "\"f\":0.1,\"d\":1e+300,\"s\":\"a\\\"b\\\\c\\n\\u0001\u00FF\u20AC\","
                                       "\"inner\":{\"x\":-1.5}}"));
    Fields out;
    read(out, w.text());
    EXPECT_EQ(out.b, in.b);
    EXPECT_EQ(out.u8, in.u8);
    EXPECT_EQ(out.u16, in.u16);
    EXPECT_EQ(out.i32, in.i32);
    EXPECT_EQ(out.u32, in.u32);
    EXPECT_EQ(out.f, in.f);
    EXPECT_EQ(out.d, in.d);
    EXPECT_EQ(out.s, in.s);
    EXPECT_EQ(out.inner.x, in.inner.x);
}

TEST(Json, MembersThatDoNotFitRaise)
{
    // Each text breaks one rule: a wrong type, a fraction for an integer, or a value out of range.
    // For example, 256 is one above the limit of u8, and 1e39 exceeds the largest single of about
    // 3.4e38.
    const char* bad[] = {
        R"({"b":1})",         R"({"u8":256})",    R"({"u8":-1})",        R"({"u16":1.5})",
        R"({"i32":2147483648})", R"({"u32":-1})", R"({"u32":"7"})",      R"({"f":1e39})",
        R"({"f":true})",      R"({"d":null})",    R"({"s":5})",          R"({"inner":3})",
        R"({"inner":{"x":"a"}})",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        Fields f;
        // A value that none of the texts contains, so any write to u8 before the error would show.
        f.u8 = 9;
        try {
            read(f, QString::fromUtf8(text));
            ADD_FAILURE() << "no error";
        } catch (const EQuv& e) {
            EXPECT_EQ(e.code(), tecJSON_INVALID);
        }
        // Matters most for the two u8 texts: the range must be checked before the member is
        // assigned, or 256 would leave 0 here.
        EXPECT_EQ(f.u8, 9);
    }
}

TEST(Json, MissingMembersAndCheckOnlyReadingChangeNothing)
{
    Fields f;
    f.u16 = 12;
    f.s = QStringLiteral("kept");
    read(f, R"({"u8":3})");
    EXPECT_EQ(f.u8, 3);
    EXPECT_EQ(f.u16, 12);
    EXPECT_EQ(f.s, "kept");
    // Both members are valid and present, so only the apply flag keeps them from being stored.
    read(f, R"({"u8":4,"s":"new"})", false);
    EXPECT_EQ(f.u8, 3);
    EXPECT_EQ(f.s, "kept");
}

TEST(Json, DocumentShapes)
{
    EXPECT_THROW(ParseJsonObjectText("[1]"), EQuv);
    EXPECT_THROW(ParseJsonObjectText("{"), EQuv);
    EXPECT_EQ(ParseJsonObjectText("{}").size(), 0);

    // Text that is empty or no valid JSON gives no value, while valid JSON of another shape raises
    // an error. Callers have to handle both outcomes.
    EXPECT_FALSE(ParseJsonArrayText("").has_value());
    EXPECT_FALSE(ParseJsonArrayText("[1,").has_value());
    EXPECT_FALSE(ParseJsonArrayText("no json").has_value());
    EXPECT_THROW(ParseJsonArrayText("{}"), EQuv);
    EXPECT_THROW(ParseJsonArrayText("5"), EQuv);
    EXPECT_THROW(ParseJsonArrayText("\"text\""), EQuv);
    EXPECT_EQ(ParseJsonArrayText(" [ ] ")->size(), 0);
    EXPECT_EQ(JsonStringArray({}), "[]");
    // An element that is JSON itself is still quoted as a string: its quotes are escaped and it
    // does not become a nested object.
    EXPECT_EQ(JsonStringArray({"a", "{\"x\":1}"}), "[\"a\",\"{\\\"x\\\":1}\"]");
}

TEST(Json, TextsWithoutAUtf8FormRoundTrip)
{
    const QString texts[] = {
        QString(QChar(0xD800)),                                  // lone high surrogate
        QStringLiteral("a") + QChar(0xDC01) + QStringLiteral("b"), // lone low surrogate
        QString(QChar(0xDC00)) + QChar(0xD800),                   // pair in the wrong order
        QString::fromUtf8("Pt1 \xF0\x9F\x8C\xA1 ok"),             // a proper pair stays as it is
    };
    for (const QString& text : texts) {
        // The trace shows the length in UTF-16 units, as a lone surrogate cannot be printed
        // reliably.
        SCOPED_TRACE(text.toStdU16String().size());
        TJsonObjectWriter writer;
        writer.field("s", text);
        const QString json = writer.text();
        // toUtf8 replaces a lone surrogate, so this comparison would fail if the writer had left
        // one unescaped in the text.
        EXPECT_EQ(QString::fromUtf8(json.toUtf8()), json) << "the written text is valid UTF-8";
        Fields f;
        read(f, json);
        EXPECT_EQ(f.s, text);
    }
    EXPECT_EQ(JsonQuote(QString(QChar(0xD800))), QStringLiteral("\"\\ud800\""));
}

TEST(Json, IntegerBoundsAreExact)
{
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    // 2^63 is one more than the largest int64. That maximum itself rounds up to 2^63 as a double,
    // so a plain comparison with the converted limit would wrongly let this value through.
    EXPECT_EQ(JsonInteger(QJsonValue(0x1p63), min, max), std::nullopt);
    // -2^63 is exactly the smallest int64 and has an exact double, so the lower bound is included.
    EXPECT_EQ(JsonInteger(QJsonValue(-0x1p63), min, max), min);
    EXPECT_EQ(JsonInteger(QJsonValue(0x1p62), min, max), std::int64_t{1} << 62);
    EXPECT_EQ(JsonInteger(QJsonValue(1e300), min, max), std::nullopt);
    // The caller's limits count as well, not only those of the type.
    EXPECT_EQ(JsonInteger(QJsonValue(256.0), 0, 255), std::nullopt);
}
