/*
 * Keeps a frame as a byte vector and reads or writes single bytes and 16- and 32-bit fields at
 * addresses counted from 0. The field accessors go through checkField before touching the vector,
 * so a bad address ends in an exception with the data unchanged. Multi-byte values are put
 * together byte by byte, so fields need no alignment and the host's byte order does not matter.
 */
#include "comm/ubPacket.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace quv {

// A negative size gives an empty packet; cast directly to size_t it would become a huge
// allocation.
TPacket::TPacket(int size) : Data(static_cast<std::size_t>(size < 0 ? 0 : size), 0) {}

TPacket::TPacket(ArrByte data) : Data(std::move(data)) {}

void TPacket::Clear()
{
    std::fill(Data.begin(), Data.end(), std::uint8_t{0});
}

void TPacket::setSize(int size)
{
    Data.resize(static_cast<std::size_t>(size < 0 ? 0 : size), 0);
}

void TPacket::CopyFrom(const TPacket& source)
{
    Data = source.Data;
}

// A field outside the packet is a programming error; refuse it rather than touch foreign memory.
void TPacket::checkField(int address, int width) const
{
    // In an 8-byte packet a word may start at 6 (6 + 2 = 8) but not at 7.
    if (address < 0 || address + width > size())
        throw std::out_of_range("TPacket field outside the packet");
}

std::uint8_t TPacket::byteAt(int address) const
{
    checkField(address, 1);
    return Data[static_cast<std::size_t>(address)];
}

void TPacket::setByte(int address, std::uint8_t value)
{
    checkField(address, 1);
    Data[static_cast<std::size_t>(address)] = value;
}

std::uint8_t* TPacket::GetPointer()
{
    // Byte 1 must exist, so a packet holding just the code byte throws here. Resizing the packet
    // can invalidate the pointer.
    checkField(1, 1);
    return Data.data() + 1;
}

const std::uint8_t* TPacket::GetPointer() const
{
    checkField(1, 1);
    return Data.data() + 1;
}

std::uint16_t TPacket::GetWordHL(int address) const
{
    checkField(address, 2);
    const auto a = static_cast<std::size_t>(address);
    return static_cast<std::uint16_t>((Data[a] << 8) | Data[a + 1]);
}

void TPacket::SetWordHL(int address, std::uint16_t value)
{
    checkField(address, 2);
    const auto a = static_cast<std::size_t>(address);
    Data[a] = static_cast<std::uint8_t>(value >> 8);
    Data[a + 1] = static_cast<std::uint8_t>(value);
}

std::uint16_t TPacket::GetWordLH(int address) const
{
    checkField(address, 2);
    const auto a = static_cast<std::size_t>(address);
    return static_cast<std::uint16_t>(Data[a] | (Data[a + 1] << 8));
}

void TPacket::SetWordLH(int address, std::uint16_t value)
{
    checkField(address, 2);
    const auto a = static_cast<std::size_t>(address);
    Data[a] = static_cast<std::uint8_t>(value);
    Data[a + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint32_t TPacket::GetDWordHL(int address) const
{
    checkField(address, 4);
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | Data[static_cast<std::size_t>(address + i)];
    return v;
}

void TPacket::SetDWordHL(int address, std::uint32_t value)
{
    checkField(address, 4);
    // Fills from the last address backwards, taking the lowest byte of value each time.
    for (int i = 3; i >= 0; --i, value >>= 8)
        Data[static_cast<std::size_t>(address + i)] = static_cast<std::uint8_t>(value);
}

std::uint32_t TPacket::GetDWordLH(int address) const
{
    checkField(address, 4);
    std::uint32_t v = 0;
    // The byte at address is shifted in last and ends up lowest: 01 02 00 00 gives 0x00000201.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | Data[static_cast<std::size_t>(address + i)];
    return v;
}

void TPacket::SetDWordLH(int address, std::uint32_t value)
{
    checkField(address, 4);
    for (int i = 0; i < 4; ++i, value >>= 8)
        Data[static_cast<std::size_t>(address + i)] = static_cast<std::uint8_t>(value);
}

} // namespace quv
