#pragma once
// Abstract bases of one logger's object set (controller, worker thread, task, command layer,
// link, GUI holder, record list, file reader and writer) and the controller's order queue.

#include "core/ubQUV.h"
#include "core/utOrder.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <type_traits>
#include <unordered_set>

namespace quv {

class TBaseController;
class TBaseThread;

// Class references: a factory of the subclass that a getREF_* virtual names.
template <class Base, class T>
std::unique_ptr<Base> newInstance()
{
    return std::make_unique<T>();
}
template <class Base, class T>
std::unique_ptr<Base> newBoundInstance(TBaseController& controller)
{
    return std::make_unique<T>(controller);
}

// ---------------------------------------------------------------------------------------------
// Worker thread of one order. Created unstarted; frees itself once it has run.
class TBaseThread : public QThread {
public:
    explicit TBaseThread(TBaseController* controller);
    ~TBaseThread() override;

    // GUI thread. Stores the order and its windows, then starts the thread. The thread object
    // deletes itself (deleteLater) after the thread has finished.
    void startThread(std::int32_t controllerID, TOrder order, WindowHandle hMainWindow,
                     WindowHandle hProgressWindow);

    // The termination request; polled by long-running device work. Any thread.
    bool isTerminated() const { return isInterruptionRequested(); }

    std::int32_t ControllerID() const { return FControllerID; }
    TOrder Order() const { return FOrder; }
    WindowHandle RespondWindow() const { return FRespondWindow; }
    WindowHandle ProgressWindow() const { return FProgressWindow; }
    TBaseController* Controller() const { return FController; }

protected:
    void run() override = 0;

    WindowHandle FRespondWindow = 0;
    WindowHandle FProgressWindow = 0; // 0 = none
    std::int32_t FControllerID = 0;
    TOrder FOrder = orderReadInitialInfo;
    TBaseController* FController = nullptr;
};

using TBaseThreadRef = std::unique_ptr<TBaseThread> (*)(TBaseController& controller);

// ---------------------------------------------------------------------------------------------
// Carries out one order on the device.
class TBaseTask {
public:
    explicit TBaseTask(TBaseController& controller) : FController(&controller) {}
    virtual ~TBaseTask() = default;
    TBaseTask(const TBaseTask&) = delete;
    TBaseTask& operator=(const TBaseTask&) = delete;

    // Runs on the worker thread. Base: nothing done, so False.
    virtual bool Execute(TOrder order);

    TBaseController& Controller() const { return *FController; }

protected:
    TBaseController* FController;
};

// The link to the logger. The command layer and the link learn the worker so that they can see
// its termination request.
class TBaseTransfer {
public:
    TBaseTransfer() = default;
    virtual ~TBaseTransfer() = default;
    TBaseTransfer(const TBaseTransfer&) = delete;
    TBaseTransfer& operator=(const TBaseTransfer&) = delete;

    void setThread(TBaseThread* thread) { FThread = thread; }
    TBaseThread* Thread() const { return FThread; }

protected:
    TBaseThread* FThread = nullptr;
};

class TBaseCommand {
public:
    TBaseCommand() = default;
    virtual ~TBaseCommand() = default;
    TBaseCommand(const TBaseCommand&) = delete;
    TBaseCommand& operator=(const TBaseCommand&) = delete;

    void setTransfer(TBaseTransfer* transfer) { FTransfer = transfer; }
    TBaseTransfer* Transfer() const { return FTransfer; }

protected:
    TBaseTransfer* FTransfer = nullptr;
};

// Holder of the logger's tile, setup view and preview frame; releasing it releases none of
// them (their parents own them).
class TBaseGUI {
public:
    TBaseGUI() = default;
    virtual ~TBaseGUI() = default;
    TBaseGUI(const TBaseGUI&) = delete;
    TBaseGUI& operator=(const TBaseGUI&) = delete;
};

// The recordings found in logger memory.
class TBaseRecordInfoList {
public:
    TBaseRecordInfoList() = default;
    virtual ~TBaseRecordInfoList() = default;
    TBaseRecordInfoList(const TBaseRecordInfoList&) = delete;
    TBaseRecordInfoList& operator=(const TBaseRecordInfoList&) = delete;
};

class TBaseFileWriter {
public:
    explicit TBaseFileWriter(TBaseController& controller) : FController(&controller) {}
    virtual ~TBaseFileWriter() = default;
    TBaseFileWriter(const TBaseFileWriter&) = delete;
    TBaseFileWriter& operator=(const TBaseFileWriter&) = delete;

    TBaseController& Controller() const { return *FController; }

protected:
    TBaseController* FController;
};

class TBaseFileReader {
public:
    explicit TBaseFileReader(TBaseController& controller) : FController(&controller) {}
    virtual ~TBaseFileReader() = default;
    TBaseFileReader(const TBaseFileReader&) = delete;
    TBaseFileReader& operator=(const TBaseFileReader&) = delete;

    TBaseController& Controller() const { return *FController; }

protected:
    TBaseController* FController;
};

using TBaseGUIRef = std::unique_ptr<TBaseGUI> (*)();
using TBaseTaskRef = std::unique_ptr<TBaseTask> (*)(TBaseController& controller);
using TBaseCommandRef = std::unique_ptr<TBaseCommand> (*)();
using TBaseTransferRef = std::unique_ptr<TBaseTransfer> (*)();
using TBaseQUVRef = std::unique_ptr<TBaseQUV> (*)();
using TBaseRecordInfoListRef = std::unique_ptr<TBaseRecordInfoList> (*)();
using TBaseFileReaderRef = std::unique_ptr<TBaseFileReader> (*)(TBaseController& controller);
using TBaseFileWriterRef = std::unique_ptr<TBaseFileWriter> (*)(TBaseController& controller);

// ---------------------------------------------------------------------------------------------
// Owner of a controller: runs shutdown() before the destructor, so that the worker has ended
// before anything it uses goes away.
struct TBaseControllerDeleter {
    void operator()(TBaseController* controller) const noexcept;
};
template <class T = TBaseController>
using TControllerOwner = std::unique_ptr<T, TBaseControllerDeleter>;

using TBaseControllerRef = TControllerOwner<TBaseController> (*)(bool VirtualCont);

// One per logger. Runs at most one order at a time and queues the rest without duplicates.
// Everything but the thread-text hand-off belongs to the GUI thread.
class TBaseController : public QObject {
public:
    // Constructs the controller and creates its object set (initialize()).
    template <class T>
    static TControllerOwner<T> create(bool VirtualCont)
    {
        TControllerOwner<T> controller(new T(VirtualCont));
        controller->initialize();
        return controller;
    }
    // The same as a class reference: `&TBaseController::createAs<TMyController>`.
    template <class T>
    static TControllerOwner<TBaseController> createAs(bool VirtualCont)
    {
        return create<T>(VirtualCont);
    }

    explicit TBaseController(bool VirtualCont);
    ~TBaseController() override;

    // Creates the object set from the class references (a null reference creates nothing).
    // Descendants call the inherited operation first, then complete their own members.
    virtual void initialize();
    // Ends a running worker (termination request, then join) and releases the object set.
    // Descendants call the inherited operation first. Safe to call more than once.
    virtual void shutdown();

    // --- order queue ---
    // True when the order was started now; False when it was queued, dropped as a duplicate,
    // or dropped by the order-start handler. An EQuv of the order-start handler (for example
    // tecORDER_UNKNOWN) leaves to the caller and the controller stays idle.
    bool startOrder(TOrder order, WindowHandle aRespondWindow);
    // Ends the running order (doFinishOrder) and starts the next queued pair. An EQuv raised
    // while starting a queued order leaves to the caller after the rest of the queue was tried.
    void finishOrder();
    // finishOrder in two steps, for a respond window that reads what the order left in the
    // models before the next worker may write them: endOrder leaves the queue waiting,
    // startNextOrder starts it (an EQuv as in finishOrder).
    void endOrder();
    void startNextOrder();
    // Asks the running order's worker to stop; nothing when idle or when the worker has ended.
    void cancelOrder();
    // Drops the pairs queued for that respond window (a window that closes with orders still
    // waiting); the running order and the pairs of other windows stay. Nothing for window 0.
    // Returns how many were dropped.
    int dropQueuedOrders(WindowHandle aRespondWindow);
    // True while a worker is assigned to the running order.
    bool isOrderExecuting() const { return FThreadAssigned; }
    // True from the start of an order (before its order-start handler runs) until it finished.
    bool isOrderBusy() const { return FState != OrderState::Idle; }
    int queuedOrderCount() const { return static_cast<int>(FOrderQueue.size()); }

    // --- one-slot text hand-off, worker to GUI; any thread ---
    // Fetches the waiting text once; empty when none waits.
    QString ThreadText();
    // Hands over a text; dropped when the previous one has not been fetched yet.
    void setThreadText(const QString& text);

    // --- virtual operations ---
    virtual void showStatus(int index, const QString& text) = 0;
    virtual void addDebugText(const QString& text) = 0;
    virtual void addDebugText(const QStringList& lines) = 0;
    virtual void showDebugText(const QString& text) = 0;
    virtual bool hasUpdateNotice() const { return false; }
    virtual bool hasUpdateAlert() const { return false; }
    virtual bool isRecordRunning() const { return false; }
    virtual QString getDisplayName() const = 0;
    virtual QString getDeviceName() const = 0;

    virtual TBaseGUIRef getREF_GUI() const { return &newInstance<TBaseGUI, TBaseGUI>; }
    virtual TBaseTaskRef getREF_Task() const { return &newBoundInstance<TBaseTask, TBaseTask>; }
    virtual TBaseCommandRef getREF_CMD() const { return &newInstance<TBaseCommand, TBaseCommand>; }
    virtual TBaseTransferRef getREF_Transfer() const { return &newInstance<TBaseTransfer, TBaseTransfer>; }
    // No model of its own while the model base cannot be made alone; families name theirs.
    virtual TBaseQUVRef getREF_QUV() const
    {
        if constexpr (std::is_abstract_v<TBaseQUV> || !std::is_default_constructible_v<TBaseQUV>)
            return nullptr;
        else
            return &newInstance<TBaseQUV, TBaseQUV>;
    }
    virtual TBaseRecordInfoListRef getREF_RecordInfoList() const
    {
        return &newInstance<TBaseRecordInfoList, TBaseRecordInfoList>;
    }
    virtual TBaseFileReaderRef getREF_FileReader() const
    {
        return &newBoundInstance<TBaseFileReader, TBaseFileReader>;
    }
    virtual TBaseFileWriterRef getREF_FileWriter() const
    {
        return &newBoundInstance<TBaseFileWriter, TBaseFileWriter>;
    }

    // --- properties ---
    std::int32_t ControllerID() const { return FControllerID; }
    void setControllerID(std::int32_t id) { FControllerID = id; }
    TBaseGUI* GUI() const { return FGUI.get(); }
    TBaseTask* Task() const { return FTask.get(); }
    void setTask(std::unique_ptr<TBaseTask> task) { FTask = std::move(task); }
    TBaseCommand* CMD() const { return FCMD.get(); }
    TBaseTransfer* Transfer() const { return FTransfer.get(); }
    TBaseThread* Thread() const { return FThread.data(); }
    TBaseQUV* QUV() const { return FQuv.get(); }
    TBaseQUV* QUVWork() const { return FQuvWork.get(); }
    TBaseQUV* QUVStored() const { return FQuvStored.get(); }
    TBaseRecordInfoList* RecordInfoList() const { return FRecordInfoList.get(); }
    TBaseFileReader* FileReader() const { return FFileReader.get(); }
    TBaseFileWriter* FileWriter() const { return FFileWriter.get(); }
    const QStringList& ReadoutFileList() const { return FReadoutFileList; }
    void setReadoutFileList(const QStringList& list) { FReadoutFileList = list; }
    WindowHandle RespondWindow() const { return FRespondWindow; }
    TOrder Order() const { return FOrder; }
    // Steady milliseconds when the running order was started; 0 while none runs.
    std::int64_t OrderStartTime() const { return FOrderStartTime; }
    bool IsVirtual() const { return FIsVirtual; }
    bool Selected() const { return FSelected; }
    void setSelected(bool value) { FSelected = value; }
    bool RTSelected() const { return FRTSelected; }
    void setRTSelected(bool value) { FRTSelected = value; }
    bool RecordSelected() const { return FRecordSelected; }
    void setRecordSelected(bool value) { FRecordSelected = value; }

protected:
    // The order-start handler. Base: raises EQuv(tecORDER_UNKNOWN) unless `handled` is set or
    // the order was dropped. Descendants do their work, then call the inherited operation.
    virtual void doStartOrder(TOrder order, bool& handled);
    // The order-finished handler, for every completion. Base: nothing.
    virtual void doFinishOrder(TOrder order, bool& handled);

    // Called by an order-start handler that does not run the order: the controller turns idle
    // and starts the next queued order.
    void dropOrder() { FOrderDropped = true; }

    // Takes the worker of the order being started and starts it with the respond window and
    // `progressWindow`. Returns the started worker (it frees itself once it has run).
    TBaseThread* startWorker(std::unique_ptr<TBaseThread> thread, WindowHandle progressWindow);
    // Completes the order being started without a worker: posts its success to the respond
    // window, and finishes it here should that window go before the completion reaches it.
    void completeOrderAtOnce();

    std::unique_ptr<TBaseGUI> FGUI;
    std::unique_ptr<TBaseTask> FTask;
    std::unique_ptr<TBaseQUV> FQuv;
    std::unique_ptr<TBaseQUV> FQuvWork;
    std::unique_ptr<TBaseQUV> FQuvStored;
    std::unique_ptr<TBaseCommand> FCMD;
    std::unique_ptr<TBaseTransfer> FTransfer;
    std::int64_t FOrderStartTime = 0;
    std::unique_ptr<TBaseRecordInfoList> FRecordInfoList;
    std::unique_ptr<TBaseFileReader> FFileReader;
    std::unique_ptr<TBaseFileWriter> FFileWriter;
    QStringList FReadoutFileList;
    bool FSelected = false;
    bool FRTSelected = false;
    bool FRecordSelected = false;
    bool FIsVirtual = false;
    std::deque<TOrderHandlePair> FOrderQueue;
    std::unordered_set<TOrderHandlePair> FOrderSet;
    std::int32_t FControllerID = 0;
    WindowHandle FRespondWindow = 0;
    QPointer<TBaseThread> FThread;
    TOrder FOrder = orderReadInitialInfo;

private:
    enum class OrderState { Idle, Starting, Running };

    void stopWorker();
    // Starts queued pairs until one runs or the queue is empty; the first failure is returned.
    std::exception_ptr startQueuedOrders();
    // A worker has ended; finishes its order when nobody could receive its completion.
    void onWorkerFinished(std::uint64_t workerSerial);
    // The completion of an order done at once has been delivered (or dropped with its window).
    void onCompletionDelivered(std::uint64_t startSerial);
    // Finishes the running order whose completion no window received, without any window's hooks.
    void finishUnreceivedOrder();

    OrderState FState = OrderState::Idle;
    bool FOrderDropped = false;
    bool FThreadAssigned = false;
    std::uint64_t FStartSerial = 0;
    std::uint64_t FWorkerSerial = 0;
    bool FShutDown = false;

    QMutex FThreadTextMutex;
    QString FThreadText;
    bool FThreadTextTaken = false; // True while a handed-over text waits to be fetched
};

} // namespace quv
