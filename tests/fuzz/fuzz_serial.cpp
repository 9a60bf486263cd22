// The serial receive path on a real pseudo-terminal, and the port probe: a stand-in logger on
// the terminal's master side answers each request frame (wake-up frames of zeros aside) with the
// next piece of the input (a length byte, then that many bytes; an empty piece leaves the
// request unanswered). Bit 0 of the first byte chooses the probe of the port (class, version,
// serial number) or the first family's reading commands through the link, one after the other;
// the high bits choose the channel the commands ask for.
#include "FrameCalls.h"
#include "FuzzApp.h"
#include "GuardedCall.h"
#include "comm/ubQuvPorts.h"
#include "platform/WindowMessages.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int kMaxPieces = 8;

// The master side of a pseudo-terminal; the program opens the slave by its name.
class Terminal {
public:
    Terminal()
    {
        fd_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (fd_ < 0 || ::grantpt(fd_) != 0 || ::unlockpt(fd_) != 0)
            std::abort();
        slave_ = QString::fromLocal8Bit(::ptsname(fd_));
    }
    ~Terminal() { ::close(fd_); }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    int fd() const { return fd_; }
    const QString& slave() const { return slave_; }

private:
    int fd_ = -1;
    QString slave_;
};

// Answers each request frame with the next piece until it is stopped.
class StandIn {
public:
    StandIn(int fd, std::vector<std::vector<std::uint8_t>> pieces)
        : fd_(fd), pieces_(std::move(pieces)), thread_([this] { run(); })
    {
    }
    ~StandIn()
    {
        stop_ = true;
        thread_.join();
    }
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

private:
    void run()
    {
        std::size_t next = 0;
        std::vector<std::uint8_t> frame;
        std::uint8_t buffer[256];
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 5) <= 0 || !(p.revents & POLLIN))
                continue;
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0) {
                std::this_thread::sleep_for(2ms);
                continue;
            }
            for (ssize_t i = 0; i < got; ++i) {
                frame.push_back(buffer[i]);
                if (frame.size() < kFrameSize)
                    continue;
                const bool wakeUp = std::all_of(frame.begin(), frame.end(), [](std::uint8_t b) { return b == 0; });
                frame.clear();
                if (wakeUp || next >= pieces_.size())
                    continue;
                const auto& piece = pieces_[next++];
                if (!piece.empty())
                    (void)!::write(fd_, piece.data(), piece.size());
            }
        }
    }

    static constexpr std::size_t kFrameSize = 8;
    int fd_;
    std::vector<std::vector<std::uint8_t>> pieces_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class OnePort : public quv::PortSource {
public:
    explicit OnePort(QString name) : name_(std::move(name)) {}
    QList<quv::PortInfo> ports() const override { return {quv::PortInfo{name_, name_, true}}; }

private:
    QString name_;
};

void probe(const QString& port)
{
    QObject receiver;
    quv::TQuvPortList list(std::make_shared<OnePort>(port));
    list.setProbeTiming(quv::TQuvProbeTiming{2ms, 40ms});
    if (list.ProbeComPort(quv::windowHandle(&receiver), port) != quv::kProbeStarted)
        std::abort(); // the one port is an adapter port
    while (list.probesRunning())
        QThread::msleep(2);
    quv::TQuvPort* probed = nullptr;
    const bool known = list.HandleProbeFinished(static_cast<std::uint64_t>(list.getItem(0)->ID), probed);
    if (known && probed->error != quv::qpeOK)
        std::abort();
    QCoreApplication::sendPostedEvents(&receiver);
}

void readCommands(const QString& port, int channel, std::size_t calls)
{
    quv::TTransferCom link;
    link.setTiming({20, 0, 0});
    link.openComport(port);
    quv::TCommandQUVT2 cmd;
    cmd.setTransfer(&link);
    quvfuzz::FrameCallOutputs outputs;
    outputs.ch = channel;
    const auto table = quvfuzz::FrameCalls(cmd, outputs);
    // The link asks again until it is answered; a request left unanswered is given up as a
    // worker is stopped.
    for (std::size_t i = 0; i < calls; ++i)
        quvfuzz::RunGuarded(link, table[i % table.size()], 150);
    link.closeComport();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quvfuzz::fuzzApp("fuzz_serial");
    quvfuzz::FuzzInput in(data, size);
    const std::uint8_t mode = in.byte();
    std::vector<std::vector<std::uint8_t>> pieces;
    while (in.left() > 0 && pieces.size() < kMaxPieces) {
        const auto piece = in.take(in.byte());
        pieces.emplace_back(piece.begin(), piece.end());
    }
    const std::size_t count = pieces.size();
    Terminal terminal;
    StandIn standIn(terminal.fd(), std::move(pieces));
    if (mode & 1)
        probe(terminal.slave());
    else
        readCommands(terminal.slave(), mode >> 4, std::max<std::size_t>(count, 1));
    return 0;
}
