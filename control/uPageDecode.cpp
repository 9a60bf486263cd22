/*
 * Decodes one page of logger memory into time-stamped channel values. Each decoder first has the
 * header checked, which also reports flex channels and yields the offset of the first entry. It
 * then walks the entries, moving a running time that starts at the page's own stamp, and hands
 * each value to the sink. No state outlives a call, so pages can be decoded in any order. A
 * refused header gives -1, while a page without values gives 0.
 */
#include "control/uPageDecode.h"

#include <bit>

namespace quv {

namespace {

constexpr int kHeaderSize = 8;
constexpr std::uint16_t kExtendedMarker = 0x00E0;
constexpr int kSkippedItemSize = 10;  // block types 1 and 2: a word and two singles
constexpr int kFlexItemSize = 18;     // block types 3 and 4
constexpr int kEntrySize = 4;

std::uint16_t word(std::span<const std::uint8_t> p, size_t at)
{
    // Low byte first: E0 00 reads as 0x00E0. The caller must have checked that both bytes exist.
    return static_cast<std::uint16_t>(p[at] | p[at + 1] << 8);
}

// Two's complement of the low `bits` bits.
std::int32_t signExtend(std::uint32_t v, int bits)
{
    // Bits above the field must be zero. With 10 bits, 0x3FF becomes 0x1FF by the xor, and minus
    // 0x200 that is -1.
    const std::uint32_t sign = 1u << (bits - 1);
    return static_cast<std::int32_t>((v ^ sign) - sign);
}

TFlexChannelItem flexItem(std::span<const std::uint8_t> item)
{
    TFlexChannelItem f;
    f.Channel = item[0];
    f.SN = static_cast<std::uint32_t>(item[2]) | static_cast<std::uint32_t>(item[3]) << 8
         | static_cast<std::uint32_t>(item[4]) << 16 | static_cast<std::uint32_t>(item[5]) << 24;
    f.Name = flexText(item.subspan(6, 6));
    f.Unit = flexText(item.subspan(12, 6));
    return f;
}

// One block at `pos`; false when it does not fit in the page or its type is not allowed.
bool walkBlock(std::span<const std::uint8_t> page, size_t& pos, TPageFamily family, TPageEntrySink& sink)
{
    // The sizes are compared by subtraction, which cannot wrap as long as pos is not beyond the
    // page; each advance below is checked first.
    if (page.size() - pos < 4)
        return false;
    const std::uint16_t type = word(page, pos);
    // The length counts 16-bit words: 9 means 18 bytes, one flex item.
    const size_t body = 2u * word(page, pos + 2);
    pos += 4;
    if (page.size() - pos < body)
        return false;
    const bool flex = type == 3 || type == 4;
    if (flex && family != TPageFamily::QUVN4)
        return false;
    if (!flex && type != 1 && type != 2)
        return false;
    if (flex) {
        // Takes whole items only: a body of 40 bytes gives two, and the last 4 bytes are passed
        // over.
        for (size_t at = 0; body - at >= kFlexItemSize; at += kFlexItemSize)
            sink.flexChannel(flexItem(page.subspan(pos + at, kFlexItemSize)));
    }
    // Items of types 1 and 2 carry nothing the readout uses.
    pos += body;
    return true;
}

} // namespace

QString flexText(std::span<const std::uint8_t> bytes)
{
    QString s;
    s.reserve(static_cast<qsizetype>(bytes.size()));
    for (const std::uint8_t b : bytes) {
        // Must be tested before the range check, which would turn it into a space. The bytes 176,
        // 67 and four zeros give a degree sign and C, since the trim removes the padding.
        if (b == 176)
            s += QChar(0x00B0);
        else if (b < 32 || b >= 128)
            s += QLatin1Char(' ');
        else
            s += QLatin1Char(static_cast<char>(b));
    }
    return s.trimmed();
}

std::int64_t pageTimeTicks(std::span<const std::uint8_t> page)
{
    // A 40-bit count whose top byte comes first and whose other four follow low byte first. The
    // page must hold at least 6 bytes; the decoders have this from the header check.
    const std::uint64_t low = static_cast<std::uint64_t>(page[2]) | static_cast<std::uint64_t>(page[3]) << 8
                            | static_cast<std::uint64_t>(page[4]) << 16 | static_cast<std::uint64_t>(page[5]) << 24;
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(page[1]) << 32 | low);
}

int walkExtendedHeader(std::span<const std::uint8_t> page, TPageFamily family, TPageEntrySink& sink)
{
    if (page.size() < kHeaderSize)
        return -1;
    if (!(page[0] & 0x10))
        return kHeaderSize;
    if (page.size() < 12 || word(page, 8) != kExtendedMarker)
        return -1;
    // The length excludes the first 12 bytes: 10 words put the first entry at offset 32.
    const size_t end = 12 + 2u * word(page, 10);
    if (end > page.size())
        return -1;
    size_t pos = 12;
    while (pos < end)
        if (!walkBlock(page, pos, family, sink))
            return -1;
    return static_cast<int>(end);
}

int decodePageQUVT2(std::span<const std::uint8_t> page, TPageEntrySink& sink)
{
    const int start = walkExtendedHeader(page, TPageFamily::QUVT2, sink);
    if (start < 0)
        return -1;
    std::int64_t t = pageTimeTicks(page);
    int values = 0;
    // A rest of fewer than 4 bytes is ignored.
    for (size_t pos = static_cast<size_t>(start); page.size() - pos >= kEntrySize; pos += kEntrySize) {
        const std::uint8_t b0 = page[pos], b1 = page[pos + 1], b2 = page[pos + 2], b3 = page[pos + 3];
        // The upper five bits of b1 are the channel, so 31 is not available for values.
        const int channel = b1 >> 3;
        if (channel == 31) {
            // Control entry: a time jump, or the end of the page (erased 0xFF bytes end it too).
            if (b1 & 0x07)
                break;
            // The 24-bit jump fills the upper three bytes, so it counts in units of 256 ticks: b2
            // = 2 with the others zero gives 512 ticks, one second.
            t += signExtend(static_cast<std::uint32_t>(b0) << 24 | static_cast<std::uint32_t>(b3) << 16
                                | static_cast<std::uint32_t>(b2) << 8,
                            32);
            continue;
        }
        // Ranges from -512 to 511; with the seconds flag, b0 = 3 gives 1536 ticks.
        std::int64_t step = signExtend(static_cast<std::uint32_t>(b1 & 0x03) << 8 | b0, 10);
        if (b1 & 0x04)
            step *= 512;  // a step in whole seconds
        // Applied before the value is passed on, so an entry's step belongs to its own value.
        t += step;
        sink.rawValue(channel, t, static_cast<std::int16_t>(b3 << 8 | b2));
        ++values;
    }
    return values;
}

int decodePageQUVN4(std::span<const std::uint8_t> page, TPageEntrySink& sink)
{
    const int start = walkExtendedHeader(page, TPageFamily::QUVN4, sink);
    if (start < 0)
        return -1;
    std::int64_t t = pageTimeTicks(page);
    int values = 0;
    size_t pos = static_cast<size_t>(start);
    // A short step in the last two or three bytes is not read, but no value could follow it in
    // this page.
    while (page.size() - pos >= kEntrySize) {
        const std::uint8_t a = page[pos], b1 = page[pos + 1], b2 = page[pos + 2], b3 = page[pos + 3];
        // The first byte selects the kind of entry: a channel number with its value, a short step
        // from 0x80, a long step from 0xA0; from 0xC0 on, erased 0xFF included, the page ends.
        if (a < 0x80) {
            // Channels sharing one time stamp follow each other without a step.
            const std::uint32_t bits = static_cast<std::uint32_t>(b3) << 24 | static_cast<std::uint32_t>(b2) << 16
                                     | static_cast<std::uint32_t>(b1) << 8;
            // The lowest byte of the single is not stored and counts as zero: b3 = 0x3F, b2 =
            // 0x80, b1 = 0 gives 1.0.
            sink.floatValue(a, t, std::bit_cast<float>(bits));
            ++values;
            pos += 4;
        } else if (a < 0xA0) {
            // Ranges from -4096 to 4095 ticks; the bytes 9F FF give -1.
            t += signExtend(static_cast<std::uint32_t>(a & 0x1F) << 8 | b1, 13);
            pos += 2;
        } else if (a < 0xC0) {
            // The low word comes byte-swapped: b3 is bits 8-15, b2 bits 0-7.
            t += signExtend(static_cast<std::uint32_t>(a & 0x1F) << 24 | static_cast<std::uint32_t>(b1) << 16
                                | static_cast<std::uint32_t>(b3) << 8 | b2,
                            29);
            pos += 4;
        } else {
            break;
        }
    }
    return values;
}

} // namespace quv
