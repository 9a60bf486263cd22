// ctest-label: control control-t2
#include "ControlTestSupport.h"
#include "comm/ubRegisteredQUV.h"
#include "control/uControllerQUVT2.h"
#include "control/uControllerUNSUPPORTED.h"
#include "control/ubController.h"
#include "control/ubThread.h"
#include "core/uLangText.h"
#include "core/ubExceptions.h"

#include <QDate>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>

using namespace quv;
using quvtest::Message;
using quvtest::RecordingWindow;

namespace {

// Stands in for the family's real task, so a test can see whether the worker ran without any
// logger attached. Tests that need the worker to do something set body; otherwise only the count
// changes.
class CountingTask : public TBaseTask {
public:
    using TBaseTask::TBaseTask;
    // The order is ignored and the result is always true, so an order that reaches this task ends
    // as kOrderSucceeded. The count rises before body runs, so a run blocked inside body is
    // already counted.
    bool Execute(TOrder) override
    {
        ++runs;
        if (body)
            body(static_cast<TController&>(Controller()));
        return true;
    }
    // Atomic because the worker increments it while the test thread reads it through
    // RigController::runs().
    std::atomic<int> runs{0};
    // Set this only while no order runs, since the std::function itself has no lock. What it
    // captures by reference must live until the controller is idle again.
    std::function<void(TController&)> body; // runs on the worker
};

// A first-family controller whose orders run a task that only counts, with its own three
// sections, so that the way an order is started can be watched without a logger.
class RigController : public TControllerQUVT2 {
public:
    using TControllerQUVT2::TControllerQUVT2;
    // The controller builds its task through this factory pointer. The unchecked cast in task()
    // relies on it naming CountingTask, so change the two together.
    TBaseTaskRef getREF_Task() const override { return &newBoundInstance<TBaseTask, CountingTask>; }
    void initialize() override
    {
        TController::initialize(); // the sections below, not the family task's
        // The empty braces leave these sections without functions of their own, which is enough
        // because CountingTask touches no section. The recording section has index 1, the one the
        // wizard test fetches with getItem(1).
        FSections.addNewSection(LoadLangText(ltDeviceConfiguration_668), QStringLiteral("d"), orderReadCfgDevice, {}, {});
        FSections.addNewSection(LoadLangText(ltRecordingConfiguration), QStringLiteral("r"), orderReadCfgRecord, {}, {});
        FSections.addNewSection(LoadLangText(ltCalibrationConfiguration), QStringLiteral("c"), orderReadCfgCalibration, {}, {});
    }
    CountingTask& task() const { return *static_cast<CountingTask*>(TBaseController::Task()); }
    int runs() const { return task().runs; }
};

// Lets a test switch the setup view between active and inactive through a plain flag, with no real
// window behind it.
class SetupViewFake : public QObject, public ISetupView {
public:
    bool active = false;
    bool isActive() const override { return active; }
};

// Member order matters here: log comes first because the hooks and both windows keep writing to
// it, and the controller is created with the hooks already in place. Destruction runs in reverse,
// so the windows go before the controller and the log goes last.
struct Rig {
    std::vector<Message> log;
    quvtest::HookScope hooks{log};
    TControllerOwner<RigController> controller = TBaseController::create<RigController>(false);
    RecordingWindow tile{'T', log};
    RecordingWindow respond{'R', log, true};

    // Gives the controller the identity that later expectations refer to. Serial number 4711 is
    // set both in the port record and in QUV(), and comes back as "SN4711_" in the proposed file
    // name. The port name matches no real device, so opening it ends in EQuv.
    Rig()
    {
        controller->setControllerID(7);
        TQuvPort port;
        port.comport = QStringLiteral("/dev/null-logger");
        port.id_class = MCLASS_QUVT2;
        port.id_sn = 4711;
        controller->setQuvPort(port);
        controller->QUV()->SN = 4711;
        controller->GUI()->setDatalogger(&tile);
        respond.controller = controller.get();
        // The answer the save dialog will give. A test clears it to play a cancelled dialog.
        hooks.chosenFile = QStringLiteral("/tmp/chosen.quvcfgt2");
    }

    // Starts the order and lets it run to its end.
    void run(TOrder order)
    {
        // Clearing first means that the counts taken afterwards belong to this order alone. A test
        // that must act while the order is still running calls startOrder itself, because this
        // method returns only once the controller is idle.
        log.clear();
        controller->startOrder(order, respond.handle());
        quvtest::spinUntil([this] { return !controller->isOrderBusy(); });
    }

    // The progress kinds a window got, sorted (the dialog copes with either order of
    // pkStarted and pkDone, so the test does not depend on it).
    std::vector<int> kindsAt(char window) const
    {
        std::vector<int> kinds;
        for (const Message& m : log)
            if (m.window == window && m.message == WM_QUV_ORDER_PROGRESS)
                kinds.push_back(m.kind);
        // Ascending order puts pkDone before pkStarted, which is why the expected lists are
        // written that way round. A test that cares about arrival order must read the log
        // directly.
        std::sort(kinds.begin(), kinds.end());
        return kinds;
    }
    // For WM_QUV_ORDER_DONE the kind holds the outcome. Counting instead of searching makes a
    // completion delivered twice show up as 2.
    int donesAt(char window, int kind) const
    {
        return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const Message& m) {
            return m.window == window && m.message == WM_QUV_ORDER_DONE && m.kind == kind;
        }));
    }
};

} // namespace

// All cases share one rig, so the hook counters keep growing and each case compares them with
// values taken just before its run. Windows C and P are not members of the rig; their messages
// reach the same log through the hooks.
TEST(Controller, EveryOrderRunsItsWay)
{
    // T tile with pkStarted, t tile without, C calibration dialog, P progress dialog,
    // S save dialog then progress dialog, s section not yet read (progress dialog).
    struct Case { TOrder order; char way; };
    // As an example, orderStoreConfig with way S must show one save dialog and one progress form,
    // give window P both pkStarted and pkDone, and leave T and C without progress messages. The s
    // rows need their sections still unread, since a read section completes without a dialog.
    const Case cases[] = {
        {orderReadInitialInfo, 'T'}, {orderSetup, 'P'}, {orderStart, 'P'}, {orderStartMultiple, 'T'},
        {orderStop, 'P'}, {orderStopMultiple, 'T'}, {orderStartRealTime, 'T'}, {orderRecordsList, 'T'},
        {orderRecordsReadout, 'T'}, {orderStartKE, 'P'}, {orderStopKE, 'P'}, {orderUpdateKE, 'T'},
        {orderUpdateLoggerState, 't'}, {orderUpdateSensorData, 'T'}, {orderUpdateSensorDataWait, 'T'},
        {orderReadCalValue, 'C'}, {orderFormat, 'P'}, {orderFormatMultiple, 'T'},
        {orderReadCfgDevice, 's'}, {orderReadCfgRecord, 's'}, {orderReadCfgCalibration, 's'},
        {orderReadAllSections, 'P'}, {orderApplyConfig, 'P'}, {orderStoreConfig, 'S'}, {orderLoadConfig, 'P'},
        {orderApplyConfigStopDevice, 'P'}, {orderApplyConfigAndSave, 'P'}, {orderApplyConfigAndStart, 'P'},
        {orderApplyConfigAndSaveAndStart, 'P'}, {orderApplyConfigAndSaveAndStartP2, 'S'},
    };
    Rig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(OrderText(c.order).toStdString());
        const int forms = rig.hooks.progressForms;
        const std::size_t dialogs = rig.hooks.dialogs.size();
        rig.run(c.order);
        EXPECT_EQ(rig.donesAt('R', kOrderSucceeded), 1);
        // P, S and s all end in the progress dialog; S only puts the save dialog in front of it.
        const bool modal = c.way == 'P' || c.way == 'S' || c.way == 's';
        EXPECT_EQ(rig.hooks.progressForms - forms, modal ? 1 : 0);
        EXPECT_EQ(rig.hooks.dialogs.size() - dialogs, c.way == 'S' ? 1u : 0u);
        const std::vector<int> announced{pkDone, pkStarted}, quiet{pkDone}, none{};
        // Exactly one window may hear of the progress, so for each case the other two are checked
        // to have received nothing.
        EXPECT_EQ(rig.kindsAt('T'), c.way == 'T' ? announced : c.way == 't' ? quiet : none);
        EXPECT_EQ(rig.kindsAt('C'), c.way == 'C' ? quiet : none);
        EXPECT_EQ(rig.kindsAt('P'), modal ? announced : none);
    }
    // Recorded when the calibration dialog was opened for orderReadCalValue; it is the device
    // class the rig put into the port record.
    EXPECT_EQ(rig.hooks.calibrationClass, MCLASS_QUVT2);
}

// Reads the log in arrival order, since kindsAt would sort the difference away. The counting task
// finishes almost at once, so twenty runs give an outcome that overtakes the start notice a fair
// chance to appear.
TEST(Controller, TileHearsOfTheStartBeforeTheOutcome)
{
    Rig rig;
    for (int i = 0; i < 20; ++i) {
        rig.run(orderReadInitialInfo);
        std::vector<int> kinds;
        for (const Message& m : rig.log)
            if (m.window == 'T' && m.message == WM_QUV_ORDER_PROGRESS)
                kinds.push_back(m.kind);
        ASSERT_EQ(kinds, (std::vector<int>{pkStarted, pkDone})) << "run " << i;
    }
}

// With isRead set there is nothing to fetch. The single log entry is the completion at R, so the
// tile and the dialogs hear nothing, and the unchanged run count shows that the task was not
// executed.
TEST(Controller, SectionAlreadyReadCompletesAtOnceWithoutWorker)
{
    Rig rig;
    rig.controller->Sections().getSectionByOrder(orderReadCfgRecord)->isRead = true;
    const int runsBefore = rig.controller->runs();
    rig.run(orderReadCfgRecord);
    EXPECT_EQ(rig.donesAt('R', kOrderSucceeded), 1);
    EXPECT_EQ(rig.controller->runs(), runsBefore);
    EXPECT_EQ(rig.hooks.progressForms, 0);
    EXPECT_EQ(rig.log.size(), 1u);
}

TEST(Controller, SectionAlreadyReadFinishesWhenItsWindowGoesBeforeTheCompletion)
{
    // The respond window is freed after the completion was posted but before it arrived: the
    // completion is lost with it, and the controller must still become free for the next order.
    Rig rig;
    rig.controller->Sections().getSectionByOrder(orderReadCfgDevice)->isRead = true;
    auto gone = std::make_unique<RecordingWindow>('G', rig.log, true);
    gone->controller = rig.controller.get();
    // startOrder is called directly because rig.run would process messages and deliver the
    // completion. Nothing may spin between here and gone.reset(), or the window would receive what
    // it is meant to lose.
    EXPECT_TRUE(rig.controller->startOrder(orderReadCfgDevice, gone->handle()));
    rig.controller->startOrder(orderStart, rig.respond.handle()); // waits for the first
    gone.reset();
    // The second order can only succeed after the lost completion has been made good, so its
    // success at R proves that the controller was released.
    quvtest::spinUntil([&] { return rig.donesAt('R', kOrderSucceeded) == 1 && !rig.controller->isOrderBusy(); });
    EXPECT_FALSE(rig.controller->isOrderBusy());
    EXPECT_EQ(rig.donesAt('R', kOrderSucceeded), 1);
    EXPECT_EQ(rig.donesAt('G', kOrderSucceeded), 0);

    // With its window alive the completion finishes the order once, and nothing more happens.
    rig.run(orderReadCfgDevice);
    // Leaves time for a surplus completion to arrive; without the wait, the count of 1 could be
    // checked too early.
    quvtest::spinFor(50);
    EXPECT_EQ(rig.donesAt('R', kOrderSucceeded), 1);
    EXPECT_FALSE(rig.controller->isOrderBusy());
}

TEST(Controller, WorkerOpensThePortItsOrderWasStartedFor)
{
    // The logger turns up on another port while an order still runs: the GUI replaces the port
    // record, and the worker, which opens the port later, must not read the record meanwhile.
    Rig rig;
    // Handshake between the threads: the worker waits for it in body, and the test sets it only
    // after the port record has been replaced. This fixes the order of events without relying on
    // timing.
    std::atomic<bool> replaced{false};
    QString opened;
    rig.controller->task().body = [&](TController& c) {
        while (!replaced)
            QThread::msleep(1);
        try {
            c.openTransfer();
        } catch (const EQuv&) {
            // no such port here; the name it tried is what counts
        }
        // Written on the worker and read by the test only after isOrderBusy() has turned false, so
        // the plain QString needs no lock.
        opened = c.Transfer()->PortName();
        c.closeTransfer();
    };
    // rig.run would hang here: it waits for the order to end, while the order waits for replaced,
    // which is set further down.
    rig.controller->startOrder(orderUpdateSensorData, rig.respond.handle());
    TQuvPort moved;
    moved.copyFrom(rig.controller->QuvPort());
    moved.comport = QStringLiteral("/dev/null-logger-moved");
    rig.controller->setQuvPort(moved);
    replaced = true;
    quvtest::spinUntil([&] { return !rig.controller->isOrderBusy(); });
    EXPECT_EQ(opened, QStringLiteral("/dev/null-logger"));

    // The next order takes the new record.
    rig.controller->task().body = [&](TController& c) {
        try {
            c.openTransfer();
        } catch (const EQuv&) {
        }
        opened = c.Transfer()->PortName();
        c.closeTransfer();
    };
    rig.run(orderUpdateSensorData);
    EXPECT_EQ(opened, QStringLiteral("/dev/null-logger-moved"));
}

// These two orders have no section in the rig, so startOrder throws instead of returning false.
// The busy check follows each refusal, because a controller left busy would hold up the orders
// after it.
TEST(Controller, OrderWithoutSectionIsRefusedAndLeavesControllerIdle)
{
    Rig rig;
    for (const TOrder order : {orderReadCfgKE, orderWriteSettingsKE}) {
        try {
            rig.controller->startOrder(order, rig.respond.handle());
            ADD_FAILURE() << "no refusal";
        } catch (const EQuv& e) {
            EXPECT_EQ(e.code(), tecORDER_UNKNOWN);
        }
        EXPECT_FALSE(rig.controller->isOrderBusy());
    }
    rig.run(orderStart); // the next order runs
    EXPECT_EQ(rig.donesAt('R', kOrderSucceeded), 1);
}

TEST(Controller, SaveDialogProposesNameAndSetsSettingsFile)
{
    Rig rig;
    TSectionsList& sections = rig.controller->Sections();
    // Only sections marked enqSave add to the proposed name. Device and calibration are marked and
    // recording is not, hence "_dev_cal".
    sections.getSectionByOrder(orderReadCfgDevice)->enqSave = true;
    sections.getSectionByOrder(orderReadCfgCalibration)->enqSave = true;
    rig.run(orderStoreConfig);
    ASSERT_EQ(rig.hooks.dialogs.size(), 1u);
    const TConfigFileDialog& dialog = rig.hooks.dialogs[0];
    EXPECT_EQ(dialog.proposedName,
              QStringLiteral("SN4711_") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + "_dev_cal");
    EXPECT_EQ(dialog.defaultExt, QStringLiteral(".quvcfgt2"));
    EXPECT_TRUE(dialog.filter.contains(QStringLiteral("*.QUVCFGT2")));
    EXPECT_EQ(dialog.title, LoadLangText(ltPleaseChooseANameAnd));
    // The dialog returned /tmp/chosen.quvcfgt2, but the controller keeps the path with its
    // extension replaced by .tmpini.
    EXPECT_EQ(rig.controller->SettingsFile(), QStringLiteral("/tmp/chosen.tmpini"));

    rig.hooks.chosenFile.clear(); // cancelled: the order still runs, without a file
    rig.run(orderApplyConfigAndSaveAndStartP2);
    // The file from the first run must not linger: a cancelled dialog empties SettingsFile. The
    // count of 2 below is one progress form for each of the two runs.
    EXPECT_TRUE(rig.controller->SettingsFile().isEmpty());
    EXPECT_EQ(rig.hooks.progressForms, 2);
}

TEST(Controller, FinishHandlerMarksSelectionsAndHandsOverReadoutFilesOnce)
{
    Rig rig;
    rig.run(orderStartRealTime);
    EXPECT_TRUE(rig.controller->RTSelected());
    rig.run(orderRecordsList);
    EXPECT_TRUE(rig.controller->RecordSelected());

    rig.run(orderRecordsReadout); // nothing read out: nothing handed over
    EXPECT_TRUE(rig.hooks.handedOver.empty());
    rig.controller->setReadoutFileList({QStringLiteral("/data/a.qrec"), QStringLiteral("/data/b.qrec")});
    rig.run(orderRecordsReadout);
    // The list was set once and two readouts follow, yet only one handover of two files is
    // expected. The first readout must therefore use up the list, or the same files would be
    // handed over again.
    rig.run(orderRecordsReadout);
    ASSERT_EQ(rig.hooks.handedOver.size(), 1u);
    EXPECT_EQ(rig.hooks.handedOver[0].size(), 2);
    EXPECT_TRUE(rig.hooks.handedOverRecent);
}

// The wizard's result decides which order follows: 1, 2 and 7 start none, and the five six-digit
// results each start their own. The result is passed back to the caller unchanged in either case.
TEST(Controller, WizardResultsStartTheirOrders)
{
    struct Case { int result; std::optional<TOrder> order; };
    const Case cases[] = {
        {1, std::nullopt}, {2, std::nullopt}, {7, std::nullopt},
        {111111, orderApplyConfig}, {222222, orderStoreConfig}, {333333, orderApplyConfigAndStart},
        {444444, orderApplyConfigAndSave}, {555555, orderApplyConfigAndSaveAndStart},
    };
    Rig rig;
    // The setup window writes to a log of its own, so the completion found there shows that the
    // order answered to the setup view and not to the rig's respond window.
    std::vector<Message> setupLog;
    RecordingWindow setup('V', setupLog, true);
    setup.controller = rig.controller.get();
    rig.controller->GUI()->setSetup(&setup);
    TSection& section = *rig.controller->Sections().getItem(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        setupLog.clear();
        TSection* shown = nullptr;
        const int result = rig.controller->StartWizardForCfgSection(
            [&](TController& controller, TSection& s) {
                EXPECT_EQ(&controller, rig.controller.get());
                shown = &s;
                return c.result;
            },
            section);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(shown, &section);
        quvtest::spinUntil([&] { return !rig.controller->isOrderBusy(); });
        const auto done = std::find_if(setupLog.begin(), setupLog.end(),
                                       [](const Message& m) { return m.message == WM_QUV_ORDER_DONE; });
        // Without an order no completion may reach the setup window, and the order comparison
        // below would have nothing to look at.
        if (!c.order) {
            EXPECT_EQ(done, setupLog.end());
            continue;
        }
        ASSERT_NE(done, setupLog.end());
        EXPECT_EQ(done->order, *c.order);
    }
    EXPECT_EQ(rig.controller->StartWizardForCfgSection({}, section), 2); // no wizard: cancelled
}

TEST(Controller, SafeToDisconnectOnlyAfterThirtySecondsAndWhenIdle)
{
    Rig rig;
    SetupViewFake setup;
    rig.controller->setActiveTime(5000);
    // At 35000 exactly 30000 ms have passed since the active time of 5000, which is not yet
    // enough; 35001 is. The limit itself is therefore excluded.
    rig.hooks.now = 35000;
    EXPECT_FALSE(rig.controller->IsSafeToDisconnect());
    rig.hooks.now = 35001;
    EXPECT_TRUE(rig.controller->IsSafeToDisconnect());

    rig.controller->GUI()->setSetup(&setup);
    setup.active = true;
    EXPECT_FALSE(rig.controller->IsSafeToDisconnect());
    setup.active = false;
    EXPECT_TRUE(rig.controller->IsSafeToDisconnect());

    // A running order and a queued one keep it.
    rig.controller->startOrder(orderReadInitialInfo, 0); // nobody takes its completion
    // Started while the first order is still pending, so it has to queue. The clock stands still
    // at 35001, so only the pending orders can make the answer false.
    rig.controller->startOrder(orderUpdateLoggerState, rig.respond.handle());
    EXPECT_FALSE(rig.controller->IsSafeToDisconnect());
    quvtest::spinUntil([&] { return !rig.controller->isOrderBusy(); });
    EXPECT_TRUE(rig.controller->IsSafeToDisconnect());
}

// ---------------------------------------------------------------------------------------------
namespace {

std::unique_ptr<TQuvPort> probedPort(const char* port, std::uint32_t sn, std::uint16_t version = MakeID(6, 2),
                                     std::uint16_t deviceClass = MCLASS_QUVT2)
{
    auto p = std::make_unique<TQuvPort>();
    p->comport = QString::fromLatin1(port);
    p->id_class = deviceClass;
    p->id_ver_pc = version;
    p->id_sn = sn;
    return p;
}

// Registers the family before a test adds loggers, because addQuv picks the controller class from
// the registry. The list is declared last, so its controllers are destroyed while the hooks and
// the log still exist.
struct ListRig {
    std::vector<Message> log;
    quvtest::HookScope hooks{log};
    TControllerList list;
    ListRig() { RegisterControllerQUVT2(); }
};

} // namespace

// Follows two loggers across two ports. Identity rests on the serial number: a port name alone
// does not bring a controller back, and a known logger keeps its controller when it changes port.
// isNew is an output that addQuv sets both ways.
TEST(ControllerList, ReusesAPortOnlyForTheSameLogger)
{
    ListRig rig;
    bool isNew = false;
    TController* first = rig.list.addQuv(*probedPort("ttyA", 100), isNew, false);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(isNew);
    first->QUV()->SN = 100; // as its first reading leaves it
    EXPECT_EQ(first->ControllerID(), 1);

    rig.hooks.now = 2000;
    EXPECT_EQ(rig.list.addQuv(*probedPort("ttyA", 100), isNew, false), first);
    EXPECT_FALSE(isNew);
    // The clock already shows 2000, so meeting an active logger again on its port does not renew
    // the time stamp.
    EXPECT_EQ(first->ActiveTime(), 1000);

    // Another logger on the same port: a controller of its own; the old one waits for removal.
    TController* other = rig.list.addQuv(*probedPort("ttyA", 200), isNew, false);
    EXPECT_TRUE(isNew);
    EXPECT_NE(other, first);
    EXPECT_EQ(other->ControllerID(), 2);
    EXPECT_FALSE(first->ActivePort());
    EXPECT_EQ(other->QuvPort().id_sn, 200u);

    // The first logger comes back on another port.
    EXPECT_EQ(rig.list.addQuv(*probedPort("ttyB", 100), isNew, false), first);
    EXPECT_FALSE(isNew);
    EXPECT_TRUE(first->ActivePort());
    EXPECT_EQ(first->QuvPort().comport, QStringLiteral("ttyB"));

    // A virtual logger always gets a new controller.
    EXPECT_NE(rig.list.addQuv(*probedPort("ttyB", 100), isNew, true), first);
    EXPECT_TRUE(isNew);
    // The three are the first logger, the second one and the virtual one. The inactive controller
    // still counts until it is removed.
    EXPECT_EQ(rig.list.Count(), 3);
}

TEST(ControllerList, IdsAreNeverReusedAndInactiveMarksTheTime)
{
    ListRig rig;
    bool isNew = false;
    rig.list.addQuv(*probedPort("ttyA", 1), isNew, false);
    rig.list.addQuv(*probedPort("ttyB", 2), isNew, false);
    EXPECT_TRUE(rig.list.areAllActive());
    rig.hooks.now = 7777;
    // removeQuv returns the index of the controller, or -1 for an unknown port. It only marks the
    // entry inactive and stamps the time; getItem(0) still finds it below.
    EXPECT_EQ(rig.list.removeQuv(QStringLiteral("ttyA")), 0);
    EXPECT_EQ(rig.list.removeQuv(QStringLiteral("ttyX")), -1);
    EXPECT_FALSE(rig.list.areAllActive());
    EXPECT_EQ(rig.list.getItem(0)->ActiveTime(), 7777);

    // This really drops the entry, so the indexes move up: id 2 is now at 0 and the new controller
    // lands at 1. It gets id 3 although id 1 is free, so an old id cannot point to a different
    // logger.
    rig.list.remove(0);
    EXPECT_EQ(rig.list.findID(1), -1);
    TController* third = rig.list.addQuv(*probedPort("ttyA", 3), isNew, false);
    EXPECT_EQ(third->ControllerID(), 3);
    EXPECT_EQ(rig.list.findID(3), 1);
    EXPECT_EQ(rig.list.findQuv(QStringLiteral("ttya")), -1); // exact comparison
    EXPECT_THROW(rig.list.getItem(2), std::out_of_range);
}

TEST(ControllerList, RegistryBoundariesChooseTheController)
{
    ListRig rig;
    struct Case { std::uint16_t deviceClass; std::uint16_t version; bool t2; bool notice; };
    // Versions 6.0 and 6.6 are the inclusive ends of the supported range, with 5.99 and 6.7 just
    // outside. A known class with a version out of range gets the unsupported controller with an
    // update notice; an unknown class gets it without one.
    const Case cases[] = {
        {MCLASS_QUVT2, MakeID(6, 0), true, false},  {MCLASS_QUVT2, MakeID(6, 6), true, false},
        {MCLASS_QUVT2, MakeID(6, 7), false, true},  {MCLASS_QUVT2, MakeID(5, 99), false, true},
        {0x1234, MakeID(6, 2), false, false},
    };
    std::uint32_t sn = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(VersionText(c.version).toStdString());
        bool isNew = false;
        // The port stays the same, so each case needs a fresh serial number; otherwise addQuv
        // could return the controller of an earlier case.
        TController* controller = rig.list.addQuv(*probedPort("ttyR", sn++, c.version, c.deviceClass), isNew, false);
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(dynamic_cast<TControllerQUVT2*>(controller) != nullptr, c.t2);
        auto* unsupported = dynamic_cast<TControllerUNSUPPORTED*>(controller);
        EXPECT_EQ(unsupported != nullptr, !c.t2);
        if (unsupported) {
            EXPECT_EQ(unsupported->UpdateNotice(), c.notice);
        }
    }
    EXPECT_TRUE(RegisteredConfigExtList().contains(QStringLiteral(".quvcfgt2")));
}

TEST(ControllerList, UnsupportedControllerRunsNoOrderAndStaysIdle)
{
    ListRig rig;
    RecordingWindow respond('R', rig.log, true);
    bool isNew = false;
    TController* controller = rig.list.addQuv(*probedPort("ttyU", 9, MakeID(6, 7)), isNew, false);
    ASSERT_NE(dynamic_cast<TControllerUNSUPPORTED*>(controller), nullptr);
    EXPECT_EQ(controller->getDisplayName(), ModelName(MCLASS_QUVT2));
    EXPECT_FALSE(controller->startOrder(orderReadInitialInfo, respond.handle()));
    EXPECT_FALSE(controller->isOrderBusy());
    // The condition never holds, so this simply processes messages until the limit of 100 is
    // reached. Only then does an empty log show that the refused order sent nothing, not even
    // late.
    quvtest::spinUntil([] { return false; }, 100);
    EXPECT_TRUE(rig.log.empty());
}

// Uses the real family controller without a rig, so it sees the sections the family itself sets
// up. Unlike the rig's, these must have both a read and a save function.
TEST(ControllerQUVT2, SectionsAndClassReferences)
{
    auto controller = TBaseController::create<TControllerQUVT2>(false);
    const TSectionsList& sections = controller->Sections();
    ASSERT_EQ(sections.Count(), 3);
    const TOrder orders[] = {orderReadCfgDevice, orderReadCfgRecord, orderReadCfgCalibration};
    const QString names[] = {QStringLiteral("Device configuration"), QStringLiteral("Recording configuration"),
                             QStringLiteral("Calibration configuration")};
    const QString captions[] = {QStringLiteral("Device configuration "), QStringLiteral("Recording "),
                                QStringLiteral("Calibration ")};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sections.getItem(i)->Order, orders[i]);
        EXPECT_EQ(sections.getItem(i)->Name, names[i]);
        EXPECT_EQ(sections.getItem(i)->Caption, captions[i]);
        EXPECT_TRUE(sections.getItem(i)->ReadSectionFn && sections.getItem(i)->SaveSectionFn);
    }
    EXPECT_NE(controller->Task(), nullptr);
    EXPECT_NE(controller->CMD(), nullptr);
    // Commands must go through the controller's own transfer object; with a separate one they
    // would not use the port that the controller opens.
    EXPECT_EQ(controller->CMD()->Transfer(), controller->Transfer());
    EXPECT_EQ(controller->getConfigFileExtension(), QStringLiteral(".quvcfgt2"));
    EXPECT_EQ(controller->getDisplayName(), QStringLiteral("QUVT"));
    // The device name follows what is stored in QUV(), while the display name checked above is
    // that of the model.
    controller->QUV()->QUVNAME = QStringLiteral("Cellar");
    EXPECT_EQ(controller->getDeviceName(), QStringLiteral("Cellar"));
}
