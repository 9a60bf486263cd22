// ctest-label: model
#include "core/ubSections.h"

#include <gtest/gtest.h>

using namespace quv;

namespace {

// Adds the sections at positions 0, 1 and 2, and the tests index them by these numbers. The read
// function holds a reference to the caller's counter, so that counter has to live as long as the
// function can be called.
void addThree(TSectionsList& list, int& reads)
{
    list.addNewSection("Device configuration", "Device configuration ", orderReadCfgDevice,
                       [&reads] { ++reads; return true; }, [] { return false; });
    // This section and the next get nothing to call for read and save, so the lookup test runs
    // operations only through item 0.
    list.addNewSection("Recording configuration", "Recording ", orderReadCfgRecord, {}, {});
    list.addNewSection("Calibration configuration", "Calibration ", orderReadCfgCalibration, {}, {});
}

} // namespace

TEST(Sections, LookupByNameOrderAndPosition)
{
    TSectionsList list;
    int reads = 0;
    addThree(list, reads);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.getItem(1)->Name, "Recording configuration");
    EXPECT_EQ(list.getSectionByOrder(orderReadCfgCalibration), list.getItem(2));
    EXPECT_EQ(list.getSectionByName("Device configuration"), list.getItem(0));
    EXPECT_EQ(list.getSectionByName("device configuration"), nullptr);  // case-sensitive
    EXPECT_EQ(list.getSectionByName("Device configuration "), nullptr);  // the caption is no key
    EXPECT_EQ(list.getSectionByOrder(orderStart), nullptr);
    EXPECT_FALSE(list.HasOrder(orderStart));
    EXPECT_TRUE(list.HasOrder(orderReadCfgRecord));
    // With three sections the valid positions are 0 to 2, so 3 is the first one past the end.
    EXPECT_THROW(list.getItem(3), std::out_of_range);
    EXPECT_THROW(list.getItem(-1), std::out_of_range);

    // The bound operations stay callable through the section.
    EXPECT_TRUE(list.getItem(0)->ReadSectionFn());
    EXPECT_FALSE(list.getItem(0)->SaveSectionFn());
    // A count of 1 shows that adding and looking up the section never ran its read function; only
    // the explicit call did.
    EXPECT_EQ(reads, 1);
}

TEST(Sections, NewSectionsHaveEveryFlagCleared)
{
    TSectionsList list;
    int reads = 0;
    addThree(list, reads);
    for (int i = 0; i < list.Count(); ++i) {
        const TSection& s = *list.getItem(i);
        EXPECT_FALSE(s.isRead || s.isChanged || s.enqWrite || s.enqSave || s.enqLoad);
        EXPECT_EQ(s.ChangedTime, 0);
    }
}

TEST(Sections, ChangedFollowsTheFlags)
{
    TSectionsList list;
    EXPECT_FALSE(list.Changed());  // empty list
    int reads = 0;
    addThree(list, reads);
    EXPECT_FALSE(list.Changed());
    list.getItem(0)->isChanged = true;
    // Flagging two sections lets the test clear one and see that the list still reports a change
    // because of the other.
    list.getItem(2)->isChanged = true;
    EXPECT_TRUE(list.Changed());
    // Written: every changed section cleared.
    list.getItem(0)->isChanged = false;
    EXPECT_TRUE(list.Changed());
    list.getItem(2)->isChanged = false;
    EXPECT_FALSE(list.Changed());
    list.clear();
    EXPECT_EQ(list.Count(), 0);
}
