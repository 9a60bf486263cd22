// ctest-label: setup wizard sim
// The second family's recording wizard on a simulated logger: what it shows of a logger read
// through the controller, that a Finish without edits writes the logger back unchanged (a
// push-button start stays one), that the edits of each page reach the logger's bytes, the
// threshold pages' rules, the refused entries and the result codes.
#include "support/Shots.h"
#include "control/ControlTestSupport.h"
#include "control/N4LoggerRig.h"
#include "control/uControllerQUVN4.h"
#include "control/uQUVN4.h"
#include "core/uApplicationSettings.h"
#include "core/uLangText.h"
#include "core/ubQuvID.h"
#include "core/ubSections.h"
#include "core/ucQuvDlg.h"
#include "setup/quvn4/uWizardSettingsRecordQUVN4.h"
#include "sim/SimQUVN4.h"
#include "support/ScopedTimeZone.h"
#include "comm/ucUTC.h"
#include "setup/wizards/ucConfigWizardPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

using namespace quv;
using quvtest::floatBits;
using quvtest::padded;
using Wizard = TWizardSettingsRecordQUVN4;

namespace {

// Four channels: a fixed one and a plug-in sensor of an ordinary task, one of the task with the
// special interval list, one of the fixed-interval task. A push-button start.
void describeLogger(quvsim::SimQUVN4& n4)
{
    n4.store.quvName = padded<24>("Boiler room");
    n4.store.channels.assign(4, {});
    const char* names[] = {"Temp", "Flow", "Move", "Batt"};
    for (std::size_t ch = 0; ch < 4; ++ch) {
        quvsim::T2Channel& c = n4.store.channels[ch];
        for (auto& level : c.level) {
            level.name = padded<6>(names[ch]);
            level.unit = padded<6>(ch == 0 ? "C" : "-");
        }
        c.recMask = 1;
        // The byte packs three settings: bits 0 to 2 hold the recording condition, bits 3 to 5 the
        // alarm condition and bit 6 the cross-channel flag. 0x4A is therefore 2 + (1 << 3) + 0x40.
        c.limitCtrl = 0x4A;  // "> T2", alarm "< T1", cross-channel
        c.limitCtrl2 = 0x02; // BLE "like recording"
        c.limitL1 = floatBits(5.5f);
        c.limitL2 = floatBits(-1.25f);
    }
    // This leaves a gap in the threshold table: its rows stand for channels 0 and 2, so from row 1
    // on a row number is not a channel index. The channel still carries the same threshold bytes
    // as the others, which lets a test see that an unlisted channel is not rewritten.
    n4.store.channels[1].ctrlWord = 0xA000; // plug-in sensor: no thresholds row
    n4.flexSerials = {0, 0x00BC614E, 0, 0};
    // Wi-Fi off keeps no schedule days: the wizard writes none back for that choice.
    n4.n4.wlanWeekdays = 0;
    quvsim::T2Task heating;
    heating.id = 1;
    heating.channelBase = 0;
    heating.channelCount = 2;
    heating.name = padded<8>("Heating");
    // Rates count in 1/1024 s, so 5120 / 1024 is the "5s" the combo box shows. rateMin has the
    // same unit and sets where the offered list starts.
    heating.rate = 5120;
    heating.rateMin = 26;
    heating.config = 0x0100; // fast peak available
    heating.options = 1;
    quvsim::T2Task motion = heating;
    motion.id = 11;
    motion.channelBase = 2;
    motion.channelCount = 1;
    motion.name = padded<8>("Motion");
    motion.rate = 1024;
    // 1024 / 128 = 8, so the list offered for this task starts at 8Hz.
    motion.rateMin = 128;
    motion.config = 0;
    motion.options = 0;
    quvsim::T2Task status = motion;
    status.id = 29;
    status.channelBase = 3;
    status.name = padded<8>("Status");
    // 614400 / 1024 is 600 s, ten minutes. Finish sets this rate for the fixed-interval task, so
    // the pass-through tests need the logger to start with exactly this value.
    status.rate = 614400;
    status.rateMin = 1;
    n4.store.tasks = {heating, motion, status};
    // In the start mode, 3 is the push button, 2 a set time and 4 the control input. The wizard
    // has no radio button for 3, so a Finish must carry it over without a choice to read it from.
    n4.store.startMode = 3;
    n4.store.stopMode = 3;
    n4.store.limitCfg = 0x0001;
    n4.n4.recOptions = 0x06; // level open, thresholds considered
    // The logger's clock runs two minutes ahead of the computer's, so a time taken from the wrong
    // one would be off by 120 s.
    n4.rtcNow = quvtest::secondsSince2000(QDateTime::currentDateTimeUtc()) + 120;
}

// Task 11 below its shortest row on a logger with fast rates, a rate between two rows, option
// bits the wizard does not know, and thresholds the logger does not consider.
void describeOffListLogger(quvsim::SimQUVN4& n4)
{
    // Changes just the values that have no row or no control in the wizard. 100 is below the 128
    // of the shortest row, 0x00F1 is the fast peak bit 0x01 plus four more bits, and 0xF2 is the
    // open level 0x02 plus four more bits, with the threshold bit 0x04 clear.
    describeLogger(n4);
    n4.store.tasks[0].rate = 3000;
    n4.store.tasks[0].options = 0x00F1;
    n4.store.tasks[1].rate = 100;
    n4.store.tasks[1].options = 0x0100;
    n4.n4.recOptions = 0xF2;
}

// The defaults give firmware 2.24 with a WLAN module (keType 2); keType 1 gives a logger with BLE.
// The constructor reads the logger at once, because the wizard shows the controller's model and
// not the logger itself. A test that changes the stored model afterwards changes what the wizard
// shows.
struct Rig : quvtest::N4Rig {
    explicit Rig(std::uint16_t version = MakeID(2, 24), std::uint16_t keType = 2,
                 void (*describe)(quvsim::SimQUVN4&) = &describeLogger)
        : N4Rig(version, keType, MakeID(2, 26), describe)
    {
        readAll();
    }

    // Runs the wizard on the recording section; `act` drives it once it is shown.
    int runWizard(const std::function<void(Wizard&)>& act)
    {
        // ShowModalQuvCfg does not return before the wizard closes, so the test has to act from
        // inside its event loop. A timer started beforehand polls until the window is up. `act`
        // must end with an accepted Finish or a Cancel, or this call would not return.
        auto wizard = TBaseWizard::create<Wizard>(nullptr, nullptr);
        Wizard* w = wizard.get();
        auto* timer = new QTimer(w);
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, w, [timer, w, act] {
            if (!w->isVisible())
                return;
            // Stopped before `act` runs: `act` may process events itself, as the screenshot test
            // does, and a further tick would then start it a second time inside the first.
            timer->stop();
            act(*w);
        });
        timer->start();
        return wizard->ShowModalQuvCfg(controller, &section(orderReadCfgRecord));
    }
    TSection& record() { return section(orderReadCfgRecord); }
};

// What a recording write may change in the simulated logger.
auto recordState(quvsim::SimQUVN4& n4)
{
    // Copies the values into a tuple, so a snapshot taken before the wizard can be compared with
    // == after the write. Start and stop times, names and the Wi-Fi and BLE time windows are not
    // part of the comparison.
    std::vector<std::tuple<std::uint32_t, std::uint32_t>> tasks;
    for (const auto& t : n4.store.tasks)
        tasks.emplace_back(t.rate, t.options);
    std::vector<std::tuple<std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint32_t>> channels;
    for (const auto& c : n4.store.channels)
        channels.emplace_back(c.recMask, c.limitCtrl, c.limitCtrl2, c.limitL1, c.limitL2);
    return std::make_tuple(tasks, channels, n4.store.startMode, n4.store.stopMode, n4.n4.recOptions,
                           n4.store.limitCfg, n4.n4.wlanCfg, n4.n4.wlanWeekdays, n4.n4.bleCfg, n4.n4.blePassword);
}

QStringList comboTexts(const QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

void setCell(Wizard& w, int row, int column, const QString& text)
{
    // `row` counts the listed channels: with the logger above, row 1 is channel index 2. The text
    // goes straight to the item without the cell's editor, and the item must exist.
    w.qgTableLimits->item(row, column)->setText(text);
}

// Goes through every page with Next, as a user would, and finishes with the write.
void nextToFinishAndWrite(Wizard& w)
{
    // Clicking instead of jumping lets the rules tied to Next run, such as passing over the
    // threshold table. The loop ends only on the last page, so it needs a wizard whose pages let
    // Next through.
    while (w.currentPageIndex() != Wizard::wzpWizardFinish)
        w.btnNext->click();
    w.chkApplySettings->setChecked(true);
    w.btnFinish->click();
}

void finishWith(Wizard& w, bool write)
{
    // Jumps to the last page without the Next clicks in between. With `write` false an accepted
    // Finish stores into the model alone and the result is wrKeptInMemory.
    w.showPage(Wizard::wzpWizardFinish);
    w.chkApplySettings->setChecked(write);
    w.btnFinish->click();
}

class RecordWizardN4 : public ::testing::Test {
protected:
    // The Rig is a local of the test body and is gone by the time this runs. Emptying the shared
    // list keeps its contents from reaching the next test.
    void TearDown() override { ControllerList().clear(); }
    // Takes the place of the message boxes: a refusal is recorded in `shown` for the test to
    // check, where a real modal box would wait for a user.
    TScopedScriptedQuvDlg dialogs;
};

} // namespace

TEST(RecordWizardN4Lists, IntervalsAndTimeWords)
{
    EXPECT_EQ(OfferedIntervalsQUVN4(false, 0).size(), 28U) << "off and 27 rows";
    EXPECT_EQ(OfferedIntervalsQUVN4(true, 0).size(), 22U) << "off and 21 rows";
    // 44236801 is 43200 * 1024 + 1, one unit more than twelve hours. No row is that long, so only
    // 0, off, is left.
    EXPECT_EQ(OfferedIntervalsQUVN4(false, 44236801), (std::vector<std::uint32_t>{0}));
    // Entry 0 is off, so entry 1 is the shortest rate on offer. A minimum of 30 drops 26 and
    // leaves 32 first, while a minimum of 26 keeps 26, since the limit itself is still allowed.
    EXPECT_EQ(OfferedIntervalsQUVN4(false, 30)[1], 32U) << "~50Hz (26) is below the minimum";
    EXPECT_EQ(OfferedIntervalsQUVN4(false, 26)[1], 26U);
    const auto special = OfferedIntervalsQUVN4(true, 128);
    // Only an exact match gives an index. 100 lies under the minimum of 128 and 1500 between two
    // rows; both give -1, which has to be ruled out before the result indexes the list.
    EXPECT_EQ(IntervalIndexOfRate(special, 100), -1) << "below the first row: none";
    EXPECT_EQ(IntervalIndexOfRate(special, 1500), -1);
    EXPECT_EQ(special[static_cast<std::size_t>(IntervalIndexOfRate(special, 1024))], 1024U);

    // A time word is hour * 256 + minute: 23 * 256 + 59 = 5947. Reading limits hour and minute, so
    // 0x1E3C, which holds 30 and 60, becomes 23:59.
    EXPECT_EQ(TimeToTimeWord(QTime(23, 59, 30)), 5947) << "seconds dropped";
    EXPECT_EQ(TimeWordToTime(5947), QTime(23, 59));
    EXPECT_EQ(TimeWordToTime(0x1E3C), QTime(23, 59)) << "30:60 clamped";
    EXPECT_EQ(TimeWordToTime(8 * 256 + 30), QTime(8, 30));
}

TEST_F(RecordWizardN4, ShowsTheLoggerReadAndAPassThroughFinishWritesItBackUnchanged)
{
    Rig rig;
    // Taken before the wizard opens, so the comparison at the end covers the whole way from the
    // model through the pages and back to the logger.
    const auto before = rig.withLogger([](quvsim::SimQUVN4& n4) { return recordState(n4); });
    ASSERT_EQ(rig.controller->QUVStored()->REC_STARTMODE, 3);
    const int result = rig.runWizard([](Wizard& w) {
        EXPECT_TRUE(w.isPageVisible(Wizard::wzpLimitsUse));
        EXPECT_TRUE(w.isPageVisible(Wizard::wzpWLAN));
        for (const int page : {int(Wizard::wzpBLEInfo), int(Wizard::wzpBLESettings), int(Wizard::wzpBLEBaseStation),
                               int(Wizard::wzpBLEPassword)})
            EXPECT_FALSE(w.isPageVisible(page)) << page;
        // Sensors: the fixed-interval task has no row.
        ASSERT_NE(w.taskCombo(0), nullptr);
        ASSERT_NE(w.taskCombo(1), nullptr);
        EXPECT_EQ(w.taskCombo(2), nullptr);
        EXPECT_EQ(w.taskCombo(0)->currentText(), QStringLiteral("5s"));
        // Off plus 27 rows: the task's minimum of 26 is the first row itself, so nothing is cut
        // from the list.
        EXPECT_EQ(w.taskCombo(0)->count(), 28);
        EXPECT_EQ(w.taskCombo(0)->itemText(1), QStringLiteral("~50Hz"));
        EXPECT_TRUE(w.taskFastPeak(0)->isChecked());
        EXPECT_FALSE(w.FMXTaskCheckBoxes[0]->isHidden());
        EXPECT_TRUE(w.FMXTaskCheckBoxes[1]->isHidden()) << "no fast peak for this task";
        EXPECT_EQ(comboTexts(w.taskCombo(1)).mid(0, 4),
                  (QStringList{"off", "8Hz (if available)", "4Hz (if available)", "2Hz (if available)"}));
        EXPECT_EQ(w.taskCombo(1)->currentText(), QStringLiteral("1s"));
        // Thresholds: the plug-in sensor and the fixed-interval task's channel are not listed.
        EXPECT_EQ(w.limitChannels(), (std::vector<int>{0, 2}));
        // The table counts channels from 1, so channel index 2 appears as "3".
        EXPECT_EQ(w.qgTableLimits->item(1, Wizard::tcChannelID)->text(), QStringLiteral("3"));
        EXPECT_EQ(w.qgTableLimits->item(0, Wizard::tcLimitCondRecord)->text(), QStringLiteral("> T2"));
        EXPECT_EQ(w.qgTableLimits->item(0, Wizard::tcLimitCondAlarm)->text(), QStringLiteral("< T1"));
        EXPECT_EQ(w.qgTableLimits->item(0, Wizard::tcLimitL1)->text(), QStringLiteral("5.5"));
        EXPECT_TRUE(w.qgTableLimits->isColumnHidden(Wizard::tcLimitBLELimit)) << "a WLAN logger";
        EXPECT_FALSE(w.cbgLimitAlarmOutput->isHidden());
        EXPECT_EQ(w.cbxLimitAlarmOutput->currentIndex(), 1);
        // Start: the push-button start has no radio button.
        EXPECT_FALSE(w.rbnRecStart0->isChecked() || w.rbnRecStart1->isChecked() || w.rbnRecStart3->isChecked());
        EXPECT_EQ(w.cbxRecLevel->currentIndex(), 1);
        EXPECT_FALSE(w.lgRecStart3->isHidden());
        nextToFinishAndWrite(w);
    });
    ASSERT_EQ(result, wrApply);
    // Finish stores the edits in the model and marks the section for writing. The logger's bytes
    // change with orderApplyConfig below, which is why the checks on the simulator come after it.
    EXPECT_TRUE(rig.record().isChanged && rig.record().enqWrite && !rig.record().enqSave);
    rig.expectSuccess(orderApplyConfig);
    rig.withLogger([&](quvsim::SimQUVN4& n4) {
        EXPECT_TRUE(recordState(n4) == before);
        EXPECT_EQ(n4.store.startMode, 3) << "still a push-button start";
    });
}

TEST_F(RecordWizardN4, NextThroughEveryPageKeepsRatesBitsAndThresholdsAsRead)
{
    // The wizard opens on "Do not use thresholds": a pass-through must not clear them.
    Rig rig(MakeID(2, 24), 2, &describeOffListLogger);
    // The rates 3000 and 100 and the unknown option bits have to be carried along and not rebuilt
    // from the controls. Snapping a rate to a nearby row, or writing only the known bits, would
    // make the two snapshots differ.
    const auto before = rig.withLogger([](quvsim::SimQUVN4& n4) { return recordState(n4); });
    const int result = rig.runWizard([](Wizard& w) {
        EXPECT_TRUE(w.rbtnUseLimitsNoAll->isChecked());
        EXPECT_EQ(w.taskCombo(1)->currentText(), QStringLiteral("0.09765625 s"));
        nextToFinishAndWrite(w);
    });
    ASSERT_EQ(result, wrApply);
    rig.expectSuccess(orderApplyConfig);
    rig.withLogger([&](quvsim::SimQUVN4& n4) { EXPECT_TRUE(recordState(n4) == before); });
}

TEST_F(RecordWizardN4, EditsReachTheLoggersBytes)
{
    Rig rig;
    // One hour ahead stays clear of the check that refuses a start too close to now, which the
    // refused entries further down show at 20 s.
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(3600);
    TDateTime typedStart = 0;
    const int result = rig.runWizard([&](Wizard& w) {
        w.taskCombo(0)->setCurrentIndex(w.taskCombo(0)->findText(QStringLiteral("2s")));
        w.taskFastPeak(0)->setChecked(false);
        // Index 0 is off and 1 is 8Hz, so 2 is 4Hz: 1024 / 4 = 256, the rate checked below.
        w.taskCombo(1)->setCurrentIndex(2); // "4Hz (if available)"
        w.rbtnUseLimitsEdit->setChecked(true);
        setCell(w, 0, Wizard::tcLimitL1, QStringLiteral("12.5"));
        setCell(w, 1, Wizard::tcLimitL2, QStringLiteral("-3"));
        // The two condition cells differ in "start" and "Start", yet both store code 5. With the
        // cross-channel box unticked as well, the byte becomes 5 + 40 = 45 and bit 6 is clear.
        setCell(w, 0, Wizard::tcLimitCondRecord, QStringLiteral("start > T1, stop < T2"));
        setCell(w, 0, Wizard::tcLimitCondAlarm, QStringLiteral("Start > T1, stop < T2"));
        w.qgTableLimits->item(0, Wizard::tcLimitGlobalLimit)->setCheckState(Qt::Unchecked);
        w.cbxLimitAlarmOutput->setCurrentIndex(0);
        w.rbnRecStart1->click();
        w.dtEdtStartAt->setDateTime(WallClock(QDateTimeToDateTime(start.toLocalTime())));
        // Read back from the field and not taken from `start`, so the comparison uses what the
        // field really holds.
        typedStart = WallClockOf(*w.dtEdtStartAt);
        w.chkStopTime->setChecked(true);
        w.dtEdtStopAt->setDateTime(w.dtEdtStartAt->dateTime().addSecs(7200));
        w.cbxRecLevel->setCurrentIndex(0);
        nextToFinishAndWrite(w);
    });
    ASSERT_EQ(result, wrApply);
    rig.expectSuccess(orderApplyConfig);
    rig.withLogger([](quvsim::SimQUVN4& n4) {
        EXPECT_EQ(n4.store.limitCfg, 0) << "alarm output closed";
        EXPECT_EQ(n4.store.tasks[0].rate, 2048U);
        EXPECT_EQ(n4.store.tasks[0].options, 0U);
        EXPECT_EQ(n4.store.tasks[1].rate, 256U);
        EXPECT_EQ(n4.store.tasks[2].rate, 614400U);
        EXPECT_EQ(n4.store.startMode, 2);
        EXPECT_EQ(n4.store.stopMode, 2);
        // 0x06 loses 0x02 because the level is now closed; 0x04 stays for the threshold choice.
        EXPECT_EQ(n4.n4.recOptions, 0x04) << "thresholds considered, level closed";
        EXPECT_EQ(n4.store.channels[0].limitL1, floatBits(12.5f));
        EXPECT_EQ(n4.store.channels[0].limitCtrl, 5 | (5 << 3)) << "both conditions 5, no cross-channel";
        EXPECT_EQ(n4.store.channels[2].limitL2, floatBits(-3.0f));
        EXPECT_EQ(n4.store.channels[2].limitCtrl, 0x4A) << "an untouched row stays";
        EXPECT_EQ(n4.store.channels[1].limitCtrl, 0x4A) << "an unlisted channel stays";
    });
    rig.expectSuccess(orderReadCfgRecord);
    // The section was read again just before, so this time has been through the logger. TDateTime
    // counts days, and 1.5 / 86400 allows 1.5 s of rounding.
    EXPECT_NEAR(rig.live().REC_STARTTIME, typedStart, 1.5 / 86400);
}

TEST_F(RecordWizardN4, ControlInputStartAndLevelAndNoThresholds)
{
    Rig rig;
    const int result = rig.runWizard([](Wizard& w) {
        w.rbnRecStart3->click();
        EXPECT_TRUE(w.lgRecStart3Opt->isEnabled());
        EXPECT_FALSE(w.dtEdtStartAt->isEnabled());
        w.cbxRecLevel->setCurrentIndex(1);
        w.taskCombo(1)->setCurrentIndex(0); // off
        // "Do not use thresholds": Next passes over the table, Back returns to the question.
        w.showPage(Wizard::wzpLimitsUse);
        w.rbtnUseLimitsNoAll->click();
        // The table is not shown with this choice, yet it is reset: the conditions go to "always"
        // and "off" while T1 keeps its value. Back takes the same shortcut, from the Wi-Fi page to
        // the question.
        w.btnNext->click();
        EXPECT_EQ(w.currentPageIndex(), Wizard::wzpWLAN);
        w.btnBack->click();
        EXPECT_EQ(w.currentPageIndex(), Wizard::wzpLimitsUse);
        EXPECT_EQ(w.qgTableLimits->item(0, Wizard::tcLimitCondRecord)->text(), QStringLiteral("always"));
        EXPECT_EQ(w.qgTableLimits->item(0, Wizard::tcLimitCondAlarm)->text(), QStringLiteral("off"));
        EXPECT_EQ(w.qgTableLimits->item(0, Wizard::tcLimitL1)->text(), QStringLiteral("5.5")) << "kept";
        nextToFinishAndWrite(w);
    });
    ASSERT_EQ(result, wrApply);
    rig.expectSuccess(orderApplyConfig);
    rig.withLogger([](quvsim::SimQUVN4& n4) {
        EXPECT_EQ(n4.store.limitCfg, 0) << "alarm output reset";
        EXPECT_EQ(n4.store.startMode, 4);
        EXPECT_EQ(n4.store.stopMode, 4);
        EXPECT_EQ(n4.n4.recOptions, 0x02) << "level open, thresholds not considered";
        // Off is stored in two places, as rate 0 in the task and as a cleared recording mask in
        // its channel.
        EXPECT_EQ(n4.store.tasks[1].rate, 0U);
        EXPECT_EQ(n4.store.channels[2].recMask, 0) << "the task's channel no longer records";
        for (const std::size_t ch : {0U, 2U}) {
            // 0 stands for recording condition 0 (always), alarm condition 0 (off) and no
            // cross-channel flag. Channels 0 and 2 are the ones the table lists.
            EXPECT_EQ(n4.store.channels[ch].limitCtrl, 0) << ch;
            EXPECT_EQ(n4.store.channels[ch].limitCtrl2, 0x02) << "no BLE thresholds here: kept";
            EXPECT_EQ(n4.store.channels[ch].limitL1, floatBits(5.5f)) << ch;
        }
    });
}

TEST_F(RecordWizardN4, RatesBelowTheListTheFixedTaskAndTheLastThresholdChoice)
{
    Rig rig;
    TQUVN4& stored = *rig.controller->QUVStored();
    // Finish puts new tasks into the stored model: look them up afresh.
    const auto task = [&stored](int i) -> TMTaskQUVRates& {
        return dynamic_cast<TMTaskQUVRates&>(*stored.Tasks().getItem(i));
    };
    // Edits the model directly after the read, so the wizard opens on values the simulator never
    // had. The fixed-interval task gets a wrong rate and an inactive channel, so the test can see
    // Finish restore both.
    task(1).MeasRate = 100; // below its shortest row, 128
    task(2).MeasRate = 1024;
    stored.setRecActive(2, false);
    const int result = rig.runWizard([](Wizard& w) {
        // Rate 100 gets a row right after "off" and is not mapped to 8Hz, so an untouched Finish
        // can store 100 again.
        EXPECT_EQ(w.taskCombo(1)->currentIndex(), 1) << "a row of its own before the shortest";
        EXPECT_EQ(w.taskCombo(1)->currentText(), QStringLiteral("0.09765625 s"));
        EXPECT_TRUE(w.rbtnUseLimitsEdit->isChecked()) << "thresholds considered";
        // "Do not use thresholds" up to the start page, then back and "Set thresholds " again.
        w.showPage(Wizard::wzpLimitsUse);
        w.rbtnUseLimitsNoAll->click();
        while (w.currentPageIndex() != Wizard::wzpRecord)
            w.btnNext->click();
        EXPECT_FALSE(w.chkRecLimits->isEnabled());
        while (w.currentPageIndex() != Wizard::wzpLimitsUse)
            w.btnBack->click();
        w.rbtnUseLimitsEdit->setChecked(true);
        w.btnNext->click();
        EXPECT_EQ(w.currentPageIndex(), Wizard::wzpLimitsEdit);
        // The start page was last seen while thresholds were switched off. Bit 0x04 must therefore
        // come from the latest choice and not from the state that page was left in.
        w.btnFinish->click(); // before the start page
    });
    ASSERT_EQ(result, wrKeptInMemory);
    EXPECT_EQ(stored.REC_OPT & 0x04, 0x04);
    EXPECT_EQ(task(1).MeasRate, 100U) << "kept as read";
    EXPECT_TRUE(stored.isRecActive(1));
    EXPECT_EQ(task(2).MeasRate, 614400U) << "the fixed-interval task records every ten minutes";
    EXPECT_TRUE(stored.isRecActive(2));
    EXPECT_EQ(task(0).Options, 1U);
}

TEST_F(RecordWizardN4, ThresholdTableRules)
{
    Rig rig(MakeID(2, 24), 1); // a BLE logger: BLE conditions
    TQUVN4& stored = *rig.controller->QUVStored();
    // A code without a text leaves its cell empty instead of showing a wrong condition.
    stored.Limits()[2].rec_condition = 9; // no such code
    int result = rig.runWizard([](Wizard& w) {
        EXPECT_FALSE(w.isPageVisible(Wizard::wzpWLAN));
        EXPECT_TRUE(w.isPageVisible(Wizard::wzpBLESettings));
        EXPECT_TRUE(w.memLimitsInfo->toPlainText().contains(QStringLiteral("When the BLE condition is met")));
        EXPECT_FALSE(w.qgTableLimits->isColumnHidden(Wizard::tcLimitBLELimit));
        EXPECT_EQ(w.qgTableLimits->item(0, Wizard::tcLimitBLELimit)->text(), QStringLiteral("like recording"));
        EXPECT_TRUE(w.qgTableLimits->item(1, Wizard::tcLimitCondRecord)->text().isEmpty());
        // Reset returns to what the wizard opened with.
        setCell(w, 0, Wizard::tcLimitL1, QStringLiteral("99"));
        w.cbxLimitAlarmOutput->setCurrentIndex(0);
        w.btnResetLimitsToDefaultClick();
        EXPECT_EQ(w.qgTableLimits->item(0, Wizard::tcLimitL1)->text(), QStringLiteral("5.5"));
        EXPECT_EQ(w.cbxLimitAlarmOutput->currentIndex(), 1);
        // Letter case and trailing blanks do not change a code.
        setCell(w, 0, Wizard::tcLimitCondAlarm, QStringLiteral(" START > t1, STOP < t2 "));
        // BLE conditions have codes of their own: "Always" is 3 here, while "always" is 0 for
        // recording, so the two columns cannot share one list of codes.
        setCell(w, 0, Wizard::tcLimitBLELimit, QStringLiteral("Always"));
        w.rbtnUseLimitsEdit->setChecked(true);
        finishWith(w, false);
    });
    ASSERT_EQ(result, wrKeptInMemory);
    EXPECT_EQ(stored.Limits()[0].alarm_condition, 5);
    EXPECT_EQ(stored.Limits()[0].ble_condition, 3);
    EXPECT_EQ(stored.Limits()[2].rec_condition, 0) << "an empty cell stores 0";
    EXPECT_EQ(stored.REC_OPT & 0x04, 0x04);

    // "Do not use thresholds" resets the BLE condition too.
    result = rig.runWizard([](Wizard& w) {
        w.rbtnUseLimitsNoAll->click();
        w.showPage(Wizard::wzpLimitsUse);
        w.btnNext->click();
        finishWith(w, false);
    });
    ASSERT_EQ(result, wrKeptInMemory);
    EXPECT_EQ(stored.Limits()[0].ble_condition, 0);
    EXPECT_EQ(stored.REC_OPT & 0x04, 0);
}

TEST_F(RecordWizardN4, OlderFirmwareHasNoThresholdPagesAndKeepsTheLimits)
{
    Rig rig(MakeID(2, 10));
    TQUVN4& stored = *rig.controller->QUVStored();
    // Set in the model so that two outcomes can be told apart: Finish clears the threshold bit for
    // this firmware, but leaves the alarm output and the conditions alone.
    stored.REC_OPT = 0x04;
    stored.LIMIT_CFG0 = 0x0001;
    const auto limit = stored.Limits()[0].rec_condition;
    const int result = rig.runWizard([](Wizard& w) {
        EXPECT_FALSE(w.isPageVisible(Wizard::wzpLimitsUse));
        EXPECT_FALSE(w.isPageVisible(Wizard::wzpLimitsEdit));
        EXPECT_TRUE(w.lgRecStart3->isHidden()) << "no external control before 2.24";
        w.btnNext->click();
        w.btnNext->click();
        EXPECT_EQ(w.currentPageIndex(), Wizard::wzpWLAN) << "the threshold pages are passed over";
        finishWith(w, false);
    });
    ASSERT_EQ(result, wrKeptInMemory);
    EXPECT_EQ(stored.REC_OPT, 0) << "no thresholds considered without thresholds";
    EXPECT_EQ(stored.LIMIT_CFG0, 0x0001);
    EXPECT_EQ(stored.Limits()[0].rec_condition, limit);
}

TEST_F(RecordWizardN4, BleNotesArePassedOverForwardOnly)
{
    Rig rig(MakeID(2, 24), 1);
    // The temporary folder keeps the test away from the user's own settings. AppSettings is
    // global, so it is reset at the end, while the folder still exists.
    QTemporaryDir home;
    AppSettings = TBaseApplicationSettings::create<TApplicationSettings>(home.filePath("settings.ini"));
    AppSettings->setRecordSettingsSkipBLEInfoPage(true);
    const int result = rig.runWizard([](Wizard& w) {
        EXPECT_TRUE(w.chkSkipBLEInfoPage->isChecked());
        w.showPage(Wizard::wzpLimitsEdit);
        w.rbtnUseLimitsEdit->setChecked(true);
        w.btnNext->click();
        EXPECT_EQ(w.currentPageIndex(), Wizard::wzpBLESettings);
        // Back has to stop on the notes page: it holds the box that turns the skipping off, and
        // passing it both ways would leave the user no way to reach that box.
        w.btnBack->click();
        EXPECT_EQ(w.currentPageIndex(), Wizard::wzpBLEInfo);
        w.chkSkipBLEInfoPage->setChecked(false);
        w.btnCancel->click();
    });
    EXPECT_EQ(result, wrCancelled);
    EXPECT_TRUE(AppSettings->RecordSettingsSkipBLEInfoPage()) << "settings are written only on Finish";
    AppSettings.reset();
}

TEST_F(RecordWizardN4, RefusedEntriesKeepTheWizardOpenAndStoreNothing)
{
    Rig rig;
    // 20 s from now is refused as a start although it is not yet past. The second case adds 1.0, a
    // whole day in TDateTime, so the start is accepted and only the stop, equal to the start, is
    // refused.
    const TDateTime soon = CurrentDateTime() + 20.0 / 86400;
    struct Case {
        std::function<void(Wizard&)> spoil;
        QString message;
    };
    const Case cases[] = {
        {[&](Wizard& w) {
             w.rbnRecStart1->click();
             w.dtEdtStartAt->setDateTime(WallClock(soon));
         },
         QStringLiteral("Aborted because the start time is invalid!")},
        {[&](Wizard& w) {
             w.rbnRecStart1->click();
             w.dtEdtStartAt->setDateTime(WallClock(soon + 1.0));
             w.chkStopTime->setChecked(true);
             w.dtEdtStopAt->setDateTime(w.dtEdtStartAt->dateTime());
         },
         QStringLiteral("Aborted because the stop time is invalid!")},
        {[](Wizard& w) { setCell(w, 1, Wizard::tcLimitL1, QStringLiteral("1.2,5")); },
         QStringLiteral("Missing number: 3 Move, T1 \"1.2,5\"")},
        {[](Wizard& w) { setCell(w, 0, Wizard::tcLimitL2, QStringLiteral("1e5")); },
         QStringLiteral("Missing number: 1 Temp, T2 \"1e5\"")},
    };
    // A copy, because a reference to the stored model would follow any change and then compare
    // equal with itself.
    TQUVN4 before;
    before.copyFrom(*rig.controller->QUVStored());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // The list of shown boxes lasts for the whole test, so without this the second case would
        // count two messages.
        dialogs->shown.clear();
        const int result = rig.runWizard([&](Wizard& w) {
            c.spoil(w);
            w.showPage(Wizard::wzpRecord);
            w.chkApplySettings->setChecked(true);
            w.btnFinish->click();
            EXPECT_TRUE(w.isVisible()) << "the wizard stays open";
            w.btnCancel->click();
        });
        EXPECT_EQ(result, wrCancelled);
        ASSERT_EQ(dialogs->shown.size(), 1U);
        EXPECT_EQ(dialogs->shown[0].message, c.message);
        EXPECT_FALSE(rig.record().isChanged);
        const TQUVN4& stored = *rig.controller->QUVStored();
        EXPECT_EQ(stored.REC_STARTMODE, before.REC_STARTMODE);
        EXPECT_EQ(stored.Limits()[2].limit_L1, before.Limits()[2].limit_L1);
    }
}

TEST_F(RecordWizardN4, ResultCodes)
{
    Rig rig;
    struct Case {
        bool write, save, start;
        int result;
    };
    // A start needs a write: the fourth case asks for saving and starting without one and gets
    // plain wrStore.
    const Case cases[] = {
        {true, true, true, wrApplyStoreAndStart}, {true, false, true, wrApplyAndStart},
        {true, true, false, wrApplyAndStore},     {false, true, true, wrStore},
        {false, false, false, wrKeptInMemory},
    };
    for (const Case& c : cases) {
        bool startLeft = false;
        const int result = rig.runWizard([&](Wizard& w) {
            w.showPage(Wizard::wzpWizardFinish);
            EXPECT_FALSE(w.chkApplySettingsAndStart->isEnabled());
            // The order matters. The write box is ticked first because the start box is disabled
            // without it, and it gets its final state after the start box, so that unticking it
            // can take the start tick away again.
            w.chkApplySettings->setChecked(true);
            w.chkApplySettingsAndStart->setChecked(c.start);
            w.chkApplySettings->setChecked(c.write);
            startLeft = w.chkApplySettingsAndStart->isChecked();
            w.chkSaveSettings->setChecked(c.save);
            w.btnFinish->click();
        });
        EXPECT_EQ(result, c.result) << c.write << c.save << c.start;
        EXPECT_EQ(startLeft, c.write && c.start) << "unticking the write unticks the start";
        EXPECT_EQ(rig.record().enqSave, c.save);
    }
}

// With QUV_SHOTS_DIR set, saves pictures of every page but the radio pages (support/Shots.h).
TEST_F(RecordWizardN4, Screenshots)
{
    QUV_SHOTS_OR_SKIP();
    Rig rig(MakeID(2, 24), 1);
    for (const int language : quvtest::shotLanguages()) {
        SetLanguage(language);
        rig.runWizard([&](Wizard& w) {
            w.rbtnUseLimitsEdit->setChecked(true);
            for (const int page : {int(Wizard::wzpWizardStart), int(Wizard::wzpChannels), int(Wizard::wzpLimitsUse),
                                   int(Wizard::wzpLimitsEdit), int(Wizard::wzpRecord), int(Wizard::wzpWizardFinish)}) {
                w.showPage(page);
                QCoreApplication::processEvents();
                w.layout()->activate(); // the header follows its new description before the picture
                quvtest::saveShot(w, QStringLiteral("n4-record-wizard"), QString::number(page), language);
            }
            w.btnCancel->click();
        });
    }
    // The language is global, and other tests compare English texts.
    SetLanguage(langEnglish);
}

TEST_F(RecordWizardN4, AStartInTheRepeatedHourOffersBothPassesAndTheEditsEndAtTheLastDeviceSecond)
{
    const quvtest::ScopedTimeZone berlin("Europe/Berlin");
    // 02:30 on 2027-10-31 comes twice: 00:30 UTC (UTC+02:00) and 01:30 UTC (UTC+01:00).
    const struct {
        int index;
        QDateTime utc;
    } passes[] = {{0, QDateTime(QDate(2027, 10, 31), QTime(0, 30), Qt::UTC)},
                  {1, QDateTime(QDate(2027, 10, 31), QTime(1, 30), Qt::UTC)}};
    for (const auto& p : passes) {
        SCOPED_TRACE(p.index);
        Rig rig;
        const int result = rig.runWizard([&](Wizard& w) {
            auto* choice = w.findChild<QComboBox*>(QStringLiteral("cbxStartPass"));
            ASSERT_NE(choice, nullptr);
            w.rbnRecStart1->click();
            w.dtEdtStartAt->setDateTime(WallClock(EncodeDateTime(2027, 10, 30, 12, 0)));
            EXPECT_TRUE(choice->isHidden()) << "a time that comes once";
            w.dtEdtStartAt->setDateTime(WallClock(EncodeDateTime(2027, 10, 31, 2, 30)));
            EXPECT_FALSE(choice->isHidden());
            ASSERT_EQ(choice->count(), 2);
            EXPECT_EQ(choice->itemText(0), QStringLiteral("UTC+02:00"));
            EXPECT_EQ(choice->itemText(1), QStringLiteral("UTC+01:00"));
            // The field shows 02:30 in both runs, so this choice alone decides the stored value:
            // the second pass must come out 3600 s later than the first.
            choice->setCurrentIndex(p.index);
            TDateTime last = 0;
            DeviceSecondsToLocal(last, DeviceSecondsLast);
            EXPECT_EQ(w.dtEdtStartAt->maximumDateTime(), WallClock(last)) << "a year typo cannot pass it";
            nextToFinishAndWrite(w);
        });
        ASSERT_EQ(result, wrApply);
        rig.expectSuccess(orderApplyConfig);
        // The logger holds the start in UTC, so the expected value is built from the UTC time and
        // not from the local one.
        rig.withLogger([&](quvsim::SimQUVN4& n4) { EXPECT_EQ(n4.store.rtcStart, quvtest::secondsSince2000(p.utc)); });
    }
}
