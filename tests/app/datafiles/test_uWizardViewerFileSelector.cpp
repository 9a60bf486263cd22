// ctest-label: wizard
// The range selection and the time filter dialog, offscreen: tabs by the range-finder limit,
// estimates from the block index of files written by the independent Python writer (expected
// values computed by hand from the blocks the fixture writes), and what Finish hands over.

#include "app/datafiles/CacheTestSupport.h"
#include "support/EventLoop.h"
#include "support/HermeticHome.h"
#include "support/ScopedTimeZone.h"

#include "app/datafiles/uFrameDataFileTimeSelector.h"
#include "app/datafiles/uSelectedFiles.h"
#include "app/datafiles/uWizardViewerFileSelector.h"
#include "app/datafiles/ufFilterByTime.h"
#include "core/uApplicationSettings.h"
#include "core/ucQuvDlg.h"
#include "gui/ucLocalPassChoice.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quv;
using namespace quvtest;

namespace {

// Times in the wizard tests are whole nanoseconds; seconds are multiplied by this before use.
constexpr qint64 kSecond = 1'000'000'000LL;

// Sets just the value count and the time bounds, which is what the estimate is tested on.
TQuvZipChannelDataInfo block(qint64 values, qint64 tmin, qint64 tmax)
{
    TQuvZipChannelDataInfo b;
    b.Values = values;
    b.Tmin = tmin;
    b.Tmax = tmax;
    return b;
}

// The estimate works on whole blocks and never splits one, so it is an upper bound for the values
// in a range.
TEST(Estimate, BlocksThatOverlapCountWhole)
{
    const std::vector<TQuvZipChannelDataInfo> blocks = {block(10, 0, 9), block(10, 10, 19), block(10, 30, 39)};
    struct Case {
        const char* name;
        qint64 lo, hi, expected;
    };
    // Both bounds are inclusive. For 12 to 14 only the block 10..19 is touched and counts with all
    // its 10 values; 9 to 10 touches the end of the first block and the start of the second,
    // giving 20; 21 to 29 lies between blocks and gives 0.
    const Case cases[] = {
        {"all inside", 0, 39, 30},        {"part of the middle block", 12, 14, 10}, {"in the gap", 21, 29, 0},
        {"before all", -10, -1, 0},       {"after all", 40, 50, 0},                 {"ends touching", 9, 10, 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EstimatedValueCount(blocks, c.lo, c.hi), c.expected) << c.name;
}

// Collects what the wizard hands over in the handed lists. They grow with each handover, so a test
// that runs several wizards has to clear the list it checks.
class WizardFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<ScriptedSession> session;
    // Borrowed from the session and valid only until TearDown resets it.
    TScriptedQuvDlgPresenter* dlg = nullptr;
    QStringList handedFiles;
    QList<qint64> handedCounts;
    QList<QPair<qint64, qint64>> handedRanges;
    int handOvers = 0;

    void SetUp() override
    {
        session = std::make_unique<ScriptedSession>(dir.filePath(QStringLiteral("s.ini")));
        dlg = session->dlg;
        // With a limit of 100, the count of 300 used by most tests brings up a range tab.
        AppSettings->setShowDataFileRangeSelectionForCount(100);
    }
    void TearDown() override { session.reset(); }

    // A file of three blocks of 100 values, one per second: 0..99 s, 100..199 s, 300..399 s.
    QString makeBlocks(const QString& name)
    {
        FixtureChannel c;
        // Leaves 200..299 s without a block, the gap in which a selected range must be estimated
        // as empty.
        for (const qint64 start : {0LL, 100LL, 300LL}) {
            QList<QPair<qint64, double>> values;
            // The values restart at 0 in each block; the estimate depends on the times alone.
            for (int i = 0; i < 100; ++i)
                values.append({(start + i) * kSecond, double(i)});
            c.blocks.append(values);
        }
        // The description agrees with the blocks: 300 values from 0 to 399 s, the same span that
        // fileData assumes by default.
        c.desc = rangedDesc(QStringLiteral("T1"), QStringLiteral("C"), 300, 0, 399 * kSecond);
        const QString path = dir.filePath(name);
        makeDataFile(path, {c});
        return path;
    }

    // Builds the selection as the cache would describe it, without touching the disk, so path need
    // not exist unless the test wants block estimates. Each count becomes one channel, and all of
    // them span 0 to endNs.
    static std::unique_ptr<TSelectedFileData> fileData(const QString& path, std::initializer_list<qint64> counts,
                                                       qint64 endNs = 399 * kSecond)
    {
        auto data = std::make_unique<TSelectedFileData>(path);
        int n = 0;
        for (const qint64 count : counts) {
            auto c = std::make_unique<TQuvZipFileChannelInfoRecord>();
            // n is already incremented when the other branch reads it, so the names run T1, T2,
            // T3.
            c->Name = n++ == 0 ? QStringLiteral("T1") : QStringLiteral("T%1").arg(n);
            c->ValueCount = count;
            c->StartTime = Ns2000ToDateTime(0);
            c->EndTime = Ns2000ToDateTime(endNs);
            data->FChannelInfoList.push_back(std::move(c));
        }
        return data;
    }

    std::unique_ptr<TWizardViewerFileSelector> makeWizard()
    {
        auto wizard = TBaseWizard::create<TWizardViewerFileSelector>(nullptr, nullptr);
        // Runs when the wizard finishes. It captures the fixture, so the wizard must not outlive
        // the test body.
        wizard->OpenInViewer = [this](TSelectedFiles& files, bool withRange) {
            ++handOvers;
            EXPECT_TRUE(withRange);
            for (int i = 0; i < files.Count(); ++i) {
                handedFiles << files.Item(i)->FileName;
                handedRanges << qMakePair(files.Item(i)->SelStartTime, files.Item(i)->SelEndTime);
                // Counts of all files go into one flat list. A channel that the wizard dropped
                // leaves no entry, which is how the tests notice it.
                for (const auto& c : files.Item(i)->FChannelInfoList)
                    handedCounts << c->ValueCount;
            }
        };
        return wizard;
    }

    // Runs the wizard; act runs once it shows, then Finish is pressed.
    int run(TWizardViewerFileSelector& wizard, TSelectedFiles& files, const std::function<void()>& act)
    {
        // Queued before ShowModal because that call blocks; the timer fires inside the dialog's
        // own event loop. Capturing by reference works since run does not return before the dialog
        // closes.
        QTimer::singleShot(0, &wizard, [&] {
            act();
            wizard.btnFinish->click();
        });
        return wizard.ShowModal(files);
    }
};

TEST_F(WizardFixture, TabsOnlyForFilesAboveTheLimit)
{
    TSelectedFiles files;
    // 100 and 5 add up to 105 and still give no tab: the limit applies to the single channel, and
    // a count equal to it is not above it.
    files.add(fileData(QStringLiteral("/x/exact.qrec"), {100, 5}));
    files.add(fileData(QStringLiteral("/x/large.qrec"), {101}));
    auto wizard = makeWizard();
    // Gathered while the wizard is open and compared after it has closed.
    QList<bool> visible;
    const int result = run(*wizard, files, [&] {
        EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Select time range "));
        EXPECT_FALSE(wizard->btnBack->isVisible());
        EXPECT_FALSE(wizard->btnNext->isVisible());
        EXPECT_TRUE(wizard->btnFinish->isDefault());
        for (int i = 0; i < wizard->lgRoot->count(); ++i)
            visible << wizard->lgRoot->isTabVisible(i);
        EXPECT_EQ(wizard->lgRoot->tabText(1), QStringLiteral("large.qrec"));
    });
    EXPECT_EQ(result, 1);
    // The small file keeps its place as a hidden tab, so tab indexes match the order of the files.
    EXPECT_EQ(visible, (QList<bool>{false, true}));
}

TEST_F(WizardFixture, UntouchedFinishHandsOverTheWholeRangeAndTheCacheCounts)
{
    // The cache's end keeps its milliseconds: the range handed over ends exactly there.
    const qint64 end = 399 * kSecond + 2'000'000;
    TSelectedFiles files;
    files.add(fileData(QStringLiteral("/x/a.qrec"), {300, 7}, end));
    auto wizard = makeWizard();
    EXPECT_EQ(run(*wizard, files, [] {}), 1);
    EXPECT_EQ(handOvers, 1);
    // Without a narrowed range no estimate replaces the counts, and the small channel with 7
    // values stays too.
    EXPECT_EQ(handedCounts, (QList<qint64>{300, 7}));
    ASSERT_EQ(handedRanges.size(), 1);
    EXPECT_EQ(handedRanges[0].first, 0);
    EXPECT_EQ(handedRanges[0].second, end);
}

TEST_F(WizardFixture, NarrowedRangeEstimatesAndDropsEmptyChannels)
{
    const QString path = makeBlocks(QStringLiteral("blocks.qrec"));
    struct Case {
        const char* name;
        qint64 fromS, toS;
        qint64 estimate;
    };
    // Local time is UTC here unless the machine says otherwise: ranges go through the zone both
    // ways, so the bounds land on the same instants.
    const Case cases[] = {{"inside the second block", 120, 150, 100}, {"in the gap", 220, 280, 0}};
    // 120 to 150 s touches only the block 100..199 s, hence 100 values; 220 to 280 s lies between
    // 199 and 300 s, hence 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        handedCounts.clear();
        TSelectedFiles files;
        files.add(fileData(path, {300}));
        auto wizard = makeWizard();
        TFrameDataFileTimeSelector* frame = nullptr;
        run(*wizard, files, [&] {
            frame = wizard->Frames().at(0);
            // The frame takes local times as a user would pick them, so the instants are converted
            // first.
            frame->selectRange(UtcToLocal(Ns2000ToDateTime(c.fromS * kSecond)), UtcToLocal(Ns2000ToDateTime(c.toS * kSecond)));
            // The blocks are read in the background, so directly after the selection the estimate
            // is still pending; the event loop has to run before the result appears.
            EXPECT_EQ(frame->Estimate(0), kEstimateCalculating);
            EXPECT_TRUE(spinUntil([&] { return frame->EstimatesKnown(); }));
            EXPECT_EQ(frame->Estimate(0), c.estimate);
            // The table shows the estimate as an upper bound, because partly covered blocks count
            // whole.
            EXPECT_EQ(frame->qgrTabelChannels->item(0, 3)->text(), QStringLiteral("< %1").arg(c.estimate));
        });
        // (Qt's list comparison trips the sanitizer on two empty lists: compare sizes first.)
        ASSERT_EQ(handedCounts.size(), c.estimate > 0 ? 1 : 0);
        // On Finish the estimate takes the place of the cached 300. An estimate of 0 removes the
        // channel instead, so nothing is recorded for it.
        if (c.estimate > 0)
            EXPECT_EQ(handedCounts.first(), c.estimate);
    }
}

TEST_F(WizardFixture, UnreadableFileKeepsItsChannels)
{
    QFile bad(dir.filePath(QStringLiteral("bad.qrec")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The file exists but has no valid structure, so opening it succeeds and reading its blocks
    // fails.
    bad.write("not a data file");
    bad.close();
    TSelectedFiles files;
    files.add(fileData(bad.fileName(), {300}));
    auto wizard = makeWizard();
    run(*wizard, files, [&] {
        TFrameDataFileTimeSelector* frame = wizard->Frames().at(0);
        frame->selectRange(UtcToLocal(Ns2000ToDateTime(10 * kSecond)), UtcToLocal(Ns2000ToDateTime(20 * kSecond)));
        // The loader reports its failure: the estimate is the cache's count again, not
        // "Calculating..." for ever.
        EXPECT_TRUE(spinUntil([&] { return frame->Estimate(0) != kEstimateCalculating; }));
        EXPECT_EQ(frame->Estimate(0), 300);
    });
    // A failed estimate is not taken for an empty range: the channel stays with its cached count.
    EXPECT_EQ(handedCounts, QList<qint64>{300});
}

TEST_F(WizardFixture, FinishWhileCalculatingKeepsTheChannels)
{
    const QString path = makeBlocks(QStringLiteral("blocks.qrec"));
    TSelectedFiles files;
    files.add(fileData(path, {300}));
    auto wizard = makeWizard();
    run(*wizard, files, [&] {
        TFrameDataFileTimeSelector* frame = wizard->Frames().at(0);
        // The range lies in the gap on purpose: a finished estimate would be 0 and drop the
        // channel, so keeping it shows that a pending estimate is not treated as zero.
        frame->selectRange(UtcToLocal(Ns2000ToDateTime(220 * kSecond)), UtcToLocal(Ns2000ToDateTime(280 * kSecond)));
        EXPECT_EQ(frame->Estimate(0), kEstimateCalculating);
    });
    EXPECT_EQ(handedCounts, QList<qint64>{300});
    // The loader may still run: it writes into a result of its own, never into the selection.
    spinFor(200);
}

TEST_F(WizardFixture, CancelHandsNothingOver)
{
    TSelectedFiles files;
    files.add(fileData(QStringLiteral("/x/a.qrec"), {300}));
    auto wizard = makeWizard();
    // Does not use run, which would press Finish.
    QTimer::singleShot(0, wizard.get(), [&] { wizard->btnCancel->click(); });
    // ShowModal returns 2 for Cancel, against 1 for Finish.
    EXPECT_EQ(wizard->ShowModal(files), 2);
    EXPECT_EQ(handOvers, 0);
}

TEST_F(WizardFixture, TimeFilterRefusesAnEmptyRange)
{
    TFormFilterByTime dialog;
    const TDateTime t = EncodeDateTime(2024, 7, 1, 12, 0);
    struct Case {
        const char* name;
        TDateTime begin, end;
        bool accepted;
    };
    // 0.01 is a fraction of a day, about 14 minutes. Equal bounds are refused as well; the
    // beginning has to lie before the end.
    const Case cases[] = {{"equal", t, t, false}, {"after", t + 0.01, t, false}, {"before", t - 0.01, t, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg->shown.clear();
        int result = -1;
        QTimer::singleShot(0, &dialog, [&] {
            dialog.setRange(c.begin, c.end);
            dialog.btnApplyTimeFilteringToReport->click();
            // A refused range leaves the dialog open, so it has to be closed here or exec would
            // never return. An accepted one has already hidden it.
            if (dialog.isVisible())
                dialog.reject();
        });
        result = dialog.exec();
        EXPECT_EQ(result == QDialog::Accepted, c.accepted);
        // A refusal shows exactly one message and an accepted range none; shown is cleared for
        // each case because the dialog and the presenter are reused.
        EXPECT_EQ(dlg->shown.size(), c.accepted ? 0u : 1u);
        if (!c.accepted)
            EXPECT_EQ(dlg->shown[0].message, QStringLiteral("Invalid time range selection"));
    }
}

} // namespace

TEST_F(WizardFixture, PicksAroundTheClockChangesBecomeRangesNeverBackwards)
{
    // Berlin changes its clocks at 01:00 UTC on both days. In March 02:30 does not exist, so the
    // start moves to 03:00 local time, which is 01:00 UTC. In October 02:00 to 02:59:59 happens
    // twice, first at UTC+2 and then at UTC+1.
    const quvtest::ScopedTimeZone berlin("Europe/Berlin");
    const auto utc = [](int month, int day, int h, int m, int s = 0) {
        return DateTimeToNs2000(EncodeDateTime(2026, month, day, h, m, s));
    };
    const struct {
        const char* name;
        TDateTime from, to;  // local picks
        // 0 picks the first pass of the repeated hour. As offered, the end takes the second pass,
        // so 02:59:59 becomes 01:59:59 UTC rather than 00:59:59 and the range covers both passes.
        int endPass;         // -1: as offered
        qint64 start, end;   // the instants handed over
    } cases[] = {
        {"through the spring gap", EncodeDateTime(2026, 3, 29, 2, 30), EncodeDateTime(2026, 3, 29, 3, 30), -1,
         utc(3, 29, 1, 0), utc(3, 29, 1, 30)},
        {"the repeated hour, both passes", EncodeDateTime(2026, 10, 25, 2, 0), EncodeDateTime(2026, 10, 25, 2, 59, 59), -1,
         utc(10, 25, 0, 0), utc(10, 25, 1, 59, 59)},
        {"the first pass alone", EncodeDateTime(2026, 10, 25, 2, 0), EncodeDateTime(2026, 10, 25, 2, 59, 59), 0,
         utc(10, 25, 0, 0), utc(10, 25, 0, 59, 59)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        handedRanges.clear();
        TSelectedFiles files;
        auto data = fileData(QStringLiteral("/x/a.qrec"), {300});
        const qint64 day = 86'400 * kSecond;
        // The file's span reaches a day beyond the expected range on either side, so that its own
        // bounds do not cut the picks.
        data->FChannelInfoList[0]->StartTime = Ns2000ToDateTime(std::min(c.start, c.end) - day);
        data->FChannelInfoList[0]->EndTime = Ns2000ToDateTime(std::max(c.start, c.end) + day);
        files.add(std::move(data));
        auto wizard = makeWizard();
        run(*wizard, files, [&] {
            TFrameDataFileTimeSelector* frame = wizard->Frames().at(0);
            frame->selectRange(c.from, c.to);
            if (c.endPass >= 0) {
                // The choice of pass is offered because the picked end falls into the repeated
                // hour.
                EXPECT_FALSE(frame->cbxEndPass->isHidden());
                frame->cbxEndPass->setCurrentIndex(c.endPass);
                // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so
                // the test emits it by hand.
                frame->cbxEndPass->activated(c.endPass);
            }
        });
        ASSERT_EQ(handedRanges.size(), 1);
        // Compared to the nanosecond, so the way from local pick to instant must not lose
        // precision.
        EXPECT_EQ(handedRanges[0].first, c.start);
        EXPECT_EQ(handedRanges[0].second, c.end);
    }
}
