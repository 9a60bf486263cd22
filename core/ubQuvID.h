#pragma once
// The identity of a logger (device class and version words) and the texts derived from it.

#include <QString>
#include <cstdint>

namespace quv {

struct TQuvID {
    std::uint16_t MCLASS = 0;  // device class code
    std::uint16_t VER = 0;     // firmware version word: major << 8 | minor
    std::uint16_t VER_PC = 0;  // second version word reported with the class
};

// The two supported device classes.
inline constexpr std::uint16_t MCLASS_QUVT2 = 0x6601;
inline constexpr std::uint16_t MCLASS_QUVN4 = 0x6617;

// hi * 256 + lo: MakeID(2, 24) is version 2.24.
constexpr std::uint16_t MakeID(std::uint8_t hi, std::uint8_t lo)
{
    return static_cast<std::uint16_t>(hi << 8 | lo);
}

// The display name of a model; "? [<code in decimal>]" for a code the table does not know.
// Only shown, never stored or compared.
QString ModelName(std::uint16_t classCode);
// "major.minor" with a two-digit minor: 0x0218 gives "2.24".
QString VersionText(std::uint16_t version);
// True for the classes of other logger models that are recognised but not supported.
bool IsKnownClass(std::uint16_t classCode);

} // namespace quv
