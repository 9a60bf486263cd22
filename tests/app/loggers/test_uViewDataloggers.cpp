// ctest-label: loggers-view sim realtime
// The data loggers view with simulated loggers on pseudo-terminals: tiles appear for the loggers
// discovery finds, unplugged loggers go after the safe-disconnect delay, the ribbon's commands
// reach the logger, and a readout writes data files into the data folder.
#include "app/LoggerTileSupport.h"
#include "support/EventLoop.h"
#include "support/HermeticHome.h"
#include "support/SelectionScript.h"
#include "support/WizardShown.h"

#include "gui/uFrameDatalogger.h"
#include "app/loggers/uFrameDataloggerUnsupported.h"
#include "app/uGUIApplication.h"
#include "app/uMain.h"
#include "app/datafiles/uViewDataFiles.h"
#include "app/loggers/uViewDataloggers.h"
#include "app/viewer/uViewViewer.h"
#include "app/viewer/uViewerSensorList.h"
#include "app/welcome/uViewWelcome.h"
#include "comm/ubQuvPorts.h"
#include "control/uControlHooks.h"
#include "control/uControllerQUVT2.h"
#include "core/uLangText.h"
#include "core/ucQuvDlg.h"
#include "core/ucQuvReg.h"
#include "setup/uFrameDataloggerQUVT2.h"
#include "setup/uViewSetup.h"
#include "setup/wizards/uWizardSelectRealTimeChannels.h"
#include "sim/SimQUVN4.h"
#include "sim/SimQUVT2.h"
#include "sim/memory_scenarios.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeView>
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <mutex>
#include <functional>

using namespace quv;
using quvtest::spinUntil;
using namespace std::chrono_literals;

namespace {


// The ports the test plugs in and pulls out.
class TestPorts : public PortSource {
public:
    QList<PortInfo> ports() const override { return ports_; }
    void plug(const QString& path) { ports_.append(PortInfo{path, path, true}); }
    void pull(const QString& path)
    {
        ports_.removeIf([&](const PortInfo& p) { return p.path == path; });
    }

private:
    QList<PortInfo> ports_;
};

struct SimulatedLogger {
    std::unique_ptr<quvsim::SimLogger> logger;
    std::unique_ptr<quvsim::SimQUVT2> t2;
    std::unique_ptr<quvsim::MemoryPageServer> pages;
    QString path;

    template <class Fn>
    auto with(Fn fn)
    {
        std::lock_guard lock(logger->mutex());
        return fn(*t2);
    }
    int requests(int code, int sub) const
    {
        int n = 0;
        for (const auto& e : logger->commands())
            if (e.code() == code && e.sub() == sub)
                ++n;
        return n;
    }
};

// Loggers stay alive until the program ends, so that no later logger gets the pseudo-terminal
// path of an earlier one: the port list remembers every port it has seen.
std::vector<std::unique_ptr<SimulatedLogger>>& simulators()
{
    static std::vector<std::unique_ptr<SimulatedLogger>> all;
    return all;
}

template <std::size_t N>
std::array<std::uint8_t, N> padded(const char* text)
{
    std::array<std::uint8_t, N> a;
    a.fill(' ');
    std::memcpy(a.data(), text, std::min(N, std::strlen(text)));
    return a;
}

SimulatedLogger& startLogger(quvsim::Persona persona, const char* name = "Cellar north")
{
    auto sim = std::make_unique<SimulatedLogger>();
    sim->logger = std::make_unique<quvsim::SimLogger>(persona);
    sim->logger->addCommonCommands();
    EXPECT_TRUE(sim->logger->start());
    // The simulator's thread already runs: its state is filled under its lock.
    const std::lock_guard<std::recursive_mutex> lock(sim->logger->mutex());
    if (persona.classId == 0x6601 || persona.classId == MCLASS_QUVN4) {
        if (persona.classId == MCLASS_QUVN4)
            sim->t2 = std::make_unique<quvsim::SimQUVN4>(*sim->logger);
        else
            sim->t2 = std::make_unique<quvsim::SimQUVT2>(*sim->logger);
        sim->t2->store.quvName = padded<24>(name);
        quvsim::T2Task task;
        task.id = 1;
        task.channelCount = 3;
        sim->t2->store.tasks = {task};
        sim->t2->store.channels.assign(3, {});
        for (auto& channel : sim->t2->store.channels)
            for (auto& level : channel.level) {
                level.name = padded<6>("Temp");
                level.unit = padded<6>("C");
            }
    }
    sim->path = QString::fromStdString(sim->logger->slavePath());
    simulators().push_back(std::move(sim));
    return *simulators().back();
}

quvsim::Persona persona(std::uint16_t classId, std::uint16_t version, std::uint32_t serial)
{
    quvsim::Persona p;
    p.classId = classId;
    p.version = version;
    p.serial = serial;
    return p;
}

class LoggersViewTest : public ::testing::Test {
protected:
    quvtest::ScopedSelectAllRecords selectAll;
    void SetUp() override
    {
        ASSERT_TRUE(quvtest::kHermetic);
        ASSERT_TRUE(dataDir.isValid());
        QuvPortList().setPortSource(ports);
        QuvPortList().setProbeTiming(TQuvProbeTiming{20ms, 300ms});
        ControlHooks().tickCount = [this] { return now; };
        RegistryConfig.sRegFileDir = dataDir.path();
    }
    void TearDown() override
    {
        main.reset();
        ControllerList().clear();
        ControlHooks().tickCount = nullptr;
        spinUntil([] { return !QuvPortList().probesRunning(); }, 5000);
    }

    // The main window with its views; creating the data loggers view scans the ports.
    void openMainWindow()
    {
        main = std::make_unique<TMainForm>();
        main->setGUIApplication(TBaseGUIApplication::create<TGUIApplication>(*main));
        view = main->GUIApp()->DataloggersView();
        main->GUIApp()->activateView(view);
    }

    TController* controllerOn(const QString& path) const { return quvtest::controllerOnPort(path); }
    // The logger's tile once its first order has ended.
    TFrameDatalogger* readyTile(const SimulatedLogger& sim) { return quvtest::readyTileOn(sim.path); }
    void select(TFrameDatalogger* tile) { quvtest::clickTile(tile); }
    static bool allIdle()
    {
        for (int i = 0; i < ControllerList().Count(); ++i)
            if (ControllerList().getItem(i)->isOrderBusy())
                return false;
        return true;
    }
    bool waitIdle() { return spinUntil(&allIdle); }
    TViewViewer* openLiveView(SimulatedLogger& left, SimulatedLogger& right);
    void tickChannelsDuringARefresh(bool viewAtOnce);
    QStringList logLines() const { return view->memComConnLog->toPlainText().split('\n', Qt::SkipEmptyParts); }
    static void shortenDeviceWaits(TController* c)
    {
        if (auto* t2 = dynamic_cast<TControllerQUVT2*>(c))
            t2->Task()->setDeviceWait([](int ms) { InterruptibleSleep(ms / 100); });
    }

    std::int64_t now = 5'000'000;
    std::shared_ptr<TestPorts> ports = std::make_shared<TestPorts>();
    QTemporaryDir dataDir;
    TScopedScriptedQuvDlg boxes;
    std::unique_ptr<TMainForm> main;
    TViewDataloggers* view = nullptr;
};

TEST_F(LoggersViewTest, FoundLoggersGetTheTileTheirClassAndFirmwareCallFor)
{
    SimulatedLogger& supported = startLogger(persona(0x6601, 0x0606, 4711));
    SimulatedLogger& newerFirmware = startLogger(persona(0x6601, 0x0607, 4712));
    SimulatedLogger& unregistered = startLogger(persona(0x6602, 0x0600, 4713));
    SimulatedLogger& unknown = startLogger(persona(0x1234, 0x0100, 4714));
    supported.with([](quvsim::SimQUVT2& t2) { t2.recCtrl = 2; });
    for (const SimulatedLogger* sim : {&supported, &newerFirmware, &unregistered, &unknown})
        ports->plug(sim->path);
    openMainWindow();

    TFrameDatalogger* tile = readyTile(supported);
    ASSERT_NE(tile, nullptr);
    EXPECT_NE(dynamic_cast<TFrameDataloggerQUVT2*>(tile), nullptr);
    EXPECT_EQ(tile->lblMainLine->text(), QStringLiteral("Cellar north"));
    EXPECT_EQ(tile->lblSN->text(), QStringLiteral("S/N: 4711"));
    EXPECT_EQ(tile->lblDeviceModel->text(), QStringLiteral("QUVT"));
    EXPECT_TRUE(tile->lblStatusLine1->formattedText().startsWith(QStringLiteral("[B]Free memory:[/B] ")));
    EXPECT_TRUE(tile->lblStatusLine1->formattedText().endsWith('%'));
    EXPECT_TRUE(tile->lblStatusLine2->formattedText().startsWith(QStringLiteral("[B]Config:[/B] ")));
    EXPECT_EQ(tile->lblStatusLine4->formattedText(), "[B]COM port:[/B] " + supported.path);
    EXPECT_EQ(tile->recordStatus(), 1); // recording
    EXPECT_TRUE(tile->pnlShadowWrapper->isEnabled());

    ASSERT_TRUE(spinUntil([&] { return ControllerList().Count() == 3 && logLines().size() >= 4; }));
    struct Case {
        const SimulatedLogger* sim;
        QString mainLine;
    };
    for (const Case& c : {Case{&newerFirmware, "Newer software required "}, Case{&unregistered, "Not supported "}}) {
        SCOPED_TRACE(c.mainLine.toStdString());
        TController* controller = controllerOn(c.sim->path);
        ASSERT_NE(controller, nullptr);
        auto* unsupported = dynamic_cast<TFrameDataloggerUnsupported*>(TViewDataloggers::TileOf(*controller));
        ASSERT_NE(unsupported, nullptr);
        EXPECT_EQ(unsupported->lblMainLine->text(), c.mainLine);
        EXPECT_FALSE(unsupported->pnlShadowWrapper->isEnabled());
        EXPECT_FALSE(controller->isOrderBusy()); // an unsupported logger runs no order
    }
    EXPECT_EQ(controllerOn(unknown.path), nullptr);
    EXPECT_TRUE(logLines().filter("Serial number-4711 (" + supported.path + "): Connected successfully.").size() == 1);
    EXPECT_EQ(logLines().filter("Unsupported device type. (4660)!").size(), 1);
    EXPECT_TRUE(logLines().first().contains(QRegularExpression(R"(^\[\d{4}/\d\d/\d\d-\d\d:\d\d:\d\d\]: )")));
    QStringList numbers;
    for (int i = 0; i < ControllerList().Count(); ++i)
        numbers << TViewDataloggers::TileOf(*ControllerList().getItem(i))->lblId->text();
    EXPECT_EQ(numbers, (QStringList{"1", "2", "3"}));
}

TEST_F(LoggersViewTest, UnpluggedLoggerGoesAfterTheSafeDisconnectDelay)
{
    SimulatedLogger* first = &startLogger(persona(0x6601, 0x0600, 101), "First");
    SimulatedLogger* second = &startLogger(persona(0x6601, 0x0600, 102), "Second");
    ports->plug(first->path);
    ports->plug(second->path);
    openMainWindow();
    ASSERT_TRUE(readyTile(*first) && readyTile(*second));
    // The probes end in any order: the logger that got number 1 is pulled, so the other moves up.
    if (readyTile(*first)->lblId->text() != QStringLiteral("1"))
        std::swap(first, second);
    QPointer<TFrameDatalogger> pulledTile = readyTile(*first);
    TFrameDatalogger* otherTile = readyTile(*second);
    EXPECT_EQ(otherTile->lblId->text(), QStringLiteral("2"));

    ports->pull(first->path);
    first->logger->disconnect();
    ASSERT_TRUE(spinUntil([&] { return !controllerOn(first->path)->ActivePort(); }, 5000));
    EXPECT_EQ(pulledTile->lblStatusLine2->formattedText(), QStringLiteral("No active port!"));
    EXPECT_FALSE(pulledTile->pnlShadowWrapper->isEnabled());
    const QString serial = QString::number(first->logger->persona().serial);
    EXPECT_EQ(logLines()
                  .filter("Serial number-" + serial + " (" + first->path
                          + "): COM port disconnected. Device will be removed.")
                  .size(),
              1);

    now += 30000;
    view->tmrLoggerRemovalTimer();
    EXPECT_NE(controllerOn(first->path), nullptr);
    EXPECT_FALSE(pulledTile.isNull());

    now += 1;
    view->tmrLoggerRemovalTimer();
    EXPECT_EQ(controllerOn(first->path), nullptr);
    EXPECT_TRUE(pulledTile.isNull());
    EXPECT_EQ(ControllerList().Count(), 1);
    EXPECT_EQ(otherTile->lblId->text(), QStringLiteral("1"));
}

TEST_F(LoggersViewTest, RibbonCommandsReachTheSelectedLogger)
{
    SimulatedLogger& sim = startLogger(persona(0x6601, 0x0600, 4711));
    sim.with([](quvsim::SimQUVT2& t2) { t2.formatType = 2; });
    ports->plug(sim.path);
    openMainWindow();
    TFrameDatalogger* tile = readyTile(sim);
    ASSERT_NE(tile, nullptr);
    TController* controller = controllerOn(sim.path);
    shortenDeviceWaits(controller);
    EXPECT_FALSE(view->btnStartSelected->isEnabled());
    select(tile);
    ASSERT_TRUE(controller->Selected());
    EXPECT_TRUE(view->btnStartSelected->isEnabled());

    view->btnStartSelected->trigger();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(sim.requests(2, 8), 1);
    EXPECT_TRUE(sim.with([](auto& t2) { return (t2.recCtrl & 1) != 0; }));
    EXPECT_NE(tile->recordStatus(), 2); // no longer inactive

    view->btnStopSelected->trigger();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(sim.requests(2, 9), 1);
    EXPECT_FALSE(sim.with([](auto& t2) { return (t2.recCtrl & 3) != 0; }));
    EXPECT_EQ(tile->recordStatus(), 2);

    // Format asks first: Cancel erases nothing, Yes erases.
    boxes->answer(mrCancel);
    view->tbarFormatSelected->trigger();
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].message,
              "Cellar north\nDo you really want to format the memory?\nThis process must not be interrupted!");
    EXPECT_EQ(boxes->shown[0].type, mtWarning);
    EXPECT_EQ(boxes->shown[0].defaultButton, mbCancel);
    EXPECT_EQ(sim.requests(10, 6), 0);
    boxes->answer(mrYes);
    view->tbarFormatSelected->trigger();
    ASSERT_TRUE(waitIdle());
    EXPECT_GT(sim.requests(10, 6), 0);
    EXPECT_TRUE(tile->pnlShadowWrapper->isEnabled());

    // The state refresh runs while the view is shown, and not once another view is.
    sim.logger->clearLog();
    EXPECT_TRUE(view->tmrGUILoggerUpdateStates->isActive());
    view->tmrGUILoggerUpdateStatesTimer();
    ASSERT_TRUE(waitIdle());
    EXPECT_GT(sim.requests(1, 32), 0);
    main->GUIApp()->activateView(main->GUIApp()->WelcomeView());
    EXPECT_FALSE(view->tmrGUILoggerUpdateStates->isActive());
}

TEST_F(LoggersViewTest, SetupViewFollowsItsLoggerThroughUnplugAndReplug)
{
    SimulatedLogger& sim = startLogger(persona(0x6601, 0x0600, 808), "Bench");
    ports->plug(sim.path);
    openMainWindow();
    TFrameDatalogger* tile = readyTile(sim);
    ASSERT_NE(tile, nullptr);
    TController* controller = controllerOn(sim.path);

    select(tile);
    view->btnViewSetup->trigger();
    ASSERT_TRUE(spinUntil([&] { return controller->GUI()->Setup() != nullptr && allIdle(); }));
    auto* setup = dynamic_cast<TViewSetup*>(controller->GUI()->Setup());
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(main->GUIApp()->CurrentView(), setup);
    EXPECT_TRUE(setup->isActive());

    // Pulled out while its setup is shown: the user is told, the setup's controls go, the tile
    // says why, and the logger stays however long it is away.
    ports->pull(sim.path);
    sim.logger->disconnect();
    ASSERT_TRUE(spinUntil([&] { return !controller->ActivePort(); }, 5000));
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_TRUE(boxes->shown[0].message.startsWith(QStringLiteral("The device’s COM port is no longer active.")));
    EXPECT_FALSE(setup->dataloggerDependedControlsEnabled());
    EXPECT_TRUE(controller->DisconnectedDuringSetup());
    EXPECT_EQ(tile->lblStatusLine2->formattedText(), QStringLiteral("No active port!"));
    now += 60000;
    view->tmrLoggerRemovalTimer();
    EXPECT_EQ(ControllerList().Count(), 1);

    // Back on another port: the same controller and tile, and the setup resumes.
    SimulatedLogger& back = startLogger(persona(0x6601, 0x0600, 808), "Bench");
    ports->plug(back.path);
    ASSERT_TRUE(spinUntil([&] { return controller->ActivePort(); }, 5000));
    EXPECT_EQ(ControllerList().Count(), 1);
    EXPECT_EQ(TViewDataloggers::TileOf(*controller), tile);
    EXPECT_EQ(controller->QuvPort().comport, back.path);
    EXPECT_FALSE(controller->DisconnectedDuringSetup());
    EXPECT_TRUE(setup->dataloggerDependedControlsEnabled());
    ASSERT_EQ(boxes->shown.size(), 2u);
    EXPECT_TRUE(boxes->shown[1].message.startsWith(QStringLiteral("The device’s COM port is active again.")));

    setup->btnViewExit->trigger();
    EXPECT_EQ(main->GUIApp()->CurrentView(), view);
    EXPECT_FALSE(setup->isActive());
}

// Python's zipfile, not our reader: every data file must be a sound ZIP with a data entry.
void expectSoundDataFiles(const QStringList& files)
{
    const QString script = QStringLiteral(
        "import sys, zipfile\n"
        "for p in sys.argv[1:]:\n"
        "    z = zipfile.ZipFile(p)\n"
        "    assert z.testzip() is None, p\n"
        "    assert len(z.namelist()) > 1, p\n"
        "print('ok')\n");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + files);
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

TEST_F(LoggersViewTest, ReadoutWritesTheDataFilesAndAsksOnlyWhenAllSucceeded)
{
    const QString kAllReadOut = QStringLiteral(
        "All data files have been successfully read out. Would you like to switch to the data files view?");
    SimulatedLogger& good = startLogger(persona(0x6601, 0x0600, 301), "Good");
    SimulatedLogger& pulled = startLogger(persona(0x6601, 0x0600, 302), "Pulled");
    good.with([](quvsim::SimQUVT2& t2) { quvsim::installMemory(t2, quvsim::memoryTwoRecordings()); });
    pulled.with([](quvsim::SimQUVT2& t2) { quvsim::installMemory(t2, quvsim::memoryTwoRecordings()); });
    ports->plug(good.path);
    ports->plug(pulled.path);
    openMainWindow();
    TFrameDatalogger* goodTile = readyTile(good);
    TFrameDatalogger* pulledTile = readyTile(pulled);
    ASSERT_TRUE(goodTile && pulledTile);
    const QDir data(dataDir.path());

    // One logger alone: both records become data files, and the question comes once. Yes shows
    // the data files view with its new files.
    boxes->answer(mrOk);
    boxes->answer(mrYes);
    select(goodTile);
    view->btnReadoutSelected->trigger();
    ASSERT_TRUE(spinUntil([&] { return !boxes->shown.empty() && view->CounterSelectedRecords == 0; }));
    ASSERT_TRUE(waitIdle());
    const QStringList files = data.entryList({QStringLiteral("*.qrec")}, QDir::Files);
    EXPECT_EQ(files.size(), 2);
    // The simulated logger has an SD card: the warning about it comes first, once.
    ASSERT_EQ(boxes->shown.size(), 2u);
    EXPECT_TRUE(boxes->shown[0].message.startsWith(QStringLiteral("This will read data from the data logger’s memory.")));
    EXPECT_EQ(boxes->shown[1].message, kAllReadOut);
    EXPECT_EQ(boxes->shown[1].type, mtConfirmation);
    EXPECT_EQ(boxes->shown[1].defaultButton, mbNo);
    QStringList paths;
    for (const QString& f : files)
        paths << data.filePath(f);
    expectSoundDataFiles(paths);
    EXPECT_FALSE(controllerOn(good.path)->Selected()); // the batch clears the selection
    TViewDataFiles* dataFiles = main->GUIApp()->DataFilesView();
    EXPECT_EQ(main->GUIApp()->CurrentView(), dataFiles);
    EXPECT_TRUE(dataFiles->btnDFSourceRecent->isChecked());
    EXPECT_EQ(dataFiles->CurrentFiles(), QSet<QString>(paths.begin(), paths.end()));
    ASSERT_TRUE(spinUntil([&] { return dataFiles->FileProcessingCount() == 0 && !dataFiles->PreparationRunning(); }));
    main->GUIApp()->activateView(view);

    // Two loggers, one pulled out during its readout: the good one's files are written, and
    // nobody is told that everything was read out.
    boxes->shown.clear();
    QDir(dataDir.path()).removeRecursively();
    QDir().mkpath(dataDir.path());
    pulled.pages = std::make_unique<quvsim::MemoryPageServer>(*pulled.logger, *pulled.t2);
    pulled.pages->setDisconnectAfterPages(3);
    select(goodTile);
    controllerOn(pulled.path)->setSelected(true);
    view->btnReadoutSelected->trigger();
    ASSERT_TRUE(spinUntil([&] { return view->CounterRecord == 0 && view->CounterSelectedRecords == 0 && allIdle(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(data.entryList({QStringLiteral("*.qrec")}, QDir::Files).size(), 2);
    ASSERT_EQ(boxes->shown.size(), 1u); // the SD card warning only
    EXPECT_NE(boxes->shown[0].message, kAllReadOut);
    EXPECT_TRUE(pulledTile->pnlShadowWrapper->isEnabled() || !controllerOn(pulled.path)->ActivePort());
}

} // namespace

namespace {

// The channel wizard as a user who ticks the first channel of every logger asked for.
int tickFirstChannels()
{
    for (int i = 0; i < ControllerList().Count(); ++i) {
        TController* c = ControllerList().getItem(i);
        if (c->RTSelected() && c->QUV()->Channels().Count() > 0)
            c->QUV()->Channels()[0].RTSelected = true;
    }
    return 1;
}


// Two simulated loggers with their first channels in the live view, opened through the real
// command; the refresh timer is off afterwards, so that the test ticks by hand.
TViewViewer* LoggersViewTest::openLiveView(SimulatedLogger& left, SimulatedLogger& right)
{
    ControlHooks().selectRealTimeChannelsWizard = &tickFirstChannels;
    left.with([](auto& t2) { t2.store.channels[0].measValue = std::bit_cast<std::uint32_t>(21.5f); });
    right.with([](auto& t2) { t2.store.channels[0].measValue = std::bit_cast<std::uint32_t>(7.25f); });
    ports->plug(left.path);
    ports->plug(right.path);
    openMainWindow();
    if (!readyTile(left) || !readyTile(right))
        return nullptr;
    for (const SimulatedLogger* sim : {&left, &right})
        shortenDeviceWaits(controllerOn(sim->path));
    TViewViewer* viewer = main->GUIApp()->ViewerView();

    select(readyTile(left));  // enables the commands
    controllerOn(right.path)->setSelected(true);
    view->btnViewRealTime->trigger();
    const auto points = [](int list) {
        const TViewerLoggerList& lists = ViewerLoggerList();
        return list < lists.Count() && lists.List(list)->Count() > 0 ? lists.List(list)->Sensor(0)->Points.size() : 0;
    };
    const bool both = spinUntil([&] { return points(0) > 0 && points(1) > 0; }, 20000);
    ControlHooks().selectRealTimeChannelsWizard = nullptr;
    EXPECT_TRUE(both) << ViewerLoggerList().Count() << " lists, real-time " << viewer->IsRealTime() << ", points "
                      << points(0) << "/" << points(1);
    viewer->Action("swtRTSettingsActive")->setChecked(false);
    return both && waitIdle() ? viewer : nullptr;
}

TViewerSensorList* liveList(std::uint32_t serial)
{
    for (const auto& list : ViewerLoggerList())
        if (list->Name == QStringLiteral("SN: %1").arg(serial))
            return list.get();
    return nullptr;
}

// A logger's row in the channel grid, and the cell beside its name that tells its state.
QStandardItem* groupRow(TViewViewer* viewer, const TViewerSensorList& list)
{
    for (int r = 0; r < viewer->qgTableSeries()->rowCount(); ++r)
        if (QStandardItem* row = viewer->qgTableSeries()->item(r, TViewViewer::tcChannelName); row->text() == list.Name)
            return row;
    return nullptr;
}
QStandardItem* valueCell(TViewViewer* viewer, const TViewerSensorList& list)
{
    QStandardItem* row = groupRow(viewer, list);
    return row ? viewer->qgTableSeries()->item(row->row(), TViewViewer::tcChannelRTValue) : nullptr;
}

// The row names the logger in grey and says its state, whole (the column is wide enough).
void expectMarked(TViewViewer* viewer, const TViewerSensorList& list, const QString& state)
{
    SCOPED_TRACE(list.Name.toStdString());
    ASSERT_NE(groupRow(viewer, list), nullptr);
    EXPECT_EQ(groupRow(viewer, list)->foreground().color(), QColor(Qt::gray));
    EXPECT_EQ(valueCell(viewer, list)->text(), state);
    QTreeView* grid = viewer->qgChannelSettings();
    // The text and a margin on either side.
    EXPECT_GE(grid->columnWidth(TViewViewer::tcChannelRTValue), grid->fontMetrics().horizontalAdvance(state) + 6);
}

} // namespace

TEST_F(LoggersViewTest, RealTimeCommandOpensTheLiveViewAndAPulledLoggerIsSkipped)
{
    SimulatedLogger& left = startLogger(persona(0x6601, 0x0600, 5101), "Left");
    SimulatedLogger& right = startLogger(persona(0x6601, 0x0600, 5102), "Right");
    TViewViewer* viewer = openLiveView(left, right);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(main->GUIApp()->CurrentView(), viewer);
    ASSERT_EQ(ViewerLoggerList().Count(), 2);
    TViewerSensorList* leftList = liveList(5101);
    TViewerSensorList* rightList = liveList(5102);
    ASSERT_TRUE(leftList && rightList);
    EXPECT_FLOAT_EQ(leftList->Sensor(0)->Points.value(0), 21.5f);
    EXPECT_FLOAT_EQ(rightList->Sensor(0)->Points.value(0), 7.25f);
    // Same channel name on both loggers: one series group.
    EXPECT_EQ(leftList->SeriesGroup, rightList->SeriesGroup);

    // The right logger is pulled and, after the safe-disconnect delay, removed with its controller.
    ports->pull(right.path);
    right.logger->disconnect();
    ASSERT_TRUE(spinUntil([&] { return !controllerOn(right.path)->ActivePort(); }, 5000));
    now += 30001;
    view->tmrLoggerRemovalTimer();
    ASSERT_EQ(controllerOn(right.path), nullptr);
    const std::int64_t before = leftList->Sensor(0)->Points.size();
    viewer->btnRTSettingsRefreshClick();
    EXPECT_TRUE(rightList->ControllerGone);
    ASSERT_TRUE(spinUntil([&] { return leftList->Sensor(0)->Points.size() > before; }, 20000));
}

TEST_F(LoggersViewTest, ALoggerThatStopsAnsweringAddsNoPointsWhileTheOtherGoesOn)
{
    SimulatedLogger& left = startLogger(persona(0x6601, 0x0600, 5201), "Left");
    SimulatedLogger& right = startLogger(persona(0x6601, 0x0600, 5202), "Right");
    TViewViewer* viewer = openLiveView(left, right);
    ASSERT_NE(viewer, nullptr);
    std::int64_t clock = viewer->Now();
    viewer->setClock([&clock] { return clock; });
    TViewerSensorList* leftList = liveList(5201);
    TViewerSensorList* rightList = liveList(5202);
    ASSERT_TRUE(leftList && rightList);
    const auto points = [](const TViewerSensorList* list) { return list->Sensor(0)->Points.size(); };
    QStringList statuses;
    QObject::connect(main->StatusBar(), &QStatusBar::messageChanged, main->StatusBar(),
                     [&](const QString& text) { statuses << text; });
    const auto rightRow = [&] { return groupRow(viewer, *rightList); };
    // One tick a second on the viewer's clock; true once the left logger's point is in.
    const auto tick = [&] {
        clock += 1'000'000'000;
        const std::int64_t before = points(leftList);
        viewer->btnRTSettingsRefreshClick();
        return spinUntil([&] { return points(leftList) > before; }, 20000);
    };

    // The right logger goes silent: the link retries it, its refresh never ends and adds
    // nothing, while the left logger goes on.
    right.logger->injectFault(quvsim::Fault::Silent, 1'000'000);
    const std::int64_t rightPoints = points(rightList);
    const std::int64_t leftPoints = points(leftList);
    ASSERT_TRUE(tick());
    EXPECT_FALSE(rightList->NotAnswering());  // one late refresh is not yet silence
    clock += 10'000'000'000;
    ASSERT_TRUE(tick());
    ASSERT_TRUE(tick());
    EXPECT_EQ(points(rightList), rightPoints);
    EXPECT_EQ(points(leftList), leftPoints + 3);
    EXPECT_FALSE(leftList->NotAnswering());
    ASSERT_TRUE(rightList->NotAnswering());
    ASSERT_NE(rightRow(), nullptr);
    expectMarked(viewer, *rightList, LoadLangText(ltLoggerNotAnswering_2000));
    const QString silence = rightList->Name + ": " + LoadLangText(ltLoggerNotAnswering_2000);
    EXPECT_EQ(statuses.filter(silence).size(), 2) << statuses.join('\n').toStdString();
    EXPECT_TRUE(statuses.filter(leftList->Name).isEmpty());

    // It answers again: the retried refresh ends, points resume and the row is as it was.
    right.logger->clearFaults();
    ASSERT_TRUE(spinUntil([&] { return points(rightList) > rightPoints; }, 20000));
    EXPECT_FALSE(rightList->NotAnswering());
    EXPECT_EQ(rightRow()->text(), rightList->Name);
    EXPECT_FALSE(rightRow()->data(Qt::ForegroundRole).isValid());
    EXPECT_TRUE(valueCell(viewer, *rightList)->text().isEmpty());
    EXPECT_FALSE(rightList->ControllerGone);
    ASSERT_TRUE(waitIdle());
}

// The channel wizard is modal: while it is open the removal timer may free the loggers that
// were pulled meanwhile, and what follows the wizard must not reach for them.
TEST_F(LoggersViewTest, LoggersRemovedWhileTheChannelWizardIsOpenAreNotTouchedAfterIt)
{
    SimulatedLogger& left = startLogger(persona(0x6601, 0x0600, 5301), "Left");
    SimulatedLogger& right = startLogger(persona(0x6601, 0x0600, 5302), "Right");
    ports->plug(left.path);
    ports->plug(right.path);
    openMainWindow();
    ASSERT_TRUE(readyTile(left) && readyTile(right));
    bool wizardShown = false;
    ControlHooks().selectRealTimeChannelsWizard = [&] {
        wizardShown = true;
        tickFirstChannels();
        for (SimulatedLogger* sim : {&left, &right}) {
            ports->pull(sim->path);
            sim->logger->disconnect();
        }
        spinUntil([&] { return !controllerOn(left.path)->ActivePort() && !controllerOn(right.path)->ActivePort(); },
                  5000);
        now += 30001;
        view->tmrLoggerRemovalTimer();
        return 1;
    };
    select(readyTile(left));
    controllerOn(right.path)->setSelected(true);
    view->btnViewRealTime->trigger();
    ASSERT_TRUE(spinUntil([&] { return wizardShown && view->CounterRealTime == 0; }, 20000));
    ControlHooks().selectRealTimeChannelsWizard = nullptr;
    QCoreApplication::processEvents();
    EXPECT_EQ(ControllerList().Count(), 0);
    EXPECT_FALSE(main->GUIApp()->ViewerView()->IsRealTime());  // nothing left to show
}

// The ten-second state refresh keeps running behind the channel wizard: a Finish that lands while
// a refresh is under way keeps the user's ticks, and the live view shows exactly those channels,
// whether it reads them at once (as the real-time command does) or only after the refresh ended.
void LoggersViewTest::tickChannelsDuringARefresh(bool viewAtOnce)
{
    SimulatedLogger& sim = startLogger(persona(0x6601, 0x0600, 5351), "Cellar");
    sim.with([](auto& t2) {
        for (auto& channel : t2.store.channels)
            channel.measValue = std::bit_cast<std::uint32_t>(3.5f);
    });
    ports->plug(sim.path);
    openMainWindow();
    ASSERT_NE(readyTile(sim), nullptr);
    ASSERT_TRUE(waitIdle());
    TController* c = controllerOn(sim.path);
    shortenDeviceWaits(c);
    ASSERT_EQ(c->QUV()->Channels().Count(), 3);
    c->setRTSelected(true);
    c->QUV()->Channels()[1].RTSelected = true;  // from an earlier live view

    // The refresh asks a silent logger, so that it is still under way when Finish lands.
    const std::size_t asked = sim.logger->commands().size();
    sim.logger->injectFault(quvsim::Fault::Silent, 1'000'000);
    view->tmrGUILoggerUpdateStatesTimer();
    ASSERT_TRUE(c->isOrderBusy());
    ASSERT_TRUE(spinUntil([&] { return sim.logger->commands().size() > asked; }, 5000));

    auto wizard = TBaseWizard::create<TWizardSelectRealTimeChannels>(nullptr, nullptr);
    quvtest::whenShown(*wizard, [&] {
        const QTreeWidgetItem* logger = wizard->trlChannelSelection->topLevelItem(0);
        ASSERT_EQ(logger->childCount(), 3);
        logger->child(0)->setCheckState(1, Qt::Checked);
        logger->child(1)->setCheckState(1, Qt::Unchecked);
        logger->child(2)->setCheckState(1, Qt::Checked);
        wizard->btnFinish->click();
    });
    EXPECT_EQ(wizard->ShowModalGeneric(), 1);
    ASSERT_TRUE(c->isOrderBusy()) << "the refresh ended before Finish: the test shows nothing";

    TViewViewer* viewer = main->GUIApp()->ViewerView();
    if (viewAtOnce)
        viewer->InitializeRT();
    sim.logger->clearFaults();
    ASSERT_TRUE(waitIdle());
    // The live view takes the ticks it shows; until then they are the user's.
    const std::unique_ptr<TQUV> live = c->Copies().liveSnapshot();
    ASSERT_EQ(live->Channels().Count(), 3);
    EXPECT_EQ(live->Channels()[0].RTSelected, !viewAtOnce);
    EXPECT_FALSE(live->Channels()[1].RTSelected);
    EXPECT_EQ(live->Channels()[2].RTSelected, !viewAtOnce);
    if (!viewAtOnce)
        viewer->InitializeRT();

    ASSERT_TRUE(viewer->IsRealTime());
    TViewerSensorList* list = liveList(5351);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Sensor(0)->ChannelID, 0);
    EXPECT_EQ(list->Sensor(1)->ChannelID, 2);
    viewer->btnRTSettingsRefreshClick();
    ASSERT_TRUE(spinUntil([&] { return !list->Sensor(0)->Points.empty() && !list->Sensor(1)->Points.empty(); },
                          20000));
    EXPECT_FLOAT_EQ(list->Sensor(1)->Points.value(0), 3.5f);
    ASSERT_TRUE(waitIdle());
}

TEST_F(LoggersViewTest, ChannelTicksMadeDuringAStateRefreshOutliveIt)
{
    tickChannelsDuringARefresh(false);
}

TEST_F(LoggersViewTest, ChannelTicksTheLiveViewTookDuringAStateRefreshStayTaken)
{
    tickChannelsDuringARefresh(true);
}

// A logger whose port vanishes (its simulator killed) is named at the next tick, in the status line
// and on its row, in both families; no refresh is started for it any more, so that its controller
// goes after the disconnect delay, and its row stays.
TEST_F(LoggersViewTest, AVanishedLoggerIsNamedAtOnceInBothFamiliesAndThenRemoved)
{
    SimulatedLogger& t2 = startLogger(persona(0x6601, 0x0600, 5401), "Left");
    SimulatedLogger& n4 = startLogger(persona(MCLASS_QUVN4, MakeID(2, 24), 2001), "Right");
    TViewViewer* viewer = openLiveView(t2, n4);
    ASSERT_NE(viewer, nullptr);
    TViewerSensorList* t2List = liveList(5401);
    TViewerSensorList* n4List = liveList(2001);
    ASSERT_TRUE(t2List && n4List);
    QStringList statuses;
    QObject::connect(main->StatusBar(), &QStatusBar::messageChanged, main->StatusBar(),
                     [&](const QString& text) { statuses << text; });
    const std::int64_t t2Points = t2List->Sensor(0)->Points.size();
    const std::int64_t n4Points = n4List->Sensor(0)->Points.size();

    for (SimulatedLogger* sim : {&t2, &n4}) {
        ports->pull(sim->path);
        sim->logger->disconnect();
    }
    viewer->Action("swtRTSettingsActive")->setChecked(true);  // a tick a second
    using Mark = TViewerSensorList::TLiveMark;
    ASSERT_TRUE(spinUntil([&] { return t2List->Mark == Mark::Disconnected && n4List->Mark == Mark::Disconnected; },
                          20000));
    const QString gone = LoadLangText(ltLoggerDisconnected_60060);
    for (const TViewerSensorList* list : {t2List, n4List}) {
        expectMarked(viewer, *list, gone);
        EXPECT_FALSE(statuses.filter(list->Name + ": " + gone).isEmpty()) << statuses.join('\n').toStdString();
    }
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(t2List->Sensor(0)->Points.size(), t2Points);
    EXPECT_EQ(n4List->Sensor(0)->Points.size(), n4Points);

    now += 30001;
    view->tmrLoggerRemovalTimer();
    EXPECT_EQ(ControllerList().Count(), 0);
    viewer->btnRTSettingsRefreshClick();
    EXPECT_TRUE(t2List->ControllerGone && n4List->ControllerGone);
    for (const TViewerSensorList* list : {t2List, n4List})
        expectMarked(viewer, *list, gone);
}

// A refresh queued behind a long order the user started on the same logger (here a record list
// that the silent logger keeps waiting) is shown as busy, never as not answering.
TEST_F(LoggersViewTest, ARefreshWaitingBehindTheUsersOrderShowsTheLoggerBusyNotSilent)
{
    SimulatedLogger& left = startLogger(persona(0x6601, 0x0600, 5501), "Left");
    SimulatedLogger& right = startLogger(persona(0x6601, 0x0600, 5502), "Right");
    TViewViewer* viewer = openLiveView(left, right);
    ASSERT_NE(viewer, nullptr);
    std::int64_t clock = viewer->Now();
    viewer->setClock([&clock] { return clock; });
    TViewerSensorList* rightList = liveList(5502);
    ASSERT_NE(rightList, nullptr);
    const std::int64_t rightPoints = rightList->Sensor(0)->Points.size();

    right.logger->injectFault(quvsim::Fault::Silent, 1'000'000);
    TController* busy = controllerOn(right.path);
    ASSERT_TRUE(busy->startOrder(orderRecordsList, 0));
    using Mark = TViewerSensorList::TLiveMark;
    for (int i = 0; i < 3; ++i) {
        clock += 11'000'000'000;
        viewer->btnRTSettingsRefreshClick();
        QCoreApplication::processEvents();
        EXPECT_EQ(rightList->Mark, Mark::Busy) << "tick " << i;
    }
    expectMarked(viewer, *rightList, LoadLangText(ltLoggerBusy_60062));

    // The order ends; the refresh that waited runs and the row is as it was.
    right.logger->clearFaults();
    ASSERT_TRUE(spinUntil([&] { return rightList->Sensor(0)->Points.size() > rightPoints; }, 20000));
    EXPECT_EQ(rightList->Mark, Mark::None);
    EXPECT_TRUE(valueCell(viewer, *rightList)->text().isEmpty());
    ASSERT_TRUE(waitIdle());
}
