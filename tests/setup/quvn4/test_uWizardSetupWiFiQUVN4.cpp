// ctest-label: setup sim wlan
// The WLAN connection test of a second-family logger, opened from the setup view against the
// simulated logger and its WLAN module: the module joins the simulated network when its name and
// key match, and reports a wrong key otherwise. What reached the module is read back from the
// simulator; the state texts are the module's answers as the logger passes them on. Failures
// (silent or noisy logger and module, a pulled logger) are reported in the window, and closing
// the window while its order runs leaves the controller free.
#include "core/ucQuvReg.h"
#include "setup/quvn4/ModuleEntryChecks.h"
#include "support/Shots.h"
#include "setup/quvn4/N4ConnectionTestRig.h"

#include "gui/uFrameLoadingOverlay.h"
#include "setup/quvn4/uWizardSetupWiFiQUVN4.h"

#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QWindow>
#include <QTimer>

#include <algorithm>

using namespace quv;
using quvtest::spinFor;
using quvtest::spinUntil;
using W = TWizardSetupWiFiQUVN4;

namespace {

quvsim::Bytes terminated(const std::string& text)
{
    quvsim::Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

// Calls pick with the network menu as soon as it opens, then closes it.
void whenNetworkMenuOpens(W& w, const std::function<void(QMenu&)>& pick)
{
    auto* poll = new QTimer(&w);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, &w, [poll, &w, pick] {
        if (!w.popWifiSetupSSID->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        pick(*w.popWifiSetupSSID);
        w.popWifiSetupSSID->close();
    });
    poll->start();
}

// The overlay has no meta-object of its own, so it is told apart by its C++ type.
bool overlayShown(const W& w)
{
    const QList<QWidget*> children = w.findChildren<QWidget*>();
    return std::any_of(children.begin(), children.end(), [](const QWidget* child) {
        return dynamic_cast<const TFrameLoadingOverlay*>(child) && child->isVisible();
    });
}

// Puts a directory first on PATH for the life of the object.
class PathFirst {
public:
    explicit PathFirst(const QString& dir) : FOld(qgetenv("PATH")) { qputenv("PATH", dir.toUtf8() + ':' + FOld); }
    ~PathFirst() { qputenv("PATH", FOld); }
    PathFirst(const PathFirst&) = delete;
    PathFirst& operator=(const PathFirst&) = delete;

private:
    QByteArray FOld;
};

class WiFiConnectionTest : public quvtest::N4ConnectionTestRig {
protected:
    void SetUp() override
    {
        start(2);
        withLogger([](quvsim::SimQUVN4& s) { s.accessPoints = {{"Home", "key1"}}; });
    }
    bool open(const std::function<void(W&)>& drive) { return runTest<W>(view->btnConfQUVWiFiSetup, drive); }
    static bool buttonsEnabled(const W& w)
    {
        return w.btnStartKE->isEnabled() && w.btnStopKE->isEnabled() && w.btnApplyKE->isEnabled();
    }
};

TEST_F(WiFiConnectionTest, ActivateShowsTheJoinedModuleAndDeactivateSwitchesItOff)
{
    ASSERT_TRUE(open([&](W& w) {
        // What the module read before the dialog opened; the key is never shown.
        EXPECT_EQ(w.edtWLAN_CFG_SSID->text(), QStringLiteral("Home"));
        EXPECT_EQ(w.cmbWLAN_CFG_HOST->currentText(), QStringLiteral("upload.example.invalid"));
        EXPECT_EQ(w.edtWLAN_CFG_MAC->text(), QStringLiteral("00:1A:2B:3C:4D:5E"));
        EXPECT_TRUE(w.edtWLAN_CFG_POR->text().startsWith(QStringLiteral("v2.07")));
        EXPECT_TRUE(w.edtWLAN_CFG_PWD->text().isEmpty());
        EXPECT_TRUE(w.edtWLAN_CFG_PWD->isReadOnly());
        EXPECT_EQ(w.lblPWDNotice->text(), QStringLiteral("(write-only, max. 27 characters)"));
        EXPECT_TRUE(w.btnCancel->isHidden());
        EXPECT_EQ(w.btnFinish->text(), QStringLiteral("&Close"));

        sim->clearLog();
        w.btnStartKE->click();
        EXPECT_FALSE(buttonsEnabled(w)) << "busy while the chain runs";
        waitIdle();
        EXPECT_TRUE(buttonsEnabled(w));
        EXPECT_EQ(w.edtKEStateState->text(), QStringLiteral("connected  -55"));
        EXPECT_EQ(w.edtKEStateResult->text(), QStringLiteral("[7] WiFi on"));
        EXPECT_EQ(w.edtKEStateCode->text(), QStringLiteral("0x0060"));
        // Switched on, then asked for its state.
        const auto commands = sim->commands();
        ASSERT_EQ(requests(2, 40), 2);
        std::vector<int> codes;
        for (const auto& c : commands)
            if (c.code() == 2 && c.sub() == 40)
                codes.push_back(c.bytes[2]);
        EXPECT_EQ(codes, (std::vector<int>{1, 0}));

        clickAndWait(w.btnStopKE);
        EXPECT_EQ(w.edtKEStateState->text(), QStringLiteral("inactive"));
        EXPECT_TRUE(w.lblOrderFailure->text().isEmpty());
    }));
    EXPECT_TRUE(idle());
}

TEST_F(WiFiConnectionTest, StaysAboveTheWindowThatOpenedItAfterActivate)
{
    // A window manager keeps a dialog above the window it is transient for; one without an
    // owner falls behind the main window once another dialog of the main window has closed.
    window->show();
    ASSERT_TRUE(open([&](W& w) {
        const auto above = [&] {
            EXPECT_EQ(w.parentWidget(), window.get());
            EXPECT_EQ(w.windowType(), Qt::Dialog);
            EXPECT_TRUE(w.isModal());
            ASSERT_NE(w.windowHandle(), nullptr);
            EXPECT_EQ(w.windowHandle()->transientParent(), window->windowHandle());
        };
        above();
        clickAndWait(w.btnStartKE);
        EXPECT_TRUE(w.isVisible());
        above();
    }));
}

TEST_F(WiFiConnectionTest, TheLockedKeyLooksDisabledAndEveryButtonIsNamedInBothLanguages)
{
    for (const int language : {langEnglish, langGerman}) {
        SetLanguage(language);
        ASSERT_TRUE(open([&](W& w) {
            SCOPED_TRACE(language);
            EXPECT_EQ(w.edtKEStateState->text(), language == langGerman ? QStringLiteral("Inaktiv")
                                                                          : QStringLiteral("inactive"));
            quvtest::expectKeyFieldLook(*w.edtWLAN_CFG_PWD, false);
            w.actWriteKey->trigger();
            quvtest::expectKeyFieldLook(*w.edtWLAN_CFG_PWD, true);
            quvtest::expectButtonsNamed(*w.edtWLAN_CFG_PWD);
            w.actLockKey->trigger();
            quvtest::expectKeyFieldLook(*w.edtWLAN_CFG_PWD, false);
        }));
    }
    SetLanguage(langEnglish);
}

TEST_F(WiFiConnectionTest, WrongKeyIsShownAndAnUnlockedKeyMendsIt)
{
    const QString secret = QStringLiteral("Tr0ub4dor&3");
    withLogger([&](quvsim::SimQUVN4& s) { s.accessPoints[0].key = secret.toStdString(); });
    ASSERT_TRUE(open([&](W& w) {
        clickAndWait(w.btnStartKE);
        EXPECT_EQ(w.edtKEStateState->text(), QStringLiteral("retry"));
        EXPECT_EQ(w.edtKEStateResult->text(), QStringLiteral("[26] Wrong key"));

        // A locked key field writes name and host only: the module keeps its key.
        w.cmbWLAN_CFG_HOST->setEditText(QStringLiteral("192.168.7.3"));
        clickAndWait(w.btnApplyKE);
        withLogger([](quvsim::SimQUVN4& s) {
            EXPECT_EQ(s.wlanModule.host, "192.168.7.3");
            EXPECT_EQ(s.wlanModule.key, terminated("key1"));
        });
        EXPECT_FALSE(buttonsEnabled(w)) << "until the next refresh";
        w.tmrStateUpdateTimerTimer();
        waitIdle();
        EXPECT_TRUE(buttonsEnabled(w));

        // Unlocked and typed, the key is written; the field stays unlocked.
        w.edtWLAN_CFG_PWDPropertiesButtonClick(0);
        EXPECT_FALSE(w.edtWLAN_CFG_PWD->isReadOnly());
        w.edtWLAN_CFG_PWD->setText(secret);
        clickAndWait(w.btnApplyKE);
        withLogger([&](quvsim::SimQUVN4& s) { EXPECT_EQ(s.wlanModule.key, terminated(secret.toStdString())); });
        EXPECT_FALSE(w.edtWLAN_CFG_PWD->isReadOnly());
        w.tmrStateUpdateTimerTimer();
        waitIdle();
        clickAndWait(w.btnStartKE);
        EXPECT_EQ(w.edtKEStateState->text(), QStringLiteral("connected  -55"));
        expectSecretNowhere(w, secret, w.edtWLAN_CFG_PWD);

        // Locking again clears the field.
        w.edtWLAN_CFG_PWDPropertiesButtonClick(1);
        EXPECT_TRUE(w.edtWLAN_CFG_PWD->text().isEmpty());
        EXPECT_TRUE(w.edtWLAN_CFG_PWD->isReadOnly());
    }));
}

// Among several networks in reach, one whose name the module does not know fails as the module
// reports it; the network picked from the scan, with its key, joins.
TEST_F(WiFiConnectionTest, UnknownNetworkFailsAndOnePickedFromTheScanJoins)
{
    withLogger([](quvsim::SimQUVN4& s) {
        s.accessPoints = {{"Office", "k-office", -71}, {"Lab", "k-lab", -48}};
    });
    ASSERT_TRUE(open([&](W& w) {
        clickAndWait(w.btnStartKE);
        EXPECT_EQ(w.edtKEStateState->text(), QStringLiteral("retry"));
        EXPECT_EQ(w.edtKEStateResult->text(), QStringLiteral("[25] Wrong SSID"));

        w.wlanNetworkList = [] { return QStringList{"Office", "Lab"}; };
        whenNetworkMenuOpens(w, [](QMenu& menu) { menu.actions()[1]->trigger(); });
        w.btnWLAN_CFG_SSIDClick();
        EXPECT_TRUE(spinUntil([&w] { return w.edtWLAN_CFG_SSID->text() == QStringLiteral("Lab"); }));
        w.edtWLAN_CFG_PWDPropertiesButtonClick(0);
        w.edtWLAN_CFG_PWD->setText(QStringLiteral("k-lab"));
        clickAndWait(w.btnApplyKE);
        w.tmrStateUpdateTimerTimer();
        waitIdle();
        clickAndWait(w.btnStartKE);
        EXPECT_EQ(w.edtKEStateState->text(), QStringLiteral("connected  -48"));
        EXPECT_EQ(w.edtKEStateResult->text(), QStringLiteral("[7] WiFi on"));
    }));
}

TEST_F(WiFiConnectionTest, ApplyWritesOnlyTheNetworkSettingsToTheLiveCopy)
{
    controller->startOrder(orderReadAllSections, view->Handle());
    waitIdle();
    controller->QUVStored()->QUVNAME = QStringLiteral("Not applied yet");
    ASSERT_TRUE(open([&](W& w) {
        // A name longer than the module takes (set from a list, not typed) is refused, not cut.
        sim->clearLog();
        w.edtWLAN_CFG_SSID->setText(QString(28, QLatin1Char('n')));
        clickAndWait(w.btnApplyKE);
        ASSERT_EQ(boxes->shown.size(), 1u);
        EXPECT_EQ(boxes->shown[0].message, QStringLiteral("The network name (SSID) may have at most 27 bytes; a letter beyond ASCII takes two or more."));
        EXPECT_EQ(requests(2, 48), 0) << "nothing written";
        EXPECT_TRUE(buttonsEnabled(w));

        w.edtWLAN_CFG_SSID->setText(QStringLiteral("Plant-Net"));
        clickAndWait(w.btnApplyKE);
    }));
    EXPECT_EQ(controller->QUV()->WLAN_CFG_SSID, QStringLiteral("Plant-Net"));
    EXPECT_EQ(controller->QUV()->QUVNAME, QStringLiteral("Boiler room"));
    withLogger([](quvsim::SimQUVN4& s) { EXPECT_EQ(s.wlanModule.ssid, terminated("Plant-Net")); });
}

TEST_F(WiFiConnectionTest, FailuresAreReportedInTheWindowWhichClosesCleanly)
{
    // A silent logger is asked again until the user cancels in the progress window; a silent
    // or noisy module behind the logger ends the write by itself, and is what the window reports
    // even when the port cannot be opened again after it.
    enum Action { Activate, Apply };
    using Fault = std::function<void(quvsim::SimLogger&, quvsim::SimQUVN4&)>;
    const struct Case {
        const char* name;
        Action action;
        Fault fault;
        bool userCancels;
        const TLangRes& report;
    } cases[] = {
        {"logger silent", Activate,
         [](quvsim::SimLogger& l, quvsim::SimQUVN4&) { l.injectFault(quvsim::Fault::Silent, 100000, 2); }, true,
         ltTheOrderWasCancelled_2123},
        {"logger answers garbage", Activate,
         [](quvsim::SimLogger& l, quvsim::SimQUVN4&) { l.injectFault(quvsim::Fault::WrongCode, 100000, 2); }, false,
         ltTheLoggerDidNotAnswer_2121},
        {"module silent", Apply,
         [](quvsim::SimLogger&, quvsim::SimQUVN4& s) { s.wlanModule.fault = quvsim::ModuleFault::Silent; }, false,
         ltTheLoggerDidNotAnswer_2121},
        {"module answers garbage", Apply,
         [](quvsim::SimLogger&, quvsim::SimQUVN4& s) { s.wlanModule.fault = quvsim::ModuleFault::Garbage; }, false,
         ltTheLoggerDidNotAnswer_2121},
        {"module answers garbage and the port cannot be opened again", Apply,
         [](quvsim::SimLogger&, quvsim::SimQUVN4& s) {
             s.wlanModule.fault = quvsim::ModuleFault::Garbage;
             s.wlanModule.lineLostWithFault = true;
         },
         false, ltTheLoggerDidNotAnswer_2121},
        {"logger pulled", Activate, [](quvsim::SimLogger& l, quvsim::SimQUVN4&) { l.disconnect(); }, false,
         ltTheLoggerCannotBeReached_2120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        bool reported = false;
        ASSERT_TRUE(open([&](W& w) {
            withLogger([&](quvsim::SimQUVN4& s) { c.fault(*sim, s); });
            (c.action == Activate ? w.btnStartKE : w.btnApplyKE)->click();
            if (c.userCancels) {
                EXPECT_TRUE(sim->waitFor(quvtest::unansweredRequest, 20000));
                controller->cancelOrder();
            }
            waitIdle();
            reported = !w.lblOrderFailure->text().isEmpty();
            EXPECT_EQ(w.lblOrderFailure->text(), LoadLangText(c.report));
            EXPECT_FALSE(buttonsEnabled(w)) << "an aborted chain leaves the buttons as they are";
        }));
        EXPECT_TRUE(reported);
        EXPECT_TRUE(idle());
        EXPECT_FALSE(controller->Transfer()->isPortOpen());
        EXPECT_FALSE(sim->transparent()) << "the line is back with the logger";
    }
}

TEST_F(WiFiConnectionTest, ClosingWhileAnOrderRunsLeavesTheControllerFree)
{
    for (const bool apply : {false, true}) {
        SCOPED_TRACE(apply ? "apply" : "activate");
        sim->clearLog();
        ASSERT_TRUE(open([&](W& w) {
            (apply ? w.btnApplyKE : w.btnStartKE)->click();
            EXPECT_TRUE(controller->isOrderExecuting());
            w.btnFinish->click();
        }));
        EXPECT_TRUE(spinUntil([&] { return idle(); }));
        spinFor(100);
        // The order ran to its end, and nothing followed it for the closed window.
        EXPECT_EQ(requests(2, 40), apply ? 0 : 1);
        EXPECT_FALSE(controller->Transfer()->isPortOpen());
    }
    // The controller takes the next order.
    ASSERT_TRUE(open([&](W& w) { clickAndWait(w.btnStartKE); EXPECT_EQ(w.edtKEStateResult->text(), QStringLiteral("[7] WiFi on")); }));
}

TEST(WiFiConnectionTestLists, HostAndNetworkChoicesKeepWhatTheModuleNeeds)
{
    SetLanguage(langEnglish);
    const auto w = TBaseWizard::create<W>(nullptr, nullptr);
    w->tmrStateUpdateTimer->stop();
    EXPECT_EQ(w->cloudHost, RegistryConfig.sRegCloudHost);  // the setting is offered unless a test replaces it
    w->cloudHost = QStringLiteral("cloud.example.invalid:8443");
    w->adapterAddresses = [] { return QStringList{"192.168.1.20: Ethernet", "10.0.0.7: Wi-Fi"}; };
    w->fillHostList();
    ASSERT_EQ(w->cmbWLAN_CFG_HOST->count(), 3);
    const struct {
        int item;
        const char* host;
    } hosts[] = {{0, "cloud.example.invalid:8443"}, {1, "192.168.1.20"}, {2, "10.0.0.7"}};
    for (const auto& h : hosts) {
        w->cmbWLAN_CFG_HOST->setCurrentIndex(h.item);
        w->cmbWLAN_CFG_HOSTActivated(h.item);
        EXPECT_EQ(w->cmbWLAN_CFG_HOST->currentText(), QString::fromUtf8(h.host));
    }

    // Network names are taken whole, ":" and "&" included.
    w->wlanNetworkList = [] { return QStringList{"Net:5G-Lab", "Cafe&Bar", "ab:c"}; };
    for (int entry = 0; entry < 3; ++entry) {
        const QString expected = QStringList({"Net:5G-Lab", "Cafe&Bar", "ab:c"})[entry];
        whenNetworkMenuOpens(*w, [entry](QMenu& menu) {
            const QList<QAction*> entries = menu.actions();
            if (entry < entries.size())
                entries[entry]->trigger();
        });
        w->btnWLAN_CFG_SSIDClick();
        EXPECT_TRUE(spinUntil([&] { return w->edtWLAN_CFG_SSID->text() == expected; })) << entry;
    }
    EXPECT_EQ(w->popWifiSetupSSID->actions()[1]->text(), QStringLiteral("Cafe&&Bar"));
}

// The PC's network scan runs beside the window: a stand-in nmcli answers only once the window's
// own timer has ticked, the loading overlay covers the window meanwhile, and the menu then offers
// the networks the client listed.
TEST_F(WiFiConnectionTest, NetworkScanKeepsTheWindowResponsive)
{
    QTemporaryDir dir;
    const QString go = dir.filePath(QStringLiteral("go"));
    QFile script(dir.filePath(QStringLiteral("nmcli")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\n"
                                "i=0\n"
                                "while [ ! -e '%1' ]; do\n"
                                "  i=$((i+1)); [ $i -gt 200 ] && exit 9\n"
                                "  sleep 0.05\n"
                                "done\n"
                                "case \"$*\" in\n"
                                "  *'device status'*) printf 'wlan0:wifi\\n' ;;\n"
                                "  *'wifi list'*) printf 'Office:70:WPA2\\nLab\\\\:5G:40:\\n' ;;\n"
                                "esac\n")
                     .arg(go)
                     .toUtf8());
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const PathFirst path(dir.path());

    ASSERT_TRUE(open([&](W& w) {
        ASSERT_TRUE(w.wlanNetworkList);  // the system's scan, through the stand-in
        QTimer ticker;
        ticker.setInterval(10);
        int ticks = 0;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            QFile flag(go);
            if (++ticks == 3) {
                EXPECT_TRUE(flag.open(QIODevice::WriteOnly));
            }
        });
        ticker.start();
        QStringList offered;
        bool menuShown = false;
        whenNetworkMenuOpens(w, [&](QMenu& menu) {
            menuShown = true;
            for (const QAction* entry : menu.actions())
                offered << entry->data().toString();
        });

        w.btnWLAN_CFG_SSIDClick();
        EXPECT_FALSE(menuShown) << "the click waits for no answer";
        EXPECT_TRUE(overlayShown(w));
        ASSERT_TRUE(spinUntil([&] { return menuShown; }));
        EXPECT_GE(ticks, 3);
        EXPECT_EQ(offered, (QStringList{"Office", "Lab:5G"}));
        EXPECT_FALSE(overlayShown(w)) << "the overlay goes with the answer";
    }));
}

TEST_F(WiFiConnectionTest, Screenshots)
{
    QUV_SHOTS_OR_SKIP();
    saveScreenshots<W>(QStringLiteral("n4-wifi-test"), [this] { SetUp(); }, [this] { return view->btnConfQUVWiFiSetup; });
    // The module's own failure: the network refuses its key.
    for (const int language : quvtest::shotLanguages()) {
        TearDown();
        SetUp();
        withLogger([](quvsim::SimQUVN4& s) { s.accessPoints[0].key = "another key"; });
        SetLanguage(language);
        open([&](W& w) {
            clickAndWait(w.btnStartKE);
            quvtest::saveShot(w, QStringLiteral("n4-wifi-test"), QStringLiteral("wrong-key"), language);
        });
    }
    SetLanguage(langEnglish);
}

} // namespace
