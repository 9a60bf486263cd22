#pragma once
// The byte buffer of one request or answer on the logger link, with addressed field access.
// HL fields put the most significant byte first, LH fields the least significant byte first.
// Fields must lie inside the packet; the accessors raise std::out_of_range otherwise.

#include <cstdint>
#include <vector>

namespace quv {

using ArrByte = std::vector<std::uint8_t>;

class TPacket {
public:
    explicit TPacket(int size = 0);
    explicit TPacket(ArrByte data);

    ArrByte Data;

    int size() const { return static_cast<int>(Data.size()); }
    void Clear();
    void setSize(int size);
    void CopyFrom(const TPacket& source);

    std::uint8_t byteAt(int address) const;
    void setByte(int address, std::uint8_t value);
    char16_t GetChar(int address) const { return byteAt(address); }
    // Address of byte 1, the first byte after the code byte.
    std::uint8_t* GetPointer();
    const std::uint8_t* GetPointer() const;

    std::uint16_t GetWordHL(int address) const;
    void SetWordHL(int address, std::uint16_t value);
    std::uint16_t GetWordLH(int address) const;
    void SetWordLH(int address, std::uint16_t value);
    std::uint32_t GetDWordHL(int address) const;
    void SetDWordHL(int address, std::uint32_t value);
    std::uint32_t GetDWordLH(int address) const;
    void SetDWordLH(int address, std::uint32_t value);

private:
    void checkField(int address, int width) const;
};

} // namespace quv
