/*
 * Runs the request and answer exchange on the serial port. A request gets its CRC and is written
 * after a purge; the answer is read and checked, and a bad one is followed by two wake-up frames
 * and the same request again. FIdxBaudrate is the wanted rate and FIdxCurrentBaudrate the one in
 * use; sendRequest brings them together, but only while FbOK says the last exchange succeeded.
 * openComport sets the starting state, and a request begun must be finished before the next write,
 * because writing clears the port first.
 */
#include "comm/ubTransferCom.h"

#include "core/ubExceptions.h"

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>

namespace quv {

namespace {

constexpr std::uint8_t kLinkOpenMode = 1;
constexpr int kMinFrameSize = 8;
constexpr int kWaitSliceMs = 20;

void writeCrc(TPacket& packet)
{
    // The last byte is the CRC of all those before it: in an 8-byte frame it covers bytes 0 to 6
    // and goes into byte 7.
    const auto n = static_cast<std::uint16_t>(packet.size() - 1);
    packet.Data[n] = CalcPacketCrc(packet.Data.data(), n);
}

bool allZero(const ArrByte& data)
{
    return std::all_of(data.begin(), data.end(), [](std::uint8_t b) { return b == 0; });
}

} // namespace

TTransferCom::TTransferCom() = default;

TTransferCom::~TTransferCom() = default;

void TTransferCom::openComport(const QString& sPort)
{
    // Target and current index start equal, so the first request does not try to switch the rate.
    FIdxBaudrate = 0;
    FIdxCurrentBaudrate = 0;
    FbOK = true;
    FsPort = sPort;
    QString error;
    FhPort = OpenComPort(sPort, BaudrateFromIndex(0), kLinkOpenMode, &error);
    if (!FhPort)
        throw EQuv(tecPORT_OPEN, error.isEmpty() ? QStringLiteral("Port %1 cannot be opened").arg(sPort) : error);
    applyTiming();
}

void TTransferCom::closeComport()
{
    CloseComPort(FhPort);
}

void TTransferCom::setFHPort(TComHandle InH)
{
    FhPort = std::move(InH);
}

void TTransferCom::setTiming(const TLinkTiming& timing)
{
    FTiming = timing;
    applyTiming();
}

void TTransferCom::applyTiming()
{
    if (FhPort)
        FhPort->setTimeouts(TComTimeouts{1, FTiming.readTimeoutConstantMs, 100});
}

void TTransferCom::openAt(int bitRate)
{
    FhPort = OpenComPort(FsPort, bitRate, kLinkOpenMode);
    applyTiming();
}

bool TTransferCom::isCancelled() const
{
    return FThread && FThread->isTerminated();
}

void TTransferCom::waitMs(int ms) const
{
    const QDeadlineTimer deadline(ms);
    // Sleeping in slices of at most 20 ms lets a cancel cut even the 2000 ms fall-back wait short.
    while (!deadline.hasExpired() && !isCancelled())
        QThread::msleep(static_cast<unsigned long>(std::clamp<qint64>(deadline.remainingTime(), 0, kWaitSliceMs)));
}

void TTransferCom::writeFrame(const TPacket& packet)
{
    if (!FhPort || !FhPort->purge())
        throw EQuv(tecPORT_ERROR, QStringLiteral("Port %1: cannot clear the port").arg(FsPort));
    if (!FhPort->write(packet.Data.data(), packet.Data.size()))
        throw EQuv(tecPORT_ERROR, QStringLiteral("Port %1: write failed").arg(FsPort));
}

void TTransferCom::txPacket(TPacket& SourcePacket)
{
    if (SourcePacket.size() < kMinFrameSize)
        throw EQuv(QStringLiteral("Length SourcePacket wrong"));
    writeCrc(SourcePacket);
    writeFrame(SourcePacket);
}

void TTransferCom::wakeUp()
{
    FPacketWakeUp.setSize(kMinFrameSize);
    FPacketWakeUp.Clear();
    writeFrame(FPacketWakeUp);
}

void TTransferCom::sendRequest(const TPacket& request)
{
    if (isCancelled())
        throw EQuv(tecCANCEL);
    // A failed answer clears FbOK, which keeps a retry from going straight back to the rate that
    // has just failed. If the switch is refused, the request still goes out at the present rate.
    if (FbOK && FIdxBaudrate != FIdxCurrentBaudrate)
        changeBaudrate(FIdxBaudrate, true);
    writeFrame(request);
}

bool TTransferCom::receiveAnswer(TPacket& answer)
{
    const int got = FhPort->read(answer.Data.data(), answer.Data.size());
    if (got < 0)
        throw EQuv(tecPORT_ERROR, QStringLiteral("Port %1: read failed").arg(FsPort));
    return IsSoundAnswer(answer, got);
}

bool IsSoundAnswer(const TPacket& answer, int received)
{
    if (answer.size() < 2 || received < answer.size())
        return false;
    const auto n = static_cast<std::uint16_t>(answer.size() - 1);
    if (CalcPacketCrc(answer.Data.data(), n) != answer.Data[n])
        return false;
    // Eight zero bytes carry a valid CRC, but no logger answers that way.
    return !allZero(answer.Data);
}

void TTransferCom::txRxPacket(TPacket& SourcePacket, TPacket& DestPacket)
{
    beginTxRxPacket(SourcePacket, DestPacket);
    finishTxRxPacket(SourcePacket, DestPacket);
}

void TTransferCom::beginTxRxPacket(TPacket& SourcePacket, TPacket& DestPacket)
{
    if (SourcePacket.size() < kMinFrameSize)
        throw EQuv(QStringLiteral("Length SourcePacket wrong"));
    if (DestPacket.size() < 2)
        throw EQuv(QStringLiteral("Length DestPacket wrong"));
    writeCrc(SourcePacket);
    sendRequest(SourcePacket);
}

void TTransferCom::finishTxRxPacket(TPacket& SourcePacket, TPacket& DestPacket)
{
    int failedAttempts = 0;
    while (!receiveAnswer(DestPacket)) {
        FbOK = false;
        ++failedAttempts;
        // The target index survives the fall-back; the next success switches back up.
        if (failedAttempts > 3 && FIdxCurrentBaudrate != 0) {
            // Reached from the fourth failure on, when the link is not already at index 0. Passing
            // false leaves the target in FIdxBaudrate alone.
            changeBaudrate(0, false);
            waitMs(FTiming.fallbackWaitMs);
        }
        wakeUp();
        wakeUp();
        sendRequest(SourcePacket);
    }
    FbOK = true;
}

bool TTransferCom::changeBaudrate(std::uint8_t idxBaudrate, bool bSetBaudrate)
{
    if (!FOnTxBaudrate)
        return false;
    bool accepted = false;
    // The logger is asked while the port still runs at the old rate; reopening without its consent
    // would leave the two at different rates. A callback that leaves accepted untouched counts as
    // a refusal.
    FOnTxBaudrate(idxBaudrate, accepted);
    if (!accepted)
        return false;
    closeComport();
    waitMs(FTiming.reopenWaitMs);
    // A failed reopen leaves the port closed; the next write then reports the port error.
    openAt(BaudrateFromIndex(idxBaudrate));
    if (bSetBaudrate)
        FIdxBaudrate = idxBaudrate;
    FIdxCurrentBaudrate = idxBaudrate;
    return true;
}

} // namespace quv
