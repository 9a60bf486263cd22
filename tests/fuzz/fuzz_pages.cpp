// Memory pages of both families as a logger's memory may hold them after a fault: header, extended
// header with flex items, time steps and entries, and the page class's header readers.
#include "FuzzInput.h"
#include "control/uPageDecode.h"
#include "core/ubExceptions.h"
#include "core/ubPage.h"

#include <vector>

namespace {

class Sink : public quv::TPageEntrySink {
public:
    void rawValue(int channel, std::int64_t ticks, std::int16_t raw) override { sum += channel + ticks + raw; }
    void floatValue(int channel, std::int64_t ticks, float value) override { sum += channel + ticks + (value > 0); }
    void flexChannel(const quv::TFlexChannelItem& item) override { sum += item.Name.size() + item.Unit.size(); }
    std::int64_t sum = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quvfuzz::FuzzInput in(data, size);
    const std::uint8_t family = in.byte();
    const std::span<const std::uint8_t> rest = in.rest();
    const std::vector<std::uint8_t> page(rest.begin(), rest.end());
    const std::span<const std::uint8_t> bytes(page);
    Sink sink;
    try {
        if (family & 1)
            quv::decodePageQUVN4(bytes, sink);
        else
            quv::decodePageQUVT2(bytes, sink);
        quv::TPage header(nullptr);
        header.New(0, page.data(), static_cast<std::int32_t>(page.size()));
        header.isValid();
        header.isStartPage();
        header.hasExtendedHeader();
        header.getStartPageNo();
        header.GetPageTime();
    } catch (const quv::EQuv&) {
    }
    return 0;
}
