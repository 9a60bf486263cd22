// Answer frames of a second-family logger: every reading command decodes what a faulty or
// foreign logger may send back, through the link's answer check.
#include "FrameCalls.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return quvfuzz::RunFrameCalls<quv::TCommandQUVN4>(data, size, quvfuzz::FrameCallsQUVN4);
}
