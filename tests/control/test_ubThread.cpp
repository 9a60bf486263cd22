// ctest-label: orders
#include "support/EventLoop.h"
#include "control/ubThread.h"
#include "core/ubExceptions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace quv;
using quvtest::spinFor;
using quvtest::spinUntil;

namespace {


// One message as the test compares it. The defaulted equality lets whole logs be compared as
// vectors, which checks content and order together.
struct Posted {
    char window; // 'P' progress, 'D' respond
    // For 'P' one of the pk constants; for 'D' 0 on success and 1 on failure, with the error code
    // in value.
    int kind;
    int value;
    friend bool operator==(const Posted&, const Posted&) = default;
};

// GoogleTest uses this to print a log that does not match, for example D(1,13).
std::ostream& operator<<(std::ostream& os, const Posted& p)
{
    return os << p.window << "(" << p.kind << "," << p.value << ")";
}

// Both windows write into one log, so the test sees the order in which they were posted.
class LogWindow : public QObject {
public:
    LogWindow(char name, std::vector<Posted>& log, TBaseController* finishing = nullptr)
        : name_(name), log_(log), finishing_(finishing) {}
    bool event(QEvent* e) override
    {
        // Through windowMessageOf: it tells ThreadSanitizer that the worker's post comes first.
        const int message = windowMessageOf(e);
        // 0 means the event is not one of the window messages, so QObject handles it.
        if (message == 0)
            return QObject::event(e);
        const UnpackedOrderMessage u = UnpackOrderMessage(static_cast<const WindowMessageEvent*>(e)->lParam());
        log_.push_back({name_, u.kind, u.value});
        // The entry is logged before finishOrder, so it is already there when a test waiting on
        // isOrderBusy goes on.
        if (message == WM_QUV_ORDER_DONE && finishing_)
            finishing_->finishOrder();
        return true;
    }

private:
    char name_;
    // A reference to the test's vector, which must outlive the window.
    std::vector<Posted>& log_;
    TBaseController* finishing_;
};

class FakeTask : public TBaseTask {
public:
    using TBaseTask::TBaseTask;
    // Runs on the worker thread, which is why bodies can use TQuvThread::current(). An empty body
    // counts as success.
    std::function<bool()> body;
    bool Execute(TOrder) override { return body ? body() : true; }
};

// Starts a TQuvThread for every order, with the progress window the test chose.
class ThreadController : public TBaseController {
public:
    using TBaseController::TBaseController;
    // 0 means no progress window; Rig sets it unless a test asks to go without.
    WindowHandle progressWindow = 0;

    // The unchecked cast relies on getREF_Task building a FakeTask.
    FakeTask& task() { return static_cast<FakeTask&>(*Task()); }

    void showStatus(int, const QString&) override {}
    void addDebugText(const QString&) override {}
    void addDebugText(const QStringList&) override {}
    void showDebugText(const QString&) override {}
    QString getDisplayName() const override { return QStringLiteral("worker test"); }
    QString getDeviceName() const override { return QStringLiteral("worker test"); }
    TBaseTaskRef getREF_Task() const override { return &newBoundInstance<TBaseTask, FakeTask>; }

protected:
    void doStartOrder(TOrder order, bool& handled) override
    {
        // The worker is handed over by unique_ptr, so its ownership passes to startWorker.
        startWorker(std::make_unique<TQuvThread>(this), progressWindow);
        handled = true;
        TBaseController::doStartOrder(order, handled);
    }
};

// Member order matters: the windows hold a reference to log, and respond is built with the
// controller's pointer, so both must exist first.
struct Rig {
    std::vector<Posted> log;
    TControllerOwner<ThreadController> controller = TBaseController::create<ThreadController>(false);
    LogWindow progress{'P', log};
    LogWindow respond{'D', log, controller.get()};

    explicit Rig(bool withProgress = true)
    {
        controller->setControllerID(4);
        if (withProgress)
            controller->progressWindow = windowHandle(&progress);
    }
    // Runs one order to its completion.
    void run(std::function<bool()> body)
    {
        // The body must be in place before startOrder, because the worker may call it at once.
        controller->task().body = std::move(body);
        controller->startOrder(orderSetup, windowHandle(&respond));
        spinUntil([this] { return !controller->isOrderBusy(); });
    }
};

} // namespace

TEST(Worker, OutcomeReachesProgressThenRespondWindow)
{
    struct Case {
        const char* name;
        std::function<bool()> body;
        std::vector<Posted> expected;
    };
    // A false result and an EQuv without a code both end as code 1, an EQuv with a code passes its
    // own on (13 for tecRECORD_RUNNING), and anything else thrown ends as 0. The progress window
    // hears just pkFailed in all failing cases.
    const Case cases[] = {
        {"success", [] { return true; }, {{'P', pkDone, 0}, {'D', 0, 0}}},
        {"task returned false", [] { return false; }, {{'P', pkFailed, 0}, {'D', 1, 1}}},
        {"EQuv without code", []() -> bool { throw EQuv(QStringLiteral("no code")); }, {{'P', pkFailed, 0}, {'D', 1, 1}}},
        {"EQuv with code", []() -> bool { throw EQuv(tecRECORD_RUNNING); }, {{'P', pkFailed, 0}, {'D', 1, 13}}},
        {"plain exception", []() -> bool { throw std::runtime_error("boom"); }, {{'P', pkFailed, 0}, {'D', 1, 0}}},
        {"not an exception object", []() -> bool { throw 42; }, {{'P', pkFailed, 0}, {'D', 1, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.run(c.body);
        EXPECT_EQ(rig.log, c.expected);
    }
}

TEST(Worker, WithoutProgressWindowOnlyTheCompletionIsPosted)
{
    Rig rig(false);
    // The progress calls must be harmless without a window: nothing is posted and the body still
    // reaches its return.
    rig.run([] {
        TQuvThread* w = TQuvThread::current();
        w->initProgress(2);
        w->postMaxProgress(10);
        w->sendText(QStringLiteral("x"));
        return true;
    });
    EXPECT_EQ(rig.log, (std::vector<Posted>{{'D', 0, 0}}));
}

TEST(Worker, ProgressArithmetic)
{
    Rig rig;
    rig.run([] {
        TQuvThread* w = TQuvThread::current();
        w->nextProgress(50); // no range yet: nothing, no failure
        // Posts position 0, the first entry expected below.
        w->initProgress(4);
        // Section 1 of 4 with values from 0 to 200, so 100 lies halfway through it.
        w->nextProgressSection(1, 0, 200);
        w->nextProgress(100); // (0.5 + 1) / 4 = 37.5 %
        w->nextProgress(101); // 37.6 %: unchanged
        w->nextProgress(150); // 43.75 %
        w->nextProgressSection(2, 10, 10); // zero width: swallowed
        w->nextProgress(10);
        return true;
    });
    // Percentages are cut, not rounded: 37.5 gives 37 and 43.75 gives 43. The repeated 37 and the
    // zero-width section add no entries.
    const std::vector<Posted> expected = {
        {'P', pkPosition, 0}, {'P', pkPosition, 37}, {'P', pkPosition, 43}, {'P', pkDone, 0}, {'D', 0, 0}};
    EXPECT_EQ(rig.log, expected);
}

TEST(Worker, MaximumPositionAndText)
{
    Rig rig;
    QString fetched;
    rig.controller->task().body = [] {
        TQuvThread* w = TQuvThread::current();
        w->postMaxProgress(250);
        // Posted as it is, not scaled to the maximum of 250.
        w->postProgress(17);
        w->sendText(QStringLiteral("Reading page 3"));
        return true;
    };
    // Started by hand because Rig::run is fixed to orderSetup.
    rig.controller->startOrder(orderRecordsReadout, windowHandle(&rig.respond));
    spinUntil([&] { return !rig.controller->isOrderBusy(); });
    // The text message carries the value 0, not the text, which has to be fetched from the
    // controller and is still there after the order ended.
    fetched = rig.controller->ThreadText();
    const std::vector<Posted> expected = {
        {'P', pkMaximum, 250}, {'P', pkPosition, 17}, {'P', pkText, 0}, {'P', pkDone, 0}, {'D', 0, 0}};
    EXPECT_EQ(rig.log, expected);
    EXPECT_EQ(fetched, QStringLiteral("Reading page 3"));
}

TEST(Worker, CancelEndsWithTheLinksFailure)
{
    Rig rig;
    // The return type is spelled out because a body that only throws would be deduced as void. The
    // loop ends solely through the termination flag that cancelOrder must raise.
    rig.controller->task().body = []() -> bool {
        while (!TQuvThread::current()->isTerminated())
            QThread::msleep(1);
        throw EQuv(tecCANCEL);
    };
    rig.controller->startOrder(orderSetup, windowHandle(&rig.respond));
    rig.controller->cancelOrder();
    spinUntil([&] { return !rig.controller->isOrderBusy(); });
    EXPECT_EQ(rig.log, (std::vector<Posted>{{'P', pkFailed, 0}, {'D', 1, tecCANCEL}}));
}

TEST(Worker, ShowDialogRunsTheFormOnTheGuiThread)
{
    struct Case { const char* name; bool confirmed; std::vector<Posted> expected; };
    const Case cases[] = {
        {"confirmed", true, {{'P', pkDone, 0}, {'D', 0, 0}}},
        {"not confirmed", false, {{'P', pkFailed, 0}, {'D', 1, tecCANCEL}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        QThread* formThread = nullptr;
        TBaseController* formController = nullptr;
        const bool confirmed = c.confirmed;
        // The captured locals stay valid because run waits until the order is no longer busy.
        rig.run([&] {
            // When the form returns false, showDialog does not return normally: the order fails
            // with tecCANCEL although the body ends in return true.
            TQuvThread::current()->showDialog([&](TBaseController& controller) {
                formThread = QThread::currentThread();
                formController = &controller;
                return confirmed;
            });
            return true;
        });
        EXPECT_EQ(rig.log, c.expected);
        EXPECT_EQ(formThread, QCoreApplication::instance()->thread());
        EXPECT_EQ(formController, rig.controller.get());
    }
}

TEST(Worker, ControllerFreedWhileWorkerWaitsForItsDialog)
{
    // The GUI thread joins the worker while the worker waits for a form call that can no longer
    // run: the worker must give up waiting instead of both waiting for each other.
    std::atomic<bool> waiting{false};
    std::atomic<bool> formRan{false};
    std::vector<Posted> log;
    // Created without Rig, so the test can destroy the controller midway while log and respond
    // live on.
    auto controller = TBaseController::create<ThreadController>(false);
    controller->task().body = [&] {
        waiting = true;
        TQuvThread::current()->showDialog([&](TBaseController&) {
            formRan = true;
            return true;
        });
        return true;
    };
    // Gets no controller to finish, since the completion may arrive after the controller is gone.
    LogWindow respond('D', log);
    controller->startOrder(orderSetup, windowHandle(&respond));
    // A QPointer turns null when the thread object is deleted, which the wait below relies on.
    QPointer<TBaseThread> worker = controller->Thread();
    // Sleeps without handling events; spinUntil could run the form call here and spoil the case.
    while (!waiting)
        QThread::msleep(1);
    controller.reset();
    spinUntil([&] { return !worker && log.size() == 1; });
    EXPECT_FALSE(worker);
    EXPECT_FALSE(formRan);
    // No 'P' entry, as progressWindow was left at 0.
    EXPECT_EQ(log, (std::vector<Posted>{{'D', 1, tecCANCEL}}));
}
