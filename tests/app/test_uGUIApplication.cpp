// ctest-label: road sim
// The whole road through the program's views, as a user walks it, against simulated loggers of
// both families on pseudo-terminals: the loggers are found; the first family's logger is
// configured with its device wizard, its recordings are read out, browsed in the data files view,
// charted and exported to CSV and XLSX, its recording is configured and started with the record
// wizard and its setup report is printed to PDF; the second family's logger goes the same way up
// to the data files, in German. The main window and its views are the real ones; message boxes and
// file dialogs go through the scripted dialog service, the wizards are answered as soon as they
// are shown. Python's csv and openpyxl and poppler's pdftotext read what the program wrote.
#include "app/ExportCommandSupport.h"
#include "app/LoggerTileSupport.h"
#include "setup/SetupTestSupport.h"
#include "support/DeviceValues.h"
#include "support/EventLoop.h"
#include "support/Shots.h"
#include "support/HermeticHome.h"
#include "support/SelectionScript.h"

#include "app/datafiles/uDataFilesGrid.h"
#include "app/uGUIApplication.h"
#include "app/uMain.h"
#include "app/datafiles/uViewDataFiles.h"
#include "app/welcome/uViewWelcome.h"
#include "app/loggers/uViewDataloggers.h"
#include "app/viewer/uViewViewer.h"
#include "app/viewer/uViewerSensorList.h"
#include "comm/ubQuvPorts.h"
#include "control/uControlHooks.h"
#include "control/uControllerQUVN4.h"
#include "control/uControllerQUVT2.h"
#include "core/uLangText.h"
#include "core/ubQuvID.h"
#include "core/ucQuvDlg.h"
#include "core/ucQuvReg.h"
#include "gui/uFrameDatalogger.h"
#include "setup/uFrameDataloggerQUVN4.h"
#include "setup/uFrameDataloggerQUVT2.h"
#include "setup/uViewSetup.h"
#include "setup/quvn4/uWizardSettingsDeviceQUVN4.h"
#include "setup/quvt2/uWizardSettingsDeviceQUVT2.h"
#include "setup/quvn4/uWizardSettingsRecordQUVN4.h"
#include "setup/quvt2/uWizardSettingsRecordQUVT2.h"
#include "sim/SimQUVN4.h"
#include "sim/memory_scenarios.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>

using namespace quv;
using quvtest::padded;
using quvtest::spinUntil;
using quvtest::whenModal;

namespace {

class RoadPorts : public PortSource {
public:
    QList<PortInfo> ports() const override { return ports_; }
    void plug(const QString& path) { ports_.append(PortInfo{path, path, true}); }

private:
    QList<PortInfo> ports_;
};

// A simulated logger of either family: three channels of one task and a name.
struct RoadLogger {
    std::unique_ptr<quvsim::SimLogger> logger;
    std::unique_ptr<quvsim::SimQUVT2> model; // a SimQUVN4 for the second family
    QString path;

    template <class Fn>
    auto with(Fn fn)
    {
        std::lock_guard lock(logger->mutex());
        return fn(*model);
    }
    std::string name()
    {
        return with([](quvsim::SimQUVT2& m) { return std::string(m.store.quvName.begin(), m.store.quvName.end()); });
    }
};

// Loggers stay alive until the program ends, so that no later logger gets the pseudo-terminal
// path of an earlier one: the port list remembers every port it has seen.
RoadLogger& startLogger(std::uint16_t classId, std::uint16_t version, std::uint32_t serial, const char* name)
{
    static std::vector<std::unique_ptr<RoadLogger>> all;
    auto sim = std::make_unique<RoadLogger>();
    quvsim::Persona persona;
    persona.classId = classId;
    persona.version = version;
    persona.serial = serial;
    sim->logger = std::make_unique<quvsim::SimLogger>(persona);
    sim->logger->addCommonCommands();
    EXPECT_TRUE(sim->logger->start());
    // The simulator's thread already runs: its state is filled under its lock.
    const std::lock_guard<std::recursive_mutex> lock(sim->logger->mutex());
    if (classId == MCLASS_QUVN4)
        sim->model = std::make_unique<quvsim::SimQUVN4>(*sim->logger);
    else
        sim->model = std::make_unique<quvsim::SimQUVT2>(*sim->logger);
    quvsim::T2Store& store = sim->model->store;
    store.quvName = padded<24>(name);
    store.channels.assign(3, {});
    const char* const channelNames[] = {"Air", "Wall", "Floor"};
    for (std::size_t c = 0; c < store.channels.size(); ++c)
        for (auto& level : store.channels[c].level) {
            level.name = padded<6>(channelNames[c]);
            level.unit = padded<6>("C");
        }
    quvsim::T2Task task;
    task.id = 1;
    task.channelCount = 3;
    task.name = padded<8>("Climate");
    task.rate = 5120; // every ten seconds
    store.tasks = {task};
    sim->path = QString::fromStdString(sim->logger->slavePath());
    all.push_back(std::move(sim));
    return *all.back();
}

// The text poppler's pdftotext reads from a PDF.
QString pdfText(const QString& pdf)
{
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// Answers the report's save dialog with that file as soon as it is shown.
void answerReportDialog(const QString& file)
{
    whenModal<QFileDialog>([file](QFileDialog& dialog) {
        dialog.selectFile(file);
        QMetaObject::invokeMethod(&dialog, "accept");
    });
}

class RoadTest : public ::testing::Test {
protected:
    quvtest::ScopedSelectAllRecords selectAll;
    void SetUp() override
    {
        ASSERT_TRUE(quvtest::kHermetic);
        ASSERT_TRUE(dir.isValid());
        SetLanguage(langEnglish);
        QuvPortList().setPortSource(ports);
        QuvPortList().setProbeTiming(TQuvProbeTiming{std::chrono::milliseconds(20), std::chrono::milliseconds(300)});
        RegistryConfig.sRegFileDir = dir.filePath(QStringLiteral("data"));
        QDir().mkpath(RegistryConfig.sRegFileDir);
    }
    void TearDown() override
    {
        SetLanguage(langEnglish);
        if (main && main->GUIApp()->ViewerView())
            main->GUIApp()->ViewerView()->WaitForLoaders();
        main.reset();
        ControllerList().clear();
        spinUntil([] { return !QuvPortList().probesRunning(); }, 5000);
    }

    void plug(RoadLogger& sim) { ports->plug(sim.path); }
    void openMainWindow()
    {
        main = std::make_unique<TMainForm>();
        main->setGUIApplication(TBaseGUIApplication::create<TGUIApplication>(*main));
        app = dynamic_cast<TGUIApplication*>(main->GUIApp());
        loggers = app->DataloggersView();
        app->activateView(loggers);
        main->show(); // its first showing opens the data files cache

    }
    static TController* controllerOn(const RoadLogger& sim) { return quvtest::controllerOnPort(sim.path); }
    static TFrameDatalogger* readyTile(const RoadLogger& sim) { return quvtest::readyTileOn(sim.path); }
    static void select(TFrameDatalogger* tile) { quvtest::clickTile(tile); }
    static bool allIdle()
    {
        for (int i = 0; i < ControllerList().Count(); ++i)
            if (ControllerList().getItem(i)->isOrderBusy() || ControllerList().getItem(i)->queuedOrderCount() > 0)
                return false;
        return true;
    }
    static bool waitIdle()
    {
        const bool idle = spinUntil(&allIdle, 60000);
        quvtest::spinFor(20); // the completion message of the last order
        return idle;
    }
    // The logger's setup view, opened from the loggers view with its logger selected.
    TViewSetup* openSetup(RoadLogger& sim)
    {
        app->activateView(loggers);
        select(readyTile(sim));
        loggers->btnViewSetup->trigger();
        TController* c = controllerOn(sim);
        spinUntil([&] { return c->GUI()->Setup() != nullptr && allIdle(); });
        auto* setup = dynamic_cast<TViewSetup*>(c->GUI()->Setup());
        if (setup)
            EXPECT_EQ(app->CurrentView(), setup);
        return setup;
    }
    // Reads every recording of the logger out from the loggers view, the SD card note confirmed
    // and the switch to the data files view answered; its data files.
    QStringList readOut(RoadLogger& sim, int switchAnswer)
    {
        app->activateView(loggers);
        boxes->answer(mrOk);
        boxes->answer(switchAnswer);
        const std::size_t before = boxes->shown.size();
        select(readyTile(sim));
        loggers->btnReadoutSelected->trigger();
        EXPECT_TRUE(spinUntil([&] { return boxes->shown.size() >= before + 2 && loggers->CounterSelectedRecords == 0; },
                              60000));
        EXPECT_TRUE(waitIdle());
        EXPECT_EQ(boxes->shown.back().type, mtConfirmation) << "every recording read out";
        const QString serial = QString::number(sim.logger->persona().serial);
        return QDir(RegistryConfig.sRegFileDir)
            .entryList({QStringLiteral("SN") + serial + QStringLiteral("_*.qrec")}, QDir::Files, QDir::Name);
    }
    // Prints the setup report through the setup view's command; the PDF's text.
    QString printReport(TViewSetup& setup, const QString& pdf)
    {
        answerReportDialog(pdf);
        const std::size_t before = boxes->shown.size();
        setup.btnPrintInfo->trigger();
        EXPECT_TRUE(spinUntil([&] { return boxes->shown.size() > before; }));
        EXPECT_EQ(boxes->shown.back().type, mtInformation) << boxes->shown.back().message.toStdString();
        return pdfText(pdf);
    }
    // Runs an export command of the viewer: the options wizard finished, the file dialog answered.
    void exportTo(QAction* command, const QString& out)
    {
        quvtest::answerExportWizard(true);
        boxes->answerFiles({out});
        const std::size_t before = boxes->shown.size();
        command->trigger();
        ASSERT_TRUE(spinUntil([&] { return boxes->shown.size() > before; }, 60000));
        EXPECT_EQ(boxes->shown.back().message, LoadLangText(ltExportCompletedSuccessfully_59273));
    }
    QString file(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    std::shared_ptr<RoadPorts> ports = std::make_shared<RoadPorts>();
    TScopedScriptedQuvDlg boxes;
    std::unique_ptr<TMainForm> main;
    TGUIApplication* app = nullptr;
    TViewDataloggers* loggers = nullptr;
};

} // namespace

TEST_F(RoadTest, FirstFamilyFromFindingToTheReport)
{
    RoadLogger* t2 = &startLogger(MCLASS_QUVT2, MakeID(6, 0), 3101, "Cellar");
    RoadLogger* n4 = &startLogger(MCLASS_QUVN4, MakeID(2, 24), 3201, "Boiler room");
    t2->with([](quvsim::SimQUVT2& m) { quvsim::installMemory(m, quvsim::memoryTwoRecordings()); });
    plug(*t2);
    plug(*n4);

    // Find: both families get their tile.
    openMainWindow();
    TFrameDatalogger* t2Tile = readyTile(*t2);
    TFrameDatalogger* n4Tile = readyTile(*n4);
    ASSERT_NE(dynamic_cast<TFrameDataloggerQUVT2*>(t2Tile), nullptr);
    ASSERT_NE(dynamic_cast<TFrameDataloggerQUVN4*>(n4Tile), nullptr);
    EXPECT_EQ(t2Tile->lblMainLine->text(), QStringLiteral("Cellar"));
    EXPECT_EQ(n4Tile->lblMainLine->text(), QStringLiteral("Boiler room"));
    if (auto* t2c = dynamic_cast<TControllerQUVT2*>(controllerOn(*t2)))
        t2c->Task()->setDeviceWait([](int ms) { InterruptibleSleep(ms / 100); });

    // Configure: the device wizard renames the logger.
    TViewSetup* setup = openSetup(*t2);
    ASSERT_NE(setup, nullptr);
    whenModal<TWizardSettingsDeviceQUVT2>([](TWizardSettingsDeviceQUVT2& w) {
        EXPECT_EQ(w.txtEdtDeviceName->text(), QStringLiteral("Cellar"));
        w.txtEdtDeviceName->setText(QStringLiteral("Wine cellar"));
        w.chkApplySettings->setChecked(true);
        w.btnFinish->click();
    });
    setup->btnConfDevice->trigger();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(t2->name().substr(0, 11), "Wine cellar");
    setup->btnViewExit->trigger();

    // Read out: both recordings become data files; Yes shows them in the data files view.
    const QStringList files = readOut(*t2, mrYes);
    ASSERT_EQ(files.size(), 2);

    // Browse: the data files view lists the files' channels from its cache.
    TViewDataFiles* dataFiles = app->DataFilesView();
    ASSERT_EQ(app->CurrentView(), dataFiles);
    QAbstractItemModel* rows = dataFiles->qgrDBDataFilesTableView->model();
    ASSERT_TRUE(spinUntil([&] {
        return dataFiles->FileProcessingCount() == 0 && !dataFiles->PreparationRunning() && rows->rowCount() > 0;
    }, 60000));
    ASSERT_EQ(rows->rowCount(), 2) << "grouped by recording";
    EXPECT_EQ(rows->rowCount(rows->index(0, 0)), 3) << "three channels in each file";

    // Chart: the first file's channels in the viewer.
    TDataFilesGrid* grid = dataFiles->qgrDBDataFilesTableView;
    grid->selectionModel()->select(rows->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_TRUE(grid->hasSelectedRows());
    dataFiles->btnDFViewFiles->trigger();
    TViewViewer* viewer = app->ViewerView();
    ASSERT_TRUE(spinUntil([&] {
        return app->CurrentView() == viewer && viewer->ActiveFileLoadSessionID() == -1
            && viewer->FileLoadSessions().empty() && ViewerLoggerList().Count() > 0;
    }, 60000));
    ASSERT_EQ(ViewerLoggerList().Count(), 1);
    TViewerSensorList* charted = ViewerLoggerList().List(0);
    ASSERT_EQ(charted->Count(), 3);
    for (int s = 0; s < charted->Count(); ++s)
        EXPECT_GT(charted->Sensor(s)->Points.size(), 1000) << s;

    // Export: CSV and XLSX of the charted channels, read back by Python.
    const QString csv = file(QStringLiteral("road.csv"));
    exportTo(viewer->Action("btnExportCSV"), csv);
    const auto csvRows = quvtest::readCsv(csv, QStringLiteral(","));
    ASSERT_GT(csvRows.size(), 1000u);
    EXPECT_EQ(csvRows[13], (QStringList{QStringLiteral("SEKUNDEN"), QStringLiteral("Air"), QStringLiteral("Wall"),
                                        QStringLiteral("Floor")}));
    const QString xlsx = file(QStringLiteral("road.xlsx"));
    exportTo(viewer->Action("btnExportXLS"), xlsx);
    const QString sheet = quvtest::runPython(
        QStringLiteral("import openpyxl, sys\n"
                       "ws = openpyxl.load_workbook(sys.argv[1], read_only=True).active\n"
                       "rows = list(ws.iter_rows(values_only=True))\n"
                       "print(len(rows), rows[13][0], rows[5][1])\n"),
        {xlsx});
    EXPECT_EQ(sheet.trimmed(), QString::number(csvRows.size()) + QStringLiteral(" SEKUNDEN Wine cellar"));
    viewer->Action("btnViewExit")->trigger();

    // Configure the recording and start it: one task every second, written with the start command.
    setup = openSetup(*t2);
    ASSERT_NE(setup, nullptr);
    whenModal<TWizardSettingsRecordQUVT2>([](TWizardSettingsRecordQUVT2& w) {
        QComboBox* interval = w.taskCombo(0);
        ASSERT_NE(interval, nullptr);
        interval->setCurrentIndex(interval->findText(QStringLiteral("1s")));
        w.chkApplySettings->setChecked(true);
        w.chkApplySettingsAndStart->setChecked(true);
        w.btnFinish->click();
    });
    setup->btnConfRecord->trigger();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(t2->with([](quvsim::SimQUVT2& m) { return (m.recCtrl & 0x03) != 0; })) << "armed or recording";
    EXPECT_EQ(t2->with([](quvsim::SimQUVT2& m) { return m.store.tasks[0].rate; }), 512u);

    // Report: the PDF names the logger, its new name and its recording interval.
    const QString report = printReport(*setup, file(QStringLiteral("cellar.pdf")));
    EXPECT_TRUE(report.contains(QStringLiteral("Serial number 3101"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Wine cellar")));
    EXPECT_TRUE(report.contains(QStringLiteral("Measurement parameters to be recorded")));
    setup->btnViewExit->trigger();
}

TEST_F(RoadTest, SecondFamilyFromFindingToTheReportInGerman)
{
    SetLanguage(langGerman); // before the logger's controller names its sections
    RoadLogger* n4 = &startLogger(MCLASS_QUVN4, MakeID(2, 24), 3202, "Boiler room");
    n4->with([](quvsim::SimQUVT2& m) {
        static_cast<quvsim::SimQUVN4&>(m).keType = 2;
        quvsim::installMemory(m, quvsim::memoryTwoRecordingsN4());
    });
    plug(*n4);
    openMainWindow();
    ASSERT_NE(dynamic_cast<TFrameDataloggerQUVN4*>(readyTile(*n4)), nullptr);
    if (auto* n4c = dynamic_cast<TControllerQUVN4*>(controllerOn(*n4)))
        n4c->TaskQUVN4()->setDeviceWait([](int ms) { InterruptibleSleep(ms / 100); });

    TViewSetup* setup = openSetup(*n4);
    ASSERT_NE(setup, nullptr);
    whenModal<TWizardSettingsDeviceQUVN4>([](TWizardSettingsDeviceQUVN4& w) {
        EXPECT_EQ(w.txtEdtDeviceName->text(), QStringLiteral("Boiler room"));
        w.txtEdtDeviceName->setText(QStringLiteral("Boiler room east"));
        w.chkApplySettings->setChecked(true);
        w.btnFinish->click();
    });
    setup->btnConfDevice->trigger();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(n4->name().substr(0, 16), "Boiler room east");
    setup->btnViewExit->trigger();

    // Read out: both recordings become data files.
    EXPECT_EQ(readOut(*n4, mrNo).size(), 2);

    // Configure the recording and start it.
    setup = openSetup(*n4);
    ASSERT_NE(setup, nullptr);
    whenModal<TWizardSettingsRecordQUVN4>([](TWizardSettingsRecordQUVN4& w) {
        QComboBox* interval = w.taskCombo(0);
        ASSERT_NE(interval, nullptr);
        const int second = interval->findText(QStringLiteral("1s"));
        ASSERT_GE(second, 0);
        interval->setCurrentIndex(second);
        w.chkApplySettings->setChecked(true);
        w.chkApplySettingsAndStart->setChecked(true);
        w.btnFinish->click();
    });
    setup->btnConfRecord->trigger();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(n4->with([](quvsim::SimQUVT2& m) { return (m.recCtrl & 0x03) != 0; })) << "armed or recording";
    EXPECT_EQ(n4->with([](quvsim::SimQUVT2& m) { return m.store.tasks[0].rate; }), 1024u) << "1 s in 1/1024 s";

    const QString report = printReport(*setup, file(QStringLiteral("boiler.pdf")));
    EXPECT_TRUE(report.contains(QStringLiteral("Seriennummer 3202"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Gerätekonfiguration"))) << "the device section and its status row";
    EXPECT_FALSE(report.contains(QStringLiteral("Device configuration")));
    EXPECT_TRUE(report.contains(QStringLiteral("Aufzuzeichnende Messgrößen"))) << "the recording section";
    EXPECT_TRUE(report.contains(QStringLiteral("Boiler room east"))) << report.toStdString();
    setup->btnViewExit->trigger();
}

// With QUV_SHOTS_DIR set, saves pictures of the views with a simulated logger of each kind (a
// first-family one with recordings, second-family ones with WLAN and BLE), the setup views
// with their report preview, the data files view after a readout, the welcome view and the
// pages of the application menu (support/Shots.h).
TEST_F(RoadTest, Screenshots)
{
    QUV_SHOTS_OR_SKIP();
    const int language = quvtest::shotLanguage();
    SetLanguage(language);
    RoadLogger* t2 = &startLogger(MCLASS_QUVT2, MakeID(6, 0), 3301, "Cellar");
    RoadLogger* wlan = &startLogger(MCLASS_QUVN4, MakeID(2, 24), 3401, "Boiler room");
    RoadLogger* ble = &startLogger(MCLASS_QUVN4, MakeID(2, 24), 3402, "Cold room");
    t2->with([](quvsim::SimQUVT2& m) { quvsim::installMemory(m, quvsim::memoryTwoRecordings()); });
    for (RoadLogger* sim : {t2, wlan, ble})
        sim->with([](quvsim::SimQUVT2& m) {
            m.curve = true;
            m.rtcNow = quvtest::secondsSince2000(QDateTime::currentDateTimeUtc());
        });
    // The tiles in their states: the WLAN logger recording, the BLE logger armed for a start time.
    wlan->with([](quvsim::SimQUVT2& m) { m.recCtrl = 0x03; });
    ble->with([](quvsim::SimQUVT2& m) {
        dynamic_cast<quvsim::SimQUVN4&>(m).keType = 1;
        m.recCtrl = 0x01;
        m.store.startMode = 2;
        m.store.rtcStart = m.rtcNow + 86400;
    });
    for (RoadLogger* sim : {t2, wlan, ble})
        plug(*sim);
    openMainWindow();
    main->resize(1400, 900);
    for (RoadLogger* sim : {t2, wlan, ble})
        ASSERT_NE(readyTile(*sim), nullptr);
    ASSERT_TRUE(waitIdle());
    const auto shot = [&](const QString& page) {
        quvtest::spinFor(300);
        quvtest::saveShot(*main, QStringLiteral("main"), page, language);
    };
    shot(QStringLiteral("loggers"));
    const std::pair<RoadLogger*, const char*> setups[] = {{t2, "setup-t2"}, {wlan, "setup-n4-wlan"}, {ble, "setup-n4-ble"}};
    for (const auto& [sim, page] : setups) {
        TViewSetup* setup = openSetup(*sim);
        ASSERT_NE(setup, nullptr);
        ASSERT_TRUE(waitIdle());
        shot(QString::fromLatin1(page));
        setup->btnViewExit->trigger();
    }
    ASSERT_EQ(readOut(*t2, mrYes).size(), 2);
    TViewDataFiles* dataFiles = app->DataFilesView();
    ASSERT_TRUE(spinUntil([&] { return dataFiles->FileProcessingCount() == 0 && !dataFiles->PreparationRunning(); },
                          60000));
    shot(QStringLiteral("datafiles"));
    app->activateView(app->WelcomeView());
    shot(QStringLiteral("welcome"));
    const std::pair<int, const char*> pages[] = {{TMainForm::bsTabApplicationSettings, "settings"},
                                                 {TMainForm::bsTabFAQ, "faq"},
                                                 {TMainForm::bsTabExternalTools, "external-tools"}};
    for (const auto& [page, name] : pages) {
        main->openBackstage(page);
        shot(QString::fromLatin1(name));
    }
    main->closeBackstage();
}
