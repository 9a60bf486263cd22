// ctest-label: setup sim
// The BLE connection test of a second-family logger, opened from the setup view against the
// simulated logger, whose BLE module advertises once switched on. The password that arrives is
// read back from the simulator's settings (four characters, the first in the low byte); the order
// of the module commands comes from the simulator's request log. A password the logger cannot
// take (more than four characters, or one of more than one byte) is refused before anything is
// written; failures (silent or noisy logger, a pulled
// logger) are reported in the window, and closing it while its order runs leaves the controller
// free.
#include "setup/quvn4/N4ConnectionTestRig.h"

#include "setup/quvn4/uWizardSetupBLEQUVN4.h"

#include <QGroupBox>
#include <QToolButton>

using namespace quv;
using quvtest::spinFor;
using quvtest::spinUntil;
using W = TWizardSetupBLEQUVN4;

namespace {

class BLEConnectionTest : public quvtest::N4ConnectionTestRig {
protected:
    void SetUp() override
    {
        start(1);
        withLogger([](quvsim::SimQUVN4& s) { s.bleAdvertisesOnStart = true; });
    }
    bool open(const std::function<void(W&)>& drive) { return runTest<W>(view->btnConfQUVBLEOnePageSetup, drive); }
    static bool controlsEnabled(const W& w)
    {
        return w.btnStartKE->isEnabled() && w.btnStopKE->isEnabled() && w.btnApplyKE->isEnabled()
            && w.edtBLEPwd->isEnabled();
    }
    // The module commands since the log was cleared: "W" a password write, then the 2/40 codes.
    std::string moduleCommands() const
    {
        std::string trace;
        for (const auto& c : sim->commands()) {
            if (c.code() == 4 && c.sub() == 80 && c.bytes[2] == 3)
                trace += "W";
            if (c.code() == 2 && c.sub() == 40)
                trace += std::to_string(c.bytes[2]);
        }
        return trace;
    }
};

TEST_F(BLEConnectionTest, WriteSendsThePasswordThenStartsTheModuleAndShowsItsState)
{
    EXPECT_TRUE(view->btnConfQUVBLEOnePageSetup->isVisible());
    EXPECT_FALSE(view->btnConfQUVWiFiSetup->isVisible());
    controller->startOrder(orderReadAllSections, view->Handle());
    waitIdle();
    controller->QUVStored()->QUVNAME = QStringLiteral("Not applied yet");
    ASSERT_TRUE(open([&](W& w) {
        EXPECT_EQ(w.edtBLEPwd->text(), QStringLiteral("9517"));
        EXPECT_EQ(w.edtBLEPwd->echoMode(), QLineEdit::Password);
        w.btnSeePassword->pressed();
        EXPECT_EQ(w.edtBLEPwd->echoMode(), QLineEdit::Normal);
        w.btnSeePassword->released();
        EXPECT_EQ(w.edtBLEPwd->echoMode(), QLineEdit::Password);
        EXPECT_EQ(w.edtKEBLEState->text(), QStringLiteral("Inactive "));

        sim->clearLog();
        w.edtBLEPwd->setText(QStringLiteral("4711"));
        w.btnApplyKE->click();
        EXPECT_FALSE(controlsEnabled(w));
        waitIdle();
        spinFor(20);
        EXPECT_EQ(moduleCommands(), "W10") << "written, switched on, asked";
        EXPECT_TRUE(controlsEnabled(w));
        EXPECT_EQ(w.edtKEBLEState->text(), QStringLiteral("Advertising"));
        EXPECT_EQ(w.edtKEBLEModul->text(), QStringLiteral("1"));
        EXPECT_EQ(w.edtKEBLEStateCode->text(), QStringLiteral("2 : 0"));

        clickAndWait(w.btnStopKE);
        EXPECT_EQ(w.edtKEBLEState->text(), QStringLiteral("Inactive "));
        EXPECT_EQ(w.edtKEBLEModul->text(), QStringLiteral("0"));
        expectSecretNowhere(w, QStringLiteral("4711"), w.edtBLEPwd);
    }));
    withLogger([](quvsim::SimQUVN4& s) { EXPECT_EQ(s.n4.blePassword, 0x31313734u) << "'4' in the low byte"; });
    EXPECT_EQ(controller->QUV()->BLE_PWD, QStringLiteral("4711"));
    // Only the password went to the live copy, not the other sections' edits.
    EXPECT_EQ(controller->QUV()->QUVNAME, QStringLiteral("Boiler room"));
}

TEST_F(BLEConnectionTest, APasswordTheLoggerCannotTakeIsRefusedBeforeAnythingIsWritten)
{
    ASSERT_TRUE(open([&](W& w) {
        for (const QString& wrong : {QStringLiteral("12345"), QStringLiteral("12\u20AC4")}) {
            SCOPED_TRACE(wrong.toStdString());
            boxes->shown.clear();
            sim->clearLog();
            w.edtBLEPwd->setText(wrong);
            clickAndWait(w.btnApplyKE);
            ASSERT_EQ(boxes->shown.size(), 1u);
            EXPECT_EQ(boxes->shown[0].message, QStringLiteral("The BLE password may have at most 4 characters, and only "
                                                              "characters of the Western European set (Latin-1)."));
            EXPECT_EQ(moduleCommands(), "");
            EXPECT_TRUE(controlsEnabled(w));
        }
        // No password at all is one the logger takes (sent as four blanks).
        boxes->shown.clear();
        w.edtBLEPwd->clear();
        clickAndWait(w.btnApplyKE);
        EXPECT_TRUE(boxes->shown.empty());
    }));
    withLogger([](quvsim::SimQUVN4& s) { EXPECT_EQ(s.n4.blePassword, 0x20202020u); });
}

TEST_F(BLEConnectionTest, FailuresAreReportedInTheWindowWhichClosesCleanly)
{
    // A silent logger is asked again until the user cancels in the progress window.
    const struct Case {
        const char* name;
        std::function<void(quvsim::SimLogger&)> fault;
        bool userCancels;
        const TLangRes& report;
    } cases[] = {
        {"module silent", [](quvsim::SimLogger& l) { l.injectFault(quvsim::Fault::Silent, 100000, 2); }, true,
         ltTheOrderWasCancelled_2123},
        {"logger answers garbage", [](quvsim::SimLogger& l) { l.injectFault(quvsim::Fault::WrongCode, 100000, 2); },
         false, ltTheLoggerDidNotAnswer_2121},
        {"logger pulled", [](quvsim::SimLogger& l) { l.disconnect(); }, false, ltTheLoggerCannotBeReached_2120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        bool reported = false;
        ASSERT_TRUE(open([&](W& w) {
            c.fault(*sim);
            w.btnStartKE->click();
            if (c.userCancels) {
                EXPECT_TRUE(sim->waitFor(quvtest::unansweredRequest, 20000));
                controller->cancelOrder();
            }
            waitIdle();
            reported = !w.lblOrderFailure->text().isEmpty();
            EXPECT_EQ(w.lblOrderFailure->text(), LoadLangText(c.report));
            EXPECT_FALSE(controlsEnabled(w)) << "an aborted chain leaves the controls as they are";
        }));
        EXPECT_TRUE(reported);
        EXPECT_TRUE(idle());
        EXPECT_FALSE(controller->Transfer()->isPortOpen());
    }
}

TEST_F(BLEConnectionTest, ClosingWhileTheWriteRunsEndsTheChainAndFreesTheController)
{
    sim->clearLog();
    ASSERT_TRUE(open([&](W& w) {
        w.edtBLEPwd->setText(QStringLiteral("2580"));
        w.btnApplyKE->click();
        EXPECT_TRUE(controller->isOrderExecuting());
        w.btnFinish->click();
    }));
    EXPECT_TRUE(spinUntil([&] { return idle(); }));
    spinFor(100);
    EXPECT_EQ(moduleCommands(), "W") << "the written password, and no start for the closed window";
    EXPECT_FALSE(controller->Transfer()->isPortOpen());

    // A refresh while an order runs waits for the next tick; the controller takes the next order.
    ASSERT_TRUE(open([&](W& w) {
        sim->clearLog();
        controller->startOrder(orderUpdateLoggerState, view->Handle());
        ASSERT_TRUE(controller->isOrderExecuting());
        w.tmrStateUpdateTimerTimer();
        waitIdle();
        EXPECT_EQ(moduleCommands(), "");
        w.tmrStateUpdateTimerTimer();
        waitIdle();
        EXPECT_EQ(moduleCommands(), "0");
        EXPECT_TRUE(w.lblOrderFailure->text().isEmpty());
    }));
}

TEST_F(BLEConnectionTest, AnActivateQueuedByTheWindowDoesNotRunOnceItIsClosed)
{
    ASSERT_TRUE(open([&](W& w) {
        sim->clearLog();
        controller->startOrder(orderUpdateLoggerState, view->Handle());
        ASSERT_TRUE(controller->isOrderExecuting());
        w.btnStartKE->click(); // waits behind the view's order
        controller->startOrder(orderUpdateKE, view->Handle());
        EXPECT_EQ(controller->queuedOrderCount(), 2);
        w.btnFinish->click();
        EXPECT_EQ(controller->queuedOrderCount(), 1) << "only the view's order is left";
    }));
    EXPECT_TRUE(spinUntil([&] { return idle(); }));
    spinFor(100);
    EXPECT_TRUE(idle());
    EXPECT_EQ(moduleCommands(), "0") << "the view's state request ran, the closed window's Activate did not";
}

TEST_F(BLEConnectionTest, Screenshots)
{
    QUV_SHOTS_OR_SKIP();
    saveScreenshots<W>(QStringLiteral("n4-ble-test"), [this] { SetUp(); }, [this] { return view->btnConfQUVBLEOnePageSetup; });
}

} // namespace
