#pragma once
// The body decoding of logger memory pages of both families, apart from the page classes: the
// extended header with its blocks, the time steps and the value entries. The page classes
// (uPageQUVT2, uPageQUVN4) feed it the linked bytes and take the decoded entries.
//
// Every read is checked against the bytes given; a malformed extended header abandons the page.

#include <QString>
#include <cstdint>
#include <span>

namespace quv {

// Device ticks to nanoseconds since 2000, truncated toward zero to whole microseconds. Integer
// arithmetic: present-day tick counts times 10^6 no longer fit a double exactly.
constexpr std::int64_t QuvT2TicksToNs(std::int64_t ticks)  // 1/512 s
{
    return ticks * 15625 / 8 * 1000;
}
constexpr std::int64_t QuvN4TicksToNs(std::int64_t ticks)  // 1/1024 s
{
    return ticks * 15625 / 16 * 1000;
}

// A flex sensor named in a second-family page: the sensor plugged into that channel.
struct TFlexChannelItem {
    int Channel = 0;
    std::uint32_t SN = 0;
    QString Name;
    QString Unit;
};

class TPageEntrySink {
public:
    virtual ~TPageEntrySink() = default;
    // First family: a raw sample at a tick count, still to be scaled by the channel.
    virtual void rawValue(int /*channel*/, std::int64_t /*ticks*/, std::int16_t /*raw*/) {}
    // Second family: a physical value at a tick count.
    virtual void floatValue(int /*channel*/, std::int64_t /*ticks*/, float /*value*/) {}
    virtual void flexChannel(const TFlexChannelItem& /*item*/) {}
};

enum class TPageFamily { QUVT2, QUVN4 };

// The 40-bit page time of the header: bytes 2-5 the low 32 bits little-endian, byte 1 the top 8.
// The page must hold at least 8 bytes.
std::int64_t pageTimeTicks(std::span<const std::uint8_t> page);

// Where the entries start: 8 without an extended header, 12 + 2n after one; -1 when the
// extended header is malformed (the page yields no values). Flex items go to the sink.
int walkExtendedHeader(std::span<const std::uint8_t> page, TPageFamily family, TPageEntrySink& sink);

// Decodes a whole page (header, extended header, entries) into the sink. Returns the number of
// values passed on, or -1 when the page was abandoned.
int decodePageQUVT2(std::span<const std::uint8_t> page, TPageEntrySink& sink);
int decodePageQUVN4(std::span<const std::uint8_t> page, TPageEntrySink& sink);

// A flex text of the page: bytes below 32 and from 128 up become blanks (176 stays the degree
// sign), trimmed at both ends.
QString flexText(std::span<const std::uint8_t> bytes);

} // namespace quv
