// bench-links: quv_comm quv_sim
// One exchange on the logger link (request + 8-byte answer) against the simulated logger on a
// pseudo-terminal, side by side with a bare write/read loop of the same bytes on the same pty.

#include "comm/ubTransferCom.h"
#include "comm/ucQuvConstants.h"
#include "sim/SimLogger.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

// Each round runs 500 echo exchanges over a newly opened raw descriptor, then 500 through a newly
// opened TTransferCom, both against the one simulator that main starts first. The two loops append
// their times in microseconds to separate vectors that grow over the rounds, to 2000 samples each
// when nothing fails. main prints both medians and judges their ratio; a missed goal still returns
// 0, a failed exchange returns 1.
constexpr int kRounds = 4;
constexpr int kExchangesPerRound = 500;

quv::TPacket echoRequest()
{
    // Byte 7 stays for the checksum over bytes 0 to 6: bareRound computes it itself, while
    // linkRound hands the packet to the link without setting it.
    quv::TPacket p(8);
    p.Data[0] = 0x80;
    for (int i = 0; i < 6; ++i)
        p.Data[1 + i] = quv::firmware::kEchoTestBytes[static_cast<std::size_t>(i)];
    return p;
}

bool linkRound(const QString& port, std::vector<double>& us)
{
    quv::TTransferCom link;
    link.openComport(port);
    quv::TPacket tx = echoRequest();
    quv::TPacket rx(8);
    QElapsedTimer t;
    for (int i = 0; i < kExchangesPerRound; ++i) {
        t.start();
        link.txRxPacket(tx, rx);
        us.push_back(static_cast<double>(t.nsecsElapsed()) / 1000.0);
        // A nonzero first answer byte fails the round, and main then stops before printing
        // figures.
        if (rx.Data[0] != 0)
            return false;
    }
    link.closeComport();
    return true;
}

bool readFully(int fd, std::uint8_t* buf, std::size_t n)
{
    std::size_t got = 0;
    // One read may deliver only part of the answer, say 3 bytes and then 5, so the loop continues
    // at buf + got. The 1000 ms limit starts anew for each part.
    while (got < n) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0)
            return false;
        const auto r = ::read(fd, buf + got, n - got);
        if (r <= 0)
            return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

bool bareRound(const std::string& path, std::vector<double>& us)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return false;
    // Raw mode keeps the terminal layer from echoing, translating or line-buffering the binary
    // bytes.
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
    quv::TPacket tx = echoRequest();
    tx.Data[7] = quv::CalcPacketCrc(tx.Data.data(), 7);
    std::uint8_t rx[8];
    QElapsedTimer timer;
    bool ok = true;
    for (int i = 0; i < kExchangesPerRound && ok; ++i) {
        timer.start();
        // A short write skips the read, so a failed send does not wait for an answer.
        ok = ::write(fd, tx.Data.data(), 8) == 8 && readFully(fd, rx, 8);
        us.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
    }
    ::close(fd);
    return ok;
}

double median(std::vector<double> v)
{
    // The copy is sorted, so the caller's samples keep their order. The vector must not be empty;
    // with 2000 samples the result is element 1000, the upper of the two middle ones.
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    quvsim::SimLogger sim;
    sim.addCommonCommands();
    if (!sim.start()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    const QString port = QString::fromStdString(sim.slavePath());
    std::vector<double> linkUs, bareUs;
    try {
        // Alternate the two loops so that drift of the machine hits both alike.
        for (int round = 0; round < kRounds; ++round) {
            if (!bareRound(sim.slavePath(), bareUs) || !linkRound(port, linkUs)) {
                std::fprintf(stderr, "exchange failed\n");
                return 1;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "link error: %s\n", e.what());
        return 1;
    }
    const double linkMedian = median(linkUs);
    const double bareMedian = median(bareUs);
    const double ratio = linkMedian / bareMedian;
    std::printf("figure link_exchange_median %.1f us\n", linkMedian);
    std::printf("figure bare_exchange_median %.1f us\n", bareMedian);
    std::printf("figure link_exchanges %zu count\n", linkUs.size());
    std::printf("figure link_overhead_ratio %.3f ratio\n", ratio);
    std::printf("goal link_overhead_ratio <= 1.10 %s\n", ratio <= 1.10 ? "met" : "missed");
    return 0;
}
