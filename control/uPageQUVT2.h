#pragma once
// First-family page decoder: ticks of 1/512 s, 4-byte entries scaled by the live model.

#include "control/uPageDecode.h"
#include "core/ubPage.h"

namespace quv {

class TPageQUVT2 : public TPage, private TPageEntrySink {
public:
    using TPage::TPage;

    void readData(std::uint16_t pageNo) override;
    std::int32_t getPageSize() const override { return 264; }
    std::int64_t ConvertTimeToNS(std::int64_t ticks) const override { return QuvT2TicksToNs(ticks); }
    // Hands a decoded value to the controller's file writer.
    virtual void AddBaseValue(std::uint32_t channel, std::int64_t time, float value);

private:
    void rawValue(int channel, std::int64_t ticks, std::int16_t raw) override;
};

} // namespace quv
