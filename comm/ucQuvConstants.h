#pragma once
// Fixed values of the logger firmware that the program and the logger simulator must agree on:
// the echo handshake and the guard words of the irreversible commands. Header-only and free of
// any other project code, so that the simulator can share it without linking the link layer.

#include <array>
#include <cstdint>

namespace quv::firmware {

// The six bytes the PC sends in an echo request (frame bytes 1 to 6).
inline constexpr std::array<std::uint8_t, 6> kEchoTestBytes = {0x51, 0x75, 0x76, 0x6F, 0x72, 0x61};

// What the logger answers for each test byte. Not the identity, so that a loopback or a tty left
// in echo mode never passes as a logger.
constexpr std::uint8_t EchoRule(std::uint8_t b)
{
    const auto rotated = static_cast<std::uint8_t>((b << 3) | (b >> 5));
    return static_cast<std::uint8_t>(rotated ^ 0xC3);
}

constexpr bool echoAnswersAreSound()
{
    for (const auto b : kEchoTestBytes) {
        // A zero byte could make the whole answer zero, which the link rejects.
        if (EchoRule(b) == b || EchoRule(b) == 0)
            return false;
    }
    return true;
}
static_assert(echoAnswersAreSound());

// Interlocks carried in the data bytes of the commands that change the firmware state for good.
inline constexpr std::uint16_t kResetGuard = 0xA55A;   // reset, bytes 3-4
inline constexpr std::uint16_t kEraseGuard = 0x3CE1;   // memory erase, bytes 5-6
inline constexpr std::uint16_t kServiceGuard = 0x7E81; // service commands, bytes 3-4

} // namespace quv::firmware
