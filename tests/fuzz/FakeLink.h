#pragma once
// A link whose answers come from the fuzzer's bytes instead of a port. Each answer passes the
// link's own soundness check; one that fails it is retried with the next bytes, as the real link
// retries, until the bytes run out. With fixCrc set the link writes the correct CRC first, so
// that the decoders behind the check see arbitrary contents.

#include "FuzzInput.h"
#include "comm/ubTransferCom.h"
#include "comm/ucRS232.h"
#include "core/ubExceptions.h"

#include <algorithm>

namespace quvfuzz {

class FakeLink : public quv::TTransferCom {
public:
    FakeLink(FuzzInput& in, bool fixCrc) : in_(in), fixCrc_(fixCrc) {}

    void txPacket(quv::TPacket&) override {}
    void wakeUp() override {}
    void beginTxRxPacket(quv::TPacket&, quv::TPacket&) override {}
    void finishTxRxPacket(quv::TPacket&, quv::TPacket& DestPacket) override
    {
        for (;;) {
            const auto piece = in_.take(DestPacket.Data.size());
            if (piece.empty())
                throw quv::EQuv(quv::tecCANCEL);
            std::fill(DestPacket.Data.begin(), DestPacket.Data.end(), 0);
            std::copy(piece.begin(), piece.end(), DestPacket.Data.begin());
            const int n = DestPacket.size() - 1;
            if (fixCrc_ && n > 0 && static_cast<int>(piece.size()) == DestPacket.size())
                DestPacket.Data[static_cast<std::size_t>(n)]
                    = quv::CalcPacketCrc(DestPacket.Data.data(), static_cast<std::uint16_t>(n));
            if (quv::IsSoundAnswer(DestPacket, static_cast<int>(piece.size())))
                return;
        }
    }

private:
    FuzzInput& in_;
    bool fixCrc_;
};

} // namespace quvfuzz
