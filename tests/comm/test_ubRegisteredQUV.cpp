// ctest-label: discovery
#include "comm/ubRegisteredQUV.h"

#include <gtest/gtest.h>

namespace quv {
namespace {

// Factories are only compared, never called.
TControllerOwner<TBaseController> makeFirst(bool) { return nullptr; }
// Separate functions, so that comparing the returned pointer shows which registration answered a
// lookup.
TControllerOwner<TBaseController> makeSecond(bool) { return nullptr; }
TControllerOwner<TBaseController> makeOverlap(bool) { return nullptr; }
TControllerOwner<TBaseController> makeWide(bool) { return nullptr; }

// Both ends of a version range belong to it: for 0x0600 to 0x0606, version 0x0606 still finds
// makeFirst, while 0x0607 and 0x05FF find nothing.
TEST(RegisteredQuvList, MapsClassAndFirmwareVersionToController)
{
    TRegisteredQuvList list;
    list.addController(0x6601, 0x0600, 0x0606, &makeFirst);  // 6.0 to 6.6
    list.addController(0x6617, 0x0200, 0x021C, &makeSecond); // 2.0 to 2.28

    struct Case {
        const char* name;
        std::uint16_t deviceClass;
        std::uint16_t version;
        TBaseControllerRef expected;
        // True when the device class is registered, even if no range holds the version. Class
        // 0x6601 with version 0x0607 gives a null controller but a match, while class 0x6602 gives
        // neither, so a caller can tell outdated support from an unknown device.
        bool modelMatch;
    };
    const Case cases[] = {
        {"first family lower bound", 0x6601, 0x0600, &makeFirst, true},
        {"first family upper bound", 0x6601, 0x0606, &makeFirst, true},
        {"first family 6.7: update notice", 0x6601, 0x0607, nullptr, true},
        {"first family below range", 0x6601, 0x05FF, nullptr, true},
        {"known to the probe, not registered", 0x6602, 0x0600, nullptr, false},
        {"second family 2.0", 0x6617, 0x0200, &makeSecond, true},
        {"second family 2.28", 0x6617, 0x021C, &makeSecond, true},
        {"second family 2.29", 0x6617, 0x021D, nullptr, true},
        {"second family version read as 2.1c hex, not 2.28 decimal", 0x6617, 0x0228, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool match = !c.modelMatch; // must be overwritten either way
        EXPECT_EQ(list.getController(c.deviceClass, c.version, match), c.expected);
        EXPECT_EQ(match, c.modelMatch);
    }
}

// Version 0x0605 lies in both ranges of class 0x6601, and the one added last must answer; 0x0600
// lies only in the first and keeps makeFirst. The order of the addController calls therefore
// matters.
TEST(RegisteredQuvList, LaterOverlappingRegistrationWinsAndVersionsCompareUnsigned)
{
    TRegisteredQuvList list;
    list.addController(0x6601, 0x0600, 0x0606, &makeFirst);
    list.addController(0x6601, 0x0605, 0x0610, &makeOverlap);
    list.addController(0x7000, 0x0100, 0xFFFF, &makeWide);

    bool match = false;
    EXPECT_EQ(list.getController(0x6601, 0x0600, match), &makeFirst);
    EXPECT_EQ(list.getController(0x6601, 0x0605, match), &makeOverlap);
    EXPECT_EQ(list.getController(0x6601, 0x0606, match), &makeOverlap);
    EXPECT_EQ(list.getController(0x6601, 0x0610, match), &makeOverlap);
    // 0x8000 and above are large versions, not negative ones.
    EXPECT_EQ(list.getController(0x7000, 0x8000, match), &makeWide);
    EXPECT_EQ(list.getController(0x7000, 0xFFFF, match), &makeWide);
    // Looks at the flag left by the last lookup only, as the same variable is passed to every
    // call.
    EXPECT_TRUE(match);
}

// The flag starts as true, so the lookup has to clear it itself. Asking for item 0 of an empty
// list must give null.
TEST(RegisteredQuvList, EmptyListMatchesNothing)
{
    TRegisteredQuvList list;
    bool match = true;
    EXPECT_EQ(list.getController(0x6601, 0x0600, match), nullptr);
    EXPECT_FALSE(match);
    EXPECT_EQ(list.getItem(0), nullptr);
}

} // namespace
} // namespace quv
