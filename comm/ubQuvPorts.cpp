/*
 * Finds out which serial ports have a device of a known class behind them, with one worker thread
 * per probe. A scan or retry goes through probePort, which starts a thread; the thread fills in
 * the port record and posts the record's ID to a window, and HandleProbeFinished turns that ID
 * back into the record and releases it. A non-zero thread_id marks a record as owned by a running
 * probe, so its result fields must be left alone until then. The lists of records and threads are
 * not locked, so calls to the port list belong on one thread. The free functions at the end
 * forward to one shared list.
 */
#include "comm/ubQuvPorts.h"

#include "comm/ucQuvConstants.h"
#include "comm/ucRS232.h"

#include <algorithm>
#include <optional>
#include <thread>
#include <utility>

namespace quv {
namespace {

constexpr int kProbeBitRate = 9600;
constexpr std::uint8_t kProbeOpenMode = 3;
constexpr int kExchangeAttempts = 3;
constexpr std::size_t kFrameSize = 8;

using Frame = std::array<std::uint8_t, kFrameSize>;
using FrameData = std::array<std::uint8_t, 6>; // frame bytes 1 to 6

// How the serial number of a known class is read.
enum class SerialNumberRead { Code6, Code1Sub3, None };

// Both ends are inclusive; a single class has from equal to until.
struct ClassRange {
    std::uint16_t from;
    std::uint16_t until;
    SerialNumberRead sn;
};

constexpr ClassRange kKnownClasses[] = {
    {0x6400, 0x6400, SerialNumberRead::Code6},     {0x6500, 0x6500, SerialNumberRead::Code6},
    {0x6600, 0x6600, SerialNumberRead::Code6},     {0x6601, 0x6608, SerialNumberRead::Code1Sub3},
    {0x660B, 0x660C, SerialNumberRead::Code1Sub3}, {0x660E, 0x660E, SerialNumberRead::Code1Sub3},
    {0x6610, 0x6610, SerialNumberRead::Code1Sub3}, {0x6615, 0x6618, SerialNumberRead::Code1Sub3},
    {0x661A, 0x661A, SerialNumberRead::Code1Sub3}, {0x661C, 0x661C, SerialNumberRead::None},
    {0x661E, 0x661F, SerialNumberRead::Code1Sub3}, {0x6627, 0x6627, SerialNumberRead::Code1Sub3},
};

// Returns the table entry, or null for an unknown class. 0x660A, for example, lies above 0x6608
// and below 0x660B, so no range takes it.
const ClassRange* knownClass(std::uint16_t deviceClass)
{
    const auto found = std::find_if(std::begin(kKnownClasses), std::end(kKnownClasses), [&](const ClassRange& r) {
        return r.from <= deviceClass && deviceClass <= r.until;
    });
    return found == std::end(kKnownClasses) ? nullptr : found;
}

std::uint16_t wordHL(const Frame& f, std::size_t at)
{
    return static_cast<std::uint16_t>((f[at] << 8) | f[at + 1]);
}

std::uint32_t dwordLH(const Frame& f, std::size_t at)
{
    // Each byte is widened before its shift; as a plain int, a byte of 0x80 or more shifted by 24
    // would run into the sign bit.
    return static_cast<std::uint32_t>(f[at]) | (static_cast<std::uint32_t>(f[at + 1]) << 8)
           | (static_cast<std::uint32_t>(f[at + 2]) << 16) | (static_cast<std::uint32_t>(f[at + 3]) << 24);
}

bool isAdapterPort(const QList<PortInfo>& present, const QString& portName)
{
    // A port that is present but not marked as an adapter counts as no match.
    return std::any_of(present.begin(), present.end(),
                       [&](const PortInfo& p) { return p.adapter && p.name == portName; });
}

std::int64_t tickCountMs()
{
    using namespace std::chrono;
    // The steady clock is unaffected by changes of the system time, so the value is good for
    // differences, not as a time of day.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// One probe run: the port's own small framing, never an exception.
class PortProbe {
public:
    // Keeps references, so the port record, the timing and the stop flag must outlive the run.
    PortProbe(TQuvPort& port, const TQuvProbeTiming& timing, const std::atomic<bool>& stop)
        : port_(port), timing_(timing), stop_(stop) {}

    void run()
    {
        // The error is set to the stage about to be tried, so an early return leaves the right
        // outcome: qpePORT if opening fails, qpeCOM if the talk with the device does.
        port_.error = qpePORT;
        FhPort = OpenComPort(port_.comport, kProbeBitRate, kProbeOpenMode);
        if (!FhPort)
            return;
        TComTimeouts timeouts = FhPort->timeouts();
        // Limits how long a silent port can hold up each read; the other timeouts stay as the port
        // was opened with.
        timeouts.readTotalConstant = static_cast<int>(timing_.answerWait.count());
        FhPort->setTimeouts(timeouts);
        port_.error = qpeCOM;
        identify();
        CloseComPort(FhPort);
    }

private:
    void identify()
    {
        // The results are not checked, because the echo exchange that follows decides whether the
        // device can be reached.
        wakeUp();
        wakeUp();
        if (!echoPasses())
            return;
        if (!tryCommand(1, FrameData{1, 0, 0, 0, 0, 1}))
            return;
        // Stored before the class is checked, so a device of unknown class still leaves its class
        // and version in the record.
        port_.id_class = wordHL(FacBuffer, 2);
        port_.id_ver_pc = wordHL(FacBuffer, 4);
        const ClassRange* known = knownClass(port_.id_class);
        if (!known) {
            port_.error = qpeCLASS;
            return;
        }
        // On failure the error stays qpeCOM, although class and version are already filled in.
        if (!readSerialNumber(known->sn))
            return;
        port_.error = qpeOK;
    }

    bool echoPasses()
    {
        const auto& test = firmware::kEchoTestBytes;
        if (!tryCommand(0, FrameData{test[0], test[1], test[2], test[3], test[4], test[5]}))
            return false;
        // Data byte n travels in frame byte n + 1, so test[1] and test[2] are compared with the
        // answer at the positions they were sent in, after EchoRule is applied.
        return FacBuffer[2] == firmware::EchoRule(test[1]) && FacBuffer[3] == firmware::EchoRule(test[2]);
    }

    bool readSerialNumber(SerialNumberRead how)
    {
        switch (how) {
        case SerialNumberRead::None:
            // Counts as success with id_sn left untouched, so such a device still reaches qpeOK.
            return true;
        case SerialNumberRead::Code6:
            if (!tryCommand(6, FrameData{0, 0, 16, 0, 0, 0}))
                return false;
            // This answer holds the number in bytes 3 to 6, while the code 1 answer below holds it
            // in bytes 1 to 4.
            port_.id_sn = dwordLH(FacBuffer, 3);
            return true;
        case SerialNumberRead::Code1Sub3:
            if (!tryCommand(1, FrameData{3, 0, 0, 0, 0, 0}))
                return false;
            port_.id_sn = dwordLH(FacBuffer, 1);
            return true;
        }
        return false;
    }

    bool tryCommand(std::uint8_t code, const FrameData& data)
    {
        for (int attempt = 0; attempt < kExchangeAttempts; ++attempt) {
            // Checked before each attempt, so a shutdown waits for at most the exchange and pause
            // in progress, not for all the attempts.
            if (stop_.load(std::memory_order_relaxed))
                return false;
            if (exchangePacket(code, data))
                return true;
            // Gives the device time to settle and wakes it again before the next attempt; this
            // also follows the last failed one.
            std::this_thread::sleep_for(timing_.retryWait);
            wakeUp();
            wakeUp();
        }
        return false;
    }

    bool wakeUp()
    {
        // The wake-up frame is eight zero bytes. The purge drops leftover input that could
        // otherwise be read as the next answer.
        static constexpr Frame kWakeUp{};
        return FhPort->purge() && FhPort->write(kWakeUp.data(), kWakeUp.size());
    }

    bool exchangePacket(std::uint8_t code, const FrameData& data)
    {
        if (!FhPort->purge())
            return false;
        // The code takes the low six bits and bit 7 is set: code 1 goes out as 0x81, code 6 as
        // 0x86.
        FacBuffer[0] = static_cast<std::uint8_t>((code & 0x3F) | 0x80);
        std::copy(data.begin(), data.end(), FacBuffer.begin() + 1);
        FacBuffer[7] = CalcPacketCrc(FacBuffer.data(), 7);
        if (!FhPort->write(FacBuffer.data(), FacBuffer.size()))
            return false;
        // Request and answer share this buffer; clearing it keeps request bytes from passing for
        // received ones.
        FacBuffer.fill(0);
        const int got = FhPort->read(FacBuffer.data(), FacBuffer.size());
        if (got != static_cast<int>(kFrameSize))
            return false;
        // Run over all eight bytes, the checksum included, the calculation gives 0 for an intact
        // frame.
        if (CalcPacketCrc(FacBuffer.data(), kFrameSize) != 0)
            return false;
        // The code byte is not compared; an all-zero frame (valid CRC) is no answer.
        return std::any_of(FacBuffer.begin(), FacBuffer.end(), [](std::uint8_t b) { return b != 0; });
    }

    TQuvPort& port_;
    const TQuvProbeTiming& timing_;
    const std::atomic<bool>& stop_;
    // Holds the answer after tryCommand returns true; the next command overwrites it, so fields
    // must be taken out first.
    Frame FacBuffer{};
    TComHandle FhPort;
};

} // namespace

// ---------------------------------------------------------------------------------------------

void TQuvPort::copyFrom(const TQuvPort& source)
{
    ID = source.ID;
    comport = source.comport;
    id_class = source.id_class;
    id_version = source.id_version;
    id_ver_pc = source.id_ver_pc;
    id_sn = source.id_sn;
    error = source.error;
    retry_counter = source.retry_counter;
    // An atomic cannot be copied by assignment, so the record is copied field by field, and a new
    // field has to be added here too. The busy mark is copied along with the rest.
    thread_id.store(source.thread_id.load());
    thread_time = source.thread_time;
}

// ---------------------------------------------------------------------------------------------

TQuvPortThread::TQuvPortThread(WindowHandle hWindow, TQuvPort& QuvPort, std::uint32_t threadId,
                               TQuvProbeTiming timing, const std::atomic<bool>& stopRequested)
    : FhWindow(hWindow), FQuvPort(&QuvPort), threadId_(threadId), timing_(timing), stopRequested_(stopRequested)
{
    // Must come before the thread starts: a quick probe could otherwise reset the mark to 0 first,
    // and setting it afterwards would leave the port busy.
    FQuvPort->thread_id.store(threadId_, std::memory_order_release);
    FQuvPort->thread_time = tickCountMs();
    thread_.reset(QThread::create([this] { Execute(); }));
    thread_->start();
}

TQuvPortThread::~TQuvPortThread()
{
    thread_->wait();
}

void TQuvPortThread::Execute()
{
    try {
        PortProbe(*FQuvPort, timing_, stopRequested_).run();
    } catch (...) {
        // Out of memory or a fault inside the port layer: the outcome set so far stands.
    }
    // The ID is posted instead of a pointer, so the receiver can look the record up and ignore a
    // number it does not know.
    const std::int32_t id = FQuvPort->ID;
    if (!postWindowMessage(FhWindow, WM_QUV_PORT_PROBED, 0, static_cast<std::uint64_t>(id))) {
        // Nobody will hand the port back: free it here, or it would stay busy for good.
        FQuvPort->thread_id.store(0, std::memory_order_release);
    }
    // The last step of the thread. As it comes after the post, the message may be handled before
    // the thread counts as finished; a later reap then collects it.
    finished_.store(true, std::memory_order_release);
}

// ---------------------------------------------------------------------------------------------

TQuvPortList::TQuvPortList(std::shared_ptr<const PortSource> source) : source_(std::move(source))
{
    // The probe threads post through the window registry until this list has joined them, so the
    // registry must be built first (and thus outlive a list that is a static).
    (void)isWindow(0);
    if (!source_)
        source_ = std::make_shared<SerialPortSource>(extraPortsFromEnvironment());
}

TQuvPortList::~TQuvPortList()
{
    // Set before joining, so that running probes give up early instead of using all their
    // attempts.
    stopRequested_.store(true);
    threads_.clear(); // joins; the threads use the port records
}

void TQuvPortList::setPortSource(std::shared_ptr<const PortSource> source)
{
    if (source)
        source_ = std::move(source);
}

void TQuvPortList::prefetchPorts()
{
    prefetchSource_ = source_;
    // The task holds its own reference to the source, so setPortSource may replace it meanwhile.
    // Calling this again during a running prefetch waits for that one, because assigning over a
    // std::async future blocks.
    prefetch_ = std::async(std::launch::async, [source = source_] { return source->ports(); });
}

QList<PortInfo> TQuvPortList::presentPorts()
{
    if (!prefetch_.valid())
        return source_->ports();
    const std::shared_ptr<const PortSource> prefetched = std::exchange(prefetchSource_, nullptr);
    // Waits for the result if needed and uses up the future, so a prefetch serves one call and
    // later calls ask the source again.
    QList<PortInfo> ports = prefetch_.get();
    // A list from a source that has since been replaced is dropped.
    return prefetched == source_ ? ports : source_->ports();
}

void TQuvPortList::addQuvPort(std::unique_ptr<TQuvPort> QuvPort)
{
    QuvPort->ID = static_cast<std::int32_t>(++FLastID);
    // Records are held by pointer, so their addresses stay valid for running threads when the
    // vector grows.
    items_.push_back(std::move(QuvPort));
}

int TQuvPortList::findComPort(const QString& sComPort) const
{
    for (std::size_t i = 0; i < items_.size(); ++i) {
        // The comparison is case-sensitive: "COM3" and "com3" would be two ports.
        if (items_[i]->comport == sComPort)
            return static_cast<int>(i);
    }
    return -1;
}

TQuvPort* TQuvPortList::getItem(int Index) const
{
    // Also catches the -1 that findComPort returns for an unknown name.
    if (Index < 0 || Index >= Count())
        return nullptr;
    return items_[static_cast<std::size_t>(Index)].get();
}

bool TQuvPortList::IsFtdiVcpPort(const QString& portName) const
{
    return isAdapterPort(source_->ports(), portName);
}

std::uint8_t TQuvPortList::ProbeComPort(WindowHandle hWindow, const QString& portName)
{
    return probePort(hWindow, portName, source_->ports());
}

std::uint8_t TQuvPortList::probePort(WindowHandle hWindow, const QString& portName, const QList<PortInfo>& present)
{
    reapFinishedThreads();
    // The record is added before the adapter check, so a port without an adapter is remembered as
    // well and later scans skip it.
    if (findComPort(portName) < 0) {
        auto port = std::make_unique<TQuvPort>();
        port->comport = portName;
        addQuvPort(std::move(port));
    }
    TQuvPort* port = getItem(findComPort(portName));
    if (!port)
        return kProbeNotListed;
    if (!isAdapterPort(present, portName))
        return kProbeNotAdapter;
    // Acquire pairs with the release that clears the mark, so the results of the previous probe
    // are visible before a new one starts.
    if (port->thread_id.load(std::memory_order_acquire) != 0)
        return kProbeRunning;
    // Counted at the start, whatever the outcome; a successful probe resets it in
    // HandleProbeFinished.
    ++port->retry_counter;
    threads_.push_back(std::make_unique<TQuvPortThread>(hWindow, *port, ++lastThreadId_, timing_, stopRequested_));
    return kProbeStarted;
}

bool TQuvPortList::HandleProbeFinished(std::uint64_t lParam, TQuvPort*& QuvPort)
{
    reapFinishedThreads();
    const auto found = std::find_if(items_.begin(), items_.end(), [&](const auto& p) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(p->ID)) == lParam;
    });
    // For an unknown ID QuvPort is left as it was, whereas a failed probe also returns false but
    // does set it.
    if (found == items_.end())
        return false;
    QuvPort = found->get();
    // Released on failure too, since RetryComPorts skips a port that is still marked busy.
    QuvPort->thread_id.store(0, std::memory_order_release);
    if (QuvPort->error != qpeOK)
        return false;
    QuvPort->retry_counter = 0;
    return true;
}

std::uint16_t TQuvPortList::ScanComPorts(WindowHandle hWindow)
{
    return ScanComPorts(hWindow, source_->ports());
}

std::uint16_t TQuvPortList::ScanComPorts(WindowHandle hWindow, const QList<PortInfo>& present)
{
    std::uint16_t met = 0;
    for (const PortInfo& info : present) {
        // Scanning takes up new names; listed ports, failed ones included, are left to
        // RetryComPorts.
        if (findComPort(info.name) >= 0)
            continue;
        probePort(hWindow, info.name, present);
        // Counts each newly met name, even if probePort started no thread for it.
        ++met;
    }
    return met;
}

std::uint16_t TQuvPortList::RetryComPorts(WindowHandle hWindow)
{
    std::uint16_t started = 0;
    std::optional<QList<PortInfo>> present; // read once, and only when a port is due
    for (const auto& port : items_) {
        // A running probe still owns the result fields.
        if (port->thread_id.load(std::memory_order_acquire) != 0)
            continue;
        // An unknown class is not retried: the device did answer, and asking again would give the
        // same class.
        const bool failed = port->error == qpePORT || port->error == qpeCOM;
        if (!failed || port->retry_counter >= kMaxProbeRetries)
            continue;
        if (!present)
            present = source_->ports();
        // The name is already listed, so probePort adds no record and the loop over items_ stays
        // valid.
        if (probePort(hWindow, port->comport, *present) == kProbeStarted)
            ++started;
    }
    return started;
}

bool TQuvPortList::probesRunning()
{
    // Finished threads are removed first, so this can return false while a result message is still
    // waiting to be handled.
    reapFinishedThreads();
    return !threads_.empty();
}

void TQuvPortList::reapFinishedThreads()
{
    // Erasing joins the thread, which is brief because the finished flag is the last thing Execute
    // sets.
    std::erase_if(threads_, [](const auto& thread) { return thread->finished(); });
}

// ---------------------------------------------------------------------------------------------

TQuvPortList& QuvPortList()
{
    // Built on first use and destroyed at program exit, where its destructor stops and joins any
    // probes still running.
    static TQuvPortList list;
    return list;
}

bool IsFtdiVcpPort(const QString& portName)
{
    return QuvPortList().IsFtdiVcpPort(portName);
}

std::uint8_t ProbeComPort(WindowHandle hWindow, const QString& portName)
{
    return QuvPortList().ProbeComPort(hWindow, portName);
}

bool HandleProbeFinished(std::uint64_t lParam, TQuvPort*& QuvPort)
{
    return QuvPortList().HandleProbeFinished(lParam, QuvPort);
}

std::uint16_t ScanComPorts(WindowHandle hWindow)
{
    return QuvPortList().ScanComPorts(hWindow);
}

std::uint16_t ScanComPorts(WindowHandle hWindow, const QList<PortInfo>& present)
{
    return QuvPortList().ScanComPorts(hWindow, present);
}

std::uint16_t RetryComPorts(WindowHandle hWindow)
{
    return QuvPortList().RetryComPorts(hWindow);
}

} // namespace quv
