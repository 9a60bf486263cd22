// ctest-label: wizard
// The record selection before a readout: which records open ticked, the same-start choice across
// loggers, when Finish may be pressed, and what Finish writes into the loggers' record lists.
#include "setup/wizards/SelectionWizardRig.h"

#include "core/uLangText.h"
#include "setup/wizards/uWizardSelectRecords.h"

#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace quv;
using quvtest::addLogger;
using quvtest::whenShown;

namespace {

// Loggers with records at chosen start times are put into the global list, and the wizard is
// worked from a callback inside its modal loop. Ticks stay in the tree until Finish copies them
// into each record's bSelected flag and stamps the readout time of the lists that have records;
// Cancel leaves the flags alone. Start times are whole multiples of kDay, one day in nanoseconds
// (86,400 s times 1,000,000,000), so equal factors mean equal starts.
constexpr std::int64_t kDay = 86'400'000'000'000LL;

// The wizard exists before the test body adds loggers, so its tree is filled on showing. The row
// helpers below work only from then on.
class SelectRecordsTest : public ::testing::Test {
protected:
    void TearDown() override { ControllerList().clear(); }

    std::unique_ptr<TWizardSelectRecords> wizard = TBaseWizard::create<TWizardSelectRecords>(nullptr, nullptr);
    // The logger index counts the rows of marked loggers, not the entries of the global list: with
    // 1001 and 1003 marked, index 1 is 1003.
    QTreeWidgetItem* record(int logger, int k) const
    {
        return wizard->trlRecordSelection->topLevelItem(logger)->child(k);
    }
    Qt::CheckState tick(int logger, int k) const { return record(logger, k)->checkState(1); }
};

} // namespace

TEST_F(SelectRecordsTest, ListsMarkedLoggersWithTheFirstRecordTicked)
{
    TController* a = addLogger(1001, {3 * kDay, 2 * kDay});
    addLogger(1002, {kDay}); // not marked for readout
    TController* c = addLogger(1003, {});
    a->setRecordSelected(true);
    c->setRecordSelected(true);
    whenShown(*wizard, [&] {
        QTreeWidget* tree = wizard->trlRecordSelection;
        ASSERT_EQ(tree->topLevelItemCount(), 2);
        EXPECT_EQ(tree->topLevelItem(0)->text(1), QStringLiteral("SN1001"));
        EXPECT_EQ(tree->topLevelItem(1)->childCount(), 0) << "a logger without records has no rows";
        EXPECT_TRUE(tree->isColumnHidden(0));
        EXPECT_EQ(record(0, 0)->text(1), QStringLiteral("1"));
        EXPECT_EQ(record(0, 1)->text(1), QStringLiteral("2"));
        // The first record covers pages 0 to 9, both included, which makes 10.
        EXPECT_EQ(record(0, 0)->text(3), QStringLiteral("10"));
        EXPECT_EQ(tick(0, 0), Qt::Checked);
        EXPECT_EQ(tick(0, 1), Qt::Unchecked);
        EXPECT_TRUE(wizard->btnFinish->isEnabled());
        wizard->btnFinish->click();
    });
    EXPECT_EQ(wizard->ShowModalGeneric(), 1);
    EXPECT_TRUE(a->RecordInfoList()->GetItem(0)->bSelected);
    EXPECT_FALSE(a->RecordInfoList()->GetItem(1)->bSelected);
    // Only Finish has run since the logger was added, so a valid time shows that it was stamped
    // there.
    EXPECT_TRUE(a->RecordInfoList()->ReadoutTime().isValid());
    EXPECT_FALSE(c->RecordInfoList()->ReadoutTime().isValid()) << "no records, no readout time";
}

TEST_F(SelectRecordsTest, SameStartTimeAcrossLoggersAndTheFinishRule)
{
    // Two loggers started together: their second records share a start time.
    TController* a = addLogger(1001, {5 * kDay, 2 * kDay});
    TController* b = addLogger(1002, {4 * kDay, 2 * kDay, kDay});
    a->setRecordSelected(true);
    b->setRecordSelected(true);
    whenShown(*wizard, [&] {
        // No record is the current row yet, so there is no start time to compare with.
        EXPECT_FALSE(wizard->btnSelectAllWithSameStart->isEnabled());
        wizard->trlRecordSelection->setCurrentItem(record(0, 1));
        EXPECT_TRUE(wizard->btnSelectAllWithSameStart->isEnabled());
        // The current record starts at 2 * kDay. Row 1 matches in both loggers, and the first
        // records, ticked on opening, lose their ticks.
        wizard->btnSelectAllWithSameStart->click();
        EXPECT_FALSE(wizard->btnSelectAllWithSameStart->isEnabled());
        EXPECT_EQ(tick(0, 0), Qt::Unchecked);
        EXPECT_EQ(tick(0, 1), Qt::Checked);
        EXPECT_EQ(tick(1, 0), Qt::Unchecked);
        EXPECT_EQ(tick(1, 1), Qt::Checked);
        EXPECT_EQ(tick(1, 2), Qt::Unchecked);

        wizard->btnUnselectAll->click();
        EXPECT_FALSE(wizard->btnFinish->isEnabled());
        // One ticked record in any of the loggers is enough for Finish.
        record(1, 2)->setCheckState(1, Qt::Checked);
        EXPECT_TRUE(wizard->btnFinish->isEnabled());
        // A logger's box ticks all of its records.
        wizard->trlRecordSelection->topLevelItem(0)->setCheckState(1, Qt::Checked);
        EXPECT_EQ(tick(0, 0), Qt::Checked);
        EXPECT_EQ(tick(0, 1), Qt::Checked);
        // The logger row is no record: the same-start button stays off there.
        wizard->trlRecordSelection->setCurrentItem(wizard->trlRecordSelection->topLevelItem(1));
        EXPECT_FALSE(wizard->btnSelectAllWithSameStart->isEnabled());
        wizard->btnFinish->click();
    });
    EXPECT_EQ(wizard->ShowModalGeneric(), 1);
    EXPECT_TRUE(a->RecordInfoList()->GetItem(0)->bSelected);
    EXPECT_TRUE(a->RecordInfoList()->GetItem(1)->bSelected);
    // The ticks at Finish are both records of a and the third of b, so the first record of b is
    // written as false.
    EXPECT_FALSE(b->RecordInfoList()->GetItem(0)->bSelected);
    EXPECT_TRUE(b->RecordInfoList()->GetItem(2)->bSelected);
}

TEST_F(SelectRecordsTest, CancelChangesNothingAndAGoneLoggerIsSkipped)
{
    TController* a = addLogger(1001, {kDay});
    TController* b = addLogger(1002, {kDay});
    a->setRecordSelected(true);
    b->setRecordSelected(true);
    // Cleared beforehand so that a true flag after Finish can only come from the wizard.
    a->RecordInfoList()->GetItem(0)->bSelected = false;
    // The ID is taken now because b must not be used once the list has removed the logger.
    const std::int32_t goneID = b->ControllerID();
    whenShown(*wizard, [&] {
        // The removal timer frees a pulled logger while the wizard is open.
        ControllerList().remove(ControllerList().findID(goneID));
        // The row of the removed logger is still in the tree, so Finish has to pass over it and
        // still write a.
        wizard->btnFinish->click();
    });
    EXPECT_EQ(wizard->ShowModalGeneric(), 1);
    EXPECT_TRUE(a->RecordInfoList()->GetItem(0)->bSelected);

    auto second = TBaseWizard::create<TWizardSelectRecords>(nullptr, nullptr);
    // The new wizard opens with this record ticked, so a false flag after Cancel shows that the
    // tick was not written.
    a->RecordInfoList()->GetItem(0)->bSelected = false;
    whenShown(*second, [&] { second->btnCancel->click(); });
    EXPECT_EQ(second->ShowModalGeneric(), 2);
    EXPECT_FALSE(a->RecordInfoList()->GetItem(0)->bSelected);
}

TEST_F(SelectRecordsTest, TextsFollowTheLanguage)
{
    // The language has to be set before the wizard is created, since its texts are read here
    // without showing it.
    SetLanguage(langGerman);
    auto german = TBaseWizard::create<TWizardSelectRecords>(nullptr, nullptr);
    EXPECT_EQ(german->windowTitle(), QStringLiteral("Aufzeichnungen auslesen "));
    EXPECT_EQ(german->btnSelectAll->text(), QStringLiteral("Alle auswählen"));
    EXPECT_EQ(german->trlRecordSelection->headerItem()->text(3), QStringLiteral("Seiten"));
    // The language is shared by the whole program, so it is set back for later tests. The EXPECT
    // checks above do not leave the test on failure, so this line is still reached.
    SetLanguage(langEnglish);
}
