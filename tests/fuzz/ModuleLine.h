#pragma once
// The WLAN module client on a line whose incoming bytes come from the fuzzer; what it sends is
// kept, so that the seeds can be recorded with the simulated module.

#include "FuzzInput.h"
#include "comm/ucKE.h"

#include <vector>

namespace quvfuzz {

class ModuleLine : public quv::TKE {
public:
    explicit ModuleLine(FuzzInput& in) : in_(in)
    {
        setTiming({50, 0});
        setWait([](int) {});
    }
    std::vector<std::uint8_t> sent;

protected:
    // Up to the bytes asked for, in the sizes the fuzzer chooses; -1 once they are used up.
    int readBytes(std::uint8_t* data, std::size_t size) override
    {
        if (in_.left() == 0)
            return -1;
        const auto piece = in_.take(std::min<std::size_t>(size, 1 + in_.byte() % 64));
        std::copy(piece.begin(), piece.end(), data);
        return static_cast<int>(piece.size());
    }
    bool writeBytes(const std::uint8_t* data, std::size_t size) override
    {
        sent.insert(sent.end(), data, data + size);
        return true;
    }

private:
    FuzzInput& in_;
};

} // namespace quvfuzz
