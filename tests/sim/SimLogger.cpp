/*
 * Plays a logger on the master end of a pseudo-terminal, while the program opens the slave path
 * like a serial port. One thread polls the line, gathers bytes in input_, cuts them into
 * eight-byte units, logs them, finds a handler by code and sub-code and writes its answer, altered
 * by a queued fault if there is one. Other threads steer it through handlers, faults and the log.
 * mutex_ guards this shared state, and changed_ wakes whoever waits for it to change. Handlers and
 * line peers are called with mutex_ held.
 */
#include "SimLogger.h"

#include "comm/ucQuvConstants.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace quvsim {

namespace {

// The longest wait in one poll, and so roughly how long the thread takes to notice a stop or
// disconnect request; it is also the pace of a peer's idle calls.
constexpr int kPollMs = 10;

// Gives the same index as rateIndexOf, so the port's rate can be compared directly with
// loggerRate_: 19200 is 1 in both. Any other speed gives -1, which matches no logger rate.
int rateIndexOfSpeed(speed_t speed)
{
    switch (speed) {
    case B9600: return 0;
    case B19200: return 1;
    case B38400: return 2;
    case B57600: return 3;
    case B115200: return 4;
    case B230400: return 5;
    default: return -1;
    }
}

const char* faultName(Fault f)
{
    switch (f) {
    case Fault::Silent: return "silent";
    case Fault::WrongCrc: return "wrong crc";
    case Fault::Short: return "short";
    case Fault::WrongCode: return "wrong code";
    case Fault::GarbageBefore: return "garbage before";
    case Fault::AllZero: return "all zero";
    case Fault::Late: return "late";
    case Fault::WrongEcho: return "wrong echo";
    case Fault::Disconnect: return "disconnect";
    }
    return "?";
}

void appendNote(LogEntry& entry, const std::string& note)
{
    entry.note += entry.note.empty() ? note : "; " + note;
}

} // namespace

int rateIndexOf(int bitRate)
{
    static constexpr int kRates[] = {9600, 19200, 38400, 57600, 115200, 230400};
    for (int i = 0; i < 6; ++i)
        if (kRates[i] == bitRate)
            return i;
    return -1;
}

SimLogger::SimLogger(Persona persona) : persona_(persona) {}

SimLogger::~SimLogger()
{
    stop();
}

bool SimLogger::start()
{
    char name[128] = {};
    termios raw{};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
        return false;
    // The slave stays open on our side, so that the program may close and reopen its port
    // without the master seeing a hang-up; it is raw so nothing is echoed back.
    ::tcgetattr(slave_, &raw);
    ::cfmakeraw(&raw);
    ::cfsetispeed(&raw, B9600);
    ::cfsetospeed(&raw, B9600);
    ::tcsetattr(slave_, TCSANOW, &raw);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    slavePath_ = name;
    // Set before the thread starts, because the thread stamps its log entries with the time since
    // this moment.
    started_ = std::chrono::steady_clock::now();
    thread_ = std::thread([this] { run(); });
    return true;
}

// May be called more than once, as the destructor does after a test has stopped the logger itself:
// a joined thread and closed descriptors are skipped.
void SimLogger::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Joined without the lock, since run has to take it to see stopping_; holding it here would
    // leave both waiting for each other.
    if (thread_.joinable())
        thread_.join();
    std::lock_guard lock(mutex_);
    closeLine();
    if (slave_ >= 0)
        ::close(slave_);
    slave_ = -1;
}

// The caller holds mutex_. Setting master_ to -1 is also the signal that disconnect waits for and
// that makes run and writeAll leave the line alone.
void SimLogger::closeLine()
{
    if (master_ >= 0)
        ::close(master_);
    master_ = -1;
    changed_.notify_all();
}

// A second handler for the same code and sub-code replaces the first, so a test can override a
// common command.
void SimLogger::setHandler(std::uint8_t code, int sub, Handler handler)
{
    std::lock_guard lock(mutex_);
    handlers_[{code, sub}] = std::move(handler);
}

void SimLogger::addCommonCommands()
{
    setHandler(0, kAnySub, [](const Request& r) -> Answer {
        Bytes d = data6();
        for (int i = 1; i <= 6; ++i)
            set(d, i, quv::firmware::EchoRule(r.b(i)));
        return d;
    });
    // The PC version is split around the other fields: 0x0600 puts 6 in byte 1 and 0 in byte 6.
    // Class and version are big-endian here, while the serial number under sub-code 3 is
    // little-endian.
    auto classAnswer = [this](const Request&) -> Answer {
        Bytes d = data6();
        set(d, 1, static_cast<std::uint8_t>(persona_.versionPc >> 8));
        setBe16(d, 2, persona_.classId);
        setBe16(d, 4, persona_.version);
        set(d, 6, static_cast<std::uint8_t>(persona_.versionPc & 0xFF));
        return d;
    };
    setHandler(1, 0, classAnswer);
    setHandler(1, 1, classAnswer);
    setHandler(1, 2, [this](const Request&) -> Answer {
        Bytes d = data6();
        set(d, 3, persona_.maxBaudIndex);
        return d;
    });
    setHandler(1, 3, [this](const Request&) -> Answer {
        Bytes d = data6();
        setLe32(d, 1, persona_.serial);
        setLe16(d, 5, persona_.appId);
        return d;
    });
    // Baud switch: the new rate holds from the next frame on; no answer.
    setHandler(2, 32, [this](const Request& r) -> Answer {
        // An index above 5 falls back to 0, which is 9600, so loggerRate_ is a valid rate index
        // after each switch.
        loggerRate_ = r.b(2) <= 5 ? r.b(2) : 0;
        return std::nullopt;
    });
}

// The function runs on the logger's thread for each request, after it has been logged and before
// its handler, so it can change what the handler will see.
void SimLogger::setBeforeRequest(std::function<void()> fn)
{
    std::lock_guard lock(mutex_);
    beforeRequest_ = std::move(fn);
}

// Faults queue up and are used in order. A negative onlyCode matches any request; otherwise the
// fault waits for that code and lets others pass.
void SimLogger::injectFault(Fault fault, int count, int onlyCode)
{
    std::lock_guard lock(mutex_);
    faults_.push_back({fault, count, onlyCode});
}

void SimLogger::clearFaults()
{
    std::lock_guard lock(mutex_);
    faults_.clear();
}

void SimLogger::setLateMs(int ms)
{
    std::lock_guard lock(mutex_);
    lateMs_ = ms;
}

// Only asks for it: the logger's thread closes the line itself, so the descriptor does not vanish
// while that thread is polling or reading it. The wait releases the lock meanwhile and gives up
// after two seconds.
void SimLogger::disconnect()
{
    std::unique_lock lock(mutex_);
    disconnectRequested_ = true;
    changed_.wait_for(lock, std::chrono::seconds(2), [this] { return master_ < 0; });
}

// A locked pseudo-terminal refuses every new open of its slave side with EIO, root's too.
void SimLogger::refuseOpens(bool refuse)
{
    std::lock_guard lock(mutex_);
    int locked = refuse ? 1 : 0;
    if (master_ >= 0)
        ::ioctl(master_, TIOCSPTLCK, &locked);
}

Persona SimLogger::persona() const
{
    std::lock_guard lock(mutex_);
    return persona_;
}

void SimLogger::setPersona(const Persona& persona)
{
    std::lock_guard lock(mutex_);
    persona_ = persona;
}

int SimLogger::loggerRate() const
{
    std::lock_guard lock(mutex_);
    return loggerRate_;
}

std::vector<LogEntry> SimLogger::log() const
{
    std::lock_guard lock(mutex_);
    return log_;
}

std::vector<LogEntry> SimLogger::commands() const
{
    std::lock_guard lock(mutex_);
    std::vector<LogEntry> out;
    std::copy_if(log_.begin(), log_.end(), std::back_inserter(out),
                 [](const LogEntry& e) { return e.kind == LogEntry::Command; });
    return out;
}

void SimLogger::clearLog()
{
    std::lock_guard lock(mutex_);
    log_.clear();
}

// The predicate sees the whole log, so entries from before the call count as well. It runs with
// mutex_ held, once at the start and again after changes, and the result is false if the time runs
// out first.
bool SimLogger::waitFor(const std::function<bool(const std::vector<LogEntry>&)>& pred, int timeoutMs) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return pred(log_); });
}

// Has an effect only from within a handler or the before-request function, as current_ is null
// otherwise. Those run with mutex_ already held, so the mutex must let the same thread lock it
// again.
void SimLogger::noteCurrent(const std::string& note)
{
    std::lock_guard lock(mutex_);
    if (current_)
        appendNote(*current_, note);
}

// From here on incoming bytes go to the peer instead of the frame parser, until it returns false
// from onBytes or onIdle. The peer is not owned and must live that long; null ends the mode at
// once.
void SimLogger::enterTransparent(LinePeer* peer)
{
    std::lock_guard lock(mutex_);
    peer_ = peer;
    if (peer_)
        peer_->onEnter(*this);
}

bool SimLogger::transparent() const
{
    std::lock_guard lock(mutex_);
    return peer_ != nullptr;
}

// Gives 0 when the line is closed or the program has set a speed outside the table.
int SimLogger::portBitRate() const
{
    static constexpr int kRates[] = {9600, 19200, 38400, 57600, 115200, 230400};
    std::lock_guard lock(mutex_);
    const int index = portRate();
    return index < 0 ? 0 : kRates[index];
}

void SimLogger::maskCurrent(int first, int last)
{
    std::lock_guard lock(mutex_);
    if (!current_)
        return;
    // Both ends are included and the upper one is cut at the frame: 2 to 9 masks bytes 2 to 7. The
    // lower one is not checked and must not be negative.
    for (int i = first; i <= last && i < 8; ++i)
        current_->bytes[static_cast<std::size_t>(i)] = '*';
    appendNote(*current_, "masked");
}

std::int64_t SimLogger::nowMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_).count();
}

// Asking the master for its settings gives those the program set on the slave, which is how the
// logger learns the port's speed. The caller holds mutex_.
int SimLogger::portRate() const
{
    termios t{};
    if (master_ < 0 || ::tcgetattr(master_, &t) != 0)
        return -1;
    return rateIndexOfSpeed(::cfgetospeed(&t));
}

void SimLogger::run()
{
    for (;;) {
        int fd = -1;
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            if (disconnectRequested_) {
                disconnectRequested_ = false;
                closeLine();
            }
            // Copied under the lock so that the poll below can wait without it and tests can go on
            // using the logger.
            fd = master_;
        }
        // After a disconnect the thread stays alive and idles until stop, so the log can still be
        // read and the join works as usual.
        if (fd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
            continue;
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0 || !(p.revents & POLLIN)) {
            std::lock_guard lock(mutex_);
            // A quiet line is the peer's chance to end transparent mode by its own timing; false
            // hands the line back to the frame parser.
            if (peer_ && !peer_->onIdle(*this)) {
                peer_ = nullptr;
                changed_.notify_all();
            }
            continue;
        }
        std::uint8_t buf[512];
        const auto n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            continue;
        {
            std::lock_guard lock(mutex_);
            input_.insert(input_.end(), buf, buf + n);
        }
        processInput();
    }
}

// Eight zero bytes are a wake-up; a unit whose CRC over all eight bytes is zero and whose code
// byte has bit 7 set is a request; anything else loses its first byte and the stream resyncs.
void SimLogger::processInput()
{
    for (;;) {
        Frame frame{};
        {
            std::lock_guard lock(mutex_);
            // The peer takes all pending bytes at once. If it ends the mode with this call, none
            // of them come back to the frame parser.
            if (peer_ && !input_.empty()) {
                const Bytes bytes(input_.begin(), input_.end());
                input_.clear();
                if (!peer_->onBytes(*this, bytes)) {
                    peer_ = nullptr;
                    changed_.notify_all();
                }
                return;
            }
            // An incomplete unit stays in input_ and is completed by a later read.
            if (input_.size() < 8 || master_ < 0)
                return;
            std::copy_n(input_.begin(), 8, frame.begin());
            const bool wake = std::all_of(frame.begin(), frame.end(), [](std::uint8_t b) { return b == 0; });
            // The last byte is the CRC of the seven before it, and running the CRC over all eight
            // then gives zero, so no separate comparison is needed.
            const bool request = !wake && (frame[0] & 0x80) && crc8Maxim(frame.data(), 8) == 0;
            if (!wake && !request) {
                LogEntry e;
                e.kind = LogEntry::DroppedByte;
                e.bytes[0] = input_.front();
                e.atMs = nowMs();
                log_.push_back(e);
                // Only one byte goes at a time: with one stray byte in front of a request, the
                // first try fails, the byte is dropped and the next eight fit.
                input_.erase(input_.begin());
                changed_.notify_all();
                continue;
            }
            input_.erase(input_.begin(), input_.begin() + 8);
            if (wake) {
                LogEntry e;
                e.kind = LogEntry::WakeUp;
                e.loggerRate = loggerRate_;
                e.portRate = portRate();
                e.atMs = nowMs();
                log_.push_back(e);
                changed_.notify_all();
                continue;
            }
        }
        // Called after the block has released the lock, so that a late answer can sleep without
        // holding up the tests.
        handleFrame(frame);
    }
}

// An exact sub-code wins over kAnySub. The handler is returned as a copy, so it may replace itself
// in the table while it runs.
Handler SimLogger::findHandler(std::uint8_t code, std::uint8_t sub) const
{
    auto it = handlers_.find({code, sub});
    if (it == handlers_.end())
        it = handlers_.find({code, kAnySub});
    return it == handlers_.end() ? Handler{} : it->second;
}

std::optional<Fault> SimLogger::takeFault(std::uint8_t code)
{
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->onlyCode >= 0 && it->onlyCode != code)
            continue;
        const Fault f = it->fault;
        // A count of 2 alters two answers and is then removed. Because the check follows the use,
        // a count of 0 still takes effect once.
        if (--it->count <= 0)
            faults_.erase(it);
        return f;
    }
    return std::nullopt;
}

void SimLogger::handleFrame(const Frame& frame)
{
    Request req;
    req.bytes = frame;
    std::unique_lock lock(mutex_);
    log_.push_back(LogEntry{});
    // Points into log_, so nothing may add to or clear the log until its last use. The held lock
    // keeps other threads out; a handler must not do it either.
    LogEntry* entry = &log_.back();
    entry->kind = LogEntry::Command;
    entry->bytes = frame;
    entry->loggerRate = loggerRate_;
    entry->portRate = portRate();
    entry->atMs = nowMs();
    // Taken before the handler runs, because a handler may change the logger's rate, and the
    // answer is judged by the rate at which the request came in.
    const int rateAtArrival = loggerRate_;
    const int portAtArrival = entry->portRate;

    const Handler handler = findHandler(req.code(), req.sub());
    Answer answer;
    current_ = entry;
    if (beforeRequest_)
        beforeRequest_();
    if (handler) {
        answer = handler(req);
    } else {
        // A silent answer would keep the program retrying for ever; answer zeros and log it.
        entry->note = "unknown request";
        answer = data6();
    }
    current_ = nullptr;
    // A request that gets no answer uses up no fault; the same holds for the rate mismatch below.
    if (!answer) {
        changed_.notify_all();
        return;
    }
    // A logger at another bit rate than the port hears only noise: it stays silent.
    if (portAtArrival != rateAtArrival) {
        // The handler has already run at this point, so its effects remain although the program
        // hears nothing.
        appendNote(*entry, "rate mismatch");
        changed_.notify_all();
        return;
    }
    const auto fault = takeFault(req.code());
    if (fault)
        appendNote(*entry, faultName(*fault));
    entry->answered = !fault || (*fault != Fault::Silent && *fault != Fault::Disconnect);
    changed_.notify_all();
    if (fault == Fault::Disconnect) {
        closeLine();
        return;
    }
    if (fault == Fault::Silent)
        return;
    // Copied while the lock is still held, as a test may change the delay at any time.
    const int late = lateMs_;
    lock.unlock();
    if (fault == Fault::Late)
        std::this_thread::sleep_for(std::chrono::milliseconds(late));
    sendAnswer(req.code(), *answer, fault);
}

// Six data bytes make an eight-byte answer: code, data, CRC. A wrong code or echo is put in before
// the CRC is computed, so those answers still have a matching CRC; the other faults alter the
// finished bytes.
void SimLogger::sendAnswer(std::uint8_t code, const Bytes& data, std::optional<Fault> fault)
{
    Bytes out;
    out.reserve(data.size() + 2);
    out.push_back(fault == Fault::WrongCode ? static_cast<std::uint8_t>((code + 1) & 0x7F) : code);
    out.insert(out.end(), data.begin(), data.end());
    // Only for code 0, the echo command, whose data the program can compare with what it sent.
    if (fault == Fault::WrongEcho && code == 0)
        std::copy_n(quv::firmware::kEchoTestBytes.begin(), std::min<std::size_t>(6, data.size()), out.begin() + 1);
    out.push_back(crc8Maxim(out.data(), out.size()));
    if (fault == Fault::WrongCrc)
        out.back() ^= 0x5A;
    if (fault == Fault::AllZero)
        std::fill(out.begin(), out.end(), 0);
    if (fault == Fault::Short)
        out.resize(5);
    if (fault == Fault::GarbageBefore)
        out.insert(out.begin(), {0x55, 0xAA, 0x13});
    writeAll(out);
}

// The master does not block, so a full buffer accepts only part of the answer or none. The loop
// then waits briefly for room and carries on from done; it gives up on any other error.
void SimLogger::writeAll(const Bytes& bytes)
{
    std::lock_guard lock(mutex_);
    std::size_t done = 0;
    while (done < bytes.size() && master_ >= 0) {
        const auto n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
        pollfd p{master_, POLLOUT, 0};
        ::poll(&p, 1, kPollMs);
    }
}

} // namespace quvsim
