#pragma once
// A second-family logger on the simulator with its controller, tile and real setup view, for the
// module connection tests: a test opens the way a user does (the view's "Connection test" button
// reads the module, then the dialog runs modally) and drives the dialog while its modal loop runs.
// The rig also keeps every Qt message of the test, so that a test can show that a secret never
// reached a log.

#include "support/Shots.h"
#include "setup/N4SetupSupport.h"

#include "control/uControllerQUVN4.h"
#include "control/uQUVN4.h"
#include "core/uLangText.h"
#include "core/ubQuvID.h"
#include "core/ucQuvDlg.h"
#include "setup/uSetupClasses.h"
#include "setup/uViewSetupQUVN4.h"
#include "setup/wizards/ubWizardSetupKE.h"
#include "sim/SimQUVN4.h"
#include "support/MessageCapture.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace quvtest {

using namespace quv;

// The simulated logger left a request unanswered.
inline bool unansweredRequest(const std::vector<quvsim::LogEntry>& log)
{
    return std::any_of(log.begin(), log.end(), [](const quvsim::LogEntry& e) { return e.note == "silent"; });
}

class N4ConnectionTestRig : public ::testing::Test {
protected:
    static constexpr std::uint32_t kSerial = 8150;

    // keType 1 BLE, 2 WLAN.
    void start(std::uint16_t keType)
    {
        ASSERT_TRUE(startSimQUVN4(sim, n4, kSerial, keType));
        {
            const std::lock_guard<std::recursive_mutex> lock(sim->mutex());
            n4->wlanModule.ssid = {'H', 'o', 'm', 'e', 0};
            n4->wlanModule.key = {'k', 'e', 'y', '1', 0};
            n4->wlanModule.host = "upload.example.invalid";
        }
        // The module's banner must come after the program has reopened the line twice, also on
        // a loaded machine: the simulator's default pause, not a short one.
        controller = controllerOfSimQUVN4(*sim, kSerial);
        ASSERT_NE(controller, nullptr);
        controller->TaskQUVN4()->setModuleTiming({2000, 1});
        controller->setWLANWarningIntervals(1, 1);

        window = std::make_unique<QWidget>();
        QObject* tile = nullptr;
        view = setupFramesOf<TViewSetupQUVN4>(*window, *controller, tile);
        controller->startOrder(orderReadInitialInfo, view->Handle());
        waitIdle();
        view->updateView(viewACTIVATE);
        ASSERT_TRUE(spinUntil([&] { return view->GUIInitialized(); }));
    }
    void TearDown() override
    {
        spinUntil([&] { return controller && !controller->isOrderBusy(); });
        window.reset();
        ControllerList().clear();
        controller = nullptr;
        view = nullptr;
        n4.reset(); // the logger's table before the logger
        sim.reset();
    }
    bool idle() const { return !controller->isOrderBusy() && controller->queuedOrderCount() == 0; }
    void waitIdle() { ASSERT_TRUE(spinUntil([&] { return idle(); }, 60000)); }

    // Opens the connection test with the view's button and runs drive on the dialog while it is
    // shown; the dialog is closed afterwards unless drive closed it. True when it was shown.
    template <class W>
    bool runTest(QAction* button, const std::function<void(W&)>& drive)
    {
        bool shown = false;
        whenModal<W>([&](W& w) {
            shown = true;
            w.tmrStateUpdateTimer->stop(); // refreshes come when a test asks for them
            drive(w);
            if (w.isVisible())
                w.btnFinish->click();
        });
        button->trigger();
        waitIdle();
        return shown;
    }
    // Clicks the button and waits until the chain it starts has ended.
    void clickAndWait(QPushButton* button)
    {
        button->click();
        waitIdle();
        spinFor(20);
    }
    int requests(int code, int sub = -1) const { return countRequests(*sim, code, sub); }
    template <class Fn>
    auto withLogger(Fn fn)
    {
        std::lock_guard<std::recursive_mutex> lock(sim->mutex());
        return fn(*n4);
    }
    // No Qt message, no text of the dialog (its password fields aside) and no note of the
    // simulator's log holds the secret.
    void expectSecretNowhere(const QWidget& dialog, const QString& secret, const QWidget* secretField)
    {
        for (const QString& message : MessageCapture::messages())
            EXPECT_FALSE(message.contains(secret)) << message.toStdString();
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            EXPECT_FALSE(label->text().contains(secret)) << label->objectName().toStdString();
        for (const QLineEdit* edit : dialog.findChildren<QLineEdit*>())
            if (edit != secretField)
                EXPECT_FALSE(edit->text().contains(secret)) << edit->objectName().toStdString();
        for (const auto& entry : sim->log())
            EXPECT_EQ(entry.note.find(secret.toStdString()), std::string::npos) << entry.note;
    }

    // Saves the dialog after Activate, with a working logger and with one pulled first, as
    // <name>-ok-<lang>.png and <name>-fail-<lang>.png (support/Shots.h). restart sets the logger up anew.
    template <class W>
    void saveScreenshots(const QString& name, const std::function<void()>& restart,
                         const std::function<QAction*()>& button)
    {
        for (const int language : shotLanguages())
            for (const bool pulled : {false, true}) {
                TearDown();
                restart();
                SetLanguage(language);
                runTest<W>(button(), [&](W& w) {
                    if (pulled)
                        sim->disconnect();
                    clickAndWait(w.btnStartKE);
                    spinFor(200);
                    saveShot(w, name, pulled ? QStringLiteral("fail") : QStringLiteral("ok"), language);
                });
            }
        SetLanguage(langEnglish);
    }

    MessageCapture capture;
    std::vector<Message> log;
    HookScope hooks{log};
    TScopedScriptedQuvDlg boxes;
    std::unique_ptr<quvsim::SimLogger> sim;
    std::unique_ptr<quvsim::SimQUVN4> n4;
    TControllerQUVN4* controller = nullptr;
    std::unique_ptr<QWidget> window;
    TViewSetupQUVN4* view = nullptr;
};

} // namespace quvtest
