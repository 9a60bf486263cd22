#pragma once
// A second-family controller as for a logger on a port, whose link is made by the factory of
// Link (the flows target answers from the input, the seeds record the simulator's answers), with
// short link and module timings and no device waits.

#include "control/uControllerQUVN4.h"
#include "control/uTaskQUVN4.h"

namespace quvfuzz {

template <class Link>
class FlowControllerQUVN4 : public quv::TControllerQUVN4 {
public:
    FlowControllerQUVN4(const QString& port, const quv::TLinkTiming& timing, int moduleFrameMs)
        : TControllerQUVN4(false)
    {
        quv::TQuvPort quvPort;
        quvPort.comport = port;
        quvPort.id_class = 0x6617;
        quvPort.id_ver_pc = 0x0218;
        quvPort.id_sn = 8150;
        setQuvPort(quvPort);
        initialize();
        Transfer()->setTiming(timing);
        Task()->setDeviceWait([](int) {});
        TaskQUVN4()->setModuleTiming({moduleFrameMs, 0});
    }
    ~FlowControllerQUVN4() override { shutdown(); }

    quv::TBaseTransferRef getREF_Transfer() const override { return &quv::newInstance<quv::TBaseTransfer, Link>; }
};

} // namespace quvfuzz
