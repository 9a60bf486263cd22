// ctest-label: model
#include "core/ubMemInfo.h"

#include <gtest/gtest.h>

#include <set>

using namespace quv;

TEST(MemInfo, GeometryOfTheRingMemory)
{
    const TMemInfo2 mem;
    EXPECT_EQ(mem.getPageSize(), 1056u);
    EXPECT_EQ(mem.getEndPageNo(), 8191u);
    EXPECT_EQ(mem.getTxPageNo(1234), 1234u);
    EXPECT_TRUE(mem.isValidPageNo(0));
    EXPECT_TRUE(mem.isValidPageNo(8191));
    EXPECT_FALSE(mem.isValidPageNo(8192));
    // This is what -1 becomes as an unsigned number, so the check must not wrap it into range.
    EXPECT_FALSE(mem.isValidPageNo(0xFFFFFFFFu));
}

TEST(MemInfo, RealAndVirtualPagesOfGivenLastPages)
{
    struct Case { std::uint32_t last, virt, real; };
    // The pages form a ring in which virtual page 0 is the oldest, right after the last written
    // one: real = (last + 1 + virtual) mod 8192. With last 100, virtual 8090 gives 8191 and
    // virtual 8091 gives 8192, which wraps to 0.
    const Case cases[] = {
        {100, 0, 101},  {100, 8090, 8191}, {100, 8091, 0}, {100, 8191, 100},
        {8191, 0, 0},   {8191, 4711, 4711}, {8191, 8191, 8191},
        {0, 0, 1},      {0, 8190, 8191},   {0, 8191, 0},
    };
    TMemInfo mem;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "last " << c.last << " virtual " << c.virt);
        mem.setLastPageNo(c.last);
        EXPECT_EQ(mem.getRealPageNo(c.virt), c.real);
        EXPECT_EQ(mem.getVirtualPageNo(c.real), c.virt);
    }
}

// Every virtual page maps to a distinct real page and back, for last pages at both ends and inside.
TEST(MemInfo, MappingIsABijectionOverAllPages)
{
    TMemInfo mem;
    for (const std::uint32_t last : {0u, 1u, 100u, 4095u, 8190u, 8191u}) {
        SCOPED_TRACE(last);
        // The same object is used again, so a new last page alone has to shift the whole mapping.
        mem.setLastPageNo(last);
        std::set<std::uint32_t> reals;
        for (std::uint32_t v = 0; v <= 8191; ++v) {
            const std::uint32_t r = mem.getRealPageNo(v);
            ASSERT_LE(r, 8191u);
            ASSERT_EQ(mem.getVirtualPageNo(r), v);
            reals.insert(r);
        }
        // 8192 different results, none above 8191, mean that no real page is left out.
        EXPECT_EQ(reals.size(), 8192u);
        // The last written page is the newest: virtual 8191.
        EXPECT_EQ(mem.getVirtualPageNo(last), 8191u);
    }
}

TEST(MemInfo, CopyTakesTheLastPage)
{
    TMemInfo a;
    TMemInfo2 b;
    a.setLastPageNo(77);
    // Works across the two classes; the copied last page moves the mapping too, so virtual 0 is 77
    // + 1 = 78.
    b.copyFrom(a);
    EXPECT_EQ(b.getLastPageNo(), 77u);
    EXPECT_EQ(b.getRealPageNo(0), 78u);
}
