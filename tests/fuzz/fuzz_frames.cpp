// Answer frames of a first-family logger: every reading command decodes what a faulty or foreign
// logger may send back, through the link's answer check.
#include "FakeLink.h"
#include "FrameCalls.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quvfuzz::FuzzInput in(data, size);
    const std::uint8_t mode = in.byte();
    quvfuzz::FakeLink link(in, (mode & 1) != 0);
    quv::TCommandQUVT2 cmd;
    cmd.setTransfer(&link);
    quvfuzz::FrameCallOutputs outputs;
    outputs.ch = mode >> 4;
    const auto calls = quvfuzz::FrameCalls(cmd, outputs);
    while (in.left() > 0) {
        const std::size_t which = in.byte() % calls.size();
        try {
            calls[which]();
        } catch (const quv::EQuv&) {
        }
    }
    return 0;
}
