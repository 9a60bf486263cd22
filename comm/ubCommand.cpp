/*
 * Runs single commands over the bound serial link and uses a few of them to find out whether a
 * logger answers. Requests and answers travel in two shared member packets, so an answer has to be
 * read before the next command overwrites it. An exchange has a begin half and a finish half, and
 * both reach the port through link(), which checks the binding on each call. The page methods do
 * nothing here and wait for an override.
 */
#include "comm/ubCommand.h"

#include "comm/ucQuvConstants.h"
#include "core/ubExceptions.h"

#include <exception>

namespace quv {

namespace {

constexpr int kEchoCode = 0;
constexpr int kClassCode = 1;
constexpr int kEchoTries = 5;

} // namespace

TCommand::TCommand() = default;

TCommand::~TCommand() = default;

bool TCommand::requestBaudrate(std::uint8_t)
{
    return false;
}

void TCommand::readMemoryPage(std::uint32_t pageNo)
{
    requestMemoryPage(pageNo);
    receiveMemoryPage();
}

void TCommand::requestMemoryPage(std::uint32_t) {}

void TCommand::receiveMemoryPage() {}

TTransferCom& TCommand::link() const
{
    // The cast gives null both for an unbound link and for one of another type, so both cases
    // raise the same error.
    auto* transfer = dynamic_cast<TTransferCom*>(FTransfer);
    if (!transfer)
        throw EQuv(tecPORT_ERROR, QStringLiteral("No serial link bound to the command set"));
    return *transfer;
}

void TCommand::TransferCommand(int Command, TPacket& PacketTx, TPacket& PacketRx)
{
    beginTransferCommand(Command, PacketTx, PacketRx);
    finishTransferCommand(PacketTx, PacketRx);
}

void TCommand::beginTransferCommand(int Command, TPacket& PacketTx, TPacket& PacketRx)
{
    PacketTx.setByte(0, static_cast<std::uint8_t>(Command | 0x80));
    link().beginTxRxPacket(PacketTx, PacketRx);
}

void TCommand::finishTransferCommand(TPacket& PacketTx, TPacket& PacketRx)
{
    link().finishTxRxPacket(PacketTx, PacketRx);
    // The mask removes the request flag: the class query goes out as 0x81, so its answer must
    // start with 0x01.
    if (PacketRx.byteAt(0) != (PacketTx.byteAt(0) & 0x7F))
        throw EQuv(tecCOMMAND_ANSWER);
}

void TCommand::TxCommand(int Command, TPacket& PacketTx)
{
    PacketTx.setByte(0, static_cast<std::uint8_t>(Command | 0x80));
    link().txPacket(PacketTx);
}

void TCommand::Reset()
{
    link().wakeUp();
}

bool TCommand::Echo()
{
    try {
        FPacketTx.Clear();
        for (int i = 0; i < 6; ++i)
            FPacketTx.setByte(1 + i, firmware::kEchoTestBytes[static_cast<std::size_t>(i)]);
        TransferCommand(kEchoCode, FPacketTx, FPacketRx);
        for (int i = 0; i < 6; ++i) {
            // The logger does not return the bytes unchanged; each must equal EchoRule of the byte
            // sent.
            if (FPacketRx.byteAt(1 + i) != firmware::EchoRule(firmware::kEchoTestBytes[static_cast<std::size_t>(i)]))
                return false;
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TCommand::GetClass(std::uint16_t& ClassID, std::uint16_t& Version, std::uint16_t& VersionPC)
{
    FPacketTx.Clear();
    FPacketTx.setByte(1, 0);
    TransferCommand(kClassCode, FPacketTx, FPacketRx);
    ClassID = FPacketRx.GetWordHL(2);
    Version = FPacketRx.GetWordHL(4);
    // The word is split around the other two: b1 is its high byte and b6 its low byte, so 0x01 and
    // 0x02 give 0x0102.
    VersionPC = static_cast<std::uint16_t>((FPacketRx.byteAt(1) << 8) | FPacketRx.byteAt(6));
}

bool TCommand::DetectQUV(std::uint16_t& ClassID, std::uint16_t& Version, std::uint16_t& VersionPC)
{
    try {
        Reset();
        Reset();
        bool echoed = false;
        // Echo swallows its own exceptions, so a failed exchange costs one try and does not end
        // the detection.
        for (int i = 0; i < kEchoTries && !echoed; ++i)
            echoed = Echo();
        if (!echoed)
            return false;
        GetClass(ClassID, Version, VersionPC);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TCommand::setBaudrate(std::uint8_t idxBaudrate, bool& result)
{
    result = requestBaudrate(idxBaudrate);
}

TTxBaudrateProc TCommand::baudrateProc()
{
    // The lambda holds this, so the command object must outlive the returned callback.
    return [this](std::uint8_t idx, bool& result) { setBaudrate(idx, result); };
}

void TCommand::setMemoryPageSize(int pageSize)
{
    FPacketPage.setSize(pageSize + 2);
}

std::uint8_t* TCommand::getMemoryPagePointer()
{
    return FPacketPage.GetPointer();
}

} // namespace quv
