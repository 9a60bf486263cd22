#pragma once
// Discovery of loggers on adapter ports: one record per port ever seen, and a probe thread per
// port that identifies the logger on it (class, firmware version, serial number) and announces
// the outcome with WM_QUV_PORT_PROBED (wParam 0, lParam = port ID).

#include "core/utOrder.h"
#include "platform/SerialPortSource.h"

#include <QString>
#include <QThread>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <vector>

namespace quv {

enum TQuvPortError : std::uint8_t {
    qpeUNKNOWN = 0, // not probed yet
    qpePORT,        // the port could not be opened
    qpeCOM,         // opened, but no logger answered correctly
    qpeCLASS,       // a device answered with a class the probe does not know
    qpeOK,          // a known logger answered; class, version and serial number are set
};

// One port and the result of its last probe.
//
// While thread_id is not 0 a probe thread owns the result fields; the GUI thread clears
// thread_id when it handles the probe's message and only then reads them. thread_id itself is
// atomic so that any thread may test it.
class TQuvPort {
public:
    TQuvPort() = default;
    TQuvPort(const TQuvPort&) = delete;
    TQuvPort& operator=(const TQuvPort&) = delete;

    void copyFrom(const TQuvPort& source);

    std::int32_t ID = 0;       // given by the list (1, 2, 3, ...); 0 for a virtual logger's record
    QString comport;           // "virtual" for a virtual logger
    std::uint16_t id_class = 0;
    std::uint16_t id_version = 0; // not filled by the probe
    std::uint16_t id_ver_pc = 0;  // firmware version word of the class answer; the registry matches on it
    std::uint32_t id_sn = 0;
    TQuvPortError error = qpeUNKNOWN;
    std::int32_t retry_counter = 0; // probes started since the last success
    std::atomic<std::uint32_t> thread_id{0};
    std::int64_t thread_time = 0; // steady clock, ms, at the start of the last probe
};

// Waits of the probe. Production keeps these values; tests shorten them.
struct TQuvProbeTiming {
    std::chrono::milliseconds retryWait{200};   // after a failed exchange
    std::chrono::milliseconds answerWait{500};  // for an 8-byte answer, plus 1 ms per byte
};

class TQuvPortList;

// Probes one port. Started on the GUI thread; writes only its port's result fields; posts
// WM_QUV_PORT_PROBED to FhWindow in every case. The list joins it (it never outlives the list).
class TQuvPortThread {
public:
    TQuvPortThread(WindowHandle hWindow, TQuvPort& QuvPort, std::uint32_t threadId, TQuvProbeTiming timing,
                   const std::atomic<bool>& stopRequested);
    ~TQuvPortThread();
    TQuvPortThread(const TQuvPortThread&) = delete;
    TQuvPortThread& operator=(const TQuvPortThread&) = delete;

    bool finished() const { return finished_.load(std::memory_order_acquire); }

private:
    void Execute();

    WindowHandle FhWindow;
    TQuvPort* FQuvPort;
    std::uint32_t threadId_;
    TQuvProbeTiming timing_;
    const std::atomic<bool>& stopRequested_;
    std::atomic<bool> finished_{false};
    std::unique_ptr<QThread> thread_; // a QThread: the serial port needs one for its notifiers
};

// Results of ProbeComPort.
constexpr std::uint8_t kProbeNotListed = 0;
constexpr std::uint8_t kProbeStarted = 1;
constexpr std::uint8_t kProbeRunning = 254;
constexpr std::uint8_t kProbeNotAdapter = 255;

constexpr std::int32_t kMaxProbeRetries = 10;

// The ports ever seen, in the order they were met. Records are never removed, so IDs are never
// reused. Changed on the GUI thread only.
class TQuvPortList {
public:
    explicit TQuvPortList(std::shared_ptr<const PortSource> source = nullptr);
    // Stops the running probes (each ends at its next exchange) and waits for them.
    ~TQuvPortList();
    TQuvPortList(const TQuvPortList&) = delete;
    TQuvPortList& operator=(const TQuvPortList&) = delete;

    void addQuvPort(std::unique_ptr<TQuvPort> QuvPort);
    int findComPort(const QString& sComPort) const;
    TQuvPort* getItem(int Index) const;
    int Count() const { return static_cast<int>(items_.size()); }

    bool IsFtdiVcpPort(const QString& portName) const;
    std::uint8_t ProbeComPort(WindowHandle hWindow, const QString& portName);
    bool HandleProbeFinished(std::uint64_t lParam, TQuvPort*& QuvPort);
    std::uint16_t ScanComPorts(WindowHandle hWindow);
    // The same scan over a list of the present ports read just before (reading the system's list
    // is slow, so a caller that has one at hand passes it on).
    std::uint16_t ScanComPorts(WindowHandle hWindow, const QList<PortInfo>& present);
    std::uint16_t RetryComPorts(WindowHandle hWindow);

    // Reads the present ports on a worker thread, for the next presentPorts() to take: the start-up
    // has the system's list (slow to read) read while it builds the windows.
    void prefetchPorts();
    // The ports present now: the prefetched list when one of the current source waits (it is
    // taken, so the call after reads again), else read at once.
    QList<PortInfo> presentPorts();

    std::shared_ptr<const PortSource> portSource() const { return source_; }
    void setPortSource(std::shared_ptr<const PortSource> source);
    void setProbeTiming(TQuvProbeTiming timing) { timing_ = timing; }

    // True while any probe thread of this list has not ended yet.
    bool probesRunning();

    std::uint32_t FLastID = 0;

private:
    std::uint8_t probePort(WindowHandle hWindow, const QString& portName, const QList<PortInfo>& present);
    void reapFinishedThreads();

    std::vector<std::unique_ptr<TQuvPort>> items_;
    std::shared_ptr<const PortSource> source_;
    std::shared_ptr<const PortSource> prefetchSource_;
    std::future<QList<PortInfo>> prefetch_;
    TQuvProbeTiming timing_;
    std::atomic<bool> stopRequested_{false};
    std::vector<std::unique_ptr<TQuvPortThread>> threads_;
    std::uint32_t lastThreadId_ = 0;
};

// The program's port list; its port source lists the system's ports plus QUVORA_EXTRA_PORTS.
TQuvPortList& QuvPortList();

// The operations on the program's port list.
bool IsFtdiVcpPort(const QString& portName);
std::uint8_t ProbeComPort(WindowHandle hWindow, const QString& portName);
bool HandleProbeFinished(std::uint64_t lParam, TQuvPort*& QuvPort);
std::uint16_t ScanComPorts(WindowHandle hWindow);
std::uint16_t ScanComPorts(WindowHandle hWindow, const QList<PortInfo>& present);
std::uint16_t RetryComPorts(WindowHandle hWindow);

} // namespace quv
