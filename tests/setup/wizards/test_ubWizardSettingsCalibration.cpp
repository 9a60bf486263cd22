// ctest-label: setup calibration wizard
// The calibration wizards of both families: which channels get a row, what the rows show, the
// edit button's dialog changing one row, and what Finish and Cancel leave behind.
#include "support/Shots.h"
#include "control/uControllerQUVN4.h"
#include "control/uControllerQUVT2.h"
#include "control/uQUVN4.h"
#include "control/uQUVT2.h"
#include "core/uLangText.h"
#include "core/ubSections.h"
#include "setup/quvn4/uWizardSettingsCalibrationQUVN4.h"
#include "setup/quvt2/uWizardSettingsCalibrationQUVT2.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace quv;

namespace {

using Col = TWizardSettingsCalibration::Column;

// Acts on the wizard once it is shown, and on a calibration dialog whenever one is shown over it
// (a second timer: a timer does not fire again while its own handler runs a modal loop).
void whenShown(QWidget& wizard, std::function<void()> act, std::function<void(TfrmChannelCalBase&)> onDialog = {})
{
    // The wizard is both the parent and the context of the timer, so the timer ends with it and
    // the handler cannot run on a destroyed wizard.
    auto* timer = new QTimer(&wizard);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, &wizard, [timer, &wizard, act] {
        // The timer is started before the modal call shows the wizard, so early ticks find it
        // hidden and wait for the next one.
        if (!wizard.isVisible())
            return;
        // Stopped before act runs, so that act happens once, even though it may open a dialog
        // whose own event loop keeps timers going.
        timer->stop();
        act();
    });
    timer->start();
    if (!onDialog)
        return;
    // Keeps ticking as long as the wizard lives. While the wizard itself is the active modal
    // widget the cast gives null and nothing happens. The handler has to close the dialog it gets,
    // or it is called again on the next tick.
    auto* dialogs = new QTimer(&wizard);
    dialogs->setInterval(5);
    QObject::connect(dialogs, &QTimer::timeout, &wizard, [onDialog] {
        if (auto* dialog = dynamic_cast<TfrmChannelCalBase*>(QApplication::activeModalWidget()))
            onDialog(*dialog);
    });
    dialogs->start();
}

// Builds a controller with one channel for each function passed in and hands it to the global
// list. The returned pointer does not own the controller; it is good until the list is cleared.
template <class Controller, class Channel>
Controller* addController(std::vector<std::function<void(Channel&)>> channels)
{
    auto owner = TBaseController::create<Controller>(false);
    Controller* c = owner.get();
    auto* live = dynamic_cast<TQUV*>(c->QUV());
    for (const auto& fill : channels) {
        auto* ch = live->Channels().template addNew<Channel>();
        ch->Enabled = true;
        ch->MTaskNo = 0;
        // The channel has already been added when the count is read, so the first one is named T1.
        ch->DeviceInfo.sName = QStringLiteral("T%1").arg(live->Channels().Count());
        ch->DeviceInfo.sUnit = QStringLiteral("°C");
        ch->DeviceInfo.nDispFmt = 1;
        ch->bCalAllowed = true;
        // Runs after the defaults, so a test states only what differs from an enabled channel of
        // task 0 that may be calibrated.
        fill(*ch);
    }
    ControllerList().add(std::move(owner));
    return c;
}

// Tests call column to compare a whole grid column at once. It leaves out hidden rows unless asked
// for them, which tells a filtered row from one that was not made at all.
class CalibrationWizardTest : public ::testing::Test {
protected:
    void TearDown() override { ControllerList().clear(); }
    static QStringList column(const QTableWidget& grid, int col, bool visibleOnly = true)
    {
        QStringList texts;
        for (int r = 0; r < grid.rowCount(); ++r)
            if (!visibleOnly || !grid.isRowHidden(r))
                texts << grid.item(r, col)->text();
        return texts;
    }
};

} // namespace

TEST_F(CalibrationWizardTest, FirstFamilyRowsAndTheirTexts)
{
    // Seven channels, numbered from 1. Channel 3 is disabled, 4 has a flex type and 5 belongs to a
    // hidden task, so they get no row. Channel 6 gets a row that is hidden. Channel 7 names a task
    // that does not exist and is shown all the same.
    auto* c = addController<TControllerQUVT2, TChannelQUVT2>({
        [](TChannelQUVT2& ch) { ch.Cal = {true, 25.1F, 24.9F, 80, 79}; },
        [](TChannelQUVT2& ch) { ch.DispInfo = {true, QStringLiteral("Humidity out"), QStringLiteral("%")};
                                ch.BaseInfo = {true, QStringLiteral("Base"), QStringLiteral("V")}; },
        [](TChannelQUVT2& ch) { ch.Enabled = false; },
        [](TChannelQUVT2& ch) { ch.FlexChannelType = 1; },
        [](TChannelQUVT2& ch) { ch.MTaskNo = 1; },        // its task is hidden
        [](TChannelQUVT2& ch) { ch.DeviceInfo.nOption = 3; },
        [](TChannelQUVT2& ch) { ch.MTaskNo = 40; },       // a task number past the list
    });
    auto* live = dynamic_cast<TQUVT2*>(c->QUV());
    live->Tasks().addNew<TMTaskQUVT2>();
    // The second task, index 1, is the hidden one that channel 5 points to.
    live->Tasks().addNew<TMTaskQUVT2>()->task_config = 1;
    TSection* section = c->Sections().getItem(2);
    auto wizard = TBaseWizard::create<TWizardSettingsCalibrationQUVT2>(nullptr, nullptr);
    whenShown(*wizard, [&] {
        const QTableWidget& grid = *wizard->btvChannels;
        EXPECT_EQ(column(grid, Col::tbcChannelID), (QStringList{"1", "2", "7"}));
        EXPECT_EQ(column(grid, Col::tbcChannelID, false), (QStringList{"1", "2", "6", "7"}))
            << "the channel that cannot be calibrated is filtered out";
        EXPECT_EQ(grid.item(1, Col::tbcChannelName)->text(), QStringLiteral("Humidity out"));
        // The unit comes from BaseInfo although DispInfo has one too, while the name in the same
        // row comes from DispInfo.
        EXPECT_EQ(grid.item(1, Col::tbcUnit)->text(), QStringLiteral("V"));
        // The single-precision value 25.1 is widened to double and shown with 15 significant
        // digits, which brings out its rounding.
        EXPECT_EQ(grid.item(0, Col::tbcP1S)->text(), QStringLiteral("25.1000003814697"));
        EXPECT_EQ(grid.item(0, Col::tbcCalibration)->text(), QStringLiteral("yes"));
        EXPECT_EQ(grid.item(1, Col::tbcCalibration)->text(), QStringLiteral("no"));
        // Row indexes count hidden rows too: row 2 is channel 6, the filtered one, and its values
        // read as dashes.
        EXPECT_EQ(grid.item(2, Col::tbcP2I)->text(), QStringLiteral("---"));
        wizard->showPage(2);
        wizard->chkApplySettings->setChecked(true);
        wizard->chkSaveSettings->setChecked(true);
        wizard->btnFinish->click();
    });
    // The result tells the caller what was ticked: write and save together give this value, while
    // the second-family test below covers the other three combinations.
    EXPECT_EQ(wizard->ShowModalQuvCfg(c, section), 444444);
    EXPECT_TRUE(section->isChanged && section->enqWrite && section->enqSave);
    EXPECT_GT(section->ChangedTime, 0);
}

TEST_F(CalibrationWizardTest, EditButtonConfirmedChangesItsRowCancelChangesNothing)
{
    auto* c = addController<TControllerQUVT2, TChannelQUVT2>({
        [](TChannelQUVT2& ch) { ch.Cal = {false, 1, 2, 3, 4}; },
        [](TChannelQUVT2& ch) { ch.Cal = {false, 5, 6, 7, 8}; },
    });
    dynamic_cast<TQUVT2*>(c->QUV())->Tasks().addNew<TMTaskQUVT2>();
    // Copied once the channels are filled, so the stored model holds both of them and can be
    // compared after the cancel.
    c->QUVStored()->copyFrom(*c->QUV());
    TSection* section = c->Sections().getItem(2);
    auto wizard = TBaseWizard::create<TWizardSettingsCalibrationQUVT2>(nullptr, nullptr);
    int dialogs = 0;
    whenShown(
        *wizard,
        [&] {
            wizard->showPage(1);
            // Returns only after the dialog has closed. The second timer of whenShown drives the
            // dialog meanwhile, so the row can be checked on the next line.
            wizard->rEdtParameterEditPropertiesButtonClick(1); // confirmed below
            EXPECT_EQ(wizard->btvChannels->item(1, Col::tbcP1S)->text(), QStringLiteral("9.5"));
            EXPECT_EQ(wizard->btvChannels->item(1, Col::tbcCalibration)->text(), QStringLiteral("yes"));
            EXPECT_EQ(wizard->btvChannels->item(0, Col::tbcCalibration)->text(), QStringLiteral("no"));
            wizard->rEdtParameterEditPropertiesButtonClick(0); // cancelled below
            EXPECT_EQ(wizard->btvChannels->item(0, Col::tbcP1S)->text(), QStringLiteral("1"));
            wizard->btnCancel->click();
        },
        [&](TfrmChannelCalBase& dialog) {
            // The first dialog belongs to row 1 and is confirmed, the second to row 0 and is
            // cancelled.
            if (++dialogs == 1) {
                dialog.medA1L_out->setText(QStringLiteral("9.5"));
                dialog.chkUserCal->setChecked(true);
                dialog.btnOK->click();
            } else {
                dialog.medA1L_out->setText(QStringLiteral("42"));
                dialog.btnCancel->click();
            }
        });
    EXPECT_EQ(wizard->ShowModalQuvCfg(c, section), 2);
    EXPECT_EQ(dialogs, 2);
    const auto& stored = *dynamic_cast<TChannelQUVT2*>(dynamic_cast<TQUVT2*>(c->QUVStored())->Channels().getItem(1));
    EXPECT_FALSE(stored.Cal.bEnabled) << "cancel leaves the stored model";
    EXPECT_FALSE(section->isChanged || section->enqWrite || section->enqSave);
    // Cancelling the wizard does not take the confirmed dialog back out of the work model; only
    // the stored model and the section flags stay as they were.
    const auto& work = *dynamic_cast<TChannelQUVT2*>(dynamic_cast<TQUVT2*>(c->QUVWork())->Channels().getItem(1));
    EXPECT_TRUE(work.Cal.bEnabled) << "a confirmed dialog wrote the work model at once";
}

TEST_F(CalibrationWizardTest, SecondFamilyListsByChannelAloneAndFinishResults)
{
    // No tasks are added at all, so the task number 55 points nowhere and the channel is still
    // listed. Only the flex type takes a channel out, here the second.
    auto* c = addController<TControllerQUVN4, TChannelQUVN4>({
        [](TChannelQUVN4& ch) { ch.MTaskNo = 55; },  // the task plays no part
        [](TChannelQUVN4& ch) { ch.FlexChannelType = 2; },
        [](TChannelQUVN4&) {},
    });
    TSection* section = c->Sections().getItem(2);
    struct Case {
        bool write, save;
        int result;
    };
    // The passes share one section. The second starts with enqWrite still set by the first and
    // must end with it false, so Finish has to assign the flag and not just raise it.
    for (const Case& k : {Case{true, false, 111111}, Case{false, true, 222222}, Case{false, false, 1}}) {
        auto wizard = TBaseWizard::create<TWizardSettingsCalibrationQUVN4>(nullptr, nullptr);
        whenShown(*wizard, [&] {
            EXPECT_EQ(column(*wizard->btvChannels, Col::tbcChannelID), (QStringList{"1", "3"}));
            wizard->chkApplySettings->setChecked(k.write);
            wizard->chkSaveSettings->setChecked(k.save);
            wizard->btnFinish->click();
        });
        EXPECT_EQ(wizard->ShowModalQuvCfg(c, section), k.result);
        EXPECT_EQ(section->enqWrite, k.write);
    }
}

// With QUV_SHOTS_DIR set, saves pictures of the dialog and both wizards (support/Shots.h).
TEST_F(CalibrationWizardTest, Screenshots)
{
    QUV_SHOTS_OR_SKIP();
    for (const int language : quvtest::shotLanguages()) {
        // Switched before the controller and the wizard are made, so both are built under the
        // language the picture is named for.
        SetLanguage(language);
        auto* c = addController<TControllerQUVT2, TChannelQUVT2>({
            [](TChannelQUVT2& ch) { ch.Cal = {true, 0, 0.2F, 100, 99.6F}; },
            [](TChannelQUVT2& ch) { ch.DeviceInfo.sName = QStringLiteral("Humidity");
                                    ch.DeviceInfo.sUnit = QStringLiteral("%rH"); },
            [](TChannelQUVT2& ch) { ch.DeviceInfo.nOption = 1; },
        });
        dynamic_cast<TQUVT2*>(c->QUV())->Tasks().addNew<TMTaskQUVT2>();
        auto wizard = TBaseWizard::create<TWizardSettingsCalibrationQUVT2>(nullptr, nullptr);
        whenShown(
            *wizard,
            [&] {
                for (int page = 0; page < 3; ++page) {
                    wizard->showPage(page);
                    // Lets the page just shown lay itself out and paint before the picture is
                    // taken.
                    QCoreApplication::processEvents();
                    quvtest::saveShot(*wizard, QStringLiteral("calibration-wizard"), QString::number(page), language);
                }
                wizard->showPage(1);
                // Opens the dialog for its picture; the dialog handler below saves it and cancels,
                // which lets this call return.
                wizard->rEdtParameterEditPropertiesButtonClick(0);
                wizard->btnCancel->click();
            },
            [&](TfrmChannelCalBase& dialog) {
                QCoreApplication::processEvents();
                quvtest::saveShot(dialog, QStringLiteral("calibration-dialog"), QString(), language);
                dialog.btnCancel->click();
            });
        wizard->ShowModalQuvCfg(c, c->Sections().getItem(2));
        // Each language starts with an empty list, so the controllers of earlier passes do not
        // pile up.
        ControllerList().clear();
    }
    // The loop leaves the last language set and the fixture does not reset it.
    SetLanguage(langEnglish);
}
