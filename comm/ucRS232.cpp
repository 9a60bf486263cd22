#include "comm/ucRS232.h"

#include <QDeadlineTimer>
#include <QSerialPort>
#include <QThread>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

namespace quv {

namespace {

constexpr std::array<std::uint8_t, 256> makeCrcTable()
{
    std::array<std::uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        auto crc = static_cast<std::uint8_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint8_t>((crc >> 1) ^ 0x8C) : static_cast<std::uint8_t>(crc >> 1);
        table[static_cast<std::size_t>(i)] = crc;
    }
    return table;
}

constexpr auto kCrcTable = makeCrcTable();

bool raisesSettlingLines(std::uint8_t openMode) { return openMode == 0 || openMode == 2; }

// A pseudo-terminal has no modem lines; that is not a failure of the port.
bool modemLineSet(QSerialPort& port, bool ok)
{
    if (ok)
        return true;
    const bool unsupported = port.error() == QSerialPort::UnsupportedOperationError;
    port.clearError();
    return unsupported;
}

enum class Wait { Ready, TimedOut, LineGone };

using Clock = std::chrono::steady_clock;

// Waits until fd is ready for `events`, the deadline passes or wakeAt comes (then Ready too, so
// that the caller looks again).
Wait waitFor(int fd, short events, const QDeadlineTimer& deadline, Clock::time_point wakeAt = Clock::time_point::max())
{
    for (;;) {
        const qint64 remaining = deadline.remainingTimeNSecs();
        if (remaining <= 0)
            return Wait::TimedOut;
        const auto untilWake = std::chrono::duration_cast<std::chrono::nanoseconds>(wakeAt - Clock::now()).count();
        if (untilWake <= 0)
            return Wait::Ready;
        const qint64 wait = std::min<qint64>(remaining, untilWake);
        const timespec timeout{static_cast<time_t>(wait / 1000000000), static_cast<long>(wait % 1000000000)};
        pollfd p{fd, events, 0};
        const int r = ::ppoll(&p, 1, &timeout, nullptr);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
            return Wait::LineGone;
        if (r > 0)
            return Wait::Ready;
    }
}

// What the wire needs for `bytes` at bitRate, 10 bits a byte.
Clock::duration wireTime(std::size_t bytes, int bitRate)
{
    const auto ns = static_cast<std::int64_t>(bytes) * 10 * 1000000000 / std::max(bitRate, 1);
    return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(ns));
}

// Around the moment an answer is due, a read keeps looking instead of sleeping: waking a
// sleeping thread costs more than the last bytes take to come, and a readout waits like this for
// every one of its thousands of pages. An answer is due when the wire can have carried request
// and answer, or sooner when the last answer of its size came sooner. Long enough to catch a
// logger that answers on time, short enough to cost a readout little processor time.
constexpr auto kWatchLead = std::chrono::microseconds(300);
constexpr auto kWatchSpan = std::chrono::microseconds(1500);

QString stepError(const QString& portName, const char* step, const QSerialPort& port)
{
    return QStringLiteral("Port %1: %2 failed (%3)").arg(portName, QLatin1String(step), port.errorString());
}

class TSerialPortLines : public TModemLines {
public:
    explicit TSerialPortLines(QSerialPort& port) : port_(port) {}
    bool setDtr(bool high) override { return modemLineSet(port_, port_.setDataTerminalReady(high)); }
    bool setRts(bool high) override { return modemLineSet(port_, port_.setRequestToSend(high)); }
    void settle(int milliseconds) override { QThread::msleep(static_cast<unsigned long>(milliseconds)); }

private:
    QSerialPort& port_;
};

// USB-serial drivers map the low-latency flag to a 1 ms latency timer: a short answer then
// arrives at once instead of after the adapter's 16 ms timer. A refusal (a pseudo-terminal, a
// driver without the flag) only costs speed.
void requestLowLatency(int fd)
{
#ifdef __linux__
    serial_struct serial{};
    if (::ioctl(fd, TIOCGSERIAL, &serial) != 0)
        return;
    serial.flags |= ASYNC_LOW_LATENCY;
    (void)::ioctl(fd, TIOCSSERIAL, &serial);
#else
    (void)fd;
#endif
}

} // namespace

const char* ApplyModemLines(TModemLines& lines, std::uint8_t openMode)
{
    if (!lines.setDtr(true))
        return "DTR";
    if (!raisesSettlingLines(openMode))
        return lines.setRts(false) ? nullptr : "RTS";
    if (!lines.setRts(true))
        return "RTS";
    lines.settle(500);
    return nullptr;
}

TComTimeouts ComTimeoutsOfMode(std::uint8_t openMode)
{
    if (raisesSettlingLines(openMode))
        return TComTimeouts{0, 1000, 100};
    return TComTimeouts{1, 500, 100};
}

TComPort::~TComPort()
{
    if (port_ && port_->isOpen()) {
        if (lockedFd_ >= 0)
            ::flock(lockedFd_, LOCK_UN);
        port_->close();
    }
}

std::unique_ptr<TComPort> TComPort::open(const QString& portName, int bitRate, std::uint8_t openMode,
                                         QString* errorText)
{
    std::unique_ptr<TComPort> com(new TComPort);
    com->portName_ = portName;
    com->bitRate_ = bitRate;
    com->timeouts_ = ComTimeoutsOfMode(openMode);
    com->port_ = std::make_unique<QSerialPort>();
    com->port_->setPortName(portName);
    if (!com->configure(openMode, errorText))
        return nullptr;
    return com;
}

bool TComPort::configure(std::uint8_t openMode, QString* errorText)
{
    auto fail = [&](const char* step) {
        if (errorText)
            *errorText = stepError(portName_, step, *port_);
        return false;
    };
    QSerialPort& port = *port_;
    if (!port.open(QIODevice::ReadWrite))
        return fail("open");
    // Root ignores the exclusive-open flag of a tty; an advisory lock keeps a probe off a busy port.
    const int fd = static_cast<int>(port.handle());
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        port.close();
        if (errorText)
            *errorText = QStringLiteral("Port %1: in use by another program").arg(portName_);
        return false;
    }
    lockedFd_ = fd;
    const bool lineSet = port.setBaudRate(bitRate_) && port.setDataBits(QSerialPort::Data8)
                         && port.setParity(QSerialPort::NoParity) && port.setStopBits(QSerialPort::OneStop)
                         && port.setFlowControl(QSerialPort::NoFlowControl);
    if (!lineSet)
        return fail("line settings");
    requestLowLatency(fd);
    TSerialPortLines lines(port);
    if (const char* failed = ApplyModemLines(lines, openMode))
        return fail(failed);
    return true;
}

// Only the receive side: a transmit purge would throw away our own wake-up frames that the
// line has not carried yet (a pty and a USB adapter alike buffer them), and every write of ours
// is complete before the next one, so nothing stale ever waits there.
bool TComPort::purge()
{
    // Clearing a clear state costs a translated text and a signal before every request.
    if (port_->error() != QSerialPort::NoError)
        port_->clearError();
    return port_->clear(QSerialPort::Input);
}

// The I/O itself goes straight to the descriptor QSerialPort opened: blocking use with total
// time-outs on a worker thread needs neither its buffers nor its notifiers, and they would
// double the cost of a short exchange.
bool TComPort::write(const std::uint8_t* data, std::size_t size)
{
    const int fd = static_cast<int>(port_->handle());
    const QDeadlineTimer deadline(timeouts_.writeTotalConstant);
    std::size_t done = 0;
    while (done < size) {
        const auto n = ::write(fd, data + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (waitFor(fd, POLLOUT, deadline) != Wait::Ready)
            return false;
    }
    writtenAt_ = Clock::now();
    writtenBytes_ = size;
    return true;
}

int TComPort::read(std::uint8_t* data, std::size_t size)
{
    const int total = timeouts_.readTotalConstant + timeouts_.readTotalPerByte * static_cast<int>(size);
    const QDeadlineTimer deadline(total);
    // Whatever QSerialPort itself has taken in comes first.
    std::size_t got = static_cast<std::size_t>(
        std::max<qint64>(0, port_->read(reinterpret_cast<char*>(data), static_cast<qint64>(size))));
    const int fd = static_cast<int>(port_->handle());
    Clock::duration due = wireTime(writtenBytes_ + size, bitRate_);
    if (size == answeredSize_)
        due = std::min(due, answeredAfter_);
    const Clock::time_point watchFrom = writtenAt_ + due - kWatchLead;
    const Clock::time_point watchUntil = watchFrom + kWatchSpan;
    while (got < size) {
        const auto n = ::read(fd, data + got, size - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            continue;
        }
        // A raw tty without minimum count reads 0 when nothing waits.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return -1;
        const Clock::time_point now = Clock::now();
        if (now >= watchFrom && now < watchUntil) {
            if (deadline.hasExpired())
                break;
            continue;
        }
        const Wait w = waitFor(fd, POLLIN, deadline, now < watchFrom ? watchFrom : Clock::time_point::max());
        if (w == Wait::LineGone)
            return -1; // a pulled adapter, a closed pty
        if (w == Wait::TimedOut)
            break;
    }
    if (got == size) {
        answeredSize_ = size;
        answeredAfter_ = Clock::now() - writtenAt_;
    }
    return static_cast<int>(got);
}

TComHandle OpenComPort(const QString& portName, int bitRate, std::uint8_t openMode, QString* errorText)
{
    return TComPort::open(portName, bitRate, openMode, errorText);
}

void CloseComPort(TComHandle& handle)
{
    handle.reset();
}

std::uint8_t CalcPacketCrc(const std::uint8_t* data, std::uint16_t length)
{
    std::uint8_t crc = 0;
    for (std::uint16_t i = 0; i < length; ++i)
        crc = kCrcTable[crc ^ data[i]];
    return crc;
}

int BaudrateFromIndex(std::uint8_t index)
{
    static constexpr std::array<int, 6> kRates = {9600, 19200, 38400, 57600, 115200, 230400};
    return index < kRates.size() ? kRates[index] : 9600;
}

} // namespace quv
