// ctest-label: control
#include "support/EventLoop.h"
#include "control/uControllerQUVN4.h"

#include "comm/ubRegisteredQUV.h"
#include "control/uControllerUNSUPPORTED.h"
#include "core/ucQuvDlg.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <vector>

using namespace quv;
using quvtest::spinFor;
using quvtest::spinUntil;

namespace {


// Records the orders the worker ran.
class RecordingTask : public TTask {
public:
    using TTask::TTask;
    // Only notes the order and reports success without talking to a device, so the list tells a
    // test exactly which orders got past startOrder and in what sequence.
    bool Execute(TOrder order) override
    {
        const std::lock_guard lock(mutex);
        ran.push_back(order);
        return true;
    }
    // Hands out a copy made under the lock, so a test can compare it while the worker goes on
    // appending.
    std::vector<TOrder> orders()
    {
        const std::lock_guard lock(mutex);
        return ran;
    }

private:
    // Guards ran, which the worker thread writes and the test thread reads. It is not mutable, so
    // orders() cannot be const.
    std::mutex mutex;
    std::vector<TOrder> ran;
};

// The respond window: finishes the order on its completion, as the frame bases do.
class RespondWindow : public QObject {
public:
    // Set by makeController. While it is null, a completion is only recorded and no order is
    // finished.
    TBaseController* controller = nullptr;
    std::vector<TOrder> done;
    bool event(QEvent* e) override
    {
        // Through windowMessageOf: it tells ThreadSanitizer that the worker's post comes first.
        if (windowMessageOf(e) != WM_QUV_ORDER_DONE)
            return QObject::event(e);
        // Noted before finishOrder, so whatever that call sets off already finds this order in the
        // list.
        done.push_back(UnpackOrderMessage(static_cast<const WindowMessageEvent*>(e)->lParam()).order);
        // The order ends here, on the window's side, and not in the worker. runOrder's wait for
        // isOrderBusy to drop relies on this call.
        if (controller)
            controller->finishOrder();
        return true;
    }
};

// Answers the question box through a callback, so that a test can act inside the nested loop.
class CallbackPresenter : public TQuvDlgPresenter {
public:
    std::function<int()> answer;
    std::vector<TMsgBoxRequest> shown;
    int present(const TMsgBoxRequest& request) override
    {
        // Recorded before the answer is worked out, because the callback may itself start orders
        // while the box counts as open.
        shown.push_back(request);
        // With no callback set the box counts as cancelled, so a warning that a test did not
        // expect refuses the order instead of letting it run.
        return answer ? answer() : mrCancel;
    }
};

// Adds nothing to its base; having a type of its own lets a dynamic_cast tell a GUI made through
// the hook from the default one.
class FakeGUI : public TGUIDatalogger {};

// Serves by its address alone, which the test compares with what the GUI reports.
QObject* fakePreviewFrame(QObject*, TController&)
{
    return nullptr;
}

// Hooks and dialog presenter for one test, restored afterwards.
class ControllerQUVN4Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The whole hook set is copied, so TearDown undoes whatever a test changes in it with a
        // single assignment.
        savedHooks = ControlHooks();
        // A plain QObject passes for the progress dialog. Module orders need one: without this
        // hook startOrder throws.
        ControlHooks().createProgressForm = [this](TBaseController&) { return windowHandle(&progressWindow); };
        auto owned = std::make_unique<CallbackPresenter>();
        // Ownership moves to QuvDlg() on the next line. This pointer stays good until TearDown
        // puts the previous presenter back.
        presenter = owned.get();
        previousPresenter = QuvDlg().setPresenter(std::move(owned));
    }
    void TearDown() override
    {
        // The controller goes first, while the test's hooks and presenter are still in place for
        // anything its destruction may call.
        controller.reset();
        QuvDlg().setPresenter(std::move(previousPresenter));
        ControlHooks() = savedHooks;
    }

    // A controller of a logger with (or without) a WLAN module; `moduleState` gives the work copy a
    // firmware that reports the module's state.
    TControllerQUVN4& makeController(bool wlan, bool moduleState = false)
    {
        // A second call within one test, as in the loop over moduleState, replaces the earlier
        // controller. References returned before and the old taskPtr must not be used after that.
        controller = TBaseController::create<TControllerQUVN4>(false);
        auto task = std::make_unique<RecordingTask>(*controller);
        taskPtr = task.get();
        controller->setTask(std::move(task));
        respond.controller = controller.get();
        // Live and work copy get the same identity, because the tests then change one of them
        // alone to see which copy decides.
        for (TQUVN4* m : {controller->QUV(), controller->QUVWork()}) {
            m->ID = {0x6617, 0x0200, 0};
            // Type 2 is the variant with WLAN, type 1 the one without; the display name ends in W
            // or B accordingly.
            m->KE_TYPE = wlan ? 2 : 1;
        }
        // Only the work copy gets the newer firmware, the live one stays at 0x0200. The effect is
        // a warning window of 5000 instead of 40000.
        if (moduleState)
            controller->QUVWork()->ID.VER = 0x020B;
        return *controller;
    }

    // Starts a module order and waits until it has finished; whether it started.
    bool runOrder(TOrder order)
    {
        const bool started = controller->startOrder(order, windowHandle(&respond));
        // Completion arrives as a posted event, so the event loop has to run while waiting. A
        // refused order leaves the controller idle and the wait ends at once.
        spinUntil([this] { return !controller->isOrderBusy(); });
        return started;
    }

    std::vector<TOrder> ran() const { return taskPtr->orders(); }

    TControlHooks savedHooks;
    std::unique_ptr<TQuvDlgPresenter> previousPresenter;
    CallbackPresenter* presenter = nullptr;
    QObject progressWindow;
    RespondWindow respond;
    // Declared after progressWindow and respond, whose handles it works with, so it would be
    // destroyed before them even without the reset in TearDown.
    TControllerOwner<TControllerQUVN4> controller;
    RecordingTask* taskPtr = nullptr;
};

// ---------------------------------------------------------------------------------------------
TEST_F(ControllerQUVN4Test, ClassReferencesOfTheFamily)
{
    for (const bool isVirtual : {false, true}) {
        SCOPED_TRACE(isVirtual ? "virtual" : "real");
        auto c = TBaseController::create<TControllerQUVN4>(isVirtual);
        ASSERT_NE(c->QUV(), nullptr);
        ASSERT_NE(c->QUVWork(), nullptr);
        ASSERT_NE(c->QUVStored(), nullptr);
        // The work copy must be an object of its own, apart from both the live and the stored one,
        // or a change to it would show up in them.
        EXPECT_NE(static_cast<TQUV*>(c->QUV()), c->QUVWork());
        EXPECT_NE(static_cast<TQUV*>(c->QUVWork()), c->QUVStored());
        EXPECT_NE(c->Task(), nullptr);
        EXPECT_NE(c->CMD(), nullptr);
        EXPECT_NE(c->Transfer(), nullptr);
        // Commands have to go through the controller's own transfer object and not through a
        // second one.
        EXPECT_EQ(c->CMD()->Transfer(), c->Transfer());
        EXPECT_EQ(c->getConfigFileExtension(), ".quvcfgn4");
        ASSERT_NE(c->GUI(), nullptr);
        EXPECT_EQ(dynamic_cast<FakeGUI*>(c->GUI()), nullptr); // no holder registered: the base one
        EXPECT_FALSE(c->WLANWarningTime());
        EXPECT_FALSE(c->TimerWLAN().isActive());
        // The interval before any module order has run; such an order then sets 40000 or 5000.
        EXPECT_EQ(c->TimerWLAN().interval(), 15000);
    }

    // The setup subsystem's holder, naming the report's preview frame class.
    ControlHooks().guiQUVN4 = &newInstance<TBaseGUI, FakeGUI>;
    ControlHooks().pdfPreviewFrame = &fakePreviewFrame;
    // Created only after the hooks are set, since the GUI is already there when create returns.
    // The controllers above were made without the hook and got the default GUI.
    auto c = TBaseController::create<TControllerQUVN4>(false);
    ASSERT_NE(dynamic_cast<FakeGUI*>(c->GUI()), nullptr);
    EXPECT_EQ(c->GUI()->getREF_PDFPreviewFrame(), &fakePreviewFrame);
    EXPECT_EQ(c->GUI()->PDFPreview(), nullptr); // set by the setup view that creates it
}

TEST_F(ControllerQUVN4Test, SectionsInTheirOrder)
{
    auto c = TBaseController::create<TControllerQUVN4>(false);
    const TSectionsList& sections = c->Sections();
    // An assertion and not an expectation, because the loop below fetches items 0 to 2.
    ASSERT_EQ(sections.Count(), 3);
    const struct {
        TOrder order;
        const char* name;
        // Each caption ends in a space, and the comparison is exact, so trimming them would fail
        // the test.
        const char* caption;
    } expected[] = {
        {orderReadCfgDevice, "Device configuration", "Device configuration "},
        {orderReadCfgRecord, "Recording configuration", "Recording "},
        {orderReadCfgCalibration, "Calibration configuration", "Calibration "},
    };
    for (int i = 0; i < 3; ++i) {
        const TSection& s = *sections.getItem(i);
        EXPECT_EQ(s.Order, expected[i].order);
        EXPECT_EQ(s.Name, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(s.Caption, QString::fromUtf8(expected[i].caption));
        EXPECT_FALSE(s.isRead || s.isChanged || s.enqWrite || s.enqSave || s.enqLoad);
    }
    // The module orders have no section: the task handles them itself.
    EXPECT_FALSE(sections.HasOrder(orderReadCfgKE));
    EXPECT_FALSE(sections.HasOrder(orderWriteSettingsKE));
}

TEST_F(ControllerQUVN4Test, DisplayAndDeviceNames)
{
    TControllerQUVN4& c = makeController(true);
    c.QUV()->QUVNAME = "Freezer 2";
    c.QUV()->ID.VER = 0x0218;
    EXPECT_EQ(c.getDisplayName(), "QUVN4W");
    EXPECT_EQ(c.getDeviceName(), "Freezer 2");
    c.QUV()->KE_TYPE = 1;
    EXPECT_EQ(c.getDisplayName(), "QUVN4B");
    c.QUV()->KE_TYPE = 2;
    // The high byte is the major and the low byte the minor number: 0x014F is 1.79, the last step
    // before 1.80 (0x0150). The name falls back to B although KE_TYPE still says 2.
    c.QUV()->ID.VER = 0x014F; // no module before 1.80
    EXPECT_EQ(c.getDisplayName(), "QUVN4B");
    // The work copy does not decide.
    c.QUVWork()->ID.VER = 0x0218;
    EXPECT_EQ(c.getDisplayName(), "QUVN4B");
}

TEST_F(ControllerQUVN4Test, RecordRunning)
{
    struct Case {
        const char* name;
        std::uint16_t ver;
        std::uint16_t state;
        std::uint8_t recCtrl;
        bool running;
    };
    // Bits 0 and 1 of REC_CTRL mean recording, so 0xFC, which has neither, counts as idle. At
    // 0x0200, bit 0 of STATE overrides them; 0xFFFE sets every state bit but that one and changes
    // nothing. At 0x0218 STATE is ignored.
    const Case cases[] = {
        {"idle", 0x0200, 0, 0, false},
        {"bit 0", 0x0200, 0, 1, true},
        {"bit 1", 0x0200, 0, 2, true},
        {"both bits", 0x0200, 0, 3, true},
        {"other bits only", 0x0200, 0, 0xFC, false},
        {"memory full ends it", 0x0200, 1, 1, false},
        {"other state bits", 0x0200, 0xFFFE, 1, true},
        {"with record information the state does not count", 0x0218, 1, 2, true},
        {"record information, idle", 0x0218, 1, 0, false},
    };
    TControllerQUVN4& c = makeController(false);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c.QUV()->ID.VER = k.ver;
        c.QUV()->STATE = k.state;
        c.QUV()->REC_CTRL = k.recCtrl;
        EXPECT_EQ(c.isRecordRunning(), k.running);
    }
    c.QUV()->REC_CTRL = 0;
    c.QUVWork()->REC_CTRL = 1; // only the live copy counts
    EXPECT_FALSE(c.isRecordRunning());
}

// ---------------------------------------------------------------------------------------------
TEST_F(ControllerQUVN4Test, WarningWindowAsksForASecondModuleOrder)
{
    TControllerQUVN4& c = makeController(true);

    // No window is open yet, so the first module order runs unasked and leaves one open behind it.
    ASSERT_TRUE(runOrder(orderReadCfgKE));
    EXPECT_TRUE(presenter->shown.empty());
    EXPECT_EQ(ran(), std::vector<TOrder>{orderReadCfgKE});
    EXPECT_EQ(respond.done, std::vector<TOrder>{orderReadCfgKE});
    EXPECT_TRUE(c.WLANWarningTime());
    EXPECT_TRUE(c.TimerWLAN().isActive());
    EXPECT_EQ(c.TimerWLAN().interval(), 40000);

    // Cancel: nothing runs, nothing completes, the controller is idle and the order that
    // arrived meanwhile (a timer in the box's loop) starts.
    presenter->answer = [&] {
        // Runs inside the outer startOrder, which is still waiting for the box. The new order
        // therefore has to wait and may start only once the refusal has left the controller idle.
        c.startOrder(orderUpdateKE, windowHandle(&respond));
        return mrCancel;
    };
    EXPECT_FALSE(c.startOrder(orderReadCfgKE, windowHandle(&respond)));
    ASSERT_EQ(presenter->shown.size(), 1u);
    const TMsgBoxRequest& box = presenter->shown.front();
    EXPECT_EQ(box.message, "Warning");
    EXPECT_EQ(box.type, mtWarning);
    // Cancel is the default, so confirming the box without reading it refuses the order.
    EXPECT_EQ(box.defaultButton, mbCancel);
    ASSERT_EQ(box.buttons.size(), 2u);
    EXPECT_EQ(box.buttons[0].button, mbYes);
    EXPECT_EQ(box.buttons[1].button, mbCancel);
    spinUntil([&] { return !c.isOrderBusy(); });
    // The refused orderReadCfgKE appears in neither list a second time; only the order from inside
    // the box was added.
    EXPECT_EQ(ran(), (std::vector<TOrder>{orderReadCfgKE, orderUpdateKE}));
    EXPECT_EQ(respond.done, (std::vector<TOrder>{orderReadCfgKE, orderUpdateKE}));
    EXPECT_EQ(c.queuedOrderCount(), 0);
    EXPECT_TRUE(c.WLANWarningTime()); // still open

    // Any other answer but Yes refuses as well.
    presenter->answer = [] { return mrNo; };
    EXPECT_FALSE(runOrder(orderWriteSettingsKE));
    EXPECT_EQ(ran().size(), 2u);

    // Yes runs the order and opens the window anew.
    presenter->answer = [] { return mrYes; };
    EXPECT_TRUE(runOrder(orderWriteSettingsKE));
    // One box each for Cancel, No and Yes. orderUpdateKE raised none although the window was open.
    EXPECT_EQ(presenter->shown.size(), 3u);
    EXPECT_EQ(ran().back(), orderWriteSettingsKE);
    EXPECT_TRUE(c.WLANWarningTime());
    EXPECT_TRUE(c.TimerWLAN().isActive());
}

TEST_F(ControllerQUVN4Test, WarningWindowClosesWithItsTimer)
{
    for (const bool moduleState : {false, true}) {
        SCOPED_TRACE(moduleState ? "module state known" : "no module state");
        TControllerQUVN4& c = makeController(true, moduleState);
        ASSERT_TRUE(runOrder(orderReadCfgKE));
        EXPECT_EQ(c.TimerWLAN().interval(), moduleState ? 5000 : 40000);

        // Windows short enough to wait for; confirming opens the window anew with them, the
        // shorter one when the module reports its state.
        c.setWLANWarningIntervals(100, 1500);
        presenter->answer = [] { return mrYes; };
        ASSERT_TRUE(runOrder(orderReadCfgKE));
        ASSERT_EQ(presenter->shown.size(), 1u);
        // The first interval, 100, applies when the module reports its state, the second, 1500,
        // when it does not.
        EXPECT_EQ(c.TimerWLAN().interval(), moduleState ? 100 : 1500);
        // Emptied so that the later check speaks only for the order started after the window has
        // closed.
        presenter->shown.clear();

        // The limit of 4000 leaves room above the longer window of 1500. The checks after it catch
        // a wait that merely ran out.
        spinUntil([&] { return !c.WLANWarningTime(); }, 4000);
        EXPECT_FALSE(c.WLANWarningTime());
        EXPECT_FALSE(c.TimerWLAN().isActive());
        ASSERT_TRUE(runOrder(orderWriteSettingsKE));
        EXPECT_TRUE(presenter->shown.empty());
        // The presenter outlives this pass, so the next one must not inherit the Yes.
        presenter->answer = nullptr;
    }
}

TEST_F(ControllerQUVN4Test, WithoutWLANNeverAsks)
{
    TControllerQUVN4& c = makeController(false);
    // Repeats and mixes the module orders, since with WLAN the second one would already ask.
    for (const TOrder order : {orderReadCfgKE, orderReadCfgKE, orderWriteSettingsKE, orderReadCfgKE})
        ASSERT_TRUE(runOrder(order));
    EXPECT_TRUE(presenter->shown.empty());
    EXPECT_EQ(ran().size(), 4u);
    EXPECT_FALSE(c.WLANWarningTime());
    EXPECT_FALSE(c.TimerWLAN().isActive());
}

TEST_F(ControllerQUVN4Test, OtherOrdersKeepTheCommonRoad)
{
    TControllerQUVN4& c = makeController(true);
    ASSERT_TRUE(runOrder(orderReadCfgKE));
    // A section order inside the window asks nothing and runs.
    ASSERT_TRUE(runOrder(orderReadCfgDevice));
    EXPECT_TRUE(presenter->shown.empty());
    EXPECT_EQ(ran().back(), orderReadCfgDevice);
    // Without a progress dialog a module order is refused like any modal order.
    ControlHooks().createProgressForm = nullptr;
    // The window is still open here. Answering Yes makes sure that the missing progress dialog
    // stops the order and not the warning.
    presenter->answer = [] { return mrYes; };
    EXPECT_THROW(c.startOrder(orderReadCfgKE, windowHandle(&respond)), EQuv);
    // The exception must leave the controller idle, otherwise later orders would wait behind one
    // that never ran.
    EXPECT_FALSE(c.isOrderBusy());
}

// ---------------------------------------------------------------------------------------------
TEST_F(ControllerQUVN4Test, RegisteredForItsVersions)
{
    RegisterControllerQUVN4();
    RegisterControllerQUVN4(); // a second call changes nothing
    EXPECT_EQ(RegisteredConfigExtList().count(".quvcfgn4"), 1);
    int entries = 0;
    // Each comparison adds 0 or 1, so this counts the entries for the class; two would mean that
    // the second registration was not ignored.
    for (int i = 0; i < RegisteredQuvList().Count(); ++i)
        entries += RegisteredQuvList().getItem(i)->quvClass == 0x6617;
    EXPECT_EQ(entries, 1);

    struct Case {
        std::uint16_t version;
        bool supported;
    };
    // The supported range is 0x0200 to 0x021C with both ends included. The versions just outside
    // it still get a controller, but the unsupported one with its update notice.
    const Case cases[] = {{0x01FF, false}, {0x0200, true}, {0x0210, true}, {0x021C, true}, {0x021D, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.version);
        TQuvPort port;
        // Port name and serial number both follow from the version, so each case is a new device
        // to the list: 0x0200 gives ttyN4-512 and serial 1512. A repeated device could leave
        // created false.
        port.comport = QStringLiteral("/dev/ttyN4-%1").arg(k.version);
        port.id_class = 0x6617;
        port.id_version = k.version;
        port.id_ver_pc = k.version;
        port.id_sn = 1000 + k.version;
        bool created = false;
        TController* c = ControllerList().addQuv(port, created, false);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(created);
        if (k.supported) {
            EXPECT_NE(dynamic_cast<TControllerQUVN4*>(c), nullptr);
        } else {
            auto* unsupported = dynamic_cast<TControllerUNSUPPORTED*>(c);
            ASSERT_NE(unsupported, nullptr);
            EXPECT_TRUE(unsupported->UpdateNotice());
        }
    }
    // The list is shared by the whole process, so its controllers are removed here and do not
    // reach other tests.
    ControllerList().clear();
}

} // namespace
