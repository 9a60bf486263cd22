// ctest-label: setup sim
// The setup view of a first-family logger on the simulated logger over a pseudo-terminal: it
// reads the sections, writes exactly the changed ones (the simulator's request log says which
// commands reached the logger), discards edits without a stale write, loads configuration files
// that Python wrote, and gives up its device commands while the logger is unplugged. The
// configuration wizards are stand-ins that return the result codes a wizard can give.
#include "setup/SetupTestSupport.h"

#include "control/uControllerQUVT2.h"
#include "control/uQUVT2.h"
#include "core/uLangText.h"
#include "core/ubQuvID.h"
#include "core/ucQuvDlg.h"
#include "setup/uFrameDataloggerQUVT2.h"
#include "setup/uSetupClasses.h"
#include "setup/uViewSetupQUVT2.h"
#include "setup/wizards/uWizardApplySettings.h"
#include "setup/wizards/uWizardLoadSettings.h"
#include "setup/wizards/uWizardSaveSettings.h"
#include "setup/quvt2/uWizardSettingsCalibrationQUVT2.h"
#include "sim/SimQUVT2.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>


using namespace quv;
using quvtest::Message;
using quvtest::padded;
using quvtest::spinUntil;
using quvtest::whenModal;

namespace {

constexpr std::uint32_t kSerial = 4711;


// A family view whose section wizards are stand-ins: each returns the next scripted result
// after applying the scripted edit to the work copy.
class ScriptedViewSetupQUVT2 : public TViewSetupQUVT2 {
public:
    using TViewSetupQUVT2::TViewSetupQUVT2;

    struct Run {
        TOrder order;
        bool changesSection;
        int result;
    };
    std::deque<Run> script;
    std::vector<TOrder> wizardsShown;
    std::function<void()> whileShown; // runs inside the stand-in, as a modal wizard's loop would
    bool familyWizards = false;       // the family's own wizards instead of the stand-ins

protected:
    TCfgWizardRef cfgWizardOf(TOrder order) const override
    {
        if (familyWizards)
            return TViewSetupQUVT2::cfgWizardOf(order);
        auto* self = const_cast<ScriptedViewSetupQUVT2*>(this);
        return [self, order](TController& controller, TSection& section) {
            self->wizardsShown.push_back(order);
            if (self->script.empty())
                return 2;
            const Run run = self->script.front();
            self->script.pop_front();
            if (run.changesSection) {
                controller.QUVWork()->QUVNAME = QStringLiteral("Edited");
                controller.QUVStored()->copyFrom(*controller.QUVWork());
                section.isChanged = true;
                section.enqWrite = run.result == 111111;
            }
            if (self->whileShown)
                self->whileShown();
            return run.result;
        };
    }
};

class SetupViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLanguage(langEnglish);
        ASSERT_TRUE(files.isValid());
        RegisterControllerQUVT2();
        RegisterSetupClasses();

        quvsim::Persona persona;
        persona.serial = kSerial;
        sim = std::make_unique<quvsim::SimLogger>(persona);
        sim->addCommonCommands();
        ASSERT_TRUE(sim->start());
        {
            // The simulator's thread already runs: its state is filled under its lock.
            const std::lock_guard<std::recursive_mutex> lock(sim->mutex());
            t2 = std::make_unique<quvsim::SimQUVT2>(*sim);
            quvtest::describeSimLogger(*t2, "Cellar north", "Climate");
        }
        controller = quvtest::controllerOfSimLogger<TControllerQUVT2>(*sim, MCLASS_QUVT2, MakeID(6, 0), kSerial);
        ASSERT_NE(controller, nullptr);
        controller->Task()->setDeviceWait([](int ms) { InterruptibleSleep(ms / 100); });

        window = std::make_unique<QWidget>();
        window->resize(1000, 700);
        QObject* tileFrame = nullptr;
        view = quvtest::setupFramesOf<ScriptedViewSetupQUVT2>(*window, *controller, tileFrame);
        tile = dynamic_cast<TFrameDataloggerQUVT2*>(tileFrame);
        ASSERT_NE(tile, nullptr);

        run(orderReadInitialInfo, 0);
        view->updateView(viewACTIVATE);
        ASSERT_TRUE(spinUntil([&] { return view->GUIInitialized(); }));
    }
    void TearDown() override
    {
        spinUntil([&] { return !controller->isOrderBusy(); });
        window.reset();
        ControllerList().clear();
    }

    // Starts the order as the view does and waits until the controller is idle again.
    void run(TOrder order, WindowHandle respond)
    {
        controller->startOrder(order, respond);
        waitIdle();
    }
    void waitIdle()
    {
        ASSERT_TRUE(spinUntil([&] { return !controller->isOrderBusy() && controller->queuedOrderCount() == 0; }, 30000));
        quvtest::spinFor(20); // the completion message of the last order
    }
    void trigger(QAction* action)
    {
        sim->clearLog();
        action->trigger();
        waitIdle();
    }
    int requests(int code, int sub) const
    {
        int n = 0;
        for (const auto& e : sim->commands())
            if (e.code() == code && e.sub() == sub)
                ++n;
        return n;
    }
    TSection& section(int index) { return *controller->Sections().getItem(index); }
    bool bannerShown() const { return !view->pnlTemporaryConfigChanged->isHidden(); }

    std::vector<Message> log;
    quvtest::HookScope hooks{log};
    TScopedScriptedQuvDlg boxes;
    QTemporaryDir files;
    std::unique_ptr<quvsim::SimLogger> sim;
    std::unique_ptr<quvsim::SimQUVT2> t2;
    TControllerQUVT2* controller = nullptr;
    std::unique_ptr<QWidget> window;
    TFrameDataloggerQUVT2* tile = nullptr;
    ScriptedViewSetupQUVT2* view = nullptr;
};

TEST_F(SetupViewTest, LoadFromTheLoggerReadsEverySectionOnce)
{
    EXPECT_TRUE(view->isActive());
    EXPECT_FALSE(view->btnConfQUVApplyAll->isEnabled());
    EXPECT_FALSE(bannerShown());
    // The report preview comes later; its place says so.
    EXPECT_EQ(view->lblNoPreview->text(), LoadLangText(ltTheSelectedFunctionalityIsPlanned));

    trigger(view->btnConfQUVLoadFromDevice);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(section(i).isRead) << i;
    EXPECT_EQ(controller->QUVStored()->QUVNAME, QStringLiteral("Cellar north"));
    EXPECT_EQ(controller->QUVStored()->Tasks().Count(), 1);
    EXPECT_FALSE(view->btnConfQUVApplyAll->isEnabled());
    EXPECT_TRUE(tile->lblStatusLine1->formattedText().startsWith(QStringLiteral("[B]Free memory:[/B] ")));

    // A section already read is not read again: its button opens the wizard at once.
    sim->clearLog();
    view->btnConfRecord->trigger();
    waitIdle();
    EXPECT_TRUE(sim->commands().empty());
    EXPECT_EQ(view->wizardsShown, (std::vector<TOrder>{orderReadCfgRecord}));
}

TEST_F(SetupViewTest, CalibrationButtonReadsItsSectionAndOpensTheFamilysWizard)
{
    view->familyWizards = true;
    int rows = -1;
    whenModal<TWizardSettingsCalibrationQUVT2>([&](TWizardSettingsCalibrationQUVT2& w) {
        rows = w.findChild<QTableWidget*>()->rowCount();
        w.btnCancel->click();
    });
    trigger(view->btnConfCalibration);
    EXPECT_TRUE(section(2).isRead);
    EXPECT_EQ(rows, 2); // the logger's two channels
    EXPECT_FALSE(section(2).isChanged);
    EXPECT_FALSE(bannerShown());
}

TEST_F(SetupViewTest, WizardResultsRefreshAtOnceOrAfterTheOrderTheyStart)
{
    struct Case {
        const char* name;
        int result;
        bool changed;
        bool startsWrite;
    };
    const Case cases[] = {
        {"cancelled", 2, false, false},
        {"kept in memory", 1, true, false},
        {"write to the logger", 111111, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->script = {{orderReadCfgDevice, c.changed, c.result}};
        bool bannerWhileWizardOpen = true;
        // The refresh of a result that starts an order waits for the order's end.
        view->whileShown = [&] { bannerWhileWizardOpen = bannerShown(); };
        trigger(view->btnConfDevice);
        ASSERT_EQ(view->wizardsShown.back(), orderReadCfgDevice);
        EXPECT_FALSE(bannerWhileWizardOpen);
        const bool pending = c.changed && !c.startsWrite;
        EXPECT_EQ(bannerShown(), pending);
        EXPECT_EQ(view->btnConfQUVApplyAll->isEnabled(), pending);
        EXPECT_EQ(requests(4, 13) > 0, c.startsWrite); // the logger's name went out
        if (c.startsWrite) {
            EXPECT_EQ(t2->store.quvName, padded<24>("Edited"));
            EXPECT_FALSE(section(0).isChanged);
        }
        section(0).isChanged = false;
        view->updateView(viewUPDATE);
    }
}

TEST_F(SetupViewTest, ApplyWritesExactlyTheChangedSections)
{
    trigger(view->btnConfQUVLoadFromDevice);
    section(0).isChanged = true;  // device
    section(1).isChanged = true;  // recording, not ticked below
    view->updateView(viewUPDATE);
    EXPECT_TRUE(view->btnConfQUVApplyAll->isEnabled());
    EXPECT_TRUE(bannerShown());

    whenModal<TWizardApplySettings>([](TWizardApplySettings& w) {
        ASSERT_EQ(w.checkBoxes().size(), 2);
        w.checkBoxes()[0]->setChecked(true);
        w.btnFinish->click();
    });
    trigger(view->btnConfQUVApplyAll);
    EXPECT_GT(requests(4, 13), 0);     // device: the name
    EXPECT_EQ(requests(4, 1), 0);      // recording: the configuration time
    EXPECT_EQ(requests(8, 20), 0);     // recording: the thresholds
    EXPECT_FALSE(section(0).isChanged);
    EXPECT_TRUE(section(1).isChanged); // not written, still pending
    EXPECT_TRUE(view->btnConfQUVApplyAll->isEnabled());
    EXPECT_TRUE(bannerShown());

    whenModal<TWizardApplySettings>([](TWizardApplySettings& w) {
        ASSERT_EQ(w.checkBoxes().size(), 1);
        w.checkBoxes()[0]->setChecked(true);
        w.btnFinish->click();
    });
    trigger(view->btnConfQUVApplyAll);
    EXPECT_GT(requests(4, 1), 0);
    EXPECT_GT(requests(8, 20), 0);
    EXPECT_FALSE(view->btnConfQUVApplyAll->isEnabled());
    EXPECT_FALSE(bannerShown());
}

TEST_F(SetupViewTest, ExitDiscardsPendingEditsWithoutAStaleWrite)
{
    trigger(view->btnConfQUVLoadFromDevice);
    view->script = {{orderReadCfgDevice, true, 1}};
    trigger(view->btnConfDevice);
    section(0).enqWrite = true; // as if an apply had been chosen and never ran
    section(0).enqSave = true;
    ASSERT_EQ(controller->QUVStored()->QUVNAME, QStringLiteral("Edited"));

    // Cancel keeps the view and the edits.
    boxes->answer(mrCancel);
    view->btnViewExit->trigger();
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].title, QStringLiteral("Device configuration changes pending"));
    EXPECT_TRUE(boxes->shown[0].message.endsWith(QStringLiteral("Discard these changes and return to the logger overview?")));
    EXPECT_TRUE(section(0).isChanged);

    boxes->answer(mrYes);
    view->btnViewExit->trigger();
    EXPECT_EQ(controller->QUVStored()->QUVNAME, QStringLiteral("Cellar north"));
    for (int i = 0; i < 3; ++i) {
        const TSection& s = section(i);
        EXPECT_FALSE(s.isChanged || s.isRead || s.enqWrite || s.enqSave || s.enqLoad) << i;
    }
    EXPECT_FALSE(bannerShown());
    EXPECT_FALSE(view->btnConfQUVApplyAll->isEnabled());

    // The task forgot what it had read: the next section button asks the logger again, and a
    // write of another section leaves the discarded one alone.
    view->script = {{orderReadCfgRecord, true, 111111}};
    trigger(view->btnConfRecord);
    EXPECT_GT(requests(4, 1), 0);
    // The stand-in's name edit is the device section's, which is not written: the logger keeps
    // its name, and the device section is not flagged.
    EXPECT_EQ(t2->store.quvName, padded<24>("Cellar north"));
    EXPECT_FALSE(section(0).isChanged);
    EXPECT_FALSE(section(0).enqWrite);
}

TEST_F(SetupViewTest, LoadFromFileOpensTheLoadWizardOnlyForAGoodFileOfThisLogger)
{
    const QString good = files.filePath(QStringLiteral("good.quvcfgt2"));
    const QString damaged = files.filePath(QStringLiteral("damaged.quvcfgt2"));
    const QString foreign = files.filePath(QStringLiteral("foreign.quvcfgt2"));
    const QByteArray ini = "[Info]\r\nSN=4711\r\nClass=26113\r\n[Configuration sections]\r\n"
                           "Recording configuration=1\r\n";
    ASSERT_TRUE(quvtest::writeConfigFile(good, ini));
    ASSERT_TRUE(quvtest::writeConfigFile(damaged, ini, true));
    ASSERT_TRUE(quvtest::writeConfigFile(foreign, QByteArray(ini).replace("4711", "4712")));
    const auto entries = [&] { return QDir(files.path()).entryList(QDir::Files); };
    const QStringList before = entries();
    controller->setSettingsFile(QStringLiteral("earlier.tmpini"));

    // Damaged: a clear error, nothing loaded, the work copy as it was.
    const QString workName = controller->QUVWork()->QUVNAME;
    boxes->answerFiles({damaged});
    view->btnConfQUVLoadFile->trigger();
    ASSERT_EQ(boxes->fileDialogs.size(), 1u);
    EXPECT_EQ(boxes->fileDialogs[0].title, QStringLiteral("Select the configuration file to load:"));
    EXPECT_EQ(boxes->fileDialogs[0].filter, QStringLiteral("Data logger configuration files|*.quvcfgt2;*.QUVCFGT2"));
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].type, mtError);
    EXPECT_TRUE(controller->SettingsFile().isEmpty());
    EXPECT_EQ(controller->QUVWork()->QUVNAME, workName);

    // Another logger's file: the serial-number notice, no wizard.
    controller->setSettingsFile(QStringLiteral("earlier.tmpini"));
    boxes->answerFiles({foreign});
    view->btnConfQUVLoadFile->trigger();
    ASSERT_EQ(boxes->shown.size(), 2u);
    EXPECT_TRUE(boxes->shown[1].message.startsWith(QStringLiteral("The data logger’s serial number does not match")));
    EXPECT_EQ(controller->SettingsFile(), QStringLiteral("earlier.tmpini"));

    // This logger's file: the wizard offers what the file holds, unpacked in memory.
    QString decoded;
    QStringList offered;
    whenModal<TWizardLoadSettings>([&](TWizardLoadSettings& w) {
        decoded = controller->SettingsFile();
        for (const QCheckBox* box : w.checkBoxes())
            offered << box->text();
        w.btnCancel->click();
    });
    boxes->answerFiles({good});
    view->btnConfQUVLoadFile->trigger();
    EXPECT_EQ(offered, QStringList{QStringLiteral("Recording ")});
    EXPECT_EQ(decoded, good);
    EXPECT_TRUE(controller->SettingsFile().isEmpty()); // forgotten with the cancelled load
    EXPECT_EQ(entries(), before);                      // nothing beside the user's files
    EXPECT_EQ(boxes->shown.size(), 2u);
}

TEST_F(SetupViewTest, UnpluggedLoggerLosesItsDeviceCommandsUntilItIsBack)
{
    view->disableDataloggerDependedControls();
    for (QAction* gone : {view->btnConfQUVApplyAll, view->btnConfQUVLoadFromDevice, view->btnConfQUVLoadFile,
                          view->btnConfDevice, view->btnConfRecord})
        EXPECT_FALSE(gone->isEnabled()) << gone->objectName().toStdString();
    for (QAction* kept : {view->btnConfQUVSaveFile, view->btnPrintInfo, view->btnPreviewZoom100, view->btnPreviewZoomIn,
                          view->btnViewExit, view->btnConfCalibration, view->btnConfHelp})
        EXPECT_TRUE(kept->isEnabled()) << kept->objectName().toStdString();
    // A refresh while it is away does not offer a write to whatever sits on the port now.
    section(1).isChanged = true;
    view->updateView(viewUPDATE);
    EXPECT_FALSE(view->btnConfQUVApplyAll->isEnabled());
    EXPECT_TRUE(bannerShown());

    controller->setDisconnectedDuringSetup(true);
    view->updateView(viewACTIVATE);
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].message,
              QStringLiteral("The device’s COM port is active again. The interrupted setup has been resumed."));
    EXPECT_FALSE(controller->DisconnectedDuringSetup());
    EXPECT_TRUE(view->btnConfQUVApplyAll->isEnabled());
    EXPECT_TRUE(view->btnConfDevice->isEnabled());
    view->updateView(viewACTIVATE);
    EXPECT_EQ(boxes->shown.size(), 1u); // once
}

} // namespace
