#pragma once
// The client of the WLAN module's own framed protocol, spoken through the logger's transparent
// mode at 57600 baud. The caller switches the logger to transparent mode, reopens the port and
// hands it in (FhPort); TKE never opens or closes it.
//
// Frames: a header (type in bits 6-3), a length (one byte; two bytes low first in the long frame
// of type 15), the data and a check: CRC-8 (polynomial 0x07 reflected, initial and final XOR
// 0xFF) after a short frame, CRC-16/X-25 low byte first after a long one. The module opens with
// a power-on banner (type 1) that the PC acknowledges; its settings are parameters read and
// written by id with requests of type 7.
//
// The network key travels in clear because the module wants it so; it never appears in an error
// text or anywhere else this client reports.

#include "comm/ucRS232.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <span>

namespace quv {

// Waits of the module protocol. Production keeps the defaults; tests shorten them.
struct TKETiming {
    int frameLimitMs = 10000; // a whole frame must have arrived within this
    int sendPauseMs = 5;      // after every frame sent
};

class TKE {
public:
    virtual ~TKE() = default;

    static constexpr int kRxBufferSize = 1503;
    // Bytes per parameter write. Settings travel as UTF-8, as access points broadcast names.
    static constexpr int kMaxValueLength = 28;

    enum TParam : std::uint8_t {
        paramClose = 5,
        paramMac = 24,
        paramSsidWrite = 40,
        paramSsidRead = 41,
        paramKeyWrite = 42,
        paramKeyRead = 43,
        paramHostWrite1 = 50,
        paramHostWrite2 = 51,
        paramHostRead1 = 52,
        paramHostRead2 = 53,
    };

    // The port is the caller's; it must stay open while an operation runs.
    TComPort* FhPort = nullptr;

    void setTiming(const TKETiming& timing) { FTiming = timing; }
    // How the client waits (the pause after a frame); plain sleeping unless set.
    void setWait(std::function<void(int ms)> wait) { FWait = std::move(wait); }

    // Waits for the banner and reads the module's settings.
    void readCfg(QString& por, QString& mac, QString& ssid, QString& pwd, QString& host);
    // Waits for the banner, writes the network name, the key (when bWritePWD) and the host,
    // then closes. A value longer than 28 characters is refused (tecKE_ERROR) before anything
    // of it is sent: the module would store it cut.
    void writeCfg(QString& por, const QString& ssid, const QString& pwd, const QString& host, bool bWritePWD);

    // Check values of the two frame checks, for the tests and the frame readers.
    static std::uint8_t CalcFrameCrc8(std::span<const std::uint8_t> bytes);
    static std::uint16_t CalcFrameCrc16(std::span<const std::uint8_t> bytes);
    static int FrameType(std::uint8_t header) { return (header & 0x78) >> 3; }
    static bool IsLongFrame(std::uint8_t header) { return FrameType(header) == 15; }
    // "v<V>.<BB>  : " in front of a banner with V and B tokens; else the banner unchanged.
    static QString FormatModuleVersion(const QString& banner);
    // The text of a received power-on banner frame (whole frame, header to check); raises
    // tecKE_POR when the frame is no banner.
    static QString BannerText(std::span<const std::uint8_t> frame);

    // The last frame received (for the readers of its data).
    std::span<const std::uint8_t> ReceivedFrame() const;
    int ReceivedDataLength() const { return FRxDataLength; }

protected:
    // The line: the port by default (a frame reader of the tests puts other bytes here).
    virtual int readBytes(std::uint8_t* data, std::size_t size);
    virtual bool writeBytes(const std::uint8_t* data, std::size_t size);

private:
    void SendFrame(std::uint8_t header, int n);
    void SendRequest(int type, int n);
    void StartRxTimeout();
    void ReceiveFrame();
    QString ReadPorBanner();
    void WriteParam(std::uint8_t id, const QByteArray& value);
    QByteArray ReadParamBytes(std::uint8_t id);
    int ReadParamLength(std::uint8_t id);
    // Reads up to n more bytes of the current frame into the receive buffer.
    void readMore(int n);
    // Throws away what a refused frame still has on the line.
    void drain();
    bool limitPassed() const;
    int dataOffset() const;
    TComPort& port() const;

    std::array<std::uint8_t, 1505> FTxBuffer{};
    std::array<std::uint8_t, kRxBufferSize> FRxBuffer{};
    int FRxPos = 0;
    int FRxLength = 10000;
    int FRxDataLength = 0;
    std::int64_t FRxTimeout = 0;
    TKETiming FTiming;
    std::function<void(int ms)> FWait;
};

} // namespace quv
