// ctest-label: setup sim
// The setup view of a second-family logger with a WLAN module on the simulated logger: it reads
// the sections, shows only the WLAN connection test, writes an edited section (the simulator's
// memory says what arrived), asks to stop a running recording before it writes, and its tile
// shows what the logger reports. The device wizard is a stand-in that returns a result code a
// wizard can give.
#include "setup/N4SetupSupport.h"
#include "control/ControlTestSupport.h"
#include "support/ScopedTimeZone.h"

#include "control/uControllerQUVN4.h"
#include "control/uQUVN4.h"
#include "core/uLangText.h"
#include "core/ubQuvID.h"
#include "core/ucQuvDlg.h"
#include "setup/uFrameDataloggerQUVN4.h"
#include "setup/uSetupClasses.h"
#include "setup/uViewSetupQUVN4.h"
#include "setup/wizards/uWizardApplySettings.h"
#include "sim/SimQUVN4.h"

#include <QAction>

using namespace quv;
using quvtest::Message;
using quvtest::padded;
using quvtest::spinUntil;
using quvtest::whenModal;

namespace {

// The tests drive the setup view of a simulated logger through its buttons or through orders
// started directly, wait until the controller is idle, and then compare the widgets, the
// controller's copies and section flags, and the simulator's own memory. The fixture starts the
// simulator, takes its controller, builds view and tile in one window and reads the initial
// information before a test body runs. Answers to message boxes and callbacks for modal wizards
// are put in place before the click that needs them, since trigger() comes back only after the
// order queue is empty.
constexpr std::uint32_t kSerial = 8150;

// The device wizard stand-in renames the logger and asks for a write.
class ScriptedViewSetupQUVN4 : public TViewSetupQUVN4 {
public:
    using TViewSetupQUVN4::TViewSetupQUVN4;
    int wizardsShown = 0;

protected:
    // Only orderReadCfgDevice gets the scripted wizard; other orders keep the wizards of the base
    // class.
    TCfgWizardRef cfgWizardOf(TOrder order) const override
    {
        if (order != orderReadCfgDevice)
            return TViewSetupQUVN4::cfgWizardOf(order);
        // The override is const but its wizard has to count its calls, so the returned function
        // keeps a non-const pointer to the view. The view must therefore outlive that function.
        auto* self = const_cast<ScriptedViewSetupQUVN4*>(this);
        return [self](TController& controller, TSection& section) {
            ++self->wizardsShown;
            controller.QUVWork()->QUVNAME = QStringLiteral("Pump house");
            // The new name goes through the working copy into the stored one, so both agree before
            // the write is asked for.
            controller.QUVStored()->copyFrom(*controller.QUVWork());
            section.isChanged = true;
            section.enqWrite = true;
            return 111111;
        };
    }
};

class SetupViewQUVN4Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(quvtest::startSimQUVN4(sim, n4, kSerial, 2));
        controller = quvtest::controllerOfSimQUVN4(*sim, kSerial);
        ASSERT_NE(controller, nullptr);

        window = std::make_unique<QWidget>();
        QObject* tileFrame = nullptr;
        view = quvtest::setupFramesOf<ScriptedViewSetupQUVN4>(*window, *controller, tileFrame);
        tile = dynamic_cast<TFrameDataloggerQUVN4*>(tileFrame);
        ASSERT_NE(tile, nullptr);
        run(orderReadInitialInfo);
        view->updateView(viewACTIVATE);
        ASSERT_TRUE(spinUntil([&] { return view->GUIInitialized(); }));
    }
    void TearDown() override
    {
        // A running order still holds the view's window handle, so it has to end before the window
        // goes. The controllers are cleared last because view and tile were built on one of them.
        spinUntil([&] { return !controller->isOrderBusy(); });
        window.reset();
        ControllerList().clear();
    }
    void run(TOrder order)
    {
        controller->startOrder(order, view ? view->Handle() : 0);
        waitIdle();
    }
    void waitIdle()
    {
        // Both conditions count: between two orders the controller can be idle while the next one
        // still waits in the queue. ASSERT_TRUE leaves only this helper, so after a timeout the
        // calling test runs on with the failure recorded.
        ASSERT_TRUE(spinUntil([&] { return !controller->isOrderBusy() && controller->queuedOrderCount() == 0; }, 60000));
        quvtest::spinFor(20);
    }
    void trigger(QAction* action)
    {
        action->trigger();
        waitIdle();
    }
    TSection& section(int index) { return *controller->Sections().getItem(index); }
    // Runs fn on the simulated logger while the simulator's mutex is held. The plain auto return
    // type copies the result, so no reference into the simulator's memory leaves the lock.
    template <class Fn>
    auto withLogger(Fn fn)
    {
        std::lock_guard<std::recursive_mutex> lock(sim->mutex());
        return fn(*n4);
    }

    std::vector<Message> log;
    // The hooks write into log, so log must be declared before them and is destroyed after them.
    quvtest::HookScope hooks{log};
    TScopedScriptedQuvDlg boxes;
    std::unique_ptr<quvsim::SimLogger> sim;
    std::unique_ptr<quvsim::SimQUVN4> n4;
    TControllerQUVN4* controller = nullptr;
    std::unique_ptr<QWidget> window;
    ScriptedViewSetupQUVN4* view = nullptr;
    TFrameDataloggerQUVN4* tile = nullptr;
};

TEST_F(SetupViewQUVN4Test, ReadsItsSectionsAndOffersTheWLANTestOnly)
{
    EXPECT_TRUE(controller->QUV()->hasWLAN());
    EXPECT_TRUE(view->btnConfQUVWiFiSetup->isVisible());
    EXPECT_FALSE(view->btnConfQUVBLEOnePageSetup->isVisible());

    trigger(view->btnConfQUVLoadFromDevice);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(section(i).isRead) << i;
    EXPECT_EQ(controller->QUVStored()->QUVNAME, QStringLiteral("Boiler room"));
    EXPECT_EQ(controller->QUVStored()->Channels().Count(), 2);
    // Freshly read sections hold no change, so there is nothing to apply.
    EXPECT_FALSE(view->btnConfQUVApplyAll->isEnabled());
}

TEST_F(SetupViewQUVN4Test, DeviceWizardsWriteReachesTheLogger)
{
    trigger(view->btnConfDevice);
    EXPECT_EQ(view->wizardsShown, 1);
    EXPECT_TRUE(section(0).isRead);
    // The name is compared as a whole field: the 10 characters of "Pump house" filled up to 24.
    EXPECT_EQ(withLogger([](quvsim::SimQUVN4& s) { return s.store.quvName; }), padded<24>("Pump house"));
    EXPECT_FALSE(section(0).isChanged);
    EXPECT_FALSE(view->btnConfQUVApplyAll->isEnabled());
    // Passes when the panel is hidden. isHidden() looks at the panel's own state, whereas
    // isVisible() would also be false because of a hidden parent.
    EXPECT_FALSE(!view->pnlTemporaryConfigChanged->isHidden());
}

TEST_F(SetupViewQUVN4Test, ApplyWhileRecordingStopsTheLoggerFirst)
{
    trigger(view->btnConfQUVLoadFromDevice);
    // This changes the simulator only; the controller learns of the recording with the next order,
    // hence the second load.
    withLogger([](quvsim::SimQUVN4& s) { s.recCtrl = 0x02; });
    trigger(view->btnConfQUVLoadFromDevice); // every order's state refresh sees the recording
    ASSERT_TRUE(controller->isRecordRunning());
    // The flag is set behind the view's back, so updateView must follow for the Apply button to
    // take notice of it.
    section(1).isChanged = true;
    view->updateView(viewUPDATE);

    boxes->answer(mrYes);
    bool offered = false;
    whenModal<TWizardApplySettings>([&](TWizardApplySettings& w) {
        offered = true;
        w.checkBoxes()[0]->setChecked(true);
        w.btnFinish->click();
    });
    trigger(view->btnConfQUVApplyAll);
    ASSERT_FALSE(boxes->shown.empty());
    EXPECT_EQ(boxes->shown[0].title, QStringLiteral("Stop recording?"));
    EXPECT_TRUE(offered); // the sections were chosen once the logger had stopped
    // Both low bits must be clear: 0x02 was set above for the recording, and 0x01 is the armed
    // state used in the last test.
    EXPECT_EQ(withLogger([](quvsim::SimQUVN4& s) { return s.recCtrl & 0x03; }), 0);
    EXPECT_FALSE(section(1).isChanged);
    EXPECT_FALSE(view->btnConfQUVApplyAll->isEnabled());
}

TEST_F(SetupViewQUVN4Test, ApplyOfAStartTimeInTheSpringGapIsRefusedWithAMessageBeforeAnythingIsWritten)
{
    // The zone must stay in force for the whole test, because 02:30 on that day is missing only
    // where the clocks jump from 02:00 to 03:00.
    const quvtest::ScopedTimeZone berlin("Europe/Berlin");
    trigger(view->btnConfQUVLoadFromDevice);
    // What a configuration file may hold: 02:30 on 2027-03-28, which the clocks skip.
    controller->QUVStored()->REC_STARTMODE = 2;
    controller->QUVStored()->REC_STARTTIME = EncodeDateTime(2027, 3, 28, 2, 30);
    section(1).isChanged = true;
    view->updateView(viewUPDATE);
    const std::uint32_t before = withLogger([](quvsim::SimQUVN4& s) { return s.store.rtcStart; });
    // The count is taken after the load, so that only requests sent by the Apply click could raise
    // it.
    const int clears = quvtest::countRequests(*sim, 2, 17);
    whenModal<TWizardApplySettings>([&](TWizardApplySettings& w) {
        for (auto* box : w.checkBoxes())
            box->setChecked(true);
        w.btnFinish->click();
    });
    trigger(view->btnConfQUVApplyAll);
    ASSERT_FALSE(boxes->shown.empty());
    EXPECT_EQ(boxes->shown.back().message,
              FillPlaceholders(LoadLangText(ltTheTimeCannotBeSentSkipped), {FormatDateTimeByIndex(0, EncodeDateTime(2027, 3, 28, 2, 30))}));
    EXPECT_EQ(quvtest::countRequests(*sim, 2, 17), clears) << "no section cleared";
    EXPECT_EQ(withLogger([](quvsim::SimQUVN4& s) { return s.store.rtcStart; }), before);
    EXPECT_TRUE(section(1).isChanged) << "the change stays to be mended";
}

TEST_F(SetupViewQUVN4Test, TileShowsTheFreeMemoryConfigTimeAndStateTheLoggerReports)
{
    // 30 % of the memory filled and no configuration time ever written.
    withLogger([](quvsim::SimQUVN4& s) {
        // The tile shows the free part, so 30 filled gives 100 - 30 = 70%. The zero configuration
        // time comes out as "---".
        s.recCap = 30;
        s.store.cfgTime = 0;
        s.store.startMode = 0;
    });
    run(orderUpdateLoggerState);
    // The order refreshes what the controller knows; the tile's lines are brought up to date by
    // this separate call.
    tile->updateStatusLines();
    EXPECT_EQ(tile->lblStatusLine1->formattedText(), QStringLiteral("[B]Free memory:[/B] 70%"));
    EXPECT_EQ(tile->lblStatusLine2->formattedText(), QStringLiteral("[B]Config:[/B] ---"));

    // An immediate start leaves a logger armed until its first measurement; the simulated one
    // measures at once, so it is held at that moment.
    run(orderStart);
    // Clears 0x02, sets 0x01 and keeps the other bits, so 0x02 becomes 0x01.
    withLogger([](quvsim::SimQUVN4& s) { s.recCtrl = static_cast<std::uint8_t>((s.recCtrl & ~0x02) | 0x01); });
    run(orderUpdateLoggerState);
    // Makes sure the simulator has not moved on from the armed state during the order, as the tile
    // checks below depend on it.
    ASSERT_EQ(withLogger([](quvsim::SimQUVN4& s) { return s.recCtrl & 0x03; }), 0x01);
    tile->updateStatusLines();
    EXPECT_EQ(tile->recordStatus(), 3);
    EXPECT_EQ(tile->lblRecordStatus->text(), LoadLangText(ltArmed));
    EXPECT_TRUE(tile->lblStatusLine3->formattedText().isEmpty());
}

} // namespace
