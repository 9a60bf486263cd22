// The second family's controller and task flows over a faulty or foreign logger's answers: the
// controller is made as for a logger on a port, its link answers every request from the input
// (FakeLink), and its task runs the first reading and then the orders the input chooses, reading,
// writing, starting, stopping, the radio module's orders and the readout among them. The first
// byte chooses whether the link fixes the answers' CRC; each order's byte comes before the
// answers it consumes. An order ends or fails with EQuv; nothing may crash or leak.
#include "FakeLink.h"
#include "control/uControllerQUVN4.h"
#include "control/uTaskQUVN4.h"
#include "support/HermeticHome.h"

#include <QCoreApplication>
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

class FuzzControllerQUVN4 : public quv::TControllerQUVN4 {
public:
    FuzzControllerQUVN4() : TControllerQUVN4(false) {}
    quv::TBaseTransferRef getREF_Transfer() const override { return &quv::newInstance<quv::TBaseTransfer, InputLink>; }
};

constexpr int kMaxOrders = 8;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_flows_n4";
    static char* argv[] = {name, nullptr};
    static const bool hermetic = quvtest::kHermetic;
    static QCoreApplication app(argc, argv);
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
        FuzzControllerQUVN4 controller;
        quv::TQuvPort quvPort;
        quvPort.comport = port;
        quvPort.id_class = 0x6617;
        quvPort.id_ver_pc = 0x0218;
        quvPort.id_sn = 8150;
        controller.setQuvPort(quvPort);
        controller.initialize();
        controller.Transfer()->setTiming({20, 0, 0});
        controller.Task()->setDeviceWait([](int) {});
        controller.TaskQUVN4()->setModuleTiming({50, 0});
        auto order = quv::orderReadInitialInfo;
        for (int n = 0; n < kMaxOrders && in.left() > 0; ++n) {
            try {
                controller.Task()->Execute(order);
            } catch (const quv::EQuv&) {
            }
            order = static_cast<quv::TOrder>(in.byte() % quv::kOrderCount);
        }
        controller.shutdown();
    }
    gInput = nullptr;
    return 0;
}
