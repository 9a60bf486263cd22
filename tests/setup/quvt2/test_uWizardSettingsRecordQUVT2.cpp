// ctest-label: setup wizard sim
// The recording wizard of the first family on the simulated logger: what it opens with, that a
// Finish which changes nothing leaves the logger as it was (state dumped before and after), that
// each edit reaches the logger's bytes, the interval list, the start and stop rules, the
// threshold pages' rules and the refusal of bad input.
#include "setup/quvt2/T2WizardRig.h"
#include "support/ScopedTimeZone.h"

#include "core/uLangText.h"
#include "core/ubSections.h"
#include "setup/quvt2/uWizardSettingsRecordQUVT2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace quv;
using quvtest::simFloat;
using quvtest::simSeconds;
using quvtest::T2WizardRig;
using W = TWizardSettingsRecordQUVT2;

namespace {

// Walks to a page through the real Next and Back buttons, so the page checks and skips a user
// would meet also run here. It asserts nothing: when a page refuses to be left, the wizard stays
// where it is, so callers that depend on arriving check currentPageIndex afterwards.
void goTo(W& w, int page)
{
    // Ten clicks at most, since a page that refuses Next would otherwise keep this loop running
    // forever.
    for (int i = 0; i < 10 && w.currentPageIndex() < page; ++i)
        w.btnNext->click();
    // Also runs when Next has passed over the wanted page and landed beyond it.
    for (int i = 0; i < 10 && w.currentPageIndex() > page; ++i)
        w.btnBack->click();
}

// Sets a cell's text as the in-place editor would.
void setCell(W& w, int row, int column, const QString& text)
{
    // The row must exist and the cell must hold an item, because QTableWidget::item returns null
    // for an empty position.
    w.qgTableLimits->item(row, column)->setText(text);
}

// Gives a wall-clock time relative to today's local date. The UTC spec is just a carrier: it keeps
// Qt from shifting the hour through the zone's summer time rules, and the date edits of the wizard
// are compared in the same form.
QDateTime wallClockIn(int days, int hour, int minute)
{
    return QDateTime(QDate::currentDate().addDays(days), QTime(hour, minute), Qt::UTC);
}

} // namespace

TEST(RecordWizardQUVT2, OpensWithTheLoggersSettingsAndAPassThroughFinishChangesNothing)
{
    T2WizardRig rig;
    ASSERT_TRUE(rig.readAll());
    // Dumped after the reading, so the comparison below covers what the wizard and its write do.
    const std::string before = rig.loggerState();
    const int result = rig.runWizard<W>(orderReadCfgRecord, [](W& w) {
        EXPECT_EQ(w.currentPageIndex(), W::wzpWizardStart);
        // A failed ASSERT inside this lambda returns from the lambda alone; the test body goes on
        // after runWizard.
        ASSERT_NE(w.taskCombo(0), nullptr);
        ASSERT_NE(w.taskCombo(1), nullptr);
        EXPECT_EQ(w.taskCombo(0)->currentText(), QStringLiteral("10s"));
        // The full list has 27 rows besides "off". Rates count 1/512 s, so 32Hz is rate 16, and
        // with that as the task's minimum one faster row drops out.
        EXPECT_EQ(w.taskCombo(0)->count(), 1 + 26) << "off, then every row from 32Hz";
        EXPECT_EQ(w.taskCombo(1)->currentText(), QStringLiteral("1min"));
        EXPECT_TRUE(w.FMXTaskCheckBoxes[1]->isHidden()) << "no fast peak for Pressure";
        EXPECT_FALSE(w.FMXTaskCheckBoxes[0]->isHidden());
        EXPECT_TRUE(w.chRecLED->isChecked());
        EXPECT_TRUE(w.chRingMem->isChecked());
        EXPECT_TRUE(w.rbnRecStart1->isChecked());
        EXPECT_TRUE(w.chkStopTime->isChecked());
        EXPECT_TRUE(w.lgRecStart3->isHidden()) << "no external control";
        EXPECT_TRUE(w.pnlLimitsExtraOptions->isHidden());
        ASSERT_EQ(w.qgTableLimits->rowCount(), 3);
        EXPECT_EQ(w.qgTableLimits->item(0, W::tcLimitCondRecord)->text(), QStringLiteral("> T2"));
        EXPECT_EQ(w.qgTableLimits->item(0, W::tcLimitCondAlarm)->text(), QStringLiteral("< T1"));
        // The logger holds a 4-byte float. 25.1 has no exact float value, and the nearest one
        // widened to double shows these digits at 15 significant places.
        EXPECT_EQ(w.qgTableLimits->item(0, W::tcLimitL1)->text(), QStringLiteral("25.1000003814697"));
        EXPECT_EQ(w.qgTableLimits->item(2, W::tcChannelUnit)->text().trimmed(), QStringLiteral("hPa"));
        EXPECT_TRUE(w.rbtnUseLimitsNoAll->isChecked()) << "thresholds not considered";
        // The stored start lies ten days back: the edit opens on now, the start is refused.
        EXPECT_LT(std::abs(w.dtEdtStartAt->dateTime().secsTo(
                      QDateTime(QDate::currentDate(), QTime::currentTime(), Qt::UTC))), 120);
        // A timed start in the past cannot be written: choose the immediate start instead and
        // keep the thresholds as they are by choosing to set them.
        w.rbtnUseLimitsEdit->setChecked(true);
        // Without this tick Finish keeps the settings in memory and the logger is not written.
        w.chkApplySettings->setChecked(true);
        // Uses click() because setChecked() would not emit clicked(), which is what a user's
        // choice sends.
        w.rbnRecStart0->click();
        w.btnFinish->click();
    });
    rig.expectAppliedAndSucceeded(result);
    // The start mode is the one change the script made; the rest is as the logger had it, the
    // start and stop times included.
    std::string expected = before;
    // Start mode 2 (timed) becomes 1 (immediate), and stop mode 2 becomes 0 because an immediate
    // start stores no stop. The options gain 0x0004, the bit for considering thresholds: 64 + 4 =
    // 68.
    const std::string from = "modes 2/2 options 64";
    // Guards the replace below, which would throw std::out_of_range when given npos as its
    // position.
    ASSERT_NE(expected.find(from), std::string::npos);
    expected.replace(expected.find(from), from.size(), "modes 1/0 options 68");
    EXPECT_EQ(rig.loggerState(), expected);
}

TEST(RecordWizardQUVT2, AnUntouchedFinishKeepsTheLoggerByteForByte)
{
    // A button start without stop, thresholds considered, external control with the alarm
    // output open: every one of them must survive a Finish that only writes.
    T2WizardRig rig(true);
    // The store is changed before readAll, so the wizard opens on these values as read from the
    // logger.
    rig.withLogger([](quvsim::SimQUVT2& t2) {
        t2.store.startMode = 3;
        t2.store.stopMode = 0;
        // 0x0056 contains 0x0004, which is why the wizard is expected to open with the thresholds
        // in use.
        t2.store.recordOptions = 0x0056;
        t2.store.limitCfg = 0x0001;
    });
    ASSERT_TRUE(rig.readAll());
    const std::string before = rig.loggerState();
    const int result = rig.runWizard<W>(orderReadCfgRecord, [](W& w) {
        EXPECT_TRUE(w.rbnRecStart2->isChecked());
        EXPECT_TRUE(w.chkOnlyStart->isChecked());
        EXPECT_TRUE(w.rbtnUseLimitsEdit->isChecked());
        EXPECT_FALSE(w.pnlLimitsExtraOptions->isHidden());
        // The index comes from the low bit of limitCfg, set to 1 above.
        EXPECT_EQ(w.cbxRecLevel->currentIndex(), 1);
        EXPECT_FALSE(w.lgRecStart3->isHidden());
        // The window is taller when the extra threshold panel is shown: 615 with it, 538 without.
        EXPECT_EQ(w.height(), 615);
        w.chkApplySettings->setChecked(true);
        w.btnFinish->click();
    });
    rig.expectAppliedAndSucceeded(result);
    EXPECT_EQ(rig.loggerState(), before);
    // An equal state would also result if nothing had been written at all, so at least one
    // activation is demanded as proof that the write took place.
    EXPECT_GE(rig.withLogger([](auto& t2) { return t2.activated.size(); }), 1u);
}

TEST(RecordWizardQUVT2, PassingThroughEveryPageKeepsRatesBitsAndThresholdsAsRead)
{
    // Rates no row offers (one below the task's first row), option bits the wizard does not
    // know, and thresholds with their conditions on a logger that does not consider them: the
    // wizard opens on "Do not use thresholds", and going through with Next must not clear them.
    for (const bool throughEveryPage : {true, false}) {
        SCOPED_TRACE(throughEveryPage ? "Next on every page" : "Finish on the first page");
        T2WizardRig rig;
        rig.withLogger([](quvsim::SimQUVT2& t2) {
            // 700 lies between the rows for 1 s (512) and 2 s (1024), so the wizard has to carry
            // it as a row of its own.
            t2.store.tasks[0].rate = 700;
            t2.store.tasks[0].options = 0x00F0;
            t2.store.tasks[1].rate = 300;
            // Bit 0x0001 is the one the fast peak box stores. Pressure's box is hidden, so the bit
            // has to come back as read, together with the unknown 0x0100.
            t2.store.tasks[1].options = 0x0101;
            // 0x0004 is absent here, hence the "no thresholds" choice that the wizard is expected
            // to open with.
            t2.store.recordOptions = 0x0040 | 0x0F08;
            // An immediate start without stop is stored back as the same pair of modes. The rig's
            // timed start lies in the past and would be refused.
            t2.store.startMode = 1;
            t2.store.stopMode = 0;
        });
        ASSERT_TRUE(rig.readAll());
        const std::string before = rig.loggerState();
        const int result = rig.runWizard<W>(orderReadCfgRecord, [&](W& w) {
            EXPECT_TRUE(w.rbtnUseLimitsNoAll->isChecked());
            // Passing the threshold page with its choice untouched must differ from clicking "no
            // thresholds", which resets the conditions of the rows.
            if (throughEveryPage)
                goTo(w, W::wzpWizardFinish);
            w.chkApplySettings->setChecked(true);
            w.btnFinish->click();
        });
        rig.expectAppliedAndSucceeded(result);
        EXPECT_EQ(rig.loggerState(), before);
    }
}

TEST(RecordWizardQUVT2, EditsReachTheLoggersBytes)
{
    // Set before any date is computed. Berlin is one or two hours ahead of UTC, so a missing or
    // doubled conversion shows up in the stored seconds.
    quvtest::ScopedTimeZone zone("Europe/Berlin");
    T2WizardRig rig(true);
    ASSERT_TRUE(rig.readAll());
    const QDateTime start = wallClockIn(2, 8, 30);
    const QDateTime stop = wallClockIn(3, 17, 45);
    const int result = rig.runWizard<W>(orderReadCfgRecord, [&](W& w) {
        w.taskCombo(0)->setCurrentIndex(w.taskCombo(0)->findText(QStringLiteral("2s")));
        w.taskFastPeak(0)->setChecked(true);
        w.taskCombo(1)->setCurrentIndex(0); // Pressure off
        w.chRecLED->setChecked(false);
        w.chRingMem->setChecked(false);
        w.chMarkerAlarm->setChecked(true);
        // Has to come before the walk to the table page, since Next passes over that page while
        // thresholds are not used.
        w.rbtnUseLimitsEdit->setChecked(true);
        goTo(w, W::wzpLimitsEdit);
        EXPECT_EQ(w.currentPageIndex(), W::wzpLimitsEdit);
        setCell(w, 1, W::tcLimitL1, QStringLiteral("7,25")); // the German decimal mark
        setCell(w, 1, W::tcLimitL2, QStringLiteral("-.5"));
        setCell(w, 1, W::tcLimitCondRecord, QStringLiteral("never"));
        setCell(w, 1, W::tcLimitCondAlarm, QStringLiteral("> T1"));
        // The unticked box is the cross-channel flag, checked below as the missing 0x40 in
        // limitCtrl.
        w.qgTableLimits->item(1, W::tcLimitGlobalLimit)->setCheckState(Qt::Unchecked);
        goTo(w, W::wzpRecord);
        EXPECT_TRUE(w.chkRecLimits->isChecked());
        w.rbnRecStart1->click();
        w.dtEdtStartAt->setDateTime(start);
        w.dtEdtStopAt->setDateTime(stop);
        goTo(w, W::wzpWizardFinish);
        // Arrival here also shows that both times passed the check that the start page makes on
        // Next.
        ASSERT_EQ(w.currentPageIndex(), W::wzpWizardFinish);
        w.chkApplySettings->setChecked(true);
        // The start box is enabled only once writing is ticked, so the order of these two lines
        // matters.
        w.chkApplySettingsAndStart->setChecked(true);
        w.btnFinish->click();
    });
    EXPECT_EQ(result, wrApplyAndStart);
    ASSERT_NE(rig.done(), nullptr);
    EXPECT_EQ(rig.done()->order, orderApplyConfigAndStart);
    EXPECT_EQ(rig.done()->kind, kOrderSucceeded);
    rig.withLogger([&](quvsim::SimQUVT2& t2) {
        const quvsim::T2Store& s = t2.store;
        // 2 s times 512 counts per second gives 1024.
        EXPECT_EQ(s.tasks[0].rate, 1024u);
        EXPECT_EQ(s.tasks[0].options, 1u);
        EXPECT_EQ(s.tasks[1].rate, 0u);
        // Switching Pressure off clears the record mask of its channel as well as the task's rate;
        // the channel of the other task keeps its mask.
        EXPECT_EQ(s.channels[2].recMask, 0);
        EXPECT_EQ(s.channels[0].recMask, 1);
        // 0x0004 comes from choosing to set the thresholds; the rest of the value follows from the
        // three check boxes changed on the first page.
        EXPECT_EQ(s.recordOptions, 0x0001 | 0x0004 | 0x0010);
        EXPECT_EQ(s.startMode, 2);
        EXPECT_EQ(s.stopMode, 2);
        // The wizard's local times reach the logger as UTC seconds.
        EXPECT_EQ(s.rtcStart, simSeconds(QDateTime(start.date(), start.time(), Qt::LocalTime).toUTC()));
        EXPECT_EQ(s.rtcStop, simSeconds(QDateTime(stop.date(), stop.time(), Qt::LocalTime).toUTC()));
        EXPECT_EQ(s.channels[1].limitL1, simFloat(7.25f));
        EXPECT_EQ(s.channels[1].limitL2, simFloat(-0.5f));
        // The record condition sits in bits 0 to 2 and the alarm condition in bits 3 to 5: 7 + 16
        // = 0x17.
        EXPECT_EQ(s.channels[1].limitCtrl, 7 | (2 << 3)) << "never, > T1, not cross-channel";
        // 0x4A is 2 | (1 << 3) | 0x40. Code 2 reads "> T2" as a record condition but "> T1" as an
        // alarm condition, so the two columns need their own text lists.
        EXPECT_EQ(s.channels[0].limitCtrl, 0x4A) << "an untouched row stays";
        EXPECT_EQ(s.channels[0].limitL1, simFloat(25.1f));
    });
}

TEST(RecordWizardQUVT2, IntervalListAndTheRateItSelects)
{
    EXPECT_EQ(IntervalRowsQUVT2().size(), 27u);
    // One more than the rows, because "off" (rate 0) leads the offered list.
    EXPECT_EQ(OfferedIntervals(0).size(), 28u);
    EXPECT_EQ(OfferedIntervals(22118401), std::vector<std::uint32_t>{0});
    // 22118400 is 12 hours (43200 s times 512), the longest row. A minimum equal to it still
    // leaves that row, and one count more leaves just "off".
    EXPECT_EQ(OfferedIntervals(22118400).size(), 2u);
    struct Case { std::uint32_t minRate, rate; int index; };
    // An index of -1 means no exact match; a rate is never rounded to a neighbouring row. Index 0
    // is "off", so rate 512 at index 10 has nine shorter intervals before it.
    const Case cases[] = {
        {0, 700, -1},       // between two rows
        {16, 10, -1},       // below the first offered row
        {0, 50000000, -1},  // above the last row
        {0, 512, 10},
        {0, 0, 0},
        {22118401, 512, -1}, // only "off" offered
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(IntervalIndexOfRate(OfferedIntervals(c.minRate), c.rate), c.index);
    }
}

TEST(RecordWizardQUVT2, TaskRowsAndWhatFinishStoresForThem)
{
    quvtest::T2ModelRig rig;
    // 700 / 512 gives the 1.3671875 s expected as this task's text.
    TMTaskQUVT2& a = rig.addTask(1, "Air", 2, 700);
    a.MeasRateMin = 16;
    a.Options = 0xFE; // bits the wizard does not know
    // 10 / 512 gives 0.01953125 s, and 10 is below the minimum of 16 set next. The rate must still
    // be shown and survive Finish.
    TMTaskQUVT2& b = rig.addTask(2, "Probe", 1, 10);
    b.MeasRateMin = 16;
    // Makes the fast peak box appear for this task; the first task lacks the bit and its box stays
    // hidden.
    b.reg_config = 0x0100;
    b.Options = 1;
    TMTaskQUVT2& hidden = rig.addTask(3, "Service", 1);
    hidden.task_config = 1;
    rig.addTask(4, "Idle", 1, 5120);
    // Channels are numbered across the tasks: 0 and 1 for Air, 2 for Probe, 3 for Service, so 4 is
    // the single channel of Idle.
    rig.channel(4).RecActive = false;
    // Two tasks share the number 29 because the rule for it applies to the first one in the list.
    rig.addTask(29, "Fixed", 1, 512);
    rig.addTask(29, "Second", 1, 512);
    rig.live().REC_OPT2 = 0xFFFF;
    rig.addLimits();
    const int result = rig.run<W>(orderReadCfgRecord, [](W& w) {
        EXPECT_EQ(w.taskCombo(0)->currentText(), QStringLiteral("1.3671875 s")) << "a rate of its own";
        // The extra row is inserted in order of length, so its neighbours are the rows for 1 s and
        // 2 s.
        EXPECT_EQ(w.taskCombo(0)->itemText(w.taskCombo(0)->currentIndex() - 1), QStringLiteral("1s"));
        EXPECT_EQ(w.taskCombo(0)->itemText(w.taskCombo(0)->currentIndex() + 1), QStringLiteral("2s"));
        EXPECT_EQ(w.taskCombo(1)->currentText(), QStringLiteral("0.01953125 s")) << "below the first offered row";
        // Index 1 is directly behind "off" and before the shortest offered row.
        EXPECT_EQ(w.taskCombo(1)->currentIndex(), 1);
        EXPECT_FALSE(w.taskFastPeak(1)->parentWidget()->isHidden());
        EXPECT_TRUE(w.taskFastPeak(1)->isChecked());
        EXPECT_TRUE(w.taskFastPeak(0)->parentWidget()->isHidden());
        EXPECT_EQ(w.taskCombo(2), nullptr) << "a hidden task has no row";
        EXPECT_EQ(w.taskCombo(3)->currentIndex(), 0) << "a task that does not record shows off";
        w.taskCombo(4)->setCurrentIndex(0);
        w.taskCombo(5)->setCurrentIndex(0);
        w.taskFastPeak(1)->setChecked(false);
        w.btnFinish->click();
    });
    EXPECT_EQ(result, wrKeptInMemory);
    const TQUVT2& s = rig.stored();
    // The cast to a reference throws std::bad_cast if a stored task has another type, so a wrong
    // copy fails the test instead of being read.
    const auto task = [&s](int i) -> const TMTaskQUVT2& { return dynamic_cast<const TMTaskQUVT2&>(s.Tasks()[i]); };
    EXPECT_EQ(task(0).MeasRate, 700u) << "kept as read";
    EXPECT_EQ(task(0).Options, 0xFEu) << "bits the wizard does not know are kept";
    EXPECT_EQ(task(1).MeasRate, 10u);
    EXPECT_TRUE(s.isRecActive(1));
    EXPECT_EQ(task(1).Options, 0u) << "fast peak switched off";
    EXPECT_EQ(task(2).MeasRate, 512u) << "a hidden task stays";
    // The rate of 5120 is not kept: a task shown as "off" is stored as off.
    EXPECT_EQ(task(3).MeasRate, 0u);
    // 20 minutes are 1200 s, times 512 gives 614400. Its row was set to "off" above, so this value
    // replaces the choice.
    EXPECT_EQ(task(4).MeasRate, 614400u) << "the first task 29 records every 20 minutes";
    EXPECT_TRUE(s.isRecActive(4));
    EXPECT_EQ(task(5).MeasRate, 0u) << "a later task 29 follows its row";
    EXPECT_EQ(s.REC_OPT2, 0xFFFF) << "the bits the wizard does not show are kept";
    EXPECT_TRUE(rig.section(orderReadCfgRecord).isChanged);
    EXPECT_GT(rig.section(orderReadCfgRecord).ChangedTime, 0);
}

TEST(RecordWizardQUVT2, StartOptionsOpenAndStoreAsTheLoggerHasThem)
{
    // The radio field is a pointer to a member that is itself a pointer, so one table can name the
    // button expected for each case. The stored modes may differ from those read.
    struct Case { int startMode, stopMode; QRadioButton* W::*radio; bool onlyStart; int storedStart, storedStop; };
    // Start modes 0, 1 and the unknown 5 all open as the immediate start and are stored as 1 with
    // stop mode 0, whatever the stop was. Mode 3 keeps its stop mode, and stop 0 there ticks "only
    // start".
    const Case cases[] = {
        {0, 0, &W::rbnRecStart0, false, 1, 0}, {1, 3, &W::rbnRecStart0, false, 1, 0},
        {5, 2, &W::rbnRecStart0, false, 1, 0}, {3, 3, &W::rbnRecStart2, false, 3, 3},
        {3, 0, &W::rbnRecStart2, true, 3, 0},  {4, 4, &W::rbnRecStart3, false, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startMode * 10 + c.stopMode);
        quvtest::T2ModelRig rig;
        rig.addTask(1, "Air", 1);
        rig.live().REC_STARTMODE = static_cast<std::uint8_t>(c.startMode);
        rig.live().REC_STOPMODE = static_cast<std::uint8_t>(c.stopMode);
        rig.run<W>(orderReadCfgRecord, [&](W& w) {
            EXPECT_TRUE((w.*c.radio)->isChecked());
            EXPECT_EQ(w.chkOnlyStart->isChecked(), c.onlyStart);
            EXPECT_EQ(w.chkOnlyStart->isEnabled(), c.startMode == 3);
            EXPECT_FALSE(w.dtEdtStartAt->isEnabled());
            w.btnFinish->click();
        });
        EXPECT_EQ(rig.stored().REC_STARTMODE, c.storedStart);
        EXPECT_EQ(rig.stored().REC_STOPMODE, c.storedStop);
    }
}

TEST(RecordWizardQUVT2, StartAndStopTimesAreCheckedBeforeFinish)
{
    // Must be in force before the table below is built and while the wizard checks the times, as
    // the skipped hour exists only under this zone's rules.
    quvtest::ScopedTimeZone zone("Europe/Berlin");
    // The spring change of 2040 skips 02:00 to 03:00 on 25 March.
    const QDateTime skipped(QDate(2040, 3, 25), QTime(2, 30), Qt::UTC);
    // A null error marks a case the wizard must accept.
    struct Case { const char* name; QDateTime start; bool stopTicked; QDateTime stop; const TLangRes* error; };
    // "Start now" is midnight plus the seconds of the day, no longer in the future once it is
    // checked. For the skipped stop, the start is moved to the day before, when 02:30 exists, so
    // that the stop is the one value at fault.
    const Case cases[] = {
        {"start now", wallClockIn(0, 0, 0).addSecs(QTime::currentTime().msecsSinceStartOfDay() / 1000), false, {},
         &ltAbortedBecauseTheStartTime},
        {"stop equal to start", wallClockIn(2, 9, 0), true, wallClockIn(2, 9, 0), &ltAbortedBecauseTheStopTime},
        {"start in the skipped hour", skipped, false, {}, &ltAbortedBecauseTheStartTime},
        {"stop in the skipped hour", skipped.addDays(-1), true, skipped, &ltAbortedBecauseTheStopTime},
        {"start tomorrow, stop later", wallClockIn(1, 9, 0), true, wallClockIn(1, 10, 0), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quvtest::T2ModelRig rig;
        rig.addTask(1, "Air", 1);
        // Answers the message boxes and records them, so a refusal does not wait for a user.
        TScopedScriptedQuvDlg dialogs;
        const int result = rig.run<W>(orderReadCfgRecord, [&](W& w) {
            goTo(w, W::wzpRecord);
            w.rbnRecStart1->click();
            EXPECT_TRUE(w.dtEdtStartAt->isEnabled());
            w.dtEdtStartAt->setDateTime(c.start);
            w.chkStopTime->setChecked(c.stopTicked);
            w.chkStopTime->click();
            w.chkStopTime->click(); // clicked twice: ticked as set, the stop edit follows
            EXPECT_EQ(w.dtEdtStopAt->isEnabled(), c.stopTicked);
            if (c.stopTicked)
                w.dtEdtStopAt->setDateTime(c.stop);
            w.btnNext->click();
            if (c.error) {
                EXPECT_EQ(w.currentPageIndex(), W::wzpRecord) << "the wizard stays on the start page";
                w.btnFinish->click(); // Finish on the start page checks the same
                // The wizard is still open after two refusals, and cancelling ends the run.
                w.btnCancel->click();
                return;
            }
            EXPECT_EQ(w.currentPageIndex(), W::wzpWizardFinish);
            w.btnFinish->click();
        });
        if (c.error) {
            EXPECT_EQ(result, wrCancelled);
            // One message came from Next and one from Finish.
            ASSERT_EQ(dialogs->shown.size(), 2u);
            EXPECT_EQ(dialogs->shown[0].message, LoadLangText(*c.error));
            EXPECT_EQ(dialogs->shown[0].type, mtError);
            EXPECT_FALSE(rig.section(orderReadCfgRecord).isChanged) << "nothing stored";
            continue;
        }
        EXPECT_EQ(result, wrKeptInMemory);
        EXPECT_TRUE(dialogs->shown.empty());
        EXPECT_EQ(rig.stored().REC_STARTMODE, 2);
        EXPECT_EQ(rig.stored().REC_STOPMODE, 2);
        // In memory the start stays a wall-clock time, equal to what was entered; the conversion
        // to UTC belongs to the write to the logger.
        EXPECT_EQ(DateTimeToQDateTime(rig.stored().REC_STARTTIME), c.start);
    }
}

TEST(RecordWizardQUVT2, FinishChoicesGiveTheirResults)
{
    // In the rows without writing, the start request must have no effect: {false, true, true}
    // gives the same result as storing alone.
    struct Case { bool write, start, save; int result; };
    const Case cases[] = {
        {true, true, true, wrApplyStoreAndStart}, {true, false, true, wrApplyAndStore},
        {true, true, false, wrApplyAndStart},     {true, false, false, wrApply},
        {false, true, true, wrStore},             {false, true, false, wrKeptInMemory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        quvtest::T2ModelRig rig;
        rig.addTask(1, "Air", 1);
        const int result = rig.run<W>(orderReadCfgRecord, [&](W& w) {
            EXPECT_FALSE(w.chkApplySettingsAndStart->isEnabled());
            // Ticked first so that the start box can be set, then put to the case's value.
            // Unticking it must take the start tick away too.
            w.chkApplySettings->setChecked(true);
            w.chkApplySettingsAndStart->setChecked(c.start);
            w.chkApplySettings->setChecked(c.write);
            EXPECT_EQ(w.chkApplySettingsAndStart->isChecked(), c.write && c.start);
            w.chkSaveSettings->setChecked(c.save);
            w.btnFinish->click();
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(rig.section(orderReadCfgRecord).enqWrite, c.write);
        EXPECT_EQ(rig.section(orderReadCfgRecord).enqSave, c.save);
    }
}

TEST(RecordWizardQUVT2, ThresholdRowsBelongToTheirChannels)
{
    quvtest::T2ModelRig rig;
    rig.addTask(1, "Air", 4);
    TMTaskQUVT2& hidden = rig.addTask(2, "Service", 1);
    hidden.task_config = 1;
    rig.addTask(3, "Probe", 2);
    // Leaves channels 0, 3, 5 and 6 in the table: 1 is disabled, 2 has the other channel type, and
    // 4 belongs to the hidden task.
    rig.channel(1).Enabled = false;
    rig.channel(2).FlexChannelType = 1;
    rig.channel(3).MTaskNo = 99; // a task number outside the list hides nothing
    rig.addLimits();
    rig.live().Limits().clear();
    for (int i = 0; i < 6; ++i) { // channel 6 has no entry
        TQuvChannelLimit* limit = rig.live().Limits().addNew();
        // Codes equal the channel index, so a value stored in the wrong entry is noticed. The last
        // entry gets 9, for which no text exists.
        limit->rec_condition = static_cast<std::uint8_t>(i == 5 ? 9 : i);
        limit->alarm_condition = static_cast<std::uint8_t>(i % 6);
        limit->limit_L1 = i;
        limit->limit_L2 = -i;
        limit->global_trigger_enabled = true;
    }
    rig.live().LIMIT_CFG0 = 0x8001; // no external control: left alone
    const int result = rig.run<W>(orderReadCfgRecord, [](W& w) {
        EXPECT_EQ(w.limitChannels(), (std::vector<int>{0, 3, 5, 6}));
        ASSERT_EQ(w.qgTableLimits->rowCount(), 4);
        // Row 1 is channel index 3, shown counted from one. Rows and channels differ as soon as a
        // channel is left out.
        EXPECT_EQ(w.qgTableLimits->item(1, W::tcChannelID)->text(), QStringLiteral("4"));
        EXPECT_EQ(w.qgTableLimits->item(2, W::tcLimitCondRecord)->text(), QString()) << "code 9 has no text";
        EXPECT_EQ(w.qgTableLimits->item(3, W::tcLimitCondRecord)->text(), QStringLiteral("always")) << "no entry";
        EXPECT_EQ(w.qgTableLimits->item(0, W::tcLimitCondAlarm)->text(), QStringLiteral("off"));
        // Case and trailing blanks do not change a code.
        setCell(w, 0, W::tcLimitCondAlarm, QStringLiteral("Off"));
        setCell(w, 1, W::tcLimitCondRecord, QStringLiteral("THRESHOLD OF ANOTHER CHANNEL  "));
        setCell(w, 1, W::tcLimitL1, QStringLiteral("+12."));
        setCell(w, 1, W::tcLimitL2, QStringLiteral("-,5"));
        // This row's channel has no entry, so the edit must neither create one nor land in another
        // channel's entry.
        setCell(w, 3, W::tcLimitL1, QStringLiteral("8"));
        w.rbtnUseLimitsEdit->setChecked(true);
        w.btnFinish->click();
    });
    EXPECT_EQ(result, wrKeptInMemory);
    const TLimitList& limits = rig.stored().Limits();
    ASSERT_EQ(limits.Count(), 6) << "the channel without an entry gets none";
    EXPECT_EQ(limits[0].alarm_condition, 0);
    EXPECT_EQ(limits[3].rec_condition, 6);
    EXPECT_DOUBLE_EQ(limits[3].limit_L1, 12.0);
    EXPECT_DOUBLE_EQ(limits[3].limit_L2, -0.5);
    EXPECT_EQ(limits[5].rec_condition, 0) << "an empty cell stores 0";
    // Channels that have no row must keep their conditions and thresholds, which still equal their
    // index.
    for (const int unlisted : {1, 2, 4}) {
        EXPECT_EQ(limits[unlisted].rec_condition, unlisted);
        EXPECT_DOUBLE_EQ(limits[unlisted].limit_L1, unlisted);
    }
    EXPECT_EQ(rig.stored().LIMIT_CFG0, 0x8001);
    EXPECT_EQ(rig.stored().REC_OPT2 & 0x0004, 0x0004);
}

TEST(RecordWizardQUVT2, NoThresholdsResetsTheRowsAndPassesTheTablePage)
{
    for (const bool external : {false, true}) {
        SCOPED_TRACE(external);
        quvtest::T2ModelRig rig;
        rig.addTask(1, "Air", 2);
        rig.addLimits();
        for (int i = 0; i < 2; ++i) {
            rig.live().Limits()[i].rec_condition = 3;
            rig.live().Limits()[i].alarm_condition = 4;
            rig.live().Limits()[i].global_trigger_enabled = true;
            rig.live().Limits()[i].limit_L1 = 1.5;
        }
        // Opens the wizard with thresholds in use, so that the click on "no thresholds" is a real
        // change.
        rig.live().REC_OPT2 = 0x0004;
        rig.live().LIMIT_CFG0 = 0x0003;
        rig.live().ID.VER = MakeID(6, 0);
        if (external)
            rig.live().INT_CFG.include(cINT_CFG_EXT_CTRL);
        rig.run<W>(orderReadCfgRecord, [&](W& w) {
            EXPECT_EQ(w.pnlLimitsExtraOptions->isHidden(), !external);
            EXPECT_EQ(w.height(), external ? 615 : 538);
            EXPECT_TRUE(w.rbtnUseLimitsEdit->isChecked());
            goTo(w, W::wzpLimitsUse);
            w.rbtnUseLimitsNoAll->click();
            w.btnNext->click();
            // Forward the step goes from the choice page straight to the start page, and Back
            // below takes the same shortcut.
            EXPECT_EQ(w.currentPageIndex(), W::wzpRecord) << "the table page is passed over";
            EXPECT_FALSE(w.chkRecLimits->isChecked());
            EXPECT_FALSE(w.chkRecLimits->isEnabled());
            w.btnBack->click();
            EXPECT_EQ(w.currentPageIndex(), W::wzpLimitsUse);
            w.btnFinish->click();
        });
        for (int i = 0; i < 2; ++i) {
            const TQuvChannelLimit& limit = rig.stored().Limits()[i];
            EXPECT_EQ(limit.rec_condition, 0);
            EXPECT_EQ(limit.alarm_condition, 0);
            EXPECT_FALSE(limit.global_trigger_enabled);
            // The reset covers both conditions and the cross-channel flag, while the numbers stay
            // available for later use.
            EXPECT_DOUBLE_EQ(limit.limit_L1, 1.5) << "thresholds kept";
        }
        EXPECT_EQ(rig.stored().REC_OPT2 & 0x0004, 0);
        // With external control the low bit is cleared, 3 becoming 2; without it the whole value
        // is left alone.
        EXPECT_EQ(rig.stored().LIMIT_CFG0, external ? 0x0002 : 0x0003);
    }
}

TEST(RecordWizardQUVT2, AThresholdThatIsNoNumberKeepsTheWizardOpen)
{
    quvtest::T2ModelRig rig;
    rig.addTask(1, "Air", 2);
    rig.addLimits();
    rig.live().Limits()[1].limit_L2 = 3.0;
    TScopedScriptedQuvDlg dialogs;
    bool stayed = false;
    const int result = rig.run<W>(orderReadCfgRecord, [&](W& w) {
        // A lone sign passes as the beginning of a number but is none by itself.
        setCell(w, 1, W::tcLimitL2, QStringLiteral("-"));
        w.btnFinish->click();
        // Taken inside the script, because the wizard has closed by the time run returns.
        stayed = w.isVisible();
        EXPECT_FALSE(rig.section(orderReadCfgRecord).isChanged);
        setCell(w, 1, W::tcLimitL2, QStringLiteral("4,5"));
        w.btnFinish->click();
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(result, wrKeptInMemory);
    ASSERT_EQ(dialogs->shown.size(), 1u);
    // Row 1 is the second channel of the task, named Air2, and its column is T2; the message has
    // to lead the user to that cell.
    EXPECT_TRUE(dialogs->shown[0].message.contains(QStringLiteral("Air2"))) << "the field is named";
    EXPECT_TRUE(dialogs->shown[0].message.contains(QStringLiteral("T2")));
    EXPECT_DOUBLE_EQ(rig.stored().Limits()[1].limit_L2, 4.5);
}

TEST(RecordWizardQUVT2, ThresholdTextsAndTheMask)
{
    // The values are compared exactly, which works because those in the table have an exact binary
    // form. An empty optional means refused, so that text such as "-" is not taken for 0.
    struct Case { const char* text; std::optional<double> value; };
    const Case cases[] = {
        {"-,5", -0.5}, {"+12.", 12.0}, {"7,25", 7.25}, {".5", 0.5}, {"-3", -3.0}, {" 4 ", 4.0},
        {"", std::nullopt}, {"-", std::nullopt}, {".", std::nullopt}, {"abc", std::nullopt},
        {"1e5", std::nullopt}, {"1.2.3", std::nullopt}, {"1,5.2", std::nullopt},
        {"1000000000000000000000000000000000000000", std::nullopt}, // beyond a 4-byte float
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ThresholdOf(QString::fromLatin1(c.text)), c.value);
    }
    EXPECT_EQ(ThresholdText(static_cast<double>(25.1f)), QStringLiteral("25.1000003814697"));
    // With the comma as the program's decimal mark the cells show it, and both marks are read.
    ApplyFormatSettings(0, 1);
    EXPECT_EQ(ThresholdText(-1.25), QStringLiteral("-1,25"));
    // The round trip matters because Finish reads back the same cells that the wizard filled.
    EXPECT_EQ(ThresholdOf(ThresholdText(-1.25)), -1.25);
    EXPECT_EQ(ThresholdOf(QStringLiteral("2.5")), 2.5);
    // The decimal mark applies to the whole program, so it is put back for the tests that run
    // after this one in the same process.
    ApplyFormatSettings(0, 0);
    EXPECT_EQ(ComboIndexOfText({QStringLiteral("Off"), QStringLiteral("< T1")}, QStringLiteral(" OFF ")), 0);
    EXPECT_EQ(ComboIndexOfText({QStringLiteral("Off"), QStringLiteral("< T1")}, QStringLiteral("< t1")), 1);
    // An unknown text and an empty list both give 0, the same as a match on the first entry, so
    // the result does not tell whether the text was found.
    EXPECT_EQ(ComboIndexOfText({QStringLiteral("Off"), QStringLiteral("< T1")}, QStringLiteral("??")), 0);
    EXPECT_EQ(ComboIndexOfText({}, QStringLiteral("Off")), 0);
}

// With QUV_SHOTS_DIR set, saves pictures of every page (support/Shots.h).
TEST(RecordWizardQUVT2, Screenshots)
{
    // Comes before the rig, so a run without the directory set does no work on the simulated
    // logger.
    QUV_SHOTS_OR_SKIP();
    T2WizardRig rig(true);
    ASSERT_TRUE(rig.readAll());
    rig.saveShots<W>(orderReadCfgRecord, QStringLiteral("t2-record-wizard"));
}
