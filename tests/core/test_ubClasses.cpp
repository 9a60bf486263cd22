// ctest-label: orders
#include "support/EventLoop.h"
#include "core/ubClasses.h"
#include "core/ubExceptions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

using namespace quv;
using quvtest::spinFor;
using quvtest::spinUntil;

namespace {



// A worker whose body the test gives.
class FakeWorker : public TBaseThread {
public:
    // The body runs inside run() on the worker's own thread, so whatever a test captures in it by
    // reference must stay alive until that thread has ended, and must be atomic if the test thread
    // touches it as well.
    FakeWorker(TBaseController* controller, std::function<void(FakeWorker&)> body)
        : TBaseThread(controller), body_(std::move(body)) {}

protected:
    void run() override { body_(*this); }

private:
    std::function<void(FakeWorker&)> body_;
};

// Records started orders; what the order-start handler does per order is up to the test.
class FakeController : public TBaseController {
public:
    using TBaseController::TBaseController;
    using TBaseController::FOrderQueue;

    // Run marks the order as handled. Unknown leaves it unhandled, so the base handler raises
    // tecORDER_UNKNOWN. Drop calls dropOrder, and Throw raises before the base handler is reached.
    // An order without an entry in the map counts as Run.
    enum class Way { Run, Unknown, Drop, Throw };
    std::map<TOrder, Way> ways;
    // Called before the order's way is applied, so a hook can nest startOrder or finishOrder while
    // the outcome of the start is still open.
    std::function<void(FakeController&, TOrder)> onStart;
    std::function<void(FakeController&, TOrder)> onFinish;
    // While this is empty, a started order has no worker and stays busy until the test calls
    // finishOrder itself.
    std::function<std::unique_ptr<TBaseThread>(FakeController&)> makeWorker;
    // Filled on entry to the start handler, so orders that are then dropped or fail are listed
    // here too, but do not show up in finished.
    std::vector<std::pair<TOrder, WindowHandle>> started;
    std::vector<TOrder> finished;

    void showStatus(int, const QString&) override {}
    void addDebugText(const QString&) override {}
    void addDebugText(const QStringList&) override {}
    void showDebugText(const QString&) override {}
    QString getDisplayName() const override { return QStringLiteral("fake"); }
    QString getDeviceName() const override { return QStringLiteral("fake"); }

protected:
    void doStartOrder(TOrder order, bool& handled) override
    {
        // Recorded ahead of the hook, so an order started from within the hook cannot get in front
        // of the one that triggered it.
        started.emplace_back(order, RespondWindow());
        if (onStart)
            onStart(*this, order);
        const auto way = ways.count(order) ? ways.at(order) : Way::Run;
        if (way == Way::Throw)
            throw EQuv(tecTHREAD_CREATE);
        if (way == Way::Drop)
            dropOrder();
        if (way == Way::Run) {
            handled = true;
            if (makeWorker)
                startWorker(makeWorker(*this), 0);
        }
        // The base handler comes last because it judges the final value of handled: an order still
        // unhandled and not dropped is an unknown one.
        TBaseController::doStartOrder(order, handled);
    }
    void doFinishOrder(TOrder order, bool& handled) override
    {
        finished.push_back(order);
        if (onFinish)
            onFinish(*this, order);
        // The hook has run by now, so an order it starts begins before the base class has seen the
        // end of the old one.
        TBaseController::doFinishOrder(order, handled);
    }
};

TControllerOwner<FakeController> makeController()
{
    return TBaseController::create<FakeController>(false);
}

// A window that answers every completion with finishOrder, as the frames do.
class FinishingWindow : public QObject {
public:
    // The pointer is not owned: the controller has to be alive whenever a completion reaches this
    // window.
    explicit FinishingWindow(TBaseController* controller) : controller_(controller) {}
    int completions = 0;
    bool event(QEvent* e) override
    {
        if (windowMessageOf(e) != WM_QUV_ORDER_DONE)
            return QObject::event(e);
        ++completions;
        // finishOrder also starts the next queued order, whose worker may post its completion to
        // this same window, so one start can set off a chain of events.
        controller_->finishOrder();
        return true;
    }

private:
    TBaseController* controller_;
};

// Strips the window handles, for tests where just the sequence of orders matters.
std::vector<TOrder> ordersOf(const std::vector<std::pair<TOrder, WindowHandle>>& started)
{
    std::vector<TOrder> orders;
    for (const auto& s : started)
        orders.push_back(s.first);
    return orders;
}

} // namespace

TEST(OrderQueue, DuplicatePairsAreQueuedOnce)
{
    auto c = makeController();
    // The controller is idle, so the order starts at once and the result is true. The calls below
    // find it busy and return false, whether they add to the queue or not. The handle 7 is a plain
    // number with no window behind it.
    EXPECT_TRUE(c->startOrder(orderSetup, 7));
    EXPECT_FALSE(c->startOrder(orderStart, 7));
    EXPECT_FALSE(c->startOrder(orderStart, 7));
    EXPECT_EQ(c->queuedOrderCount(), 1);
    // The running order itself is not in the set: asking for it again queues it once.
    EXPECT_FALSE(c->startOrder(orderSetup, 7));
    EXPECT_FALSE(c->startOrder(orderSetup, 7));
    // The two waiting pairs are (orderStart, 7) and (orderSetup, 7); the repeated requests added
    // nothing.
    EXPECT_EQ(c->queuedOrderCount(), 2);
}

TEST(OrderQueue, SameOrderForTwoWindowsRunsTwiceInOrder)
{
    auto c = makeController();
    c->startOrder(orderSetup, 1);
    c->startOrder(orderStart, 2);
    c->startOrder(orderStart, 3);
    c->startOrder(orderFormat, 2);
    // An order is a duplicate only if order and window both match, so orderStart for 2 and for 3,
    // and the two different orders for 2, are kept apart. The running orderSetup is not counted.
    ASSERT_EQ(c->queuedOrderCount(), 3);

    // Each finishOrder ends the running order and starts the oldest waiting one, so four calls are
    // needed: one for the running order and three for the queue.
    c->finishOrder();
    EXPECT_EQ(c->queuedOrderCount(), 2);
    c->finishOrder();
    c->finishOrder();
    c->finishOrder();
    EXPECT_FALSE(c->isOrderBusy());
    const std::vector<std::pair<TOrder, WindowHandle>> expected = {
        {orderSetup, 1}, {orderStart, 2}, {orderStart, 3}, {orderFormat, 2}};
    EXPECT_EQ(c->started, expected);
    EXPECT_EQ(c->finished, (std::vector<TOrder>{orderSetup, orderStart, orderStart, orderFormat}));
}

TEST(OrderQueue, PairCanBeQueuedAgainAfterItStarted)
{
    auto c = makeController();
    c->startOrder(orderSetup, 1);
    c->startOrder(orderStart, 1);
    c->finishOrder(); // orderStart runs now and has left the set
    // False only says that the controller is busy; the count below proves that the pair was
    // accepted again.
    EXPECT_FALSE(c->startOrder(orderStart, 1));
    EXPECT_EQ(c->queuedOrderCount(), 1);
}

TEST(OrderQueue, FinishWithEmptyQueueLeavesIdle)
{
    auto c = makeController();
    c->startOrder(orderSetup, 1);
    EXPECT_TRUE(c->isOrderBusy());
    // The start time doubles as a sign of activity: above zero while an order runs and back to
    // zero once idle.
    EXPECT_GT(c->OrderStartTime(), 0);
    c->finishOrder();
    EXPECT_FALSE(c->isOrderBusy());
    EXPECT_EQ(c->OrderStartTime(), 0);
    EXPECT_TRUE(c->startOrder(orderStart, 1));
}

TEST(OrderQueue, UnknownOrderRaisesAndLeavesIdle)
{
    auto c = makeController();
    // The order has to fail inside startOrder and leave no trace: a busy flag or start time left
    // behind would turn the next request into a queued one that nobody starts.
    c->ways[orderReadCfgKE] = FakeController::Way::Unknown;
    try {
        c->startOrder(orderReadCfgKE, 1);
        FAIL() << "no exception";
    } catch (const EQuv& e) {
        EXPECT_EQ(e.code(), tecORDER_UNKNOWN);
    }
    EXPECT_FALSE(c->isOrderBusy());
    EXPECT_EQ(c->OrderStartTime(), 0);
    EXPECT_EQ(c->queuedOrderCount(), 0);
    EXPECT_TRUE(c->startOrder(orderSetup, 1));
}

TEST(OrderQueue, CallsDuringTheStartHandlerAreQueued)
{
    // The handler's modal dialog lets a timer ask for another order: it must wait its turn.
    auto c = makeController();
    std::vector<bool> nestedResults;
    // The nested call arrives while doStartOrder is still on the stack, so the controller must
    // already count as busy there. The check of the order keeps the hook from asking again when
    // the queued order starts in its turn.
    c->onStart = [&](FakeController& self, TOrder order) {
        if (order == orderStoreConfig)
            nestedResults.push_back(self.startOrder(orderUpdateLoggerState, 9));
    };
    EXPECT_TRUE(c->startOrder(orderStoreConfig, 1));
    EXPECT_EQ(nestedResults, std::vector<bool>{false});
    EXPECT_EQ(ordersOf(c->started), std::vector<TOrder>{orderStoreConfig});
    c->finishOrder();
    EXPECT_EQ(ordersOf(c->started), (std::vector<TOrder>{orderStoreConfig, orderUpdateLoggerState}));
}

TEST(OrderQueue, OrderFinishedInsideItsStartHandlerLeavesIdle)
{
    // A very short order can complete in the start handler's nested loop.
    auto c = makeController();
    // finishOrder runs here before doStartOrder has set handled. When the outer startOrder
    // resumes, it still reports true but must not mark the finished order as busy again.
    c->onStart = [](FakeController& self, TOrder order) {
        if (order == orderSetup)
            self.finishOrder();
    };
    EXPECT_TRUE(c->startOrder(orderSetup, 1));
    EXPECT_FALSE(c->isOrderBusy());
    EXPECT_EQ(c->OrderStartTime(), 0);
    EXPECT_TRUE(c->startOrder(orderStart, 1));
}

TEST(OrderQueue, DroppedOrderLeavesIdleAndStartsTheNextQueued)
{
    auto c = makeController();
    c->ways[orderStartKE] = FakeController::Way::Drop;
    // Here false does not mean queued: the order was dropped in its start handler and nothing is
    // left running or waiting.
    EXPECT_FALSE(c->startOrder(orderStartKE, 1));
    EXPECT_FALSE(c->isOrderBusy());

    c->startOrder(orderSetup, 1);
    c->startOrder(orderStartKE, 1);
    c->startOrder(orderStart, 1);
    c->finishOrder(); // orderStartKE is dropped, orderStart runs
    EXPECT_TRUE(c->isOrderBusy());
    EXPECT_EQ(c->Order(), orderStart);
    EXPECT_EQ(c->queuedOrderCount(), 0);
    // A dropped order does not pass through doFinishOrder, so only orderSetup is listed.
    EXPECT_EQ(c->finished, std::vector<TOrder>{orderSetup});
}

TEST(OrderQueue, QueuedOrderThatFailsToStartDoesNotBlockTheRest)
{
    auto c = makeController();
    c->ways[orderFormat] = FakeController::Way::Throw;
    c->startOrder(orderSetup, 1);
    c->startOrder(orderFormat, 1);
    c->startOrder(orderStart, 1);
    // The exception comes from the start of orderFormat, yet by the time it gets here orderStart
    // is already running. Without that the queue would stall, as no running order would be left to
    // finish.
    EXPECT_THROW(c->finishOrder(), EQuv);
    EXPECT_TRUE(c->isOrderBusy());
    EXPECT_EQ(c->Order(), orderStart);
    EXPECT_EQ(c->queuedOrderCount(), 0);
}

TEST(ThreadText, HandsOverOneTextOnce)
{
    auto c = makeController();
    // An empty string means that no text is waiting. Fetching a text empties the single slot,
    // which lets the next setThreadText succeed.
    EXPECT_EQ(c->ThreadText(), QString());
    c->setThreadText(QStringLiteral("first"));
    c->setThreadText(QStringLiteral("second")); // the first still waits: dropped
    EXPECT_EQ(c->ThreadText(), QStringLiteral("first"));
    EXPECT_EQ(c->ThreadText(), QString());
    c->setThreadText(QStringLiteral("third"));
    EXPECT_EQ(c->ThreadText(), QStringLiteral("third"));
}

TEST(ThreadText, WorkerTextsArriveWholeAndInOrder)
{
    // The worker offers texts while the GUI fetches them; every fetched text is one the worker
    // stored, never torn, and they come in the worker's order.
    auto c = makeController();
    constexpr int kTexts = 2000;
    // Both flags are shared between the two threads, hence atomic. They are declared after the
    // controller and so destroyed before it, which means the worker must have ended before this
    // scope is left.
    std::atomic<bool> stop{false};
    std::atomic<bool> fetched{false};
    c->makeWorker = [&](FakeController& self) {
        return std::make_unique<FakeWorker>(&self, [&stop, &fetched](FakeWorker& w) {
            // On a loaded machine the worker may be through before the GUI looks: it goes on
            // offering (bounded) until one text was fetched.
            for (int i = 0; !stop && (i < kTexts || !fetched) && i < 50'000'000; ++i)
                w.Controller()->setThreadText(QString::number(i).repeated(50));
        });
    };
    c->startOrder(orderSetup, 0);
    std::vector<int> seen;
    QPointer<TBaseThread> worker = c->Thread();
    // The QPointer turns null if the worker object is destroyed, so it is tested before each
    // isFinished call.
    while (worker && !worker->isFinished()) {
        const QString text = c->ThreadText();
        if (text.isEmpty())
            continue;
        const QString unit = text.left(text.size() / 50);
        ASSERT_EQ(unit.repeated(50), text);
        seen.push_back(unit.toInt());
        fetched = true;
    }
    stop = true;
    EXPECT_FALSE(seen.empty());
    // Texts offered while another one waited are lost, so gaps in the numbers are fine. Equal or
    // falling neighbours would mean a text delivered twice or out of order.
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_LT(seen[i - 1], seen[i]);
    spinUntil([&] { return !worker; });
}

TEST(CancelOrder, IdleControllerDoesNothing)
{
    auto c = makeController();
    c->cancelOrder();
    EXPECT_FALSE(c->isOrderBusy());
    EXPECT_FALSE(c->isOrderExecuting());
    EXPECT_TRUE(c->startOrder(orderSetup, 1));
    // Cancelling does not finish an order by itself. With no worker to stop, the order stays busy
    // until finishOrder is called.
    c->cancelOrder(); // busy but no worker
    EXPECT_TRUE(c->isOrderBusy());
}

TEST(CancelOrder, StopsTheRunningWorker)
{
    auto c = makeController();
    std::atomic<bool> sawTermination{false};
    c->makeWorker = [&](FakeController& self) {
        return std::make_unique<FakeWorker>(&self, [&](FakeWorker& w) {
            // The body ends only through the termination flag, so sawTermination shows that
            // cancelOrder set it and that the thread left its loop by itself.
            while (!w.isTerminated())
                QThread::msleep(1);
            sawTermination = true;
        });
    };
    c->startOrder(orderSetup, 0);
    ASSERT_TRUE(c->isOrderExecuting());
    c->cancelOrder();
    // The order has no respond window that could call finishOrder, so the controller has to finish
    // it on its own once the worker is through.
    spinUntil([&] { return !c->isOrderBusy(); });
    EXPECT_TRUE(sawTermination);
}

TEST(ControllerLifetime, DestroyingWithARunningWorkerJoinsIt)
{
    // The worker keeps reading the models until told to stop; freeing them under it would be
    // caught by the address sanitizer.
    auto c = makeController();
    std::atomic<int> reads{0};
    c->makeWorker = [&](FakeController& self) {
        return std::make_unique<FakeWorker>(&self, [&](FakeWorker& w) {
            // There is no sleep in this loop, so that the reads almost surely overlap with the
            // destruction of the controller.
            while (!w.isTerminated()) {
                TBaseController* ctl = w.Controller();
                if (ctl->QUV() && ctl->QUVWork() && ctl->Task())
                    ++reads;
            }
        });
    };
    c->startOrder(orderSetup, 0);
    QPointer<TBaseThread> worker = c->Thread();
    // Waiting for 100 reads makes sure that the worker is inside its loop when the controller
    // goes; a worker not yet started would prove nothing.
    while (reads < 100)
        QThread::msleep(1);
    // Destruction has to tell the worker to terminate and wait for its thread before the models
    // are freed. The worker object itself outlives the controller and disappears later, while
    // spinUntil waits.
    c.reset();
    ASSERT_TRUE(worker);
    EXPECT_TRUE(worker->isFinished());
    spinUntil([&] { return !worker; });
    EXPECT_FALSE(worker);
}

TEST(ControllerLifetime, CompletionForAGoneWindowStillFinishesTheOrder)
{
    auto c = makeController();
    c->makeWorker = [](FakeController& self) {
        return std::make_unique<FakeWorker>(&self, [](FakeWorker& w) {
            // Posted from the worker thread, possibly before and possibly after the window is
            // destroyed; the order must finish either way.
            PostOrderMessage(w.RespondWindow(), WM_QUV_ORDER_DONE, w.ControllerID(), w.Order(), 0, 0);
        });
    };
    auto window = std::make_unique<FinishingWindow>(c.get());
    const WindowHandle handle = windowHandle(window.get());
    c->startOrder(orderSetup, handle);
    c->startOrder(orderStart, 0); // no window at all
    // The test has not waited for events since the orders were requested, and the handle stored
    // with orderSetup now belongs to no living window.
    window.reset();
    spinUntil([&] { return c->finished.size() == 2 && !c->isOrderBusy(); });
    EXPECT_EQ(c->finished, (std::vector<TOrder>{orderSetup, orderStart}));
    EXPECT_FALSE(c->isOrderBusy());
}

TEST(ControllerLifetime, LiveWindowFinishesEachOrderExactlyOnce)
{
    auto c = makeController();
    c->makeWorker = [](FakeController& self) {
        return std::make_unique<FakeWorker>(&self, [](FakeWorker& w) {
            PostOrderMessage(w.RespondWindow(), WM_QUV_ORDER_DONE, w.ControllerID(), w.Order(), 0, 0);
        });
    };
    FinishingWindow window(c.get());
    const WindowHandle handle = windowHandle(&window);
    // Only the first order starts here. The other two wait until the window's finishOrder call for
    // the one before them.
    c->startOrder(orderSetup, handle);
    c->startOrder(orderStart, handle);
    c->startOrder(orderStop, handle);
    spinUntil([&] { return window.completions == 3; });
    // The extra time lets a surplus completion turn up, for instance one from a fallback meant for
    // vanished windows, before the finished orders are compared.
    spinFor(100);
    EXPECT_EQ(c->finished, (std::vector<TOrder>{orderSetup, orderStart, orderStop}));
    EXPECT_FALSE(c->isOrderBusy());
}

TEST(ControllerLifetime, ObjectSetIsCreatedInOrderAndBound)
{
    // Static because member functions of local classes cannot use automatic variables of the
    // enclosing function. It outlives the test, so it is cleared in case the test is repeated.
    static std::vector<std::string> log;
    log.clear();
    struct MadeGui : TBaseGUI { MadeGui() { log.push_back("gui"); } };
    struct MadeTask : TBaseTask { explicit MadeTask(TBaseController& c) : TBaseTask(c) { log.push_back("task"); } };
    struct MadeQuv : TBaseQUV { MadeQuv() { log.push_back("quv"); } };
    struct MadeCmd : TBaseCommand { MadeCmd() { log.push_back("cmd"); } };
    struct MadeLink : TBaseTransfer { MadeLink() { log.push_back("transfer"); } };
    struct MadeRecords : TBaseRecordInfoList { MadeRecords() { log.push_back("records"); } };
    struct MadeReader : TBaseFileReader { explicit MadeReader(TBaseController& c) : TBaseFileReader(c) { log.push_back("reader"); } };
    struct MadeWriter : TBaseFileWriter { explicit MadeWriter(TBaseController& c) : TBaseFileWriter(c) { log.push_back("writer"); } };
    struct Family : FakeController {
        using FakeController::FakeController;
        // Each override returns a factory function. newInstance serves classes built without
        // arguments, newBoundInstance those whose constructor takes the controller.
        TBaseGUIRef getREF_GUI() const override { return &newInstance<TBaseGUI, MadeGui>; }
        TBaseTaskRef getREF_Task() const override { return &newBoundInstance<TBaseTask, MadeTask>; }
        TBaseQUVRef getREF_QUV() const override { return &newInstance<TBaseQUV, MadeQuv>; }
        TBaseCommandRef getREF_CMD() const override { return &newInstance<TBaseCommand, MadeCmd>; }
        TBaseTransferRef getREF_Transfer() const override { return &newInstance<TBaseTransfer, MadeLink>; }
        TBaseRecordInfoListRef getREF_RecordInfoList() const override
        {
            return &newInstance<TBaseRecordInfoList, MadeRecords>;
        }
        TBaseFileReaderRef getREF_FileReader() const override { return &newBoundInstance<TBaseFileReader, MadeReader>; }
        TBaseFileWriterRef getREF_FileWriter() const override { return &newBoundInstance<TBaseFileWriter, MadeWriter>; }
    };
    const TBaseControllerRef ref = &TBaseController::createAs<Family>;
    // The object set can only be created after the Family constructor is through: a virtual call
    // from a base constructor would not reach these overrides.
    auto c = ref(true);
    // The model class is built three times in a row, for QUV, QUVWork and QUVStored, which must be
    // separate objects.
    EXPECT_EQ(log, (std::vector<std::string>{"gui", "task", "quv", "quv", "quv", "cmd", "transfer", "records",
                                             "reader", "writer"}));
    EXPECT_TRUE(c->IsVirtual());
    EXPECT_EQ(&c->Task()->Controller(), c.get());
    EXPECT_EQ(&c->FileWriter()->Controller(), c.get());
    EXPECT_NE(c->QUV(), c->QUVWork());
    EXPECT_NE(c->QUVWork(), c->QUVStored());
}

TEST(OrderQueue, OrdersQueuedDuringAFailingStartHandlerStartAtOnce)
{
    // The handler showed a dialog (a timer queued a refresh) and then failed.
    auto c = makeController();
    c->ways[orderStoreConfig] = FakeController::Way::Throw;
    // The hook runs before the way is applied, so orderUpdateLoggerState is already waiting when
    // orderStoreConfig throws.
    c->onStart = [](FakeController& self, TOrder order) {
        if (order == orderStoreConfig)
            self.startOrder(orderUpdateLoggerState, 9);
    };
    // The caller gets the exception, but the waiting order is started first. The failed order will
    // never be finished, so nothing else would move the queue on.
    EXPECT_THROW(c->startOrder(orderStoreConfig, 1), EQuv);
    EXPECT_EQ(ordersOf(c->started), (std::vector<TOrder>{orderStoreConfig, orderUpdateLoggerState}));
    EXPECT_TRUE(c->isOrderBusy());
    EXPECT_EQ(c->Order(), orderUpdateLoggerState);
    EXPECT_EQ(c->queuedOrderCount(), 0);
}

TEST(OrderQueue, DirectStartOfAQueuedOrderRunsItOnce)
{
    // The finish hook starts an order that also waits in the queue: it runs now and not again.
    auto c = makeController();
    // The hook is called from doFinishOrder, where the controller must already accept a direct
    // start; if it still counted as busy, this request would be swallowed as a duplicate of the
    // waiting pair.
    c->onFinish = [](FakeController& self, TOrder order) {
        if (order == orderSetup)
            self.startOrder(orderStart, 1);
    };
    c->startOrder(orderSetup, 1);
    c->startOrder(orderStart, 1); // queued
    c->finishOrder();             // orderSetup ends, its hook starts orderStart directly
    EXPECT_EQ(c->Order(), orderStart);
    EXPECT_EQ(c->queuedOrderCount(), 0);
    // Had the pair stayed in the queue, this call would start orderStart a second time instead of
    // leaving the controller idle.
    c->finishOrder();
    EXPECT_FALSE(c->isOrderBusy());
    EXPECT_EQ(ordersOf(c->started), (std::vector<TOrder>{orderSetup, orderStart}));
}

TEST(OrderQueue, DroppingAWindowsQueuedOrdersLeavesTheOthers)
{
    auto c = makeController();
    c->startOrder(orderSetup, 1);
    c->startOrder(orderStartKE, 2);
    c->startOrder(orderUpdateLoggerState, 3);
    c->startOrder(orderUpdateKE, 2);
    c->startOrder(orderFormat, 0);
    ASSERT_EQ(c->queuedOrderCount(), 4);

    // The result is the number of entries removed: orderStartKE and orderUpdateKE were waiting for
    // window 2.
    EXPECT_EQ(c->dropQueuedOrders(2), 2);
    EXPECT_EQ(c->dropQueuedOrders(0), 0) << "orders without a respond window stay";
    EXPECT_EQ(c->dropQueuedOrders(1), 0) << "the running order is no queued one";
    EXPECT_TRUE(c->isOrderBusy());
    // Three orders are left to finish: the running orderSetup, then orderUpdateLoggerState and
    // orderFormat in their old sequence.
    for (int i = 0; i < 3; ++i)
        c->finishOrder();
    EXPECT_FALSE(c->isOrderBusy());
    const std::vector<std::pair<TOrder, WindowHandle>> expected = {
        {orderSetup, 1}, {orderUpdateLoggerState, 3}, {orderFormat, 0}};
    EXPECT_EQ(c->started, expected);
    // A dropped pair has left the set as well: the window may queue it anew.
    c->startOrder(orderSetup, 1);
    EXPECT_FALSE(c->startOrder(orderStartKE, 2));
    EXPECT_EQ(c->queuedOrderCount(), 1);
}
