#pragma once
// Access to one serial port and the frame check of the logger link.
// A port is a move-only object: the link can hand it to another owner and take one back.

#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>

class QSerialPort;

namespace quv {

// Total read and write time-outs of an open port, in milliseconds.
struct TComTimeouts {
    int readTotalPerByte = 1;
    int readTotalConstant = 500;
    int writeTotalConstant = 100;
};

// The time-outs an open mode stands for (modes 1 and 3 read 500 ms + 1 ms per byte; 0 and 2 1000 ms).
TComTimeouts ComTimeoutsOfMode(std::uint8_t openMode);

// The modem lines and the settling wait of an opening port, as the open steps drive them.
class TModemLines {
public:
    virtual ~TModemLines() = default;
    // False when the line could not be set (a pseudo-terminal's refusal counts as set).
    virtual bool setDtr(bool high) = 0;
    virtual bool setRts(bool high) = 0;
    virtual void settle(int milliseconds) = 0;
};

// DTR raised in every mode; RTS raised and 500 ms settled in modes 0 and 2, held low in modes 1
// and 3 (the system raises both lines when a port opens). The step that failed, or none.
const char* ApplyModemLines(TModemLines& lines, std::uint8_t openMode);

class TComPort {
public:
    ~TComPort();
    TComPort(const TComPort&) = delete;
    TComPort& operator=(const TComPort&) = delete;

    // Opens and configures the port; nullptr when any step fails (errorText names the port and the step).
    static std::unique_ptr<TComPort> open(const QString& portName, int bitRate, std::uint8_t openMode,
                                          QString* errorText = nullptr);

    const QString& portName() const { return portName_; }
    int bitRate() const { return bitRate_; }
    const TComTimeouts& timeouts() const { return timeouts_; }
    void setTimeouts(const TComTimeouts& timeouts) { timeouts_ = timeouts; }

    // Clears the error state and discards whatever has arrived and not been read.
    bool purge();
    // Writes all bytes within the write time-out; false on failure or a short write.
    bool write(const std::uint8_t* data, std::size_t size);
    // Reads up to size bytes within the total read time-out. Returns the count read (possibly
    // fewer than asked for), or -1 when the port failed.
    int read(std::uint8_t* data, std::size_t size);

private:
    TComPort() = default;
    bool configure(std::uint8_t openMode, QString* errorText);

    std::unique_ptr<QSerialPort> port_;
    QString portName_;
    int bitRate_ = 9600;
    TComTimeouts timeouts_;
    int lockedFd_ = -1;
    // When the last write ended and how many bytes it carried, and how long after its write the
    // last complete answer took, of which size: when the next answer is due.
    std::chrono::steady_clock::time_point writtenAt_;
    std::size_t writtenBytes_ = 0;
    std::size_t answeredSize_ = 0;
    std::chrono::steady_clock::duration answeredAfter_{};
};

using TComHandle = std::unique_ptr<TComPort>;

// Opens portName (a device name such as "ttyUSB0" or an absolute device path) at bitRate in
// openMode 0..3; an empty handle when any step fails.
TComHandle OpenComPort(const QString& portName, int bitRate, std::uint8_t openMode,
                       QString* errorText = nullptr);
// Closes the port if open and leaves the handle empty; a second call does nothing.
void CloseComPort(TComHandle& handle);

// CRC-8/MAXIM: reflected polynomial 0x8C, initial value 0, no final XOR.
std::uint8_t CalcPacketCrc(const std::uint8_t* data, std::uint16_t length);

// Bit rate of a baud-rate index on the wire; any unknown index means 9600.
int BaudrateFromIndex(std::uint8_t index);

} // namespace quv
