#pragma once
// A set of the values of a small enumeration, kept as the bit of each value's ordinal: the form in
// which the loggers send and take such sets.

#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace quv {

template <class E, class Bits = std::uint8_t>
class TQuvSet {
public:
    using BitsType = Bits;

    constexpr TQuvSet() = default;
    constexpr TQuvSet(std::initializer_list<E> values)
    {
        for (const E v : values)
            include(v);
    }

    static constexpr TQuvSet fromBits(Bits bits)
    {
        TQuvSet s;
        s.FBits = bits;
        return s;
    }
    constexpr Bits bits() const { return FBits; }

    constexpr bool contains(E v) const { return (FBits & bit(v)) != 0; }
    constexpr void include(E v) { FBits = static_cast<Bits>(FBits | bit(v)); }
    constexpr bool empty() const { return FBits == 0; }

    friend constexpr bool operator==(TQuvSet a, TQuvSet b) { return a.FBits == b.FBits; }

private:
    static constexpr Bits bit(E v) { return static_cast<Bits>(Bits{1} << static_cast<int>(v)); }

    Bits FBits = 0;
};

template <class T>
struct IsQuvSet : std::false_type {};
template <class E, class Bits>
struct IsQuvSet<TQuvSet<E, Bits>> : std::true_type {};

} // namespace quv
