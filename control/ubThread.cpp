#include "control/ubThread.h"

#include "core/ubExceptions.h"
#include "platform/QueuedCall.h"

#include <QPointer>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>

namespace quv {
namespace {

// Hand-over between a waiting worker and the form call on the GUI thread. Shared, because a
// worker that gives up waiting (termination) leaves the call behind.
struct DialogCall {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool result = false;
};

constexpr auto kDialogPollInterval = std::chrono::milliseconds(50);

} // namespace

TQuvThread::TQuvThread(TBaseController* controller) : TBaseThread(controller) {}

TQuvThread* TQuvThread::current()
{
    return dynamic_cast<TQuvThread*>(QThread::currentThread());
}

void TQuvThread::run()
{
    // No exception leaves the thread entry.
    try {
        Execute();
    } catch (...) {
    }
}

void TQuvThread::Execute()
{
    try {
        TBaseTask* task = FController ? FController->Task() : nullptr;
        if (!task || !task->Execute(FOrder))
            throw EQuv(QStringLiteral("Task not completed successfully!"));
        postOutcome(pkDone, kOrderSucceeded, 0);
    } catch (const EQuv& e) {
        postOutcome(pkFailed, kOrderFailed, NormalizeExceptionCode(e.code()));
    } catch (...) {
        // Any other failure, whatever was thrown, arrives with code 0.
        postOutcome(pkFailed, kOrderFailed, 0);
    }
}

void TQuvThread::postOutcome(TOrderProgressKind progressKind, std::uint8_t doneKind, std::uint32_t value) const
{
    // The progress notice of an outcome always precedes its completion.
    postProgressKind(progressKind, 0);
    PostOrderMessage(FRespondWindow, WM_QUV_ORDER_DONE, FControllerID, FOrder, doneKind, value);
}

void TQuvThread::postProgressKind(TOrderProgressKind kind, std::uint32_t value) const
{
    PostOrderMessage(FProgressWindow, WM_QUV_ORDER_PROGRESS, FControllerID, FOrder, kind, value);
}

void TQuvThread::initProgress(double sections)
{
    FProgressSections = sections;
    FProgressPercent = 0;
    postProgress(0);
}

void TQuvThread::nextProgressSection(double section, double rangeLo, double rangeHi)
{
    FProgressSection = section;
    FProgressLo = rangeLo;
    FProgressHi = rangeHi;
}

void TQuvThread::nextProgress(double progress)
{
    FProgress = progress;
    // Without a range or sections there is no percentage; the task simply goes on.
    if (FProgressHi == FProgressLo || FProgressSections == 0)
        return;
    const double share = ((progress - FProgressLo) / (FProgressHi - FProgressLo) + FProgressSection)
                         / FProgressSections * 100.0;
    if (!std::isfinite(share) || share <= std::numeric_limits<int>::min() || share >= std::numeric_limits<int>::max())
        return;
    const int percent = static_cast<int>(std::trunc(share));
    if (percent == FProgressPercent)
        return;
    FProgressPercent = percent;
    postProgress(static_cast<std::uint32_t>(percent));
}

void TQuvThread::postProgress(std::uint32_t percent)
{
    postProgressKind(pkPosition, percent);
}

void TQuvThread::postMaxProgress(std::uint32_t aMax)
{
    postProgressKind(pkMaximum, aMax);
}

void TQuvThread::sendText(const QString& text)
{
    if (FController)
        FController->setThreadText(text);
    postProgressKind(pkText, 0);
}

void TQuvThread::showDialog(const TThreadFormRef& formRef)
{
    if (!FController || !formRef || ApplicationClosing.load(std::memory_order_acquire))
        throw EQuv(tecCANCEL);
    // On the GUI thread this would wait for itself.
    if (QThread::currentThread() == FController->thread())
        throw EQuv(tecCANCEL);

    auto call = std::make_shared<DialogCall>();
    TBaseController* controller = FController;
    // The controller is the context: a call still queued when the controller goes is dropped.
    queueCall(
        controller,
        [call, controller, formRef] {
            bool result = false;
            try {
                result = !ApplicationClosing.load(std::memory_order_acquire) && formRef(*controller);
            } catch (...) {
                result = false;
            }
            const std::lock_guard<std::mutex> lock(call->mutex);
            call->result = result;
            call->finished = true;
            call->done.notify_all();
        });

    // Waits like a blocking queued call, but gives up on a termination request: the GUI thread
    // may itself be waiting for this worker to end.
    std::unique_lock<std::mutex> lock(call->mutex);
    while (!call->finished) {
        if (isTerminated())
            throw EQuv(tecCANCEL);
        call->done.wait_for(lock, kDialogPollInterval);
    }
    if (!call->result)
        throw EQuv(tecCANCEL);
}

} // namespace quv
