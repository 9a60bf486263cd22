// ctest-label: serial
#include "comm/ubPacket.h"

#include <gtest/gtest.h>

using namespace quv;

TEST(ubPacket, FieldByteOrders)
{
    TPacket p(8);
    // LH puts the low byte first: 0x34 at index 3 and 0x12 at index 4. Reading the same bytes as
    // HL gives 0x3412.
    p.SetWordLH(3, 0x1234);
    EXPECT_EQ(p.Data, (ArrByte{0, 0, 0, 0x34, 0x12, 0, 0, 0}));
    EXPECT_EQ(p.GetWordHL(3), 0x3412);
    EXPECT_EQ(p.GetWordLH(3), 0x1234);

    p.Clear();
    p.SetDWordLH(3, 0x0A0B0C0D);
    EXPECT_EQ(p.Data, (ArrByte{0, 0, 0, 0x0D, 0x0C, 0x0B, 0x0A, 0}));
    EXPECT_EQ(p.GetDWordHL(3), 0x0D0C0B0Au);
    EXPECT_EQ(p.GetDWordLH(3), 0x0A0B0C0Du);

    p.Clear();
    p.SetWordHL(1, 0xBEEF);
    p.SetDWordHL(3, 0x01020304);
    EXPECT_EQ(p.Data, (ArrByte{0, 0xBE, 0xEF, 1, 2, 3, 4, 0}));
    // The byte 0xBE is widened to the character with the same number.
    EXPECT_EQ(p.GetChar(1), u'\u00BE');
    EXPECT_EQ(p.GetPointer(), p.Data.data() + 1);
}

TEST(ubPacket, SizeClearAndCopy)
{
    TPacket p(ArrByte{1, 2, 3, 4, 5, 6, 7, 8});
    // Growing keeps the first eight bytes and fills the other 1050 with zeros.
    p.setSize(1058);
    ASSERT_EQ(p.size(), 1058);
    EXPECT_EQ(ArrByte(p.Data.begin(), p.Data.begin() + 8), (ArrByte{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(std::all_of(p.Data.begin() + 8, p.Data.end(), [](auto b) { return b == 0; }));

    p.Clear();
    EXPECT_EQ(p.size(), 1058);
    EXPECT_EQ(p.GetDWordLH(0), 0u);

    const TPacket small(ArrByte{9, 9, 9, 9, 9, 9, 9, 9});
    // The copy takes over the size too: p shrinks from 1058 bytes to 8.
    p.CopyFrom(small);
    EXPECT_EQ(p.Data, small.Data);
}

TEST(ubPacket, FieldsOutsideThePacketAreRefused)
{
    TPacket p(8);
    // A word at 7 would need index 8, as would a double word at 5; at 4 it ends exactly on the
    // last index, 7.
    EXPECT_THROW(p.GetWordLH(7), std::out_of_range);
    EXPECT_THROW(p.SetDWordLH(5, 1), std::out_of_range);
    EXPECT_THROW(p.byteAt(-1), std::out_of_range);
    EXPECT_NO_THROW(p.SetDWordHL(4, 1));
}
