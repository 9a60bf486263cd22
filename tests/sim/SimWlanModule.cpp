/*
 * Plays a WLAN module on the logger's serial line as a state machine: it waits for the port to run
 * at 57600 and fall quiet, sends a banner, takes the acknowledgement and then serves reads and
 * writes of its settings until closed. onIdle() drives the timed steps and returns false when the
 * line goes back to the logger. onBytes() cuts the input into frames and hands valid requests to
 * request(), whose reply answer() sends, altered by the chosen fault. Both paths share state_ and
 * lastActivityMs_, and note what happened in events_.
 */
#include "SimWlanModule.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace quvsim {

namespace {

constexpr std::uint8_t kBannerHeader = 0x08;
constexpr std::uint8_t kRequestHeader = 0x38;
constexpr std::uint8_t kLongHeader = 0x78;
constexpr std::size_t kHostFirstPart = 29;
constexpr int kSilenceMs = 2000;
constexpr int kSettleMs = 500;

std::int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A value that already ends in zero gets no second one; an empty value becomes a single zero.
Bytes withTerminator(const Bytes& raw)
{
    Bytes out = raw;
    if (out.empty() || out.back() != 0)
        out.push_back(0);
    return out;
}

std::string textUpToTerminator(const Bytes& raw)
{
    const auto end = std::find(raw.begin(), raw.end(), 0);
    return std::string(raw.begin(), end);
}

} // namespace

// Works lowest bit first from a register of ones and inverts the result, so empty input gives 0.
// Sending and receiving both run it over header, length and data.
std::uint8_t moduleCrc8(const std::uint8_t* data, std::size_t n)
{
    std::uint8_t crc = 0xFF;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint8_t>((crc & 1) ? (crc >> 1) ^ 0xE0 : crc >> 1);
    }
    return static_cast<std::uint8_t>(crc ^ 0xFF);
}

// The same scheme at 16 bits, known as CRC-16/X-25; sendFrame() uses it for the long form.
std::uint16_t moduleCrc16(const std::uint8_t* data, std::size_t n)
{
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 1) ? (crc >> 1) ^ 0x8408 : crc >> 1);
    }
    return static_cast<std::uint16_t>(crc ^ 0xFFFF);
}

std::vector<std::string> SimWlanModule::events() const { return events_; }
bool SimWlanModule::closed() const { return state_ == Closed; }
bool SimWlanModule::sawAck() const { return std::find(events_.begin(), events_.end(), "ack") != events_.end(); }
void SimWlanModule::event(std::string e) { events_.push_back(std::move(e)); }

void SimWlanModule::onEnter(SimLogger&)
{
    state_ = WaitForPort;
    input_.clear();
    sawFast_ = false;
    slowSinceMs_ = -1;
    lastActivityMs_ = nowMs();
    events_ = {"enter"};
}

// Closing a port sets the line back to the rate it was opened over, so the program's reopens at
// 57600 pass through 9600 for a moment. Until the banner is acknowledged the program may still be
// reopening; there the rate must rest at 9600 before it counts as the line given back.
bool SimWlanModule::givenBack(int rate)
{
    // Before 57600 has been seen, 9600 means the port is not switched yet. Any other rate restarts
    // the rest: 300 ms at 9600, a poll at 57600 and 300 ms more do not add up to the 500 needed.
    if (!sawFast_ || rate != 9600) {
        slowSinceMs_ = -1;
        return false;
    }
    if (slowSinceMs_ < 0)
        slowSinceMs_ = nowMs();
    // Once Ready or Closed, the first poll at 9600 is enough.
    const bool settling = state_ == WaitForPort || state_ == WaitForAck;
    return !settling || nowMs() - slowSinceMs_ >= kSettleMs;
}

bool SimWlanModule::onIdle(SimLogger& logger)
{
    const int rate = logger.portBitRate();
    // Taken once per session, so a later reopening at 57600 does not by itself put off the silence
    // limit.
    if (rate == 57600 && !sawFast_) {
        sawFast_ = true;
        lastActivityMs_ = nowMs();
    }
    // Back at 9600 (or silent for long): the logger takes the line back.
    if (givenBack(rate) || nowMs() - lastActivityMs_ > kSilenceMs) {
        event("leave");
        return false;
    }
    if (state_ == WaitForPort && sawFast_ && nowMs() - lastActivityMs_ >= quietMs) {
        // Restarts the silence count as well, which gives the program the full two seconds to
        // acknowledge. With NoBanner the state stays as it is, so this branch comes round again
        // after another quietMs.
        lastActivityMs_ = nowMs();
        if (fault == ModuleFault::NoBanner)
            return true;
        const Bytes data = bannerBytes();
        sendFrame(logger, kBannerHeader, data);
        event("banner");
        state_ = WaitForAck;
    }
    return true;
}

Bytes SimWlanModule::bannerBytes() const
{
    if (!bannerData.empty())
        return bannerData;
    // Ten fixed bytes stand before the text: flags, a zero, three words with the low byte first
    // and two single bytes. The text has no terminator; the frame length ends it.
    Bytes d = {static_cast<std::uint8_t>(fault == ModuleFault::BannerFlagClear ? 0 : bannerFlags), 0};
    for (const std::uint16_t w : {cl, pf, pr}) {
        d.push_back(static_cast<std::uint8_t>(w & 0xFF));
        d.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    d.push_back(v);
    d.push_back(b);
    d.insert(d.end(), bannerText.begin(), bannerText.end());
    return d;
}

void SimWlanModule::sendFrame(SimLogger& logger, std::uint8_t header, const Bytes& data)
{
    Bytes f = {header};
    // The long form has two length bytes and a two-byte check, low byte first. The short form has
    // one length byte, so its data must stay within 255 bytes; three data bytes make a frame of
    // six.
    if (header == kLongHeader) {
        f.push_back(static_cast<std::uint8_t>(data.size() & 0xFF));
        f.push_back(static_cast<std::uint8_t>(data.size() >> 8));
        f.insert(f.end(), data.begin(), data.end());
        const std::uint16_t crc = moduleCrc16(f.data(), f.size());
        f.push_back(static_cast<std::uint8_t>(crc & 0xFF));
        f.push_back(static_cast<std::uint8_t>(crc >> 8));
    } else {
        f.push_back(static_cast<std::uint8_t>(data.size()));
        f.insert(f.end(), data.begin(), data.end());
        f.push_back(moduleCrc8(f.data(), f.size()));
    }
    logger.writeRaw(f);
}

bool SimWlanModule::onBytes(SimLogger& logger, const Bytes& bytes)
{
    lastActivityMs_ = nowMs();
    // Bytes may arrive in pieces, so an incomplete frame waits here for the next call. The loop
    // tests for three bytes first, which makes the length byte readable; an acknowledgement,
    // having no data, is exactly three.
    input_.insert(input_.end(), bytes.begin(), bytes.end());
    // Short frames only come from the program: header, length, data, check.
    while (input_.size() >= 3 && input_.size() >= static_cast<std::size_t>(input_[1]) + 3) {
        const std::size_t total = static_cast<std::size_t>(input_[1]) + 3;
        const Bytes frame(input_.begin(), input_.begin() + static_cast<long>(total));
        // Removed before its check is tested, so a bad frame is dropped whole and reading goes on
        // behind it.
        input_.erase(input_.begin(), input_.begin() + static_cast<long>(total));
        if (moduleCrc8(frame.data(), total - 1) != frame.back()) {
            event("bad check");
            continue;
        }
        const Bytes data(frame.begin() + 2, frame.end() - 1);
        // The state is part of the test: a second acknowledgement, or a request ahead of the
        // first, is noted as unexpected and gets no reply.
        if (frame[0] == kBannerHeader && data.empty() && state_ == WaitForAck) {
            state_ = Ready;
            event("ack");
        } else if (frame[0] == kRequestHeader && !data.empty() && state_ == Ready) {
            request(logger, data);
        } else {
            event("unexpected frame");
        }
    }
    return true;
}

Bytes SimWlanModule::hostAnswer(bool first) const
{
    // A host of 35 characters reads as 29 bytes without a zero, then 6 and a zero. One of exactly
    // 29 leaves a lone zero for the second answer.
    const std::string part = first ? host.substr(0, kHostFirstPart) : (host.size() > kHostFirstPart ? host.substr(kHostFirstPart) : "");
    Bytes out(part.begin(), part.end());
    if (!first || part.size() < kHostFirstPart)
        out.push_back(0);
    return out;
}

void SimWlanModule::request(SimLogger& logger, const Bytes& data)
{
    const int id = data[0];
    const Bytes value(data.begin() + 1, data.end());
    // Writes, the close and unknown ids are answered with the id alone; the reads below replace it
    // with the bare value. onBytes() lets no empty data through, so data[0] exists.
    Bytes out = {static_cast<std::uint8_t>(id)};
    switch (id) {
    case 24: out = Bytes(mac.begin(), mac.end()); break;
    case 41: out = withTerminator(ssid); break;
    case 43: out = withTerminator(key); break;
    case 52: out = hostAnswer(true); break;
    case 53: out = hostAnswer(false); break;
    case 40: ssid = value; break;
    case 42: key = value; break;
    case 50:
        // Kept so that 51 can rebuild the host from it: sending 51 twice replaces the continuation
        // instead of appending it again.
        part1_ = value;
        host = textUpToTerminator(value);
        break;
    case 51:
        // The continuation only follows a first part that filled its 28 characters.
        host = textUpToTerminator(part1_) + textUpToTerminator(value);
        break;
    // The close is still answered; requests after it count as unexpected.
    case 5: state_ = Closed; break;
    default: event("unknown id " + std::to_string(id)); break;
    }
    const bool write = id == 40 || id == 42 || id == 50 || id == 51;
    // An unknown id leaves two events, such as "unknown id 99" and then "read 99".
    event(id == 5 ? std::string("close") : (write ? "write " : "read ") + std::to_string(id));
    answer(logger, out);
}

void SimWlanModule::answer(SimLogger& logger, const Bytes& data)
{
    // Comes before the switch so that it also takes effect for Silent, which returns without
    // sending.
    if (lineLostWithFault && fault != ModuleFault::None)
        logger.refuseOpens();
    switch (fault) {
    // A write has been stored and noted by now; the faults here change the reply, not the
    // settings.
    case ModuleFault::Silent:
        return;
    case ModuleFault::Garbage:
        logger.writeRaw({0x13, 0x37, 0x00, 0x42, 0x99});
        return;
    case ModuleFault::HostileLength: {
        Bytes f = {kLongHeader, 0xD0, 0x07}; // 2000 data bytes announced
        // The 600 bytes include the three in front, so 597 of the announced 2000 arrive, with no
        // check behind them.
        f.resize(600, 0xAA);
        logger.writeRaw(f);
        return;
    }
    case ModuleFault::LongAnswers:
        sendFrame(logger, kLongHeader, data);
        return;
    default:
        break;
    }
    Bytes f = {kRequestHeader, static_cast<std::uint8_t>(data.size())};
    f.insert(f.end(), data.begin(), data.end());
    f.push_back(moduleCrc8(f.data(), f.size()));
    // Flipping bits with a value other than zero makes the check certain to differ from the right
    // one.
    if (fault == ModuleFault::BadCrc)
        f.back() ^= 0x5A;
    // One data byte makes a frame of four, split two and two. The pause holds up the calling
    // thread.
    if (fault == ModuleFault::SplitAnswer && f.size() > 3) {
        const std::size_t half = f.size() / 2;
        logger.writeRaw(Bytes(f.begin(), f.begin() + static_cast<long>(half)));
        std::this_thread::sleep_for(std::chrono::milliseconds(splitPauseMs));
        logger.writeRaw(Bytes(f.begin() + static_cast<long>(half), f.end()));
        return;
    }
    logger.writeRaw(f);
}

} // namespace quvsim
