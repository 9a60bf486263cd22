#pragma once
// The serial link of one controller: sends request frames, receives and checks answer frames,
// retries until an answer arrives or the order is cancelled, and switches the bit rate together
// with the logger (falling back to 9600 baud when a fast link stops answering).
// Used only on the worker thread of the controller's running order.

#include "comm/ubPacket.h"
#include "comm/ucRS232.h"
#include "core/ubClasses.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace quv {

// Asks the logger to switch to a baud-rate index; sets the Boolean to the outcome.
using TTxBaudrateProc = std::function<void(std::uint8_t idxBaudrate, bool& Result)>;

// Waits and time-outs of the link. Production keeps the defaults; tests shorten them.
struct TLinkTiming {
    int readTimeoutConstantMs = 500; // plus 1 ms per expected byte
    int fallbackWaitMs = 2000;       // after asking a silent logger to return to 9600
    int reopenWaitMs = 100;          // between closing and reopening at another bit rate
};

// An answer of which `received` bytes arrived is whole, carries its CRC and is not all zeros.
bool IsSoundAnswer(const TPacket& answer, int received);

class TTransferCom : public TBaseTransfer {
public:
    TTransferCom();
    ~TTransferCom() override;

    // Opens sPort at 9600 baud (index 0); raises EQuv(tecPORT_OPEN) naming the port on failure.
    void openComport(const QString& sPort);
    void closeComport();
    bool isPortOpen() const { return FhPort != nullptr; }

    // One request without answer. Writes the request's CRC into its last byte.
    virtual void txPacket(TPacket& SourcePacket);
    // One request and its answer; DestPacket's size says how many bytes are expected.
    // Retries until a sound answer arrives, the worker is asked to terminate (tecCANCEL) or the
    // port fails (tecPORT_ERROR). The two halves below, one after the other.
    void txRxPacket(TPacket& SourcePacket, TPacket& DestPacket);
    // The request goes out; DestPacket is not touched, so the caller can still work on the
    // answer it holds while the next one is on the wire.
    virtual void beginTxRxPacket(TPacket& SourcePacket, TPacket& DestPacket);
    // Waits for the answer of the request begun, asking again as txRxPacket does. SourcePacket
    // must be the one begun and unchanged since.
    virtual void finishTxRxPacket(TPacket& SourcePacket, TPacket& DestPacket);
    // Eight zero bytes: a correct CRC and code 0, which the logger takes as a wake-up.
    virtual void wakeUp();

    // Switches logger and port to idxBaudrate; bSetBaudrate makes it the new target.
    bool changeBaudrate(std::uint8_t idxBaudrate, bool bSetBaudrate);
    void setTxBaudrateProc(TTxBaudrateProc proc) { FOnTxBaudrate = std::move(proc); }

    // The open port (nullptr when closed). The WLAN module code closes the link, reopens the
    // port at another rate and hands the new port in.
    TComPort* getFHPort() const { return FhPort.get(); }
    void setFHPort(TComHandle InH);

    std::uint8_t IdxBaudrate() const { return FIdxBaudrate; }
    std::uint8_t IdxCurrentBaudrate() const { return FIdxCurrentBaudrate; }
    const QString& PortName() const { return FsPort; }

    const TLinkTiming& Timing() const { return FTiming; }
    void setTiming(const TLinkTiming& timing);

private:
    // The cancel check, the rate the link should run at, and the request itself.
    void sendRequest(const TPacket& request);
    bool receiveAnswer(TPacket& answer);
    void writeFrame(const TPacket& packet);
    void openAt(int bitRate);
    // Gives the open port the link's read time-out.
    void applyTiming();
    bool isCancelled() const;
    // Sleeps, but returns early once the worker is asked to terminate.
    void waitMs(int ms) const;

    TComHandle FhPort;
    QString FsPort;
    std::uint8_t FIdxBaudrate = 0;
    std::uint8_t FIdxCurrentBaudrate = 0;
    bool FbOK = true;
    TPacket FPacketWakeUp{8};
    TTxBaudrateProc FOnTxBaudrate;
    TLinkTiming FTiming;
};

} // namespace quv
