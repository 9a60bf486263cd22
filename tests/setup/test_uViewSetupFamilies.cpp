// ctest-label: setup
// What the setup views and tiles of both families decide without a logger: the follow-up order
// of every finished order (a controller that records the orders it is asked to start), the
// second family's connection-test buttons by module and firmware, the record-status rule of the
// tiles, and their icons.
#include "setup/SetupTestSupport.h"

#include "control/uControllerQUVN4.h"
#include "control/uControllerQUVT2.h"
#include "control/uQUVN4.h"
#include "control/uQUVT2.h"
#include "core/uLangText.h"
#include "core/ubQuvID.h"
#include "core/ucQuvDateTime.h"
#include "core/ucQuvDlg.h"
#include "setup/uFrameDataloggerQUVN4.h"
#include "setup/uFrameDataloggerQUVT2.h"
#include "setup/uSetupClasses.h"
#include "setup/uViewSetupQUVN4.h"
#include "setup/uViewSetupQUVT2.h"
#include "setup/wizards/uWizardApplySettings.h"
#include "setup/ucTileStatus.h"

#include <QAction>
#include <QDateTime>

using namespace quv;
using quvtest::whenModal;

namespace {

// Records the orders it is asked to start and runs none.
template <class Base>
class SpyController : public Base {
public:
    using Base::Base;
    // Grows in call order until a test clears it, so a test can check a whole sequence or a single
    // step.
    std::vector<TOrder> started;
    // Set by a test to make the view believe a recording is running, with no logger attached.
    bool recording = false;
    bool isRecordRunning() const override { return recording; }

protected:
    void doStartOrder(TOrder order, bool& handled) override
    {
        started.push_back(order);
        handled = true;
        // The this-> is required: the base class depends on the template parameter, so the
        // compiler would not look there for an unqualified name.
        this->dropOrder();
    }
};

// Holds one controller with its tile and setup view, wired together as the views expect, but with
// the spy in place of a working controller. Several rigs can live at once, each with its own entry
// in the shared controller list.
template <class Controller, class View>
struct FamilyRig {
    explicit FamilyRig(int language = langEnglish)
    {
        // The language comes first because the view takes its texts while it is being built; the
        // tooltip test relies on this.
        SetLanguage(language);
        RegisterSetupClasses();
        // The cast is valid because the list hands back the very object created in this call. The
        // list owns it; the rig keeps a plain pointer.
        controller = static_cast<SpyController<Controller>*>(
            ControllerList().add(TBaseController::create<SpyController<Controller>>(false)));
        window.resize(900, 600);
        tileFrame = controller->GUI()->getREF_LoggerFrame()(&window, *controller);
        controller->GUI()->setDatalogger(tileFrame);
        view = TQUVFrame::create<View>(&window, controller);
        controller->GUI()->setSetup(view);
    }
    ~FamilyRig()
    {
        // View and tile refer to the controller, so they go before it is removed. Leaving them to
        // their parent window would be too late: members are destroyed only after this body has
        // run, when the controller is already gone.
        delete view;
        delete tileFrame;
        // Looked up by ID, since the position in the list depends on which other rigs are alive.
        ControllerList().remove(ControllerList().findID(controller->ControllerID()));
        // The language is global; without this a German rig would change the texts seen by the
        // next test.
        SetLanguage(langEnglish);
    }

    QWidget window;
    SpyController<Controller>* controller = nullptr;
    QObject* tileFrame = nullptr;
    View* view = nullptr;
};

// Calls orderFinished directly, as if an order had just ended, and reads from the spy which order
// the view starts next. An empty list means the chain ends there.
TEST(SetupViewChain, EveryFinishedOrderHasItsFollowUp)
{
    FamilyRig<TControllerQUVT2, TViewSetupQUVT2> rig;
    TScopedScriptedQuvDlg boxes;
    struct Case {
        const char* name;
        TOrder finished;
        bool aborted;
        std::vector<TOrder> next;
    };
    // The longest chain is spread over two rows: orderApplyConfigAndSaveAndStart leads to its P2
    // order, and the end of P2 leads to orderStart. The aborted rows use the same two orders, so
    // only the flag can stop the chain.
    const Case cases[] = {
        {"write then store", orderApplyConfigAndSave, false, {orderStoreConfig}},
        {"write then start", orderApplyConfigAndStart, false, {orderStart}},
        {"write, store, start", orderApplyConfigAndSaveAndStart, false, {orderApplyConfigAndSaveAndStartP2}},
        {"stored, then start", orderApplyConfigAndSaveAndStartP2, false, {orderStart}},
        {"aborted write stops the chain", orderApplyConfigAndSaveAndStart, true, {}},
        {"aborted store stops the chain", orderApplyConfigAndSaveAndStartP2, true, {}},
        {"plain write", orderApplyConfig, false, {}},
        {"store", orderStoreConfig, false, {}},
        {"module order", orderWriteSettingsKE, false, {}},
        {"calibration value", orderReadCalValue, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.controller->started.clear();
        rig.view->orderFinished(rig.controller, c.finished, c.aborted, 0);
        EXPECT_EQ(rig.controller->started, c.next);
    }
    // Another controller's completion is not followed up here.
    FamilyRig<TControllerQUVT2, TViewSetupQUVT2> other;
    rig.controller->started.clear();
    // Both rigs are of the same family, so only the identity of the controller tells them apart.
    // Neither may receive an order: not the view's own controller, and not the one that finished.
    rig.view->orderFinished(other.controller, orderApplyConfigAndStart, false, 0);
    EXPECT_TRUE(rig.controller->started.empty());
    EXPECT_TRUE(other.controller->started.empty());
}

TEST(SetupViewChain, ApplyWhileRecordingStopsFirstAndChoosesTheSectionsAfterwards)
{
    FamilyRig<TControllerQUVN4, TViewSetupQUVN4> rig;
    TScopedScriptedQuvDlg boxes;
    // Apply is offered only while a section has changes; the refresh that follows turns the flag
    // into an enabled button.
    rig.controller->Sections().getItem(1)->isChanged = true;
    rig.view->updateView(viewUPDATE);
    rig.controller->recording = true;

    // Declining must leave everything as it was: no order started and the button still usable for
    // a second try.
    boxes->answer(mrNo);
    rig.view->btnConfQUVApplyAll->trigger();
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].title, QStringLiteral("Stop recording?"));
    EXPECT_TRUE(rig.controller->started.empty());
    EXPECT_TRUE(rig.view->btnConfQUVApplyAll->isEnabled());

    boxes->answer(mrYes);
    rig.view->btnConfQUVApplyAll->trigger();
    // Only the stop order goes out at this point. The section wizard must not have opened yet, and
    // its handler is set only below.
    EXPECT_EQ(rig.controller->started, std::vector<TOrder>{orderApplyConfigStopDevice});

    // Stopped: now the sections are chosen, and the chosen ones written.
    whenModal<TWizardApplySettings>([](TWizardApplySettings& w) {
        // The wizard lists changed sections only, so its first box stands for section 1, not
        // section 0.
        w.checkBoxes()[0]->setChecked(true);
        w.btnFinish->click();
    });
    // The spy still reports a running recording here, so the end of the stop order alone has to
    // carry the sequence on, without asking the user again.
    rig.view->orderFinished(rig.controller, orderApplyConfigStopDevice, false, 0);
    // The log was not cleared, so it shows both steps in order. The chosen section carries
    // enqWrite, which marks it for the write.
    EXPECT_EQ(rig.controller->started, (std::vector<TOrder>{orderApplyConfigStopDevice, orderApplyConfig}));
    EXPECT_TRUE(rig.controller->Sections().getItem(1)->enqWrite);
}

TEST(SetupViewQUVN4, ConnectionTestButtonsFollowTheModuleAndFirmware)
{
    struct Case {
        const char* name;
        std::uint16_t firmware;
        std::uint16_t module;
        bool wlan;
        bool ble;
    };
    // Module 2 gets the WLAN button and module 1 the BLE button. The last two rows pin the
    // firmware limit for BLE: 1.08 is still without the button, 1.09 has it.
    const Case cases[] = {
        {"WLAN module", MakeID(2, 24), 2, true, false},
        {"BLE module", MakeID(2, 24), 1, false, true},
        {"BLE, firmware 1.08", MakeID(1, 8), 1, false, false},
        {"BLE, firmware 1.09", MakeID(1, 9), 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig for each case keeps the order log empty and makes the activation below the
        // view's first.
        FamilyRig<TControllerQUVN4, TViewSetupQUVN4> rig;
        // The values are put straight into the live record, where a read from a logger would
        // otherwise leave them.
        TQUVN4& live = *rig.controller->QUV();
        live.ID.VER = c.firmware;
        live.KE_TYPE = c.module;
        rig.view->updateView(viewACTIVATE);
        // Visibility of a QAction is a property of its own, so this works although the window is
        // never shown.
        EXPECT_EQ(rig.view->btnConfQUVWiFiSetup->isVisible(), c.wlan);
        EXPECT_EQ(rig.view->btnConfQUVBLEOnePageSetup->isVisible(), c.ble);
        EXPECT_EQ(rig.view->btnConfQUVWiFiSetup->text(), QStringLiteral("Connection test"));
        EXPECT_TRUE(rig.view->btnConfHelp->isVisible());

        if (!c.wlan && !c.ble)
            continue;
        QAction* test = c.wlan ? rig.view->btnConfQUVWiFiSetup : rig.view->btnConfQUVBLEOnePageSetup;
        test->trigger();
        // The button does not start the test directly: the module's section is read first.
        EXPECT_EQ(rig.controller->started, std::vector<TOrder>{orderReadCfgKE});

        rig.view->disableDataloggerDependedControls();
        for (QAction* a : {test, rig.view->btnConfDevice, rig.view->btnConfRecord})
            EXPECT_FALSE(a->isEnabled());
        // Calibration stays usable without the logger, unlike the device and recording buttons.
        EXPECT_TRUE(rig.view->btnConfCalibration->isEnabled());
        rig.view->enableDataloggerDependedControls();
        EXPECT_TRUE(test->isEnabled());
    }
}

TEST(SetupViewFamilies, BarsAndButtonsOfBothFamilies)
{
    FamilyRig<TControllerQUVT2, TViewSetupQUVT2> t2;
    FamilyRig<TControllerQUVN4, TViewSetupQUVN4> n4;
    // Turns each toolbar into one line of caption, colon and action names. A bar without a caption
    // therefore starts with a colon, and the space in "Wizards :" is part of the caption itself.
    // Hidden actions are listed as well.
    const auto layout = [](TViewSetup& view) {
        QStringList bars;
        for (const TViewToolbar& bar : view.BarManager().toolbars()) {
            QStringList items;
            for (const auto& item : bar.items)
                items << item.action->objectName();
            bars << bar.caption + QStringLiteral(": ") + items.join(QLatin1Char(','));
        }
        return bars;
    };
    const QStringList common = {
        QStringLiteral(": btnViewExit"),
        QStringLiteral("Wizards : btnConfRecord,btnConfDevice,btnConfCalibration"),
        QStringLiteral("Configuration management : btnConfQUVLoadFromDevice,btnConfQUVApplyAll,btnConfQUVLoadFile,"
                       "btnConfQUVSaveFile,btnPrintInfo"),
        QStringLiteral("Zoom: btnPreviewZoom100,btnPreviewZoomIn,btnPreviewZoomOut,btnPreviewZoomFit,btnPreviewZoomToPage"),
    };
    EXPECT_EQ(layout(*t2.view), common + QStringList{QStringLiteral("Support: btnConfHelp")});
    // Both connection-test buttons appear although no module is set, because the layout holds them
    // permanently and only their visibility follows the module.
    EXPECT_EQ(layout(*n4.view),
              common + QStringList{QStringLiteral("Support: btnConfQUVBLEOnePageSetup,btnConfQUVWiFiSetup,btnConfHelp")});
    EXPECT_EQ(t2.view->btnConfRecord->text(), QStringLiteral("Recording"));
    EXPECT_EQ(t2.view->btnConfDevice->text(), QStringLiteral("Device configuration"));
    EXPECT_EQ(t2.view->btnConfQUVApplyAll->text(), QStringLiteral("Apply to data logger"));
    EXPECT_FALSE(t2.view->btnConfQUVApplyAll->isEnabled());
    // The controller's ID at the end keeps the names of several open setup views apart.
    EXPECT_TRUE(t2.view->objectName().endsWith(QString::number(t2.controller->ControllerID())));

    // Zoom before there is a preview does nothing (and does not fail).
    for (QAction* zoom : {t2.view->btnPreviewZoom100, t2.view->btnPreviewZoomIn, t2.view->btnPreviewZoomOut,
                          t2.view->btnPreviewZoomFit, t2.view->btnPreviewZoomToPage})
        zoom->trigger();
}

TEST(SetupViewQUVN4, ConnectionTestTooltipsReadInTheInterfaceLanguage)
{
    struct Case {
        int language;
        const char* wlan;
        const char* ble;
    };
    for (const Case& c : {Case{langEnglish, "WiFi Setup", "BLE setup"}, Case{langGerman, "WLAN-Einrichtung", "BLE-Einrichtung"}}) {
        // Built inside the loop body, so its destructor puts the language back before the next
        // case begins.
        FamilyRig<TControllerQUVN4, TViewSetupQUVN4> n4(c.language);
        EXPECT_EQ(n4.view->btnConfQUVWiFiSetup->toolTip(), QString::fromUtf8(c.wlan));
        EXPECT_EQ(n4.view->btnConfQUVBLEOnePageSetup->toolTip(), QString::fromUtf8(c.ble));
    }
}

TEST(TileStatus, LineThreeAndRecordStatusByTheFirstConditionThatHolds)
{
    SetLanguage(langEnglish);
    const TDateTime start = QDateTimeToDateTime(QDateTime(QDate(2026, 3, 1), QTime(8, 30, 0)));
    // Formatted by the same function instead of written out, so the test checks where the time
    // appears and not how it looks.
    const QString startText = FormatDateTimeByIndex(0, start);
    struct Case {
        const char* name;
        TTileRecordState state;
        QString line3;
        int status;
    };
    const Case cases[] = {
        {"memory full, first family", {false, 0x01, 0x02, 2, start}, QString(), 2},
        {"memory full, with record info", {true, 0x01, 0x02, 2, start}, QString(), 1},
        {"recording", {false, 0, 0x02, 0, 0}, QString(), 1},
        {"armed by time", {false, 0, 0x01, 2, start}, QStringLiteral("[B]Start type:[/B] am ") + startText, 3},
        {"armed by button", {false, 0, 0x01, 3, 0}, QStringLiteral("[B]Start type:[/B] durch Taster"), 3},
        {"armed by input", {false, 0, 0x01, 4, 0}, QStringLiteral("[B]Start type:[/B] durch Steuereingang"), 3},
        {"armed for an immediate start", {false, 0, 0x01, 1, 0}, QString(), 3},
        {"idle", {false, 0, 0, 2, start}, QString(), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TTileStartState s = TileStartState(c.state);
        EXPECT_EQ(s.line3, c.line3);
        EXPECT_EQ(s.recordStatus, c.status);
    }
}

TEST(TileStatus, SecondFamilyTileShowsItsModuleIconsUntilDisabled)
{
    FamilyRig<TControllerQUVN4, TViewSetupQUVN4> rig;
    auto* tile = dynamic_cast<TFrameDataloggerQUVN4*>(rig.tileFrame);
    ASSERT_NE(tile, nullptr);
    // A QLabel counts as visible only when its window is shown, so without this the icon checks
    // for true would fail.
    rig.window.show();
    rig.controller->setActivePort(true);
    TQUVN4& live = *rig.controller->QUV();
    live.ID.VER = MakeID(2, 24);
    live.KE_TYPE = 2;
    // Only the SD card bit is set, which is why the PIN icon is expected to stay hidden.
    live.MODUL_CFG = 0x0004; // SD card
    // The same bit as in the recording case of the tile status table, so the tile has to report
    // status 1.
    live.REC_CTRL = 0x02;
    tile->updateView(viewACTIVATE);
    EXPECT_TRUE(tile->imgWLAN->isVisible());
    EXPECT_FALSE(tile->imgBLE->isVisible());
    EXPECT_TRUE(tile->imgSDCard->isVisible());
    EXPECT_FALSE(tile->imgPIN->isVisible());
    EXPECT_EQ(tile->recordStatus(), 1);
    EXPECT_TRUE(tile->lblStatusLine2->formattedText().startsWith(QStringLiteral("[B]Config:[/B] ")));

    tile->enableFrame(false);
    // All four are checked, so an icon that was hidden already must not appear through disabling.
    for (QLabel* icon : {tile->imgWLAN, tile->imgBLE, tile->imgSDCard, tile->imgPIN})
        EXPECT_FALSE(icon->isVisible());
    tile->enableFrame(true);
    EXPECT_FALSE(tile->imgWLAN->isVisible()); // back only with the next status refresh
    // The live record was not touched in between, so KE_TYPE is still 2 and the refresh brings the
    // WLAN icon back.
    tile->updateStatusLines();
    EXPECT_TRUE(tile->imgWLAN->isVisible());
}

} // namespace
