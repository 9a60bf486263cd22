#pragma once
// Small helpers of the setup pages.

#include <cstdint>

namespace quv {

// 2 to the power n for n in 0..63, else 1.
constexpr std::uint64_t PowerOfTwo(int n)
{
    return n >= 0 && n <= 63 ? std::uint64_t{1} << n : 1;
}

} // namespace quv
