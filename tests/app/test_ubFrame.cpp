// ctest-label: shell
#include "support/HermeticHome.h"

#include "app/uGUIApplication.h"
#include "app/uMain.h"
#include "gui/uQUVFrame.h"
#include "control/ubController.h"
#include "core/uLangText.h"
#include "core/ubExceptions.h"
#include "core/ucQuvDlg.h"

#include <QCoreApplication>
#include <QLabel>
#include <QStatusBar>
#include <gtest/gtest.h>

using namespace quv;

namespace {

// A controller whose orders run nowhere: started, they wait for a completion the test posts.
class FakeController : public TController {
public:
    explicit FakeController(bool v) : TController(v) {}
    // The orders in the sequence in which they really started; a queued order appears only once
    // its turn comes.
    std::vector<TOrder> started;

protected:
    // Setting handled tells the base class that the order was taken on. No work follows, so the
    // controller stays busy until the test posts a completion.
    void doStartOrder(TOrder order, bool& handled) override
    {
        started.push_back(order);
        handled = true;
    }
};

// One call of the finished hook. The last two fields are the controller's state during that call,
// which cannot be read afterwards because the next queued order may already have started.
struct Finished {
    TBaseController* controller;
    TOrder order;
    bool aborted;
    std::uint16_t code;
    bool controllerBusy;
    TOrder controllerOrder;
};

class RecordingFrame : public TQUVFrame {
public:
    RecordingFrame(QWidget* owner, TBaseController* controller) : TQUVFrame(owner, controller)
    {
        // The name is set in the constructor, and creation through create then adds the
        // controller's id to it.
        setObjectName("FrameDatalogger");
    }
    std::vector<Finished> finished;
    std::vector<std::pair<TOrder, int>> progress;

    void orderFinished(TBaseController* c, TOrder order, bool aborted, std::uint16_t code) override
    {
        // Asks the controller from inside the hook, so the state noted is the one that the hook
        // itself sees.
        finished.push_back({c, order, aborted, code, c->isOrderBusy(), c->Order()});
    }
    void orderProgress(TOrder order, TOrderProgressKind kind, std::uint16_t) override
    {
        progress.emplace_back(order, kind);
    }
};

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(quvtest::kHermetic);
        // The flag is global and makes frames ignore messages, so it is put down before each test
        // and again after it.
        ApplicationClosing = false;
        main = std::make_unique<TMainForm>();
        main->setGUIApplication(TBaseGUIApplication::create<TGUIApplication>(*main));
        auto owner = TBaseController::create<FakeController>(false);
        owner->QuvPort().id_sn = 123456;
        // Keeps a plain pointer before ownership moves to the list. It stays valid until the list
        // is cleared in TearDown.
        controller = owner.get();
        ControllerList().add(std::move(owner));
        frame = TQUVFrame::create<RecordingFrame>(main->MainPanel(), controller);
    }
    void TearDown() override
    {
        ApplicationClosing = false;
        // The frame goes first, as it refers to the controller and sits on the window's panel;
        // then the controllers, and the window last. If SetUp stopped early the pointers are still
        // null, and these steps do nothing.
        delete frame;
        ControllerList().clear();
        main.reset();
    }

    // Reports an order's end the way the frame receives it, as a posted window message with the
    // order, kind and code packed into one value. Handling events at once means that the hook and
    // the status text are done when this returns.
    void complete(std::int32_t id, TOrder order, std::uint8_t kind, std::uint32_t code)
    {
        postWindowMessage(frame->Handle(), WM_QUV_ORDER_DONE, id, PackOrderMessage(order, kind, code));
        QCoreApplication::processEvents();
    }
    QString status() const { return main->StatusBar()->currentMessage(); }

    TScopedScriptedQuvDlg boxes;
    std::unique_ptr<TMainForm> main;
    FakeController* controller = nullptr;
    RecordingFrame* frame = nullptr;
};

} // namespace

// The hook reads what the order left in the models: the next queued order starts only after it.
TEST_F(FrameTest, SuccessShowsTheOutcomeAndTheNextQueuedOrderStartsAfterTheHook)
{
    ASSERT_TRUE(controller->startOrder(orderReadCfgDevice, frame->Handle()));
    // False means not started now, as the controller is busy. The order is queued all the same and
    // starts below without another call.
    EXPECT_FALSE(controller->startOrder(orderReadCfgRecord, frame->Handle()));

    complete(controller->ControllerID(), orderReadCfgDevice, kOrderSucceeded, 0);

    EXPECT_EQ(status(), "SN123456 finished its order: " + OrderText(orderReadCfgDevice));
    ASSERT_EQ(frame->finished.size(), 1u);
    const Finished& f = frame->finished[0];
    EXPECT_EQ(f.controller, controller);
    EXPECT_EQ(f.order, orderReadCfgDevice);
    EXPECT_FALSE(f.aborted);
    EXPECT_FALSE(f.controllerBusy) << "the queued order started before the hook read the models";
    // Busy again, now with the queued order, although the hook saw the controller idle.
    EXPECT_TRUE(controller->isOrderBusy());
    EXPECT_EQ(controller->started, (std::vector<TOrder>{orderReadCfgDevice, orderReadCfgRecord}));
    EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(FrameTest, ThePeriodicRefreshSucceedsSilentlyButItsFailureShows)
{
    // A known text in the status bar: if it is still there after the refresh, the success wrote
    // nothing.
    main->StatusBar()->showMessage(QStringLiteral("what the user did"));
    ASSERT_TRUE(controller->startOrder(orderUpdateLoggerState, frame->Handle()));
    complete(controller->ControllerID(), orderUpdateLoggerState, kOrderSucceeded, 0);
    EXPECT_EQ(status(), QStringLiteral("what the user did"));
    // Silent concerns the status bar only; the hook is still called.
    EXPECT_EQ(frame->finished.size(), 1u);

    ASSERT_TRUE(controller->startOrder(orderUpdateLoggerState, frame->Handle()));
    complete(controller->ControllerID(), orderUpdateLoggerState, kOrderFailed, tecPORT_ERROR);
    EXPECT_EQ(status(), "SN123456 aborted its order: " + OrderText(orderUpdateLoggerState));
}

TEST_F(FrameTest, StatusTextsComeInTheInterfaceLanguage)
{
    SetLanguage(langGerman);
    EXPECT_EQ(OrderOutcomeText(7, orderSetup, false), QStringLiteral("SN7 hat seinen Auftrag beendet: Setup"));
    EXPECT_EQ(OrderOutcomeText(7, orderSetup, true), QStringLiteral("SN7 hat seinen Auftrag abgebrochen: Setup"));
    main->show();
    main->resize(900, 700);
    QCoreApplication::processEvents();
    auto* second = main->StatusBar()->findChild<QLabel*>(QStringLiteral("lblStatusField2"));
    // A second window is built while German is set, because the fixture's own window took its
    // first text in English when it was created.
    const QString first = TMainForm().StatusBar()->currentMessage();
    // Goes back to English before the checks, since a failed assertion would leave the test and
    // keep German for the next one. The texts to compare are already stored.
    SetLanguage(langEnglish);
    EXPECT_EQ(first, QStringLiteral("Aktuell ausgewählter Logger"));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->text().startsWith(QStringLiteral("Äußere Fenstergröße: "))) << second->text().toStdString();
}

TEST_F(FrameTest, FailuresGiveTheAbortedTextOrTheRecordingWarning)
{
    const struct {
        const char* name;
        std::uint32_t code;
        bool warning;
    } cases[] = {
        {"not a device error", 0, false},
        {"port error", tecPORT_ERROR, false},
        {"recording running", tecRECORD_RUNNING, true},
    };
    // One controller serves all three rows: each failure must free it, or the next startOrder
    // would be refused. Status, boxes and hook calls are emptied so that a row sees only its own
    // results.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        main->StatusBar()->clearMessage();
        boxes->shown.clear();
        frame->finished.clear();
        ASSERT_TRUE(controller->startOrder(orderStart, frame->Handle()));
        complete(controller->ControllerID(), orderStart, kOrderFailed, c.code);

        ASSERT_EQ(frame->finished.size(), 1u);
        EXPECT_TRUE(frame->finished[0].aborted);
        EXPECT_EQ(frame->finished[0].code, c.code);
        EXPECT_FALSE(controller->isOrderBusy());
        if (c.warning) {
            // The warning box takes the place of the aborted text; the status bar stays as it was
            // cleared.
            EXPECT_EQ(status(), "");
            ASSERT_EQ(boxes->shown.size(), 1u);
            EXPECT_EQ(boxes->shown[0].type, mtWarning);
            EXPECT_EQ(boxes->shown[0].message, LoadLangText(ltRecordingIsActiveToPerform));
        } else {
            EXPECT_EQ(status(), "SN123456 aborted its order: " + OrderText(orderStart));
            EXPECT_TRUE(boxes->shown.empty());
        }
    }
}

TEST_F(FrameTest, UnknownControllerAndClosingAreIgnored)
{
    const QString before = status();
    ASSERT_TRUE(controller->startOrder(orderStart, frame->Handle()));
    // No controller in the list has this id, so the message is dropped whole: no hook, no status
    // text, and the running order stays busy.
    complete(controller->ControllerID() + 99, orderStart, kOrderSucceeded, 0);
    EXPECT_TRUE(frame->finished.empty());
    EXPECT_TRUE(controller->isOrderBusy()) << "no finishOrder for a controller that is not there";
    EXPECT_EQ(status(), before);

    // Posted before the flag was set, delivered after: the frame still ignores it.
    postWindowMessage(frame->Handle(), WM_QUV_ORDER_DONE, controller->ControllerID(),
                      PackOrderMessage(orderStart, kOrderFailed, tecRECORD_RUNNING));
    // Both messages carry the valid id of a busy controller, so only the closing flag can explain
    // why they have no effect.
    postWindowMessage(frame->Handle(), WM_QUV_ORDER_PROGRESS, controller->ControllerID(),
                      PackOrderMessage(orderStart, pkPosition, 5));
    ApplicationClosing = true;
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->finished.empty());
    EXPECT_TRUE(frame->progress.empty());
    EXPECT_TRUE(controller->isOrderBusy());
    EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(FrameTest, ProgressReachesTheHookWithoutLookingUpTheController)
{
    // The id 9999 belongs to no controller here, yet the hook is called. Unlike a completion,
    // progress needs only the order and its kind.
    postWindowMessage(frame->Handle(), WM_QUV_ORDER_PROGRESS, 9999, PackOrderMessage(orderRecordsReadout, pkMaximum, 40));
    QCoreApplication::processEvents();
    ASSERT_EQ(frame->progress.size(), 1u);
    EXPECT_EQ(frame->progress[0].first, orderRecordsReadout);
    EXPECT_EQ(frame->progress[0].second, pkMaximum);
}

TEST_F(FrameTest, FramesOfOneClassGetTheControllerIdInTheirName)
{
    auto second = TBaseController::create<FakeController>(false);
    TController* other = ControllerList().add(std::move(second));
    auto* a = TQUVFrame::create<RecordingFrame>(main->MainPanel(), other);
    // Without a controller there is no id to add, so the name stays as the constructor set it.
    auto* none = TQUVFrame::create<RecordingFrame>(main->MainPanel(), nullptr);
    EXPECT_EQ(frame->objectName(), "FrameDatalogger" + QString::number(controller->ControllerID()));
    EXPECT_EQ(a->objectName(), "FrameDatalogger" + QString::number(other->ControllerID()));
    EXPECT_NE(a->objectName(), frame->objectName());
    EXPECT_EQ(none->objectName(), "FrameDatalogger");
    // Both frames go before TearDown clears the controller list, as one of them refers to a
    // controller in it.
    delete a;
    delete none;
}
