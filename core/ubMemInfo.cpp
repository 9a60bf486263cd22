/*
 * Converts page numbers both ways by rotating the ring so that the page after the last written one
 * becomes virtual 0.
 */
#include "core/ubMemInfo.h"

namespace quv {

std::uint32_t TMemInfo::getRealPageNo(std::uint32_t v) const
{
    const std::uint64_t count = std::uint64_t{getEndPageNo()} + 1;
    // With last page 99, virtual 0 is page 100 and virtual 8191 is 8291 % 8192 = 99.
    return static_cast<std::uint32_t>((std::uint64_t{getLastPageNo()} + 1 + v) % count);
}

std::uint32_t TMemInfo::getVirtualPageNo(std::uint32_t r) const
{
    const std::uint64_t count = std::uint64_t{getEndPageNo()} + 1;
    const std::uint64_t oldest = (std::uint64_t{getLastPageNo()} + 1) % count;
    // Adding count first keeps the unsigned difference from going below zero: with last page 99,
    // page 99 gives (99 + 8192 - 100) % 8192 = 8191.
    return static_cast<std::uint32_t>((r % count + count - oldest) % count);
}

} // namespace quv
