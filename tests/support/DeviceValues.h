#pragma once
// Values as a simulated logger keeps them in its store: texts blank-padded to their field,
// floats as their bits, times as device seconds.

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace quvtest {

// A device text of N bytes, blank-padded.
template <std::size_t N>
std::array<std::uint8_t, N> padded(const char* text)
{
    std::array<std::uint8_t, N> a;
    a.fill(' ');
    std::memcpy(a.data(), text, std::min(N, std::strlen(text)));
    return a;
}

inline std::uint32_t floatBits(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// Device seconds of a date-time.
inline std::uint32_t secondsSince2000(const QDateTime& t)
{
    const QDateTime epoch(QDate(2000, 1, 1), QTime(0, 0), QTimeZone::utc());
    return static_cast<std::uint32_t>(epoch.secsTo(t));
}

} // namespace quvtest
