// ctest-label: wizard realtime
// The channel choice of the live view: enabled channels of the marked loggers, none ticked and
// Finish off at first, and each row writing only its own logger's channel.
#include "setup/wizards/SelectionWizardRig.h"

#include "core/ubQUV.h"
#include "setup/wizards/uWizardSelectRealTimeChannels.h"

#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace quv;
using quvtest::addLogger;
using quvtest::whenShown;

namespace {

// The tests add loggers to the global list, mark some for the live view, and act on the wizard
// from a callback that runs once its modal loop is up. The ticks live in the tree until Finish
// writes them into the channels' RTSelected flags; Cancel drops them. Checks on the flags
// therefore come after ShowModalGeneric() has returned. TearDown empties the global list so that
// no logger reaches the next test.
class SelectChannelsTest : public ::testing::Test {
protected:
    void TearDown() override { ControllerList().clear(); }

    // The index j counts all channels of the logger, disabled ones included, so it can differ from
    // the row number in the tree.
    static TChannelQUV& channel(TController* c, int j)
    {
        return *dynamic_cast<TQUV*>(c->QUV())->Channels().getItem(j);
    }

    // The wizard is created before a test body adds its loggers, so the tree can only be filled
    // when the wizard is shown.
    std::unique_ptr<TWizardSelectRealTimeChannels> wizard
        = TBaseWizard::create<TWizardSelectRealTimeChannels>(nullptr, nullptr);
};

} // namespace

TEST_F(SelectChannelsTest, EnabledChannelsOfMarkedLoggersNothingTickedAtFirst)
{
    TController* a = addLogger(1001, {}, {true, false, true});
    TController* b = addLogger(1002, {}, {false});
    addLogger(1003, {}, {true}); // not marked
    a->setRTSelected(true);
    b->setRTSelected(true);
    // The callback must be registered first, because ShowModalGeneric() blocks until the wizard
    // closes.
    whenShown(*wizard, [&] {
        QTreeWidget* tree = wizard->trlChannelSelection;
        ASSERT_EQ(tree->topLevelItemCount(), 2);
        const QTreeWidgetItem* first = tree->topLevelItem(0);
        ASSERT_EQ(first->childCount(), 2);
        EXPECT_EQ(first->child(0)->text(1), QStringLiteral("Ch1"));
        // Ch2 is disabled and has no row, so row 1 stands for channel index 2. A write by row
        // number would hit the wrong channel.
        EXPECT_EQ(first->child(1)->text(1), QStringLiteral("Ch3"));
        EXPECT_EQ(first->child(1)->text(2), QStringLiteral("°C"));
        EXPECT_EQ(tree->topLevelItem(1)->childCount(), 0) << "no enabled channel, no rows";
        EXPECT_TRUE(tree->isColumnHidden(3));
        EXPECT_FALSE(wizard->btnFinish->isEnabled());
        // The logger's box ticks its channels; Finish follows.
        tree->topLevelItem(0)->setCheckState(1, Qt::Checked);
        EXPECT_EQ(first->child(1)->checkState(1), Qt::Checked);
        EXPECT_TRUE(wizard->btnFinish->isEnabled());
        // Ch1 is unticked again and Ch3 stays ticked, so Finish has one flag to clear and one to
        // set.
        first->child(0)->setCheckState(1, Qt::Unchecked);
        wizard->btnFinish->click();
    });
    // Starting from true shows that Finish does not clear the flag of a channel that has no row.
    channel(a, 1).RTSelected = true; // disabled: stays as it is
    EXPECT_EQ(wizard->ShowModalGeneric(), 1);
    EXPECT_FALSE(channel(a, 0).RTSelected);
    EXPECT_TRUE(channel(a, 1).RTSelected);
    EXPECT_TRUE(channel(a, 2).RTSelected);
}

TEST_F(SelectChannelsTest, RowsWriteOnlyTheirOwnLoggerAndSelectAllTicksEverything)
{
    // Both loggers have the same channel indices, so a row that wrote to the wrong logger would
    // show up in the flags below.
    TController* a = addLogger(1001, {}, {true, true});
    TController* b = addLogger(1002, {}, {true, true});
    a->setRTSelected(true);
    b->setRTSelected(true);
    whenShown(*wizard, [&] {
        wizard->btnSelectAll->click();
        EXPECT_TRUE(wizard->btnFinish->isEnabled());
        wizard->btnUnselectAll->click();
        EXPECT_FALSE(wizard->btnFinish->isEnabled());
        wizard->trlChannelSelection->topLevelItem(1)->child(0)->setCheckState(1, Qt::Checked);
        wizard->btnFinish->click();
    });
    EXPECT_EQ(wizard->ShowModalGeneric(), 1);
    EXPECT_FALSE(channel(a, 0).RTSelected);
    EXPECT_FALSE(channel(a, 1).RTSelected);
    EXPECT_TRUE(channel(b, 0).RTSelected);
    EXPECT_FALSE(channel(b, 1).RTSelected);
}

TEST_F(SelectChannelsTest, ChangedLoggersAreNotWrittenAndCancelKeepsTheFlags)
{
    TController* a = addLogger(1001, {}, {true, true});
    a->setRTSelected(true);
    whenShown(*wizard, [&] {
        // Two ticked rows now point at channel indices 0 and 1, while the list is emptied before
        // Finish.
        wizard->btnSelectAll->click();
        // While the wizard was open the logger lost a channel.
        dynamic_cast<TQUV*>(a->QUV())->Channels().clear();
        wizard->btnFinish->click();
    });
    EXPECT_EQ(wizard->ShowModalGeneric(), 1) << "a channel index past the list is skipped";

    TController* b = addLogger(1002, {}, {true});
    b->setRTSelected(true);
    // Logger a is unmarked so that the second wizard lists b alone.
    a->setRTSelected(false);
    auto second = TBaseWizard::create<TWizardSelectRealTimeChannels>(nullptr, nullptr);
    whenShown(*second, [&] {
        second->btnSelectAll->click();
        second->btnCancel->click();
    });
    // Finish ends the modal loop with 1, Cancel with 2. The ticked channel of b keeps its false
    // flag.
    EXPECT_EQ(second->ShowModalGeneric(), 2);
    EXPECT_FALSE(channel(b, 0).RTSelected);
}
