/*
 * Exchanges framed messages with a WLAN module over a serial port to read and write its settings.
 * A frame is a header byte, a length of one or two bytes, the data and a check: CRC-8 for short
 * frames, CRC-16 for long ones. Both configuration calls first wait for the module's banner and
 * answer it, then send one request at a time and wait for its reply. The transmit and receive
 * buffers are shared by all steps, so data must be in place before sending and taken out before
 * the next receive. A failure is raised as EQuv and ends the sequence where it stands.
 */
#include "comm/ucKE.h"

#include "core/ubExceptions.h"

#include <QStringList>
#include <QThread>
#include <algorithm>
#include <chrono>

namespace quv {

namespace {

// Stands for a header not yet read. It must stay above any frame length the receive buffer can
// hold, or a real frame would be taken for one without a header.
constexpr int kUnknownLength = 10000;
constexpr int kMaxShortData = 100;
constexpr int kMaxLongData = 1500;
constexpr int kBannerType = 1;
constexpr int kRequestType = 7;
// A banner long enough to carry its numbers and at least the B byte before the check.
constexpr int kDecodedBannerMinLength = 13;
// Banners of 10 to 12 bytes are shown as plain hex. Decoding starts at 13: two header bytes, ten
// data bytes and the check.
constexpr int kHexBannerMinLength = 10;

std::int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Reflected tables of the two checks, built once.
struct CrcTables {
    std::array<std::uint8_t, 256> crc8{};
    std::array<std::uint16_t, 256> crc16{};
    CrcTables()
    {
        for (int i = 0; i < 256; ++i) {
            auto c8 = static_cast<std::uint8_t>(i);
            auto c16 = static_cast<std::uint16_t>(i);
            for (int bit = 0; bit < 8; ++bit) {
                // Bits are taken lowest first, so both polynomials are in bit-reversed form (0x07
                // as 0xE0, 0x1021 as 0x8408). Entry 1 of the tables becomes 0x91 and 0x1189.
                c8 = static_cast<std::uint8_t>((c8 & 1) ? (c8 >> 1) ^ 0xE0 : c8 >> 1);
                c16 = static_cast<std::uint16_t>((c16 & 1) ? (c16 >> 1) ^ 0x8408 : c16 >> 1);
            }
            crc8[static_cast<std::size_t>(i)] = c8;
            crc16[static_cast<std::size_t>(i)] = c16;
        }
    }
};

const CrcTables& tables()
{
    static const CrcTables t;
    return t;
}

std::uint16_t le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

QString hexByte(std::uint8_t b)
{
    return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
}

// The number after the letter of the first token "<letter><0..255>"; -1 when none.
int FindNumberToken(const QStringList& tokens, QChar letter)
{
    for (const QString& token : tokens) {
        if (token.size() < 2 || token.at(0) != letter)
            continue;
        bool ok = false;
        const int value = token.mid(1).toInt(&ok, 10);
        // toInt also accepts a sign, so without this test "V+5" would count as 5. A token that
        // fails, such as "V300", does not end the search.
        const bool digitsOnly = std::all_of(token.begin() + 1, token.end(), [](QChar c) { return c.isDigit(); });
        if (ok && digitsOnly && value >= 0 && value <= 255)
            return value;
    }
    return -1;
}

// Module texts end with a code-0 character of their own; those are not part of the value.
QString textOf(QByteArray bytes)
{
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    return QString::fromUtf8(bytes);
}

void checkValueLength(const QByteArray& value)
{
    if (value.size() > TKE::kMaxValueLength)
        throw EQuv(tecKE_ERROR, QStringLiteral("A module setting is longer than %1 bytes").arg(TKE::kMaxValueLength));
}

} // namespace

// --- checks -----------------------------------------------------------------------------------

std::uint8_t TKE::CalcFrameCrc8(std::span<const std::uint8_t> bytes)
{
    std::uint8_t crc = 0xFF;
    for (const std::uint8_t b : bytes)
        crc = tables().crc8[crc ^ b];
    return static_cast<std::uint8_t>(~crc);
}

std::uint16_t TKE::CalcFrameCrc16(std::span<const std::uint8_t> bytes)
{
    std::uint16_t crc = 0xFFFF;
    for (const std::uint8_t b : bytes)
        crc = static_cast<std::uint16_t>(tables().crc16[(crc ^ b) & 0xFF] ^ (crc >> 8));
    return static_cast<std::uint16_t>(~crc);
}

// --- sending ----------------------------------------------------------------------------------

TComPort& TKE::port() const
{
    if (!FhPort)
        throw EQuv(tecPORT_ERROR, QStringLiteral("No port for the WLAN module"));
    return *FhPort;
}

int TKE::readBytes(std::uint8_t* data, std::size_t size)
{
    return port().read(data, size);
}

bool TKE::writeBytes(const std::uint8_t* data, std::size_t size)
{
    return port().write(data, size);
}

// The caller must have put the n data bytes into FTxBuffer already, from index 2 for a short frame
// and from index 3 for a long one; header, length and check are filled in around them. With n = 1
// a short frame is 4 bytes: header, 1, the data byte and the CRC-8 of those three. An n above the
// limit is cut to it.
void TKE::SendFrame(std::uint8_t header, int n)
{
    FTxBuffer[0] = header;
    std::size_t size = 0;
    if (IsLongFrame(header)) {
        n = std::clamp(n, 0, kMaxLongData);
        FTxBuffer[1] = static_cast<std::uint8_t>(n & 0xFF);
        FTxBuffer[2] = static_cast<std::uint8_t>(n >> 8);
        const std::uint16_t crc = CalcFrameCrc16({FTxBuffer.data(), static_cast<std::size_t>(n + 3)});
        FTxBuffer[static_cast<std::size_t>(n + 3)] = static_cast<std::uint8_t>(crc & 0xFF);
        FTxBuffer[static_cast<std::size_t>(n + 4)] = static_cast<std::uint8_t>(crc >> 8);
        size = static_cast<std::size_t>(n + 5);
    } else {
        n = std::clamp(n, 0, kMaxShortData);
        FTxBuffer[1] = static_cast<std::uint8_t>(n);
        FTxBuffer[static_cast<std::size_t>(n + 2)] = CalcFrameCrc8({FTxBuffer.data(), static_cast<std::size_t>(n + 2)});
        size = static_cast<std::size_t>(n + 3);
    }
    if (!writeBytes(FTxBuffer.data(), size))
        throw EQuv(tecPORT_ERROR, QStringLiteral("Writing to the WLAN module failed"));
    if (FWait)
        FWait(FTiming.sendPauseMs);
    else
        QThread::msleep(static_cast<unsigned long>(FTiming.sendPauseMs));
}

void TKE::SendRequest(int type, int n)
{
    SendFrame(static_cast<std::uint8_t>(type * 8), n);
}

// --- receiving --------------------------------------------------------------------------------

void TKE::StartRxTimeout()
{
    FRxTimeout = nowMs();
}

// The limit covers the whole frame, as arriving bytes do not restart it. StartRxTimeout must
// therefore run before each ReceiveFrame, or the time used by earlier steps counts too.
bool TKE::limitPassed() const
{
    return nowMs() - FRxTimeout > FTiming.frameLimitMs;
}

int TKE::dataOffset() const
{
    return IsLongFrame(FRxBuffer[0]) ? 3 : 2;
}

void TKE::readMore(int n)
{
    n = std::min(n, kRxBufferSize - FRxPos);
    if (n <= 0)
        return;
    const int got = readBytes(FRxBuffer.data() + FRxPos, static_cast<std::size_t>(n));
    if (got < 0)
        throw EQuv(tecPORT_ERROR, QStringLiteral("Reading from the WLAN module failed"));
    FRxPos += got;
}

void TKE::drain()
{
    std::array<std::uint8_t, 256> sink{};
    while (!limitPassed() && readBytes(sink.data(), sink.size()) > 0) {
    }
}

// The remainder of a frame that arrives in pieces keeps being read until the frame is complete
// or the limit has passed; a frame announcing more than the buffer holds is refused and the line
// drained, so that nothing is ever read past the buffer.
void TKE::ReceiveFrame()
{
    FRxPos = 0;
    FRxLength = kUnknownLength;
    for (;;) {
        if (FRxLength == kUnknownLength) {
            if (FRxPos < 2)
                readMore(2 - FRxPos);
            const int headerSize = FRxPos >= 1 && IsLongFrame(FRxBuffer[0]) ? 3 : 2;
            if (FRxPos >= 2 && FRxPos < headerSize)
                readMore(headerSize - FRxPos);
            if (FRxPos >= headerSize) {
                // The total adds header, length and check to the data: a short frame announcing 6
                // bytes is 9 long, and a long one with length bytes 0x2C 0x01 announces 300 and is
                // 305 long.
                FRxDataLength = headerSize == 3 ? le16(&FRxBuffer[1]) : FRxBuffer[1];
                FRxLength = FRxDataLength + (headerSize == 3 ? 5 : 3);
                if (FRxLength > kRxBufferSize) {
                    drain();
                    FRxPos = 0;
                    throw EQuv(tecKE_ERROR, QStringLiteral("The WLAN module announced a frame longer than the buffer"));
                }
            }
        }
        if (FRxLength != kUnknownLength && FRxPos < FRxLength)
            readMore(FRxLength - FRxPos);
        if (FRxPos == FRxLength) {
            const bool isLong = IsLongFrame(FRxBuffer[0]);
            const std::span<const std::uint8_t> body{FRxBuffer.data(), static_cast<std::size_t>(FRxLength - (isLong ? 2 : 1))};
            const bool good = isLong ? CalcFrameCrc16(body) == le16(&FRxBuffer[static_cast<std::size_t>(FRxLength - 2)])
                                     : CalcFrameCrc8(body) == FRxBuffer[static_cast<std::size_t>(FRxLength - 1)];
            FRxPos = 0;
            if (!good)
                throw EQuv(tecKE_CRC);
            return;
        }
        // Tested only after a read, so a frame that is completed late in the same round is still
        // accepted.
        if (limitPassed())
            throw EQuv(tecKE_TIMEOUT);
    }
}

std::span<const std::uint8_t> TKE::ReceivedFrame() const
{
    // After a time-out FRxLength may still hold the 10000 marker; the clamp keeps the span inside
    // the buffer.
    return {FRxBuffer.data(), static_cast<std::size_t>(std::clamp(FRxLength, 0, kRxBufferSize))};
}

// --- banner -----------------------------------------------------------------------------------

QString TKE::BannerText(std::span<const std::uint8_t> frame)
{
    const int total = static_cast<int>(frame.size());
    // The size test must come first, since the others read frame[0] and frame[2].
    if (total < kHexBannerMinLength || FrameType(frame[0]) != kBannerType || IsLongFrame(frame[0]) || (frame[2] & 0x01) == 0)
        throw EQuv(tecKE_POR);
    if (total < kDecodedBannerMinLength) {
        QString text = QStringLiteral("POR%1: ").arg(total);
        for (const std::uint8_t b : frame)
            text += hexByte(b) + QLatin1Char(' ');
        return text;
    }
    const std::uint8_t* d = frame.data() + 2;
    const int n = frame[1];
    QString free;
    // Free text follows the ten fixed data bytes: with n = 13 it is d[10] to d[12]. The length
    // byte has to agree with the span's size, as it does for a frame that ReceiveFrame has
    // accepted.
    for (int i = 10; i < n; ++i)
        free.append(QChar(static_cast<char16_t>(d[i])));
    return QStringLiteral("CL%1 PF%2 PR%3 V%4 B%5 [%6]")
        .arg(le16(d + 2))
        .arg(le16(d + 4))
        .arg(le16(d + 6))
        .arg(d[8])
        .arg(d[9])
        .arg(free);
}

QString TKE::ReadPorBanner()
{
    StartRxTimeout();
    ReceiveFrame();
    const QString text = BannerText(ReceivedFrame());
    // Answers with the banner's own header and no data. A banner that BannerText refuses is not
    // answered, because the exception leaves first.
    SendFrame(FRxBuffer[0], 0);
    return text;
}

QString TKE::FormatModuleVersion(const QString& banner)
{
    const QStringList tokens = banner.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // "V4" and "B5" give "v4.05  : " in front of the banner. A hex banner comes back unchanged: a
    // byte such as B5 can pass for the B token, but no hex byte starts with V.
    const int v = FindNumberToken(tokens, u'V');
    const int b = FindNumberToken(tokens, u'B');
    if (v < 0 || b < 0)
        return banner;
    return QStringLiteral("v%1.%2  : ").arg(v).arg(b, 2, 10, QLatin1Char('0')) + banner;
}

// --- parameters -------------------------------------------------------------------------------

void TKE::WriteParam(std::uint8_t id, const QByteArray& value)
{
    checkValueLength(value);
    FTxBuffer[2] = id;
    int count = 0;
    for (; count < value.size(); ++count)
        FTxBuffer[static_cast<std::size_t>(3 + count)] = static_cast<std::uint8_t>(value.at(count));
    // A value shorter than the limit gets a closing 0, one of full length does not. For "abc" the
    // id and four bytes go out, so count + 1 is 5.
    if (count < kMaxValueLength)
        FTxBuffer[static_cast<std::size_t>(3 + count++)] = 0;
    SendRequest(kRequestType, count + 1);
    StartRxTimeout();
    ReceiveFrame();
}

int TKE::ReadParamLength(std::uint8_t id)
{
    FTxBuffer[2] = id;
    SendRequest(kRequestType, 1);
    StartRxTimeout();
    ReceiveFrame();
    return FRxDataLength;
}

QByteArray TKE::ReadParamBytes(std::uint8_t id)
{
    const int n = ReadParamLength(id);
    // The bytes are copied out here because the next receive overwrites FRxBuffer.
    return QByteArray(reinterpret_cast<const char*>(&FRxBuffer[static_cast<std::size_t>(dataOffset())]), n);
}

void TKE::readCfg(QString& por, QString& mac, QString& ssid, QString& pwd, QString& host)
{
    FRxPos = 0;
    por = ReadPorBanner();
    ssid = textOf(ReadParamBytes(paramSsidRead));
    pwd = textOf(ReadParamBytes(paramKeyRead));
    QByteArray hostBytes = ReadParamBytes(paramHostRead1);
    if (hostBytes.size() == kMaxValueLength + 1)
        hostBytes += ReadParamBytes(paramHostRead2);
    host = textOf(hostBytes);
    const int n = ReadParamLength(paramMac);
    // Kept when the answer is not six bytes long, so an answer of 4 bytes shows as "? 4" instead
    // of an address.
    mac = QStringLiteral("? %1").arg(n);
    if (n == 6) {
        QStringList parts;
        for (int i = 0; i < 6; ++i)
            parts << hexByte(FRxBuffer[static_cast<std::size_t>(dataOffset() + i)]);
        mac = parts.join(QLatin1Char(':'));
    }
    // Until this step por holds the banner as received, which is also what the caller is left with
    // if a read fails.
    por = FormatModuleVersion(por);
}

void TKE::writeCfg(QString& por, const QString& ssid, const QString& pwd, const QString& host, bool bWritePWD)
{
    const QByteArray ssidBytes = ssid.toUtf8();
    const QByteArray pwdBytes = pwd.toUtf8();
    const QByteArray hostBytes = host.toUtf8();
    // Refused before the module is even asked: nothing of a setting may go out cut.
    checkValueLength(ssidBytes);
    if (bWritePWD)
        checkValueLength(pwdBytes);
    // The first part needs no check as it is cut to size below. For a short host mid() is empty
    // and passes, so the host may be up to twice kMaxValueLength bytes.
    checkValueLength(hostBytes.mid(kMaxValueLength));
    FRxPos = 0;
    por = ReadPorBanner();
    WriteParam(paramSsidWrite, ssidBytes);
    if (bWritePWD)
        WriteParam(paramKeyWrite, pwdBytes);
    if (hostBytes.size() < kMaxValueLength) {
        WriteParam(paramHostWrite1, hostBytes);
    } else {
        // A host of exactly kMaxValueLength bytes also comes here: its second part is empty and
        // goes out as a single 0, replacing any earlier remainder.
        WriteParam(paramHostWrite1, hostBytes.left(kMaxValueLength));
        WriteParam(paramHostWrite2, hostBytes.mid(kMaxValueLength));
    }
    // The closing request carries only its id and must follow all the writes; it is not sent when
    // one of them raises an error.
    FTxBuffer[2] = paramClose;
    SendRequest(kRequestType, 1);
    StartRxTimeout();
    ReceiveFrame();
    por = FormatModuleVersion(por);
}

} // namespace quv
