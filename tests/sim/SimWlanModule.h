#pragma once
// The WLAN module behind a simulated second-family logger's transparent mode. Once the program
// has reopened the line at 57600 baud and left it quiet for a moment, the module sends its
// power-on banner, waits for the acknowledgement and then answers parameter requests: reads of
// the MAC address (24), network name (41), key (43) and host (52, 53) and writes of the name
// (40), key (42) and host parts (50, 51), until the closing request (5). It gives the line back
// when the port returns to 9600 baud (before the banner's acknowledgement only once the rate has
// rested there for half a second: the program's reopens pass through it) or after two seconds of
// silence.
//
// Its frames are encoded here from the protocol, apart from the program's client. The host is
// kept as one text: part 50 up to its terminator, then part 51; a read of 52 answers its first
// 29 characters (with a terminator when shorter), 53 the characters from the 30th on with a
// terminator. The log names parameter ids only, never the values of the key.

#include "SimLogger.h"

#include <string>
#include <vector>

namespace quvsim {

// CRC-8 of the module's short frames (polynomial 0x07 reflected, initial and final XOR 0xFF)
// and CRC-16/X-25 of its long frames, computed bit by bit.
std::uint8_t moduleCrc8(const std::uint8_t* data, std::size_t n);
std::uint16_t moduleCrc16(const std::uint8_t* data, std::size_t n);

enum class ModuleFault {
    None,
    NoBanner,       // never speaks
    BannerFlagClear, // a banner that is no power-on banner
    BadCrc,         // answers with a wrong check
    Silent,         // answers nothing after the banner
    HostileLength,  // answers with a long frame announcing 2000 data bytes
    SplitAnswer,    // answers in two pieces with a pause between
    Garbage,        // answers noise
    LongAnswers,    // answers in long frames (type 15)
};

class SimWlanModule : public LinePeer {
public:
    // Banner: flags, unused, CL, PF, PR, V, B, free text.
    std::uint8_t bannerFlags = 0x01;
    std::uint16_t cl = 1, pf = 2, pr = 3;
    std::uint8_t v = 2, b = 7;
    std::string bannerText = "QUV WLAN V2 B7";
    // When set, the banner's data bytes exactly (for banners of a given length).
    std::vector<std::uint8_t> bannerData;
    std::vector<std::uint8_t> mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    Bytes ssid, key;         // raw as written, terminator included
    std::string host;        // the joined text
    ModuleFault fault = ModuleFault::None;
    // With a fault set, the module's first failing answer also takes the line: from then on the
    // program's port cannot be opened again (SimLogger::refuseOpens), so neither the reopen after
    // the failure nor the link's return to 9600 baud succeeds.
    bool lineLostWithFault = false;
    int quietMs = 300;       // line quiet at 57600 before the banner
    int splitPauseMs = 400;

    // What happened, in order: "banner", "ack", "read 41", "write 42", "close", "leave" ...
    std::vector<std::string> events() const;
    bool closed() const;
    bool sawAck() const;

    void onEnter(SimLogger& logger) override;
    bool onBytes(SimLogger& logger, const Bytes& bytes) override;
    bool onIdle(SimLogger& logger) override;

private:
    enum State { WaitForPort, WaitForAck, Ready, Closed };
    void sendFrame(SimLogger& logger, std::uint8_t header, const Bytes& data);
    void answer(SimLogger& logger, const Bytes& data);
    void request(SimLogger& logger, const Bytes& data);
    Bytes bannerBytes() const;
    Bytes hostAnswer(bool first) const;
    void event(std::string e);
    bool givenBack(int rate);

    State state_ = WaitForPort;
    Bytes input_;
    Bytes part1_;
    std::int64_t lastActivityMs_ = 0;
    bool sawFast_ = false;
    std::int64_t slowSinceMs_ = -1;
    std::vector<std::string> events_;
};

} // namespace quvsim
