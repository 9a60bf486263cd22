// ctest-label: control
#include "ControlTestSupport.h"
#include "control/uQUVT2.h"
#include "control/ubController.h"
#include "control/ubTask.h"
#include "core/uLangText.h"
#include "core/ubExceptions.h"
#include "sim/SimLogger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>

using namespace quv;
using quvtest::Message;
using quvtest::RecordingWindow;

namespace {

// A family task that records which operations ran; each operation marks the work copy so that
// the test can follow the copies.
class RecordingTask : public TTask {
public:
    using TTask::TTask;

    // Operations land here in call order, whether they pass through op or push directly, so tests
    // can compare the whole sequence or count one name.
    std::vector<std::string> calls;
    std::map<std::string, bool> results; // operation -> result (default True)
    std::string raiseIn;                 // operation that raises EQuv(tecCOMMAND_ANSWER)

    // Shared body of the scripted operations. The call is logged before the raise, so a raising
    // operation still appears in calls, but the throw comes before the marking, so it leaves no
    // name in the work copy. An operation scripted to return false does mark the copy.
    bool op(const std::string& name)
    {
        calls.push_back(name);
        if (name == raiseIn)
            throw EQuv(tecCOMMAND_ANSWER);
        // The calibration measurement leaves the wizard's edits alone.
        if (auto* work = dynamic_cast<TQUVT2*>(controller().OrderModel()); work && name != "ReadCaliValue")
            work->QUVNAME = QString::fromStdString(name);
        const auto it = results.find(name);
        return it == results.end() || it->second;
    }
    int count(const std::string& name) const { return static_cast<int>(std::count(calls.begin(), calls.end(), name)); }

    bool ReadInit() override { return op("ReadInit"); }
    bool StartLogger() override { return op("StartLogger"); }
    // REC_CTRL drops to 0 even when the scripted result is false. The reference cast throws
    // std::bad_cast for a model of another type, where op would just skip its marking.
    bool StopLogger() override
    {
        const bool result = op("StopLogger");
        dynamic_cast<TQUVT2&>(*controller().OrderModel()).REC_CTRL = 0;
        return result;
    }
    bool ReadCaliValue() override { return op("ReadCaliValue"); }
    bool StoreConfiguration() override { return op("StoreConfiguration"); }
    bool LoadConfiguration() override { return op("LoadConfiguration"); }
    // Bypasses op on purpose of the name check: QUVNAME stays as it was, so a refresh is never
    // mistaken for a marking operation. Entries for it in results or raiseIn have no effect.
    bool UpdateLoggerState() override
    {
        calls.push_back("UpdateLoggerState");
        return true;
    }
    // Leaves a number instead of a name, so a test can tell a reading that arrived (77) from an
    // operation that marked the copy.
    bool UpdateSensorReadings() override
    {
        calls.push_back("UpdateSensorReadings");
        if (auto* model = dynamic_cast<TQUVT2*>(controller().OrderModel()))
            model->ACCU_CAPACITY = 77; // a reading
        return true;
    }
    bool UpdateSensorReadingsWait() override
    {
        calls.push_back("UpdateSensorReadingsWait");
        return true;
    }
    void cmdReadRTC() override { calls.push_back("cmdReadRTC"); }
    void ResetAllSections() override { calls.push_back("ResetAllSections"); }
};

class DispatchController : public TController {
public:
    using TController::TController;
    bool withRecordSection = true;

    TBaseTaskRef getREF_Task() const override { return &newBoundInstance<TBaseTask, RecordingTask>; }
    TBaseQUVRef getREF_QUV() const override { return &newInstance<TBaseQUV, TQUVT2>; }
    // The cast holds because getREF_Task builds a RecordingTask for this controller; another task
    // type would throw std::bad_cast.
    RecordingTask& task() const { return dynamic_cast<RecordingTask&>(*TBaseController::Task()); }

    // The order of adding fixes the item indexes: dev 0, rec 1, cal 2.
    // ReadAllSectionsReportsPositionsAndTexts reaches the calibration through getItem(2); without
    // the record section the calibration would move to index 1.
    void addSections(bool record)
    {
        RecordingTask* t = &task();
        // Builds a section function that forwards to op under the given name. It keeps the raw
        // task pointer, so the functions are valid only as long as the task that existed when
        // addSections ran.
        const auto fn = [t](std::string name) { return [t, name] { return t->op(name); }; };
        FSections.addNewSection("dev", "dev ", orderReadCfgDevice, fn("ReadDev"), fn("SaveDev"));
        if (record)
            FSections.addNewSection("rec", "rec ", orderReadCfgRecord, fn("ReadRec"), fn("SaveRec"));
        FSections.addNewSection("cal", "cal ", orderReadCfgCalibration, fn("ReadCal"), fn("SaveCal"));
    }
};

TQUVT2& model(TQUV* m)
{
    return dynamic_cast<TQUVT2&>(*m);
}

struct DispatchRig {
    std::unique_ptr<quvsim::SimLogger> sim = std::make_unique<quvsim::SimLogger>();
    // Declared after sim, so it is destroyed first and the simulated logger is still there while
    // the controller shuts down.
    TControllerOwner<DispatchController> controller = TBaseController::create<DispatchController>(false);

    explicit DispatchRig(bool record = true)
    {
        sim->addCommonCommands();
        EXPECT_TRUE(sim->start());
        controller->addSections(record);
        TQuvPort port;
        // The port path is taken from the simulator after start, then handed to the controller
        // before a test runs its first order.
        port.comport = QString::fromStdString(sim->slavePath());
        controller->setQuvPort(port);
        // Different names in the two copies show later which one the work copy started from and
        // which one an order replaced.
        model(controller->QUV()).QUVNAME = QStringLiteral("live");
        model(controller->QUVStored()).QUVNAME = QStringLiteral("stored");
    }
    RecordingTask& task() { return controller->task(); }
    TSection& section(TOrder order) { return *controller->Sections().getSectionByOrder(order); }
    // Points the port at nothing: an order that opens the link then fails with tecPORT_OPEN.
    void noPort()
    {
        TQuvPort port;
        port.comport = QStringLiteral("/nonexistent/logger");
        controller->setQuvPort(port);
    }
    // Calls the task directly instead of going through startOrder, so the result, or a thrown
    // EQuv, comes straight back to the test.
    bool run(TOrder order) { return controller->Task()->Execute(order); }
};

} // namespace

TEST(TaskDispatch, ReadAllSectionsReadsOnlyWhatIsMissing)
{
    for (const bool readSucceeds : {true, false}) {
        SCOPED_TRACE(readSucceeds);
        DispatchRig rig;
        // With device and record marked as read, the calibration is the one section left to read.
        rig.section(orderReadCfgDevice).isRead = true;
        rig.section(orderReadCfgRecord).isRead = true;
        rig.task().results["ReadCal"] = readSucceeds;
        EXPECT_EQ(rig.run(orderReadAllSections), readSucceeds);
        // A failed reading leaves nothing half read behind: the family forgets its steps.
        std::vector<std::string> calls{"UpdateLoggerState", "ReadCal"};
        if (!readSucceeds)
            calls.push_back("ResetAllSections");
        // Readings and clock are refreshed after a failed section read too, so these two calls
        // close the sequence in both rounds.
        calls.insert(calls.end(), {"UpdateSensorReadings", "cmdReadRTC"});
        EXPECT_EQ(rig.task().calls, calls);
        EXPECT_EQ(rig.section(orderReadCfgCalibration).isRead, readSucceeds);
        // Work started from the stored copy (a section was read), and reached the stored and
        // live copies only on success.
        EXPECT_EQ(model(rig.controller->QUVStored()).QUVNAME, readSucceeds ? "ReadCal" : "stored");
        EXPECT_EQ(model(rig.controller->QUV()).QUVNAME, readSucceeds ? "ReadCal" : "live");
    }
}

TEST(TaskDispatch, ReadAllSectionsReportsPositionsAndTexts)
{
    std::vector<Message> log;
    quvtest::HookScope hooks(log);
    DispatchRig rig;
    RecordingWindow respond('R', log, true);
    respond.controller = rig.controller.get();
    rig.section(orderReadCfgDevice).isRead = true;
    rig.section(orderReadCfgRecord).isRead = true;
    // The hand-over keeps one text: the read waits until the dialog took "Reading…".
    std::atomic<bool> taken{false};
    // Replaces the calibration's read function from addSections, so this run logs no "ReadCal" and
    // returns once the text was seen.
    rig.controller->Sections().getItem(2)->ReadSectionFn = [&] {
        // Gives up after 400 waits of 5 ms, about 2 seconds, so a text that never arrives fails
        // the comparison below instead of hanging the test.
        for (int i = 0; i < 400 && !taken; ++i)
            QThread::msleep(5);
        return true;
    };
    hooks.progress.controller = rig.controller.get();
    rig.controller->startOrder(orderReadAllSections, respond.handle());
    // The predicate does two jobs: it releases the waiting read as soon as a text message is in
    // the log, and it ends the wait when the order is finished. Without the first, the read would
    // run into its time limit.
    quvtest::spinUntil([&] {
        for (const Message& m : log)
            if (m.window == 'P' && m.kind == pkText)
                taken = true;
        return !rig.controller->isOrderBusy();
    });
    std::vector<int> positions;
    QStringList texts;
    for (const Message& m : log) {
        if (m.window != 'P')
            continue;
        if (m.kind == pkPosition)
            positions.push_back(m.value);
        if (m.kind == pkText && !m.text.isEmpty())
            texts << m.text;
    }
    // One of three sections is missing, so the positions are just 0 and 1; the two sections
    // already read add no steps.
    EXPECT_EQ(positions, (std::vector<int>{0, 1}));
    EXPECT_EQ(texts, (QStringList{LoadLangText(ltReading), LoadLangText(ltFinishingUp)}));
}

TEST(TaskDispatch, ApplyWritesQueuedSectionsAndKeepsGoingAfterAFailedSave)
{
    {
        DispatchRig rig; // nothing queued: still resets, reads the state and waits for values
        EXPECT_TRUE(rig.run(orderApplyConfig));
        EXPECT_EQ(rig.task().calls, (std::vector<std::string>{"ResetAllSections", "UpdateLoggerState",
                                                              "UpdateSensorReadingsWait"}));
    }
    DispatchRig rig;
    for (const TOrder order : {orderReadCfgDevice, orderReadCfgCalibration}) {
        rig.section(order).enqWrite = true;
        rig.section(order).isChanged = true;
    }
    // The first save fails. The order must report false at the end and still go on to SaveCal.
    rig.task().results["SaveDev"] = false;
    EXPECT_FALSE(rig.run(orderApplyConfigAndSave));
    EXPECT_EQ(rig.task().count("SaveDev"), 1);
    EXPECT_EQ(rig.task().count("SaveCal"), 1);
    EXPECT_EQ(rig.task().count("SaveRec"), 0);
    // Both sections end with the same flags, although SaveDev returned false: a failed save is not
    // left queued or marked as changed.
    for (const TOrder order : {orderReadCfgDevice, orderReadCfgCalibration}) {
        EXPECT_TRUE(rig.section(order).isRead);
        EXPECT_FALSE(rig.section(order).enqWrite);
        EXPECT_FALSE(rig.section(order).isChanged);
    }
    // SaveCal ran last, so its mark replaced the one from SaveDev. Finding it here shows that the
    // work copy reached the stored copy despite the overall false.
    EXPECT_EQ(model(rig.controller->QUVStored()).QUVNAME, QStringLiteral("SaveCal"));
}

TEST(TaskDispatch, PlainOrdersMoveTheCopies)
{
    DispatchRig rig;
    // Both copies start as recording, so a 0 in the stored copy afterwards must come from
    // StopLogger.
    model(rig.controller->QUV()).REC_CTRL = 1;
    model(rig.controller->QUVStored()).REC_CTRL = 1;
    EXPECT_TRUE(rig.run(orderStop));
    // The stored copy follows the recording state but keeps its configuration.
    EXPECT_EQ(model(rig.controller->QUVStored()).REC_CTRL, 0);
    EXPECT_EQ(model(rig.controller->QUVStored()).QUVNAME, QStringLiteral("stored"));
    // The live copy takes over the work copy with the operation's mark, whereas the stored copy
    // took just the recording state.
    EXPECT_EQ(model(rig.controller->QUV()).QUVNAME, QStringLiteral("StopLogger"));

    EXPECT_TRUE(rig.run(orderReadInitialInfo));
    EXPECT_EQ(model(rig.controller->QUVStored()).QUVNAME, QStringLiteral("ReadInit"));
    EXPECT_EQ(model(rig.controller->QUV()).QUVNAME, QStringLiteral("ReadInit"));

    // Drops what the earlier orders logged, so the count of 1 belongs to this order alone.
    rig.task().calls.clear();
    EXPECT_TRUE(rig.run(orderUpdateLoggerState));
    EXPECT_EQ(rig.task().count("UpdateLoggerState"), 1);
}

TEST(TaskDispatch, NoPlainOrderReplacesAWorkCopyBeingEdited)
{
    // What the order leaves in the live copy: the name its operation marks, and a reading.
    struct Case {
        TOrder order;
        const char* liveName;
        // 77 where UpdateSensorReadings ran, otherwise 0; the waiting variant writes no reading.
        int liveReading;
        const char* storedName;
    };
    const Case cases[] = {
        {orderUpdateSensorData, "live", 77, "stored"},
        {orderUpdateSensorDataWait, "live", 0, "stored"},
        {orderUpdateLoggerState, "live", 0, "stored"},
        {orderStop, "StopLogger", 0, "stored"},
        {orderReadInitialInfo, "ReadInit", 0, "ReadInit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(OrderText(c.order).toStdString());
        DispatchRig rig;
        TModelCopies& copies = rig.controller->Copies();
        // The scope lives until the end of the loop body, so the order below runs while the edit
        // is still open.
        const TEditScope wizard(&copies);
        copies.edit(true);
        model(rig.controller->QUVWork()).QUVNAME = QStringLiteral("edited");
        EXPECT_TRUE(rig.run(c.order));
        EXPECT_EQ(model(rig.controller->QUVWork()).QUVNAME, QStringLiteral("edited"));
        // The reading of 77 must not show up here: during an open edit, OrderModel has to give the
        // operation a different model from the wizard's copy.
        EXPECT_EQ(model(rig.controller->QUVWork()).ACCU_CAPACITY, 0);
        // The refresh itself goes on: the live copy has what it found.
        EXPECT_EQ(model(rig.controller->QUV()).QUVNAME, QString::fromLatin1(c.liveName));
        EXPECT_EQ(model(rig.controller->QUV()).ACCU_CAPACITY, c.liveReading);
        EXPECT_EQ(model(rig.controller->QUVStored()).QUVNAME, QString::fromLatin1(c.storedName));
    }
}

TEST(TaskDispatch, SavingAndLoadingLeaveTheLiveCopyAsTheLoggerHoldsIt)
{
    DispatchRig rig;
    rig.section(orderReadCfgDevice).isRead = true;
    // The path is just handed over; StoreConfiguration and LoadConfiguration are scripted here and
    // touch no file.
    rig.controller->setSettingsFile(QStringLiteral("/tmp/x.tmpini"));
    EXPECT_TRUE(rig.run(orderStoreConfig));
    EXPECT_EQ(model(rig.controller->QUV()).QUVNAME, QStringLiteral("live"));

    // A load reads what is missing first, so that the file's sections go on top of the logger's.
    rig.task().calls.clear();
    EXPECT_TRUE(rig.run(orderLoadConfig));
    EXPECT_EQ(rig.task().count("ReadRec"), 1);
    EXPECT_EQ(rig.task().count("ReadCal"), 1);
    EXPECT_EQ(rig.task().count("ReadDev"), 0);
    EXPECT_EQ(model(rig.controller->QUVStored()).QUVNAME, QStringLiteral("LoadConfiguration"));
    // The reads before the load may mark the live copy, so the check rules out the file's mark
    // rather than demanding "live".
    EXPECT_NE(model(rig.controller->QUV()).QUVNAME, QStringLiteral("LoadConfiguration"));

    // Discarding drops the loaded configuration: the stored copy matches the live one again.
    rig.controller->Copies().discard();
    EXPECT_EQ(model(rig.controller->QUVStored()).QUVNAME, model(rig.controller->QUV()).QUVNAME);
}

TEST(TaskDispatch, CalibrationMeasurementKeepsTheWorkCopy)
{
    DispatchRig rig;
    TQUVT2& work = model(rig.controller->QUVWork());
    work.QUVNAME = QStringLiteral("edited in the wizard");
    work.calTaskChannel = 3;
    rig.task().results["ReadCaliValue"] = true;
    rig.task().calls.clear();
    EXPECT_TRUE(rig.run(orderReadCalValue));
    // QUVWork() is asked again instead of reading through the work reference, so a copy object
    // that was swapped for another would be noticed.
    EXPECT_EQ(model(rig.controller->QUVWork()).QUVNAME, QStringLiteral("edited in the wizard"));
    EXPECT_EQ(model(rig.controller->QUVWork()).calTaskChannel, 3);
    EXPECT_EQ(model(rig.controller->QUV()).QUVNAME, QStringLiteral("live"));
}

TEST(TaskDispatch, OrdersWithoutAServerFailWithoutOpeningTheLink)
{
    DispatchRig rig(false); // no record section
    // With this port, opening the link would throw, so a plain false from the orders below shows
    // that they gave up before opening it.
    rig.noPort();
    EXPECT_FALSE(rig.run(orderReadCfgRecord));
    for (const TOrder order : {orderStartKE, orderStopKE, orderUpdateKE})
        EXPECT_FALSE(rig.run(order));
    EXPECT_TRUE(rig.task().calls.empty());
    // An order that does open the link meets the missing port.
    EXPECT_THROW(rig.run(orderReadCfgDevice), EQuv);
}

TEST(TaskDispatch, StoreNeedsAChosenFile)
{
    DispatchRig rig;
    // Without a settings file the order returns false before StoreConfiguration is called, hence
    // the count of 0.
    EXPECT_FALSE(rig.run(orderStoreConfig));
    EXPECT_EQ(rig.task().count("StoreConfiguration"), 0);
    rig.controller->setSettingsFile(QStringLiteral("/tmp/x.tmpini"));
    // The combined order stores the file as well, and it is the first to do so, which makes the
    // count 1.
    EXPECT_TRUE(rig.run(orderApplyConfigAndSaveAndStartP2));
    EXPECT_EQ(rig.task().count("StoreConfiguration"), 1);
}

TEST(TaskDispatch, RaisingOperationLeavesTheCopiesAndClosesTheLink)
{
    DispatchRig rig;
    rig.task().raiseIn = "StartLogger";
    try {
        rig.run(orderStart);
        // Reached only if no exception came out of run; without it the test would pass silently in
        // that case.
        ADD_FAILURE() << "no error";
    } catch (const EQuv& e) {
        EXPECT_EQ(e.code(), tecCOMMAND_ANSWER);
    }
    EXPECT_EQ(model(rig.controller->QUV()).QUVNAME, QStringLiteral("live"));
    // The exception left Execute, yet the link must not stay open behind it.
    EXPECT_FALSE(rig.controller->Transfer()->isPortOpen());
    rig.task().raiseIn.clear();
    EXPECT_TRUE(rig.run(orderStart)); // the port opens again
}
