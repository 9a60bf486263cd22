#pragma once
// Second-family page decoder: ticks of 1/1024 s, tagged entries, flex sensor items.

#include "control/uPageDecode.h"
#include "core/ubPage.h"

namespace quv {

class TPageQUVN4 : public TPage, private TPageEntrySink {
public:
    using TPage::TPage;

    void readData(std::uint16_t pageNo) override;
    std::int32_t getPageSize() const override { return 264; }
    std::int64_t ConvertTimeToNS(std::int64_t ticks) const override { return QuvN4TicksToNs(ticks); }
    virtual void AddBaseValue(std::uint32_t channel, std::int64_t time, float value);

private:
    void floatValue(int channel, std::int64_t ticks, float value) override;
    // The sensor named in this recording's pages names the channel of this recording's file,
    // not the next one's: the writer's announced name is replaced, the live channel is not.
    void flexChannel(const TFlexChannelItem& item) override;
};

} // namespace quv
