// ctest-label: orders
#include "support/EventLoop.h"
#include "gui/ufProgress.h"
#include "gui/ufThread.h"
#include "control/ubThread.h"
#include "core/uLangText.h"
#include "core/ubExceptions.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace quv;
using quvtest::spinFor;
using quvtest::spinUntil;

namespace {



// Keeps a worker running until it is asked to stop, so the test sees whether the dialog
// cancelled the order.
class WaitingWorker : public TBaseThread {
public:
    // The flag is held by reference and belongs to the controller, so the controller must outlive
    // this worker.
    WaitingWorker(TBaseController* controller, std::atomic<bool>& sawTermination)
        : TBaseThread(controller), sawTermination_(sawTermination) {}

protected:
    void run() override
    {
        while (!isTerminated())
            QThread::msleep(1);
        // Reached only after the loop has seen the termination request, so a true flag proves that
        // someone cancelled the order; the worker never ends by itself.
        sawTermination_ = true;
    }

private:
    std::atomic<bool>& sawTermination_;
};

// Supplies empty status and debug output, so the only observable result of an order is the
// termination flag of its worker.
class DialogController : public TBaseController {
public:
    using TBaseController::TBaseController;
    // Atomic because the worker thread writes it while the test thread polls it in
    // Rig::cancelled().
    std::atomic<bool> workerSawTermination{false};

    void showStatus(int, const QString&) override {}
    void addDebugText(const QString&) override {}
    void addDebugText(const QStringList&) override {}
    void showDebugText(const QString&) override {}
    QString getDisplayName() const override { return QStringLiteral("dialog test"); }
    QString getDeviceName() const override { return QStringLiteral("dialog test"); }

protected:
    void doStartOrder(TOrder order, bool& handled) override
    {
        // The worker gets a reference to this controller's own flag. The order is marked as
        // handled before the base method runs, so the base sees it as already taken.
        startWorker(std::make_unique<WaitingWorker>(this, workerSawTermination), 0);
        handled = true;
        TBaseController::doStartOrder(order, handled);
    }
};

// Counts how often the dialog was shown.
class ShowCounter : public QObject {
public:
    int shows = 0;
    // Returning false passes the event on, so the dialog behaves as if it were not watched.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

// One running order with its dialog. The QPointer turns null when the dialog is deleted, which is
// how the tests notice that it was freed and not merely hidden.
struct Rig {
    TControllerOwner<DialogController> controller = TBaseController::create<DialogController>(false);
    QPointer<TProgressForm> form;
    ShowCounter counter;
    WindowHandle handle = 0;

    // The order starts first, so its worker is already waiting when the dialog is created for the
    // controller. The filter goes in before any message is posted and so misses no show. The
    // handle is kept separately because post() is also used after the dialog has gone.
    Rig()
    {
        controller->startOrder(orderSetup, 0);
        form = TProgressForm::create(*controller);
        form->installEventFilter(&counter);
        handle = form->handle();
    }
    ~Rig()
    {
        if (form)
            form->close();
        // Spins the event loop until the dialog is deleted, while the counter it reports to and
        // the controller still exist; members are destroyed only after this body.
        spinUntil([this] { return !form; });
    }
    void post(TOrderProgressKind kind, std::uint32_t value = 0) const
    {
        // The message carries the controller's id and the order, and is handled later from the
        // event loop. Tests therefore have to spin before they look at the dialog.
        PostOrderMessage(handle, WM_QUV_ORDER_PROGRESS, controller->ControllerID(), orderSetup, kind, value);
    }
    // Waits for the flag with a limit of 300. A false result means the worker was not asked to
    // stop within that wait, so tests expecting no cancel spend the whole limit here.
    bool cancelled() const
    {
        spinUntil([this] { return controller->workerSawTermination.load(); }, 300);
        return controller->workerSawTermination;
    }
};

} // namespace

TEST(ProgressForm, FollowsTheOrdersProgress)
{
    Rig rig;
    // A leftover caption makes the later check for an empty title meaningful: handling pkStarted
    // has to clear it.
    rig.form->setWindowTitle(QStringLiteral("old caption"));
    // A start value of 0 means that no maximum is known: the dialog shows its running indicator
    // and keeps a maximum of 100.
    rig.post(pkStarted, 0);
    spinUntil([&] { return rig.form->isVisible(); });
    ASSERT_TRUE(rig.form->isVisible());
    EXPECT_TRUE(rig.form->isModal());
    EXPECT_TRUE(rig.form->windowTitle().isEmpty());
    EXPECT_EQ(rig.form->progressText(), QStringLiteral("Processing... "));
    EXPECT_TRUE(rig.form->isRunningIndicator());
    EXPECT_EQ(rig.form->progressMaximum(), 100);

    rig.post(pkMaximum, 250);
    rig.post(pkPosition, 17);
    // pkText carries no text itself; the dialog fetches it from the controller, so the text has to
    // be set before the message is posted.
    rig.controller->setThreadText(QStringLiteral("Reading page 3"));
    rig.post(pkText);
    spinFor(30);
    EXPECT_FALSE(rig.form->isRunningIndicator());
    EXPECT_EQ(rig.form->progressMaximum(), 250);
    EXPECT_EQ(rig.form->pbarProgress->maximum(), 250);
    EXPECT_EQ(rig.form->pbarProgress->value(), 17);
    EXPECT_EQ(rig.form->progressText(), QStringLiteral("Reading page 3"));

    rig.post(pkDone);
    spinUntil([&] { return !rig.form; });
    EXPECT_FALSE(rig.form) << "closed and freed when the order ended";
    // The test posted pkDone itself while the worker is still waiting, so a cancel sent during
    // closing would show up here.
    EXPECT_FALSE(rig.cancelled());
}

TEST(ProgressForm, CancelReadsInTheInterfaceLanguage)
{
    // Each round sets the language before the Rig creates the dialog, because the caption is
    // checked right after creation. English is restored after the loop for the tests that follow.
    for (const auto& [language, caption] : {std::pair{langEnglish, "Cancel"}, std::pair{langGerman, "Abbrechen"}}) {
        SetLanguage(language);
        Rig rig;
        EXPECT_EQ(rig.form->btnCancel->text(), QString::fromUtf8(caption));
    }
    SetLanguage(langEnglish);
}

TEST(ProgressForm, StartedWithAKnownMaximum)
{
    Rig rig;
    // With a maximum in the start message the bar begins at 0 of 40 and the running indicator
    // stays off, without a separate pkMaximum.
    rig.post(pkStarted, 40);
    spinUntil([&] { return rig.form->isVisible(); });
    EXPECT_FALSE(rig.form->isRunningIndicator());
    EXPECT_EQ(rig.form->pbarProgress->maximum(), 40);
    EXPECT_EQ(rig.form->pbarProgress->value(), 0);
}

TEST(ProgressForm, EndOfOrderClosesWithoutCancelling)
{
    // Includes a very short order whose end arrives before the dialog has handled pkStarted.
    struct Case { const char* name; bool endFirst; TOrderProgressKind end; };
    const Case cases[] = {
        {"done after started", false, pkDone},
        {"failed after started", false, pkFailed},
        {"done before started", true, pkDone},
        {"failed before started", true, pkFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // Both messages are queued before the event loop runs, so the dialog meets the end of the
        // order first. It must then go away without appearing: the counter stays at 0, against 1
        // in the normal order.
        if (c.endFirst) {
            rig.post(c.end);
            rig.post(pkStarted, 0);
        } else {
            rig.post(pkStarted, 0);
            // The form pointer is tested first because it may already be null when the condition
            // is evaluated.
            spinUntil([&] { return rig.form && rig.form->isVisible(); });
            rig.post(c.end);
        }
        spinUntil([&] { return !rig.form; });
        EXPECT_FALSE(rig.form);
        EXPECT_EQ(rig.counter.shows, c.endFirst ? 0 : 1);
        EXPECT_FALSE(rig.cancelled());
    }
}

TEST(ProgressForm, UserClosingCancelsTheOrder)
{
    // All three ways of closing must cancel the order, but the callback is expected only for the
    // button.
    struct Case { const char* name; std::function<void(TProgressForm&)> close; bool onCancelCalled; };
    const Case cases[] = {
        {"Cancel button", [](TProgressForm& f) { f.btnCancel->click(); }, true},
        {"window frame", [](TProgressForm& f) { f.close(); }, false},
        {"Escape", [](TProgressForm& f) { f.reject(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        QObject* sender = nullptr;
        rig.form->setOnCancel([&](QObject* s) { sender = s; });
        // The QPointer is null by the time the sender is compared, so the address is kept here; it
        // is only compared, never dereferenced.
        TProgressForm* const formPtr = rig.form.data();
        rig.post(pkStarted, 0);
        spinUntil([&] { return rig.form->isVisible(); });
        c.close(*rig.form);
        spinUntil([&] { return !rig.form; });
        EXPECT_FALSE(rig.form);
        EXPECT_TRUE(rig.cancelled());
        EXPECT_EQ(sender, c.onCancelCalled ? formPtr : nullptr);
        // The worker's failure after the cancel finds no dialog any more.
        rig.post(pkFailed);
        // Gives the late message time to be delivered to a handle whose dialog no longer exists.
        spinFor(20);
    }
}

TEST(ProgressForm, ClosesWhenTheApplicationCloses)
{
    Rig rig;
    rig.post(pkStarted, 0);
    spinUntil([&] { return rig.form->isVisible(); });
    // Nothing is posted any more while the application closes: the dialog notices by itself.
    ApplicationClosing = true;
    spinUntil([&] { return !rig.form; }, 2000);
    // The results are stored first so that the global flag is back to false before the checks and
    // before the Rig is torn down.
    const bool closed = !rig.form;
    const bool cancelled = rig.cancelled();
    ApplicationClosing = false;
    EXPECT_TRUE(closed);
    EXPECT_FALSE(cancelled);
}

namespace {

// The form is created from a class reference inside the worker's showDialog call, so the test has
// no instance to configure. Static members carry the wanted answer in and the controller seen out.
class ConfirmForm : public TThreadForm {
public:
    static inline bool complete = false;
    static inline int result = QDialog::Accepted;
    static inline TBaseController* seen = nullptr;
    ConfirmForm()
    {
        // A zero timer postpones the answer until an event loop runs; calling done() in the
        // constructor would come before the dialog is shown. The controller is read at that point
        // too.
        QTimer::singleShot(0, this, [this] {
            seen = FControllerClass;
            FExecuteOK = complete;
            done(result);
        });
    }
};

class FormTask : public TBaseTask {
public:
    using TBaseTask::TBaseTask;
    // The return value is true in every case, so the cancel that the test expects does not stem
    // from it but from the outcome of showDialog.
    bool Execute(TOrder) override
    {
        TQuvThread::current()->showDialog(threadFormRef<ConfirmForm>());
        return true;
    }
};

class FormController : public DialogController {
public:
    using DialogController::DialogController;
    int doneValue = -1;
    TBaseTaskRef getREF_Task() const override { return &newBoundInstance<TBaseTask, FormTask>; }

protected:
    // Calls the base method directly, bypassing DialogController, which would start a
    // WaitingWorker as a second worker.
    void doStartOrder(TOrder order, bool& handled) override
    {
        startWorker(std::make_unique<TQuvThread>(this), 0);
        handled = true;
        TBaseController::doStartOrder(order, handled);
    }
};

class DoneWindow : public QObject {
public:
    int kind = -1;
    int value = -1;
    // Events other than window messages go to QObject. For a window message the packed lParam is
    // split into kind and value; -1 in kind means that nothing has arrived yet.
    bool event(QEvent* e) override
    {
        const auto* m = dynamic_cast<WindowMessageEvent*>(e);
        if (!m)
            return QObject::event(e);
        const UnpackedOrderMessage u = UnpackOrderMessage(m->lParam());
        kind = u.kind;
        value = u.value;
        return true;
    }
};

} // namespace

TEST(ThreadForm, WorkerDialogCountsOnlyWhenAcceptedAndComplete)
{
    struct Case { const char* name; int result; bool complete; int kind; int value; };
    // Accepting alone is not enough: with FExecuteOK false the order ends like a rejected one,
    // with kind 1 and tecCANCEL.
    const Case cases[] = {
        {"accepted and complete", QDialog::Accepted, true, 0, 0},
        {"accepted, input incomplete", QDialog::Accepted, false, 1, tecCANCEL},
        {"rejected", QDialog::Rejected, true, 1, tecCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The statics must be set before startOrder, since the form reads them once the worker
        // opens it.
        ConfirmForm::result = c.result;
        ConfirmForm::complete = c.complete;
        ConfirmForm::seen = nullptr;
        auto controller = TBaseController::create<FormController>(false);
        DoneWindow window;
        controller->startOrder(orderSetup, windowHandle(&window));
        spinUntil([&] { return window.kind >= 0; });
        EXPECT_EQ(window.kind, c.kind);
        EXPECT_EQ(window.value, c.value);
        EXPECT_EQ(ConfirmForm::seen, controller.get());
    }
}
