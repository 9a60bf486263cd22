// ctest-label: setup wizard sim
// The device wizard of the first family: what it opens with from the simulated logger, that a
// Finish which changes nothing leaves the logger as it was and that its edits reach the
// logger's bytes, the channel rows and their pictures, the quantity edits through the channel
// format dialog (a fake here) and the warning of a calibrated channel.
#include "setup/quvt2/T2WizardRig.h"

#include "core/uApplicationSettings.h"
#include "core/uLangText.h"
#include "core/ubSections.h"
#include "setup/uViewSetup.h"
#include "setup/quvt2/uWizardSettingsDeviceQUVT2.h"
#include "setup/quvt2/uWizardSettingsRecordQUVT2.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstring>

using namespace quv;
using quvtest::T2WizardRig;
using W = TWizardSettingsDeviceQUVT2;

namespace {

// Rows and columns count from 0, so channel 3 of the simulated logger is row 2. A cell without an
// item gives an empty string, so an expectation of some text fails instead of crashing on a null
// item.
QString cell(const W& w, int row, int column)
{
    const QTableWidgetItem* item = w.btvChannels->item(row, column);
    return item ? item->text() : QString();
}

// The failed assertion leaves this helper but not the calling script. The click runs the edit
// before it returns, so a script must install its quantity editor first and can check the cells
// right after.
void clickEdit(W& w, int row, int column)
{
    auto* button = qobject_cast<QToolButton*>(w.btvChannels->cellWidget(row, column));
    ASSERT_NE(button, nullptr);
    button->click();
}

} // namespace

TEST(DeviceWizardQUVT2, APassThroughFinishChangesNothingAndEditsReachTheLogger)
{
    T2WizardRig rig;
    ASSERT_TRUE(rig.readAll());
    // Taken after the sections are read, so a difference found later comes from the wizard's run
    // and not from the reading.
    const std::string before = rig.loggerState();
    int result = rig.runWizard<W>(orderReadCfgDevice, [](W& w) {
        EXPECT_EQ(w.txtEdtDeviceName->text(), QStringLiteral("Cold store"));
        EXPECT_EQ(w.cbxRtcRule->currentIndex(), 0);
        EXPECT_EQ(w.btvChannels->rowCount(), 3);
        EXPECT_EQ(cell(w, 2, W::tbcChannelName), QStringLiteral("Press"));
        // The box is what makes Finish write to the logger. Without it the comparison of the two
        // dumps would hold trivially, because nothing would have been sent.
        w.chkApplySettings->setChecked(true);
        w.btnFinish->click();
    });
    rig.expectAppliedAndSucceeded(result);
    EXPECT_EQ(rig.loggerState(), before);

    // Name, scheme and the output quantity of channel 2.
    result = rig.runWizard<W>(orderReadCfgDevice, [](W& w) {
        // Takes the place of the modal channel format dialog. Mode 1 asks for the output quantity,
        // mode 0 for the one under it, and the channel counts from 0, so 1 is channel 2. Returning
        // true accepts the edit, false cancels it.
        w.setQuantityEditor([](TQuantityEdit& edit) {
            EXPECT_EQ(edit.mode, 1);
            EXPECT_EQ(edit.channel, 1);
            // No base quantity is active on this channel, so the output builds on the logger's own
            // one. Trimming keeps padding from the six-byte name field out of the comparison.
            EXPECT_EQ(edit.base.sName.trimmed(), QStringLiteral("Hum"));
            edit.user.bEnabled = true;
            edit.user.sName = QStringLiteral("Dew");
            edit.user.sUnit = QStringLiteral("F");
            edit.user.dGain = 1.8f;
            edit.user.dOfs = 32.0f;
            edit.user.nDispFmt = 2;
            return true;
        });
        // Exactly twelve characters, the longest name the wizard accepts after an edit.
        w.txtEdtDeviceName->setText(QStringLiteral("Freezer room"));
        w.cbxRtcRule->setCurrentIndex(1);
        clickEdit(w, 1, W::tbcDisplayParameterEdit);
        EXPECT_EQ(cell(w, 1, W::tbcChannelName), QStringLiteral("Dew"));
        w.chkApplySettings->setChecked(true);
        w.btnFinish->click();
    });
    rig.expectAppliedAndSucceeded(result);
    rig.withLogger([](quvsim::SimQUVT2& t2) {
        EXPECT_EQ(std::string(t2.store.quvName.begin(), t2.store.quvName.begin() + 12), "Freezer room");
        // The output quantity is level 2 of the channel. The name is compared over its three typed
        // letters, leaving out the rest of the fixed-size field.
        const quvsim::T2Level& disp = t2.store.channels[1].level[2];
        EXPECT_EQ(std::string(disp.name.begin(), disp.name.begin() + 3), "Dew");
        EXPECT_EQ(disp.unit[0], 'F');
        // Gain and offset are compared as bit patterns, so a rounding on the way to the logger
        // would show: 1.8f is 0x3FE66666 and 32.0f is 0x42000000.
        EXPECT_EQ(disp.gain, quvtest::simFloat(1.8f));
        EXPECT_EQ(disp.ofs, quvtest::simFloat(32.0f));
    });
    EXPECT_EQ(rig.stored().RTC_RULE, 1);
}

// The edit is made before the refreshes, so a refresh that replaced the wizard's channel data with
// the logger's would lose the new name and the write would send "Hum" again.
TEST(DeviceWizardQUVT2, ALiveViewPollingBesideTheWizardLeavesItsEdits)
{
    T2WizardRig rig;
    ASSERT_TRUE(rig.readAll());
    // It records into the same log as the setup view, but under its own letter. done() looks for
    // 'V', so the completion of a refresh is not mistaken for that of the wizard's write.
    quvtest::RecordingWindow liveView{'L', rig.log, true};
    liveView.controller = rig.controller;
    const int result = rig.runWizard<W>(orderReadCfgDevice, [&](W& w) {
        w.setQuantityEditor([](TQuantityEdit& edit) {
            edit.user.bEnabled = true;
            edit.user.sName = QStringLiteral("Dew");
            edit.user.sUnit = QStringLiteral("F");
            return true;
        });
        clickEdit(w, 1, W::tbcDisplayParameterEdit);
        // The live view's refreshes go on while the wizard is open.
        for (int poll = 0; poll < 2; ++poll) {
            rig.controller->startOrder(orderUpdateSensorData, liveView.handle());
            // Each refresh is finished before the next starts and before Finish is clicked, so the
            // write does not meet a busy controller. The wait turns the event loop while the
            // wizard stays open.
            quvtest::spinUntil([&] { return !rig.controller->isOrderBusy(); }, 30000);
        }
        w.chkApplySettings->setChecked(true);
        w.btnFinish->click();
    });
    rig.expectAppliedAndSucceeded(result);
    rig.withLogger([](quvsim::SimQUVT2& t2) {
        const quvsim::T2Level& disp = t2.store.channels[1].level[2];
        EXPECT_EQ(std::string(disp.name.begin(), disp.name.begin() + 3), "Dew");
        EXPECT_EQ(disp.unit[0], 'F');
    });
}

TEST(DeviceWizardQUVT2, AShorterNameReadsBackAloneAfterTheSectionClear)
{
    struct Case {
        const char* typed;
        const char* latin1; // the twelve bytes the logger keeps, in the single-byte code page
    };
    // The literal is split after \xFC because a hex escape takes in all hex digits that follow,
    // and the "d" would become part of it. The ten characters of "Keller Süd" are ten bytes here,
    // and two spaces fill them up to twelve.
    const Case cases[] = {{"Cellar north", "Cellar north"}, {"Keller Süd", "Keller S\xFC" "d  "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        T2WizardRig rig;
        // Set before the read. This name has 14 characters, so its last two, "01", lie beyond the
        // twelve bytes a new name covers and would survive if the section were not cleared first.
        rig.withLogger([](quvsim::SimQUVT2& t2) { t2.store.quvName = quvtest::simText<24>("Simulated 1001"); });
        ASSERT_TRUE(rig.readAll());
        const int result = rig.runWizard<W>(orderReadCfgDevice, [&c](W& w) {
            w.txtEdtDeviceName->setText(QString::fromUtf8(c.typed));
            w.chkApplySettings->setChecked(true);
            w.btnFinish->click();
        });
        ASSERT_EQ(result, wrApply);
        // done() returns null when the setup view got no completion, so this has to stop the test
        // before the next line uses the pointer.
        ASSERT_NE(rig.done(), nullptr);
        EXPECT_EQ(rig.done()->kind, kOrderSucceeded);
        // The names section is cleared before the first piece of the name goes out.
        int clearAt = -1;
        int nameAt = -1;
        // runWizard empties the simulator's log at its start, so the commands of the earlier
        // reading are not in it and the positions belong to this write.
        const auto log = rig.sim->log();
        for (int i = 0; i < static_cast<int>(log.size()); ++i) {
            const quvsim::LogEntry& e = log[static_cast<std::size_t>(i)];
            if (e.kind != quvsim::LogEntry::Command)
                continue;
            // The byte that tells this clear from others is looked at only once code and sub-code
            // match. The first match is kept.
            if (e.code() == 2 && e.sub() == 17 && e.bytes[2] == 2 && clearAt < 0)
                clearAt = i;
            // The name goes out in pieces. Keeping the first one makes the comparison strict: the
            // clear must come before all of them.
            if (e.code() == 4 && e.sub() == 13 && nameAt < 0)
                nameAt = i;
        }
        ASSERT_GE(nameAt, 0);
        // Needed beside the order check below, because a clear that was not found leaves -1, which
        // is less than any position and would pass.
        EXPECT_GE(clearAt, 0);
        EXPECT_LT(clearAt, nameAt);
        rig.withLogger([&c](quvsim::SimQUVT2& t2) {
            // The whole 24-byte field is compared: twelve bytes of name and 24 - 12 = 12 spaces,
            // so no rest of the old name can hide behind the new one.
            EXPECT_EQ(std::string(t2.store.quvName.begin(), t2.store.quvName.end()),
                      std::string(c.latin1) + std::string(24 - std::strlen(c.latin1), ' '));
        });
        // A fresh read replaces what the wizard left in the stored model, so the name compared
        // next has come back from the logger, without its padding.
        ASSERT_EQ(rig.run(orderReadCfgDevice).kind, kOrderSucceeded);
        EXPECT_EQ(rig.stored().QUVNAME, QString::fromUtf8(c.typed));
    }
}

TEST(DeviceWizardQUVT2, ALongerNameReadIsShownWholeAndKeptUntilTheUserEditsIt)
{
    T2WizardRig rig;
    rig.withLogger([](quvsim::SimQUVT2& t2) { t2.store.quvName = quvtest::simText<24>("Cold store west wing"); });
    ASSERT_TRUE(rig.readAll());
    const std::string before = rig.loggerState();
    // Answers and records message boxes for both runs. The single box counted at the end therefore
    // also shows that the first run, with its 20-character name left alone, raised none.
    TScopedScriptedQuvDlg boxes;
    int result = rig.runWizard<W>(orderReadCfgDevice, [](W& w) {
        EXPECT_EQ(w.txtEdtDeviceName->text(), QStringLiteral("Cold store west wing"));
        w.chkApplySettings->setChecked(true);
        w.btnFinish->click();
    });
    rig.expectAppliedAndSucceeded(result);
    EXPECT_EQ(rig.loggerState(), before) << "the whole name written back";

    // Edited, the name must fit the logger's twelve characters.
    result = rig.runWizard<W>(orderReadCfgDevice, [](W& w) {
        // 15 characters. The text reaches the check in Finish uncut, so the field does not limit
        // its length when it opened with a longer name.
        w.txtEdtDeviceName->setText(QStringLiteral("Cold store east"));
        w.chkApplySettings->setChecked(true);
        w.btnFinish->click();
        // Finish was refused and the wizard is still open, so the script has to cancel it or the
        // modal run would not end.
        EXPECT_TRUE(w.isVisible());
        w.btnCancel->click();
    });
    EXPECT_EQ(result, wrCancelled);
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].message, QStringLiteral("The logger name may have at most 12 characters."));
    EXPECT_EQ(rig.loggerState(), before);
}

TEST(DeviceWizardQUVT2, ChannelRowsAndTheirPictures)
{
    quvtest::T2ModelRig rig;
    rig.addTask(1, "Air", 4);
    // The first task owns channels 0 to 3 and this one channel 4. With channel 2 disabled and this
    // task hidden, rows 0, 1 and 2 stand for channels 0, 1 and 3, shown as "1", "2" and "4".
    TMTaskQUVT2& hidden = rig.addTask(2, "Service", 1);
    hidden.task_config = 1;
    rig.channel(2).Enabled = false;
    TChannelQUVT2& both = rig.channel(0);
    // After the unit come gain, offset and display format. The three quantities and the channel's
    // Info carry the formats 1, 3, 4 and 2, so the text in the format cell tells which of them was
    // used.
    both.DeviceInfo = {true, QStringLiteral("Temp"), QStringLiteral("C"), 1, 0, 1, 0, 0};
    both.BaseInfo = {true, QStringLiteral("TempB"), QStringLiteral("K"), 1, 273, 3, 0, 0};
    both.DispInfo = {true, QStringLiteral("TempD"), QStringLiteral("F"), 1.8f, 32, 4, 0, 0};
    both.Info.nDispFmt = 2;
    TChannelQUVT2& calibrated = rig.channel(1);
    calibrated.DeviceInfo = {true, QStringLiteral("Hum"), QStringLiteral("%"), 1, 0, 0, 0, 0};
    calibrated.Cal.bEnabled = true;
    TChannelQUVT2& fixed = rig.channel(3);
    fixed.DeviceInfo = {true, QStringLiteral("Acc"), QStringLiteral("g"), 1, 0, 9, 1, 0};
    // Not one of the schemes the box offers. It opens with no selection, and Finish then stores 0
    // instead of keeping the 2.
    rig.live().RTC_RULE = 2;
    TScopedScriptedQuvDlg dialogs;
    std::vector<TQuantityEdit> edits;
    const int result = rig.run<W>(orderReadCfgDevice, [&](W& w) {
        ASSERT_EQ(w.btvChannels->rowCount(), 3) << "a disabled channel and a hidden task's channel have no row";
        EXPECT_EQ(cell(w, 0, W::tbcChannelID), QStringLiteral("1"));
        EXPECT_EQ(cell(w, 1, W::tbcChannelID), QStringLiteral("2"));
        EXPECT_EQ(cell(w, 2, W::tbcChannelID), QStringLiteral("4"));
        EXPECT_EQ(w.cbxRtcRule->currentIndex(), -1) << "an unknown scheme shows no item";
        // Both quantities active: output name and unit, the format of the channel as read.
        EXPECT_EQ(cell(w, 0, W::tbcChannelName), QStringLiteral("TempD"));
        EXPECT_EQ(cell(w, 0, W::tbcUnit), QStringLiteral("F"));
        EXPECT_EQ(cell(w, 0, W::tbcFormat), QStringLiteral("0.00"));
        // The base quantity is enabled, but the active output quantity above it decides what the
        // channel shows, hence the suppressed picture.
        EXPECT_EQ(w.cellPicture(0, W::tbcUserParameter), W::rEdtParameterEnabledSupressed);
        EXPECT_EQ(w.cellPicture(0, W::tbcDisplayParameter), W::rEdtParameterEnabled);
        EXPECT_EQ(cell(w, 1, W::tbcCalibration), LoadLangText(ltYes_345));
        EXPECT_EQ(w.cellPicture(1, W::tbcCalibration), W::rEdtCalibrationEnabled);
        // Calibration blocks the edit of the base quantity, while the output quantity of the same
        // channel stays editable.
        EXPECT_EQ(w.cellPicture(1, W::tbcUserParameterEdit), W::rEdtParameterEditSupressed);
        EXPECT_EQ(w.cellPicture(1, W::tbcDisplayParameterEdit), W::rEdtParameterEdit);
        EXPECT_EQ(w.cellPicture(1, W::tbcUserParameter), W::rEdtParameterDisabled);
        EXPECT_EQ(cell(w, 2, W::tbcCalibration), LoadLangText(ltNotEditable));
        EXPECT_EQ(w.cellPicture(2, W::tbcCalibration), W::rEdtCalibrationNotPossible);
        EXPECT_EQ(w.cellPicture(2, W::tbcUserParameterEdit), W::rEdtParameterEdit);
        // 9 is binary 1001, and its low three bits give 1, one decimal place.
        EXPECT_EQ(cell(w, 2, W::tbcFormat), QStringLiteral("0.0")) << "format 9 shows its low bits";

        // The request is copied before it is changed, so edits holds what the wizard passed in.
        // The fields are changed even when the dialog is then cancelled, which shows that the
        // wizard discards them.
        w.setQuantityEditor([&](TQuantityEdit& edit) {
            edits.push_back(edit);
            edit.user.nDispFmt = 9;
            edit.user.bEnabled = true;
            edit.user.sName = QStringLiteral("New");
            return edit.channel != 3; // the dialog is cancelled for channel 4
        });
        // The editor is not called here. That is why two edits and one warning are counted after
        // three clicks.
        clickEdit(w, 1, W::tbcUserParameterEdit); // calibrated: only the warning
        clickEdit(w, 0, W::tbcDisplayParameterEdit);
        EXPECT_EQ(cell(w, 0, W::tbcFormat), QStringLiteral("0.00")) << "still the channel's format as read";
        // Row 2 is channel index 3, the one for which the editor returns false, so the cell keeps
        // the logger's own name.
        clickEdit(w, 2, W::tbcUserParameterEdit);
        EXPECT_EQ(cell(w, 2, W::tbcChannelName), QStringLiteral("Acc"));
        w.btnFinish->click();
    });
    // With neither writing nor saving chosen, Finish copies the edits to the stored model and
    // starts no order, which this rig without a logger depends on.
    EXPECT_EQ(result, wrKeptInMemory);
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].type, mtWarning);
    EXPECT_EQ(dialogs->shown[0].message, LoadLangText(ltThisChannelHasBeenAdjusted));
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[0].mode, 1);
    // An output edit gets the base quantity when that is enabled. A base edit gets the logger's
    // own quantity, "Acc" in the second request.
    EXPECT_EQ(edits[0].base.sName, QStringLiteral("TempB")) << "the output is built on the active base";
    EXPECT_EQ(edits[0].user.sName, QStringLiteral("TempD"));
    EXPECT_EQ(edits[1].mode, 0);
    EXPECT_EQ(edits[1].base.sName, QStringLiteral("Acc"));
    const auto& stored = dynamic_cast<const TChannelQUVT2&>(rig.stored().Channels()[0]);
    EXPECT_EQ(stored.DispInfo.nDispFmt, 1) << "only the low three bits";
    EXPECT_EQ(stored.DispInfo.sName, QStringLiteral("New"));
    EXPECT_FALSE(dynamic_cast<const TChannelQUVT2&>(rig.stored().Channels()[3]).BaseInfo.bEnabled)
        << "a cancelled dialog changes nothing";
    EXPECT_EQ(rig.stored().RTC_RULE, 0);
}

TEST(DeviceWizardQUVT2, NameFinishChoicesAndTheSkipSetting)
{
    struct Case { bool write, save; int result; };
    // The two boxes are independent, and each pair has its own result. The section's enqWrite and
    // enqSave follow them one to one, while isChanged is set in all four cases.
    const Case cases[] = {
        {true, true, wrApplyAndStore}, {true, false, wrApply}, {false, true, wrStore}, {false, false, wrKeptInMemory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        quvtest::T2ModelRig rig;
        rig.addTask(1, "Air", 1);
        rig.live().QUVNAME = QStringLiteral("Shelf");
        const int result = rig.run<W>(orderReadCfgDevice, [&](W& w) {
            EXPECT_EQ(w.txtEdtDeviceName->maxLength(), 12);
            // The field opened with a short name and so limits its text to twelve characters:
            // setText cuts this to "A name longe", and Finish has nothing to refuse.
            w.txtEdtDeviceName->setText(QStringLiteral("A name longer than twelve"));
            w.chkApplySettings->setChecked(c.write);
            w.chkSaveSettings->setChecked(c.save);
            w.btnFinish->click();
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(rig.stored().QUVNAME, QStringLiteral("A name longe"));
        EXPECT_EQ(rig.section(orderReadCfgDevice).enqWrite, c.write);
        EXPECT_EQ(rig.section(orderReadCfgDevice).enqSave, c.save);
        EXPECT_TRUE(rig.section(orderReadCfgDevice).isChanged);
    }
    // The start page is skipped as the setting says; Finish writes the box back.
    QTemporaryDir home;
    // The settings are global to the program. A file in the temporary directory keeps the test
    // away from real ones, and the flag must be set before the wizard opens, as it decides the
    // first page.
    AppSettings = TBaseApplicationSettings::create<TApplicationSettings>(home.filePath("settings.ini"));
    AppSettings->setDeviceSettingsSkipFirstPage(true);
    {
        quvtest::T2ModelRig rig;
        rig.run<W>(orderReadCfgDevice, [](W& w) {
            EXPECT_EQ(w.currentPageIndex(), W::wzpBasicSettingsGeneral);
            EXPECT_TRUE(w.chkSkipFirstPage->isChecked());
            w.chkSkipFirstPage->setChecked(false);
            w.btnFinish->click();
        });
        EXPECT_FALSE(AppSettings->DeviceSettingsSkipFirstPage());
    }
    // Dropped before the temporary directory goes, and so that the wizards opened afterwards do
    // not see these settings.
    AppSettings.reset();

    // Cancel: stored and section as they were.
    quvtest::T2ModelRig rig;
    rig.live().QUVNAME = QStringLiteral("Shelf");
    const int result = rig.run<W>(orderReadCfgDevice, [](W& w) {
        w.txtEdtDeviceName->setText(QStringLiteral("Other"));
        w.btnCancel->click();
    });
    EXPECT_EQ(result, wrCancelled);
    // The name was put in the live model alone, so the stored one is not expected to hold "Shelf",
    // just not the cancelled text.
    EXPECT_NE(rig.stored().QUVNAME, QStringLiteral("Other"));
    EXPECT_FALSE(rig.section(orderReadCfgDevice).isChanged);
}

TEST(DeviceWizardQUVT2, TheClassReferencesOpenTheWizardsOnTheSection)
{
    // What a setup view hands to StartWizardForCfgSection: the wizard is created, shown on the
    // section and freed; Cancel starts no order.
    quvtest::T2ModelRig rig;
    rig.addTask(1, "Air", 1);
    int shown = 0;
    // StartWizardForCfgSection blocks until the wizard closes and takes no script here, so a timer
    // running inside the modal loop has to find the wizard and close it.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* wizard = dynamic_cast<TBaseWizard*>(QApplication::activeModalWidget());
        // The timer may fire before a wizard is up. Such a tick is passed over, and the next one
        // tries again.
        if (!wizard)
            return;
        // Counted before the section check, so 1 means the device wizard and 2 the record wizard.
        ++shown;
        EXPECT_EQ(wizard->CfgSection(), &rig.section(shown == 1 ? orderReadCfgDevice : orderReadCfgRecord));
        wizard->btnCancel->click();
    });
    timer.start(5);
    // The reference needs a quantity editor, but no edit button is clicked. One that cancels is
    // enough.
    EXPECT_EQ(rig.controller->StartWizardForCfgSection(DeviceWizardQUVT2Ref([](TQuantityEdit&) { return false; }),
                                                       rig.section(orderReadCfgDevice)),
              wrCancelled);
    EXPECT_EQ(rig.controller->StartWizardForCfgSection(CfgWizardRef<TWizardSettingsRecordQUVT2>(),
                                                       rig.section(orderReadCfgRecord)),
              wrCancelled);
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(rig.controller->isOrderBusy());
}

// With QUV_SHOTS_DIR set, saves pictures of every page (support/Shots.h).
TEST(DeviceWizardQUVT2, Screenshots)
{
    // Comes first so that an ordinary run skips before a simulated logger is started.
    QUV_SHOTS_OR_SKIP();
    T2WizardRig rig(true);
    ASSERT_TRUE(rig.readAll());
    // Each wizard run is cancelled after its last page, so taking the pictures writes nothing to
    // the logger.
    rig.saveShots<W>(orderReadCfgDevice, QStringLiteral("t2-device-wizard"));
}
