#pragma once
// The command layer of one controller: turns a command code and a filled request into a checked
// answer over the controller's link, and holds what every logger understands whatever its
// family: wake-up, echo test, class query, detection and the memory-page packet.
//
// Frame of every command (8 bytes): b0 = code | 0x80 in a request, the bare code in the answer;
// b1 sub-command; b2 selector (channel, task, section, address, variant); b3..b6 data;
// b7 CRC-8/MAXIM. A request is cleared first, so every byte a method does not set is 0.

#include "comm/ubPacket.h"
#include "comm/ubTransferCom.h"
#include "core/ubClasses.h"

#include <QString>
#include <cstdint>

namespace quv {

class TCommand : public TBaseCommand {
public:
    TCommand();
    ~TCommand() override;

    // Asks the logger to switch to a baud-rate index without waiting for an answer.
    // Base: no switch possible.
    virtual bool requestBaudrate(std::uint8_t idxBaudrate);
    // Reads one memory page into the page packet: the two halves below, one after the other.
    void readMemoryPage(std::uint32_t pageNo);
    // The page read in two halves, so that the page in the packet can still be worked on while
    // the next one is on the wire: the request goes out, and the packet keeps its bytes until
    // receiveMemoryPage takes the answer. Base: nothing.
    virtual void requestMemoryPage(std::uint32_t pageNo);
    virtual void receiveMemoryPage();

    // Sends Command | 0x80 and receives the answer; a different answer code raises
    // EQuv(tecCOMMAND_ANSWER).
    void TransferCommand(int Command, TPacket& PacketTx, TPacket& PacketRx);
    // TransferCommand in the two halves of the link's exchange.
    void beginTransferCommand(int Command, TPacket& PacketTx, TPacket& PacketRx);
    void finishTransferCommand(TPacket& PacketTx, TPacket& PacketRx);
    // Sends Command | 0x80; no answer.
    void TxCommand(int Command, TPacket& PacketTx);
    // The wake-up frame.
    void Reset();
    // The echo handshake; false on a wrong echo and on any error (nothing is raised).
    bool Echo();
    void GetClass(std::uint16_t& ClassID, std::uint16_t& Version, std::uint16_t& VersionPC);
    // Two wake-ups, up to five echo tests, then the class query; false on any failure.
    bool DetectQUV(std::uint16_t& ClassID, std::uint16_t& Version, std::uint16_t& VersionPC);

    // The link's TTxBaudrateProc.
    void setBaudrate(std::uint8_t idxBaudrate, bool& result);
    TTxBaudrateProc baudrateProc();

    // Sizes the page packet for pageSize page bytes between the code byte and the CRC.
    void setMemoryPageSize(int pageSize);
    // Byte 1 of the page packet, where the page's bytes begin after a page read.
    std::uint8_t* getMemoryPagePointer();
    const TPacket& PagePacket() const { return FPacketPage; }

protected:
    // The link as the command layer needs it; EQuv(tecPORT_ERROR) when none is bound.
    TTransferCom& link() const;

    TPacket FPacketTx{8};
    TPacket FPacketRx{8};
    TPacket FPacketPage{8};
};

// The command set of a logger without a registered controller: no baud-rate switch.
class TCommandUNSUPPORTED : public TCommand {};

} // namespace quv
