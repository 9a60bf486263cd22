// ctest-label: model
#include "core/ubPage.h"

#include "core/ubExceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace quv;

namespace {

// A page over the bytes (which must outlive it).
std::unique_ptr<TPage> linked(const std::vector<std::uint8_t>& bytes, std::uint16_t no = 5)
{
    auto page = std::make_unique<TPage>(nullptr);
    page->setLink(no, bytes.data(), static_cast<std::int32_t>(bytes.size()));
    return page;
}

} // namespace

TEST(Page, HeaderFieldsFromLiteralBytes)
{
    // start page and extended header set, overflow count 1; page time 01 02 03 04 05; start page 0x1234
    const std::vector<std::uint8_t> bytes{0x70, 0x01, 0x02, 0x03, 0x04, 0x05, 0x34, 0x12, 0xAA};
    TPage page(nullptr);
    page.setLink(9, bytes.data(), static_cast<std::int32_t>(bytes.size()));
    EXPECT_EQ(page.No(), 9);
    EXPECT_EQ(page.Position(), 0);
    EXPECT_EQ(page.GetOvfCnt(), 1);
    EXPECT_TRUE(page.isValid());
    EXPECT_TRUE(page.isStartPage());
    EXPECT_TRUE(page.hasExtendedHeader());
    // Most to least significant: 01 05 04 03 02.
    EXPECT_EQ(page.GetPageTime(), 0x0105040302LL);
    EXPECT_EQ(page.Position(), 6);
    EXPECT_EQ(page.GetTime(), 0x0105040302LL);  // identity in the base
    EXPECT_EQ(page.getStartPageNo(), 0x1234);
    EXPECT_EQ(page.Position(), 8);
    EXPECT_EQ(page.ReadByte(), 0xAA);
}

TEST(Page, HeaderBitsOneByOne)
{
    struct Case { std::uint8_t b0; int ovf; bool valid, start, ext; };
    // The top two bits give the count, and 3 makes the page invalid: 0x80 is 2 and still valid,
    // 0xC0 is 3. The low four bits change none of the results, as 0x0F shows.
    const Case cases[] = {
        {0x00, 0, true, false, false},
        {0x20, 0, true, true, false},
        {0x10, 0, true, false, true},
        {0x80, 2, true, false, false},
        {0xC0, 3, false, false, false},
        {0xFF, 3, false, true, true},  // erased flash: invalid whatever else it holds
        {0x0F, 0, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.b0));
        const std::vector<std::uint8_t> bytes{c.b0, 0, 0, 0, 0, 0, 0, 0};
        const auto page = linked(bytes);
        EXPECT_EQ(page->GetOvfCnt(), c.ovf);
        EXPECT_EQ(page->isValid(), c.valid);
        EXPECT_EQ(page->isStartPage(), c.start);
        EXPECT_EQ(page->hasExtendedHeader(), c.ext);
    }
}

TEST(Page, TheFullFortyBitTime)
{
    // All forty bits set must come out as a positive 64-bit number, neither cut to 32 bits nor
    // sign-extended.
    const std::vector<std::uint8_t> bytes{0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
    EXPECT_EQ(linked(bytes)->GetPageTime(), 0xFFFFFFFFFFLL);
}

TEST(Page, ReadersAndByteOrder)
{
    // 1.0f little-endian is 00 00 80 3F.
    const std::vector<std::uint8_t> bytes{0x12, 0x34, 0x12, 0x34, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3F};
    const auto owner = linked(bytes);
    TPage& page = *owner;
    // The reads follow one another and move the position to 2, 4, 8 and 12. The bytes 12 34 appear
    // twice, so that the two word orders are seen on the same input.
    EXPECT_EQ(page.ReadWordLH(), 0x3412);
    EXPECT_EQ(page.ReadWordHL(), 0x1234);
    EXPECT_EQ(page.ReadLongWordLH(), 0x12345678u);
    EXPECT_EQ(page.ReadSingle(), 1.0f);
    EXPECT_EQ(page.Position(), 12);
    EXPECT_FALSE(page.canRead(1));
}

TEST(Page, ReadingPastTheEndRaisesAndKeepsThePosition)
{
    const std::vector<std::uint8_t> bytes{1, 2, 3};
    const auto owner = linked(bytes, 4711);
    TPage& page = *owner;
    // One byte is left, too few for a word. The failed read must not consume it, so ReadByte below
    // still returns 3.
    page.setPosition(2);
    try {
        page.ReadWordLH();
        FAIL() << "no error";
    } catch (const EQuv& e) {
        EXPECT_EQ(e.code(), tecFORMAT);
        EXPECT_TRUE(e.message().contains(QStringLiteral("4711"))) << e.what();
    }
    EXPECT_EQ(page.Position(), 2);
    EXPECT_EQ(page.ReadByte(), 3);
    EXPECT_THROW(page.ReadByte(), EQuv);
    // setPosition takes a negative value without complaint; it is the next read that raises.
    page.setPosition(-1);
    EXPECT_THROW(page.ReadByte(), EQuv);
    page.setPosition(0);
    EXPECT_THROW(page.ReadSingle(), EQuv);
    // A header scan link shorter than the header.
    EXPECT_THROW(page.GetPageTime(), EQuv);
    EXPECT_THROW(page.getStartPageNo(), EQuv);
}

TEST(Page, EmptyOrBrokenLinks)
{
    TPage page(nullptr);
    EXPECT_THROW(page.isValid(), EQuv);  // nothing linked yet
    // A null pointer with length 0 is accepted as an empty link and only reading from it fails.
    // Null with a length, or a negative length, is refused by setLink itself.
    page.setLink(1, nullptr, 0);
    EXPECT_THROW(page.ReadByte(), EQuv);
    EXPECT_THROW(page.setLink(1, nullptr, 8), EQuv);
    const std::uint8_t b = 0;
    EXPECT_THROW(page.setLink(1, &b, -1), EQuv);
}

TEST(Page, DecoderSizes)
{
    const TPage page(nullptr);
    EXPECT_EQ(page.getHeaderSize(), 8);
    EXPECT_EQ(page.getPageSize(), 1056);
}
