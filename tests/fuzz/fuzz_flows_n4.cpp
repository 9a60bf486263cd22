// The second family's controller and task flows over a faulty or foreign logger's answers: the
// controller is made as for a logger on a port, its link answers every request from the input
// (FakeLink), and its task runs the first reading and then the orders the input chooses, reading,
// writing, starting, stopping, the radio module's orders and the readout among them. The first
// byte chooses whether the link fixes the answers' CRC; each order's byte comes before the
// answers it consumes. An order ends or fails with EQuv; nothing may crash or leak.
#include "FakeLink.h"
#include "FlowController.h"
#include "FuzzApp.h"
#include "support/HermeticHome.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The input the link of the controller being run answers from. The controller makes its link
// through a factory without arguments, so the link finds its input here.
quvfuzz::FuzzInput* gInput = nullptr;
bool gFixCrc = false;

class InputLink : public quvfuzz::FakeLink {
public:
    InputLink() : FakeLink(*gInput, gFixCrc) {}
};

constexpr int kMaxOrders = 8;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool hermetic = quvtest::kHermetic;
    quvfuzz::fuzzApp("fuzz_flows_n4");
    // The port the link opens: a pseudo-terminal that is never written to; the answers come
    // from the input.
    static const QString port = [] {
        const int fd = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (fd < 0 || ::grantpt(fd) != 0 || ::unlockpt(fd) != 0)
            std::abort();
        return QString::fromLocal8Bit(::ptsname(fd));
    }();
    (void)hermetic;
    quvfuzz::FuzzInput in(data, size);
    gInput = &in;
    gFixCrc = (in.byte() & 1) != 0;
    {
        quvfuzz::FlowControllerQUVN4<InputLink> controller(port, {20, 0, 0}, 50);
        auto order = quv::orderReadInitialInfo;
        for (int n = 0; n < kMaxOrders && in.left() > 0; ++n) {
            try {
                controller.Task()->Execute(order);
            } catch (const quv::EQuv&) {
            }
            order = static_cast<quv::TOrder>(in.byte() % quv::kOrderCount);
        }
    }
    gInput = nullptr;
    return 0;
}
