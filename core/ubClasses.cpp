#include "core/ubClasses.h"

#include "core/ubExceptions.h"

#include <QDebug>
#include <QMetaObject>
#include <QMutexLocker>
#include <chrono>
#include <utility>

namespace quv {
namespace {

std::int64_t steadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// ---------------------------------------------------------------------------------------------
TBaseThread::TBaseThread(TBaseController* controller) : FController(controller)
{
    if (controller)
        FControllerID = controller->ControllerID();
}

TBaseThread::~TBaseThread()
{
    // Only reached after the thread has ended (deleteLater on finished, or never started).
    if (isRunning()) {
        requestInterruption();
        wait();
    }
}

void TBaseThread::startThread(std::int32_t controllerID, TOrder order, WindowHandle hMainWindow,
                              WindowHandle hProgressWindow)
{
    FControllerID = controllerID;
    FOrder = order;
    FRespondWindow = hMainWindow;
    FProgressWindow = hProgressWindow;
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    start();
}

bool TBaseTask::Execute(TOrder)
{
    return false;
}

// ---------------------------------------------------------------------------------------------
void TBaseControllerDeleter::operator()(TBaseController* controller) const noexcept
{
    if (!controller)
        return;
    try {
        controller->shutdown();
    } catch (const std::exception& e) {
        qWarning("Controller shutdown failed: %s", e.what());
    } catch (...) {
        qWarning("Controller shutdown failed");
    }
    delete controller;
}

TBaseController::TBaseController(bool VirtualCont) : FIsVirtual(VirtualCont) {}

TBaseController::~TBaseController()
{
    // Normally shutdown() has done this already; a controller freed without it must still not
    // leave a worker running on freed objects.
    stopWorker();
}

namespace {

template <class T, class Ref, class... Args>
std::unique_ptr<T> make(Ref ref, Args&... args)
{
    return ref ? ref(args...) : nullptr;
}

} // namespace

void TBaseController::initialize()
{
    FGUI = make<TBaseGUI>(getREF_GUI());
    FTask = make<TBaseTask>(getREF_Task(), *this);
    const TBaseQUVRef quvRef = getREF_QUV();
    FQuv = make<TBaseQUV>(quvRef);
    FQuvWork = make<TBaseQUV>(quvRef);
    FQuvStored = make<TBaseQUV>(quvRef);
    FCMD = make<TBaseCommand>(getREF_CMD());
    FTransfer = make<TBaseTransfer>(getREF_Transfer());
    FRecordInfoList = make<TBaseRecordInfoList>(getREF_RecordInfoList());
    FFileReader = make<TBaseFileReader>(getREF_FileReader(), *this);
    FFileWriter = make<TBaseFileWriter>(getREF_FileWriter(), *this);
    FReadoutFileList.clear();
    FOrderQueue.clear();
    FOrderSet.clear();
}

void TBaseController::shutdown()
{
    if (FShutDown)
        return;
    FShutDown = true;
    // The worker runs the task on the models and the link: it ends before any of them goes.
    stopWorker();
    FGUI.reset();
    FTask.reset();
    FQuv.reset();
    FQuvWork.reset();
    FQuvStored.reset();
    FTransfer.reset();
    FCMD.reset();
    FRecordInfoList.reset();
    FFileWriter.reset();
    FFileReader.reset();
    FReadoutFileList.clear();
    FOrderQueue.clear();
    FOrderSet.clear();
}

void TBaseController::stopWorker()
{
    if (!FThread)
        return;
    FThread->requestInterruption();
    FThread->wait();
}

// ---------------------------------------------------------------------------------------------
bool TBaseController::startOrder(TOrder order, WindowHandle aRespondWindow)
{
    if (FShutDown)
        return false;
    if (FState != OrderState::Idle) {
        const TOrderHandlePair pair{order, aRespondWindow};
        if (FOrderSet.insert(pair).second)
            FOrderQueue.push_back(pair);
        return false;
    }

    // A direct start of an order that also waits in the queue runs it now, and only now.
    if (FOrderSet.erase({order, aRespondWindow}) > 0)
        std::erase(FOrderQueue, TOrderHandlePair{order, aRespondWindow});

    // Busy before the handler runs: its modal dialogs let timers call startOrder again, and
    // those calls must queue rather than start a second worker on the same link.
    FState = OrderState::Starting;
    const std::uint64_t serial = ++FStartSerial;
    FOrder = order;
    FRespondWindow = aRespondWindow;
    FOrderDropped = false;
    bool handled = false;
    try {
        doStartOrder(order, handled);
    } catch (...) {
        if (FStartSerial == serial && FState == OrderState::Starting) {
            // A worker that did start still owns the link: stay busy until its completion.
            FState = FThreadAssigned ? OrderState::Running : OrderState::Idle;
            FOrderStartTime = FThreadAssigned ? steadyMilliseconds() : 0;
            // Orders queued while the handler ran must not wait for some later completion; the
            // handler's own failure is the one the caller hears of.
            if (FState == OrderState::Idle && startQueuedOrders())
                qWarning("A queued order failed to start after a failed order start");
        }
        throw;
    }

    // The order may already have been finished (and the next one started) in a nested loop.
    if (FStartSerial != serial || FState != OrderState::Starting)
        return !FOrderDropped;

    if (FOrderDropped) {
        FState = OrderState::Idle;
        FOrderStartTime = 0;
        if (const std::exception_ptr failure = startQueuedOrders())
            std::rethrow_exception(failure);
        return false;
    }
    FState = OrderState::Running;
    FOrderStartTime = steadyMilliseconds();
    return true;
}

void TBaseController::finishOrder()
{
    if (FState == OrderState::Idle)
        return;
    endOrder();
    startNextOrder();
}

void TBaseController::endOrder()
{
    if (FState == OrderState::Idle)
        return;
    FState = OrderState::Idle;
    FOrderStartTime = 0;
    FThreadAssigned = false;
    FThread.clear();
    bool handled = false;
    doFinishOrder(FOrder, handled);
}

void TBaseController::startNextOrder()
{
    if (const std::exception_ptr failure = startQueuedOrders())
        std::rethrow_exception(failure);
}

std::exception_ptr TBaseController::startQueuedOrders()
{
    std::exception_ptr firstFailure;
    while (FState == OrderState::Idle && !FOrderQueue.empty()) {
        const TOrderHandlePair pair = FOrderQueue.front();
        FOrderQueue.pop_front();
        FOrderSet.erase(pair);
        try {
            startOrder(pair.Order, pair.Handle);
        } catch (...) {
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
    }
    return firstFailure;
}

void TBaseController::cancelOrder()
{
    if (FState == OrderState::Idle || !FThread)
        return;
    if (FThread->isRunning())
        FThread->requestInterruption();
}

int TBaseController::dropQueuedOrders(WindowHandle aRespondWindow)
{
    if (aRespondWindow == 0)
        return 0;
    const auto ofWindow = [aRespondWindow](const TOrderHandlePair& pair) { return pair.Handle == aRespondWindow; };
    std::erase_if(FOrderSet, ofWindow);
    return static_cast<int>(std::erase_if(FOrderQueue, ofWindow));
}

TBaseThread* TBaseController::startWorker(std::unique_ptr<TBaseThread> thread, WindowHandle progressWindow)
{
    TBaseThread* worker = thread.release(); // frees itself on finished
    const std::uint64_t serial = ++FWorkerSerial;
    FThread = worker;
    FThreadAssigned = true;
    // Queued to the GUI thread after the worker's completion post, so it runs after that
    // completion has been delivered (or dropped for a gone window).
    connect(worker, &QThread::finished, this, [this, serial] { onWorkerFinished(serial); },
            Qt::QueuedConnection);
    worker->startThread(FControllerID, FOrder, FRespondWindow, progressWindow);
    return worker;
}

void TBaseController::onWorkerFinished(std::uint64_t workerSerial)
{
    if (workerSerial != FWorkerSerial || !FThreadAssigned)
        return; // its order was finished by the completion's receiver
    if (isWindow(FRespondWindow) || ApplicationClosing.load(std::memory_order_acquire))
        return; // the receiver has the completion (or shutdown stops everything anyway)
    finishUnreceivedOrder();
}

void TBaseController::completeOrderAtOnce()
{
    PostOrderMessage(FRespondWindow, WM_QUV_ORDER_DONE, FControllerID, FOrder, kOrderSucceeded, 0);
    // Queued behind the completion, so it runs once that has been delivered or dropped.
    const std::uint64_t serial = FStartSerial;
    QMetaObject::invokeMethod(this, [this, serial] { onCompletionDelivered(serial); }, Qt::QueuedConnection);
}

void TBaseController::onCompletionDelivered(std::uint64_t startSerial)
{
    if (startSerial != FStartSerial || FState == OrderState::Idle || FThreadAssigned)
        return; // its receiver finished it (and perhaps started the next order)
    if (isWindow(FRespondWindow) || ApplicationClosing.load(std::memory_order_acquire))
        return;
    finishUnreceivedOrder();
}

void TBaseController::finishUnreceivedOrder()
{
    // Nobody could receive the completion: finish the order here so the controller never
    // stays busy, without any window's hooks.
    try {
        finishOrder();
    } catch (const std::exception& e) {
        qWarning("Starting a queued order failed: %s", e.what());
        try {
            addDebugText(QString::fromUtf8(e.what()));
        } catch (...) {
        }
    } catch (...) {
        qWarning("Starting a queued order failed");
    }
}

void TBaseController::doStartOrder(TOrder, bool& handled)
{
    if (!handled && !FOrderDropped)
        throw EQuv(tecORDER_UNKNOWN);
}

void TBaseController::doFinishOrder(TOrder, bool&) {}

// ---------------------------------------------------------------------------------------------
QString TBaseController::ThreadText()
{
    QMutexLocker lock(&FThreadTextMutex);
    if (!FThreadTextTaken)
        return {};
    FThreadTextTaken = false;
    return std::exchange(FThreadText, QString());
}

void TBaseController::setThreadText(const QString& text)
{
    QMutexLocker lock(&FThreadTextMutex);
    if (FThreadTextTaken)
        return;
    FThreadText = text;
    FThreadTextTaken = true;
}

} // namespace quv
