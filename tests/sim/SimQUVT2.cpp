/*
 * Answers a simulated logger's requests from in-memory state, with install binding the command
 * codes to member functions. Before a request the hook runs catchUp, which moves the device clock,
 * the recorder and the curve values on, so the handlers see current state. Configuration changes
 * go through clear, write, activate and reset: the clear fills staged_, the activate copies it to
 * committed_, and the reset moves that into store, which the reads use. With no section open a
 * write goes straight to store. Protocol slips are noted on the current request with noteCurrent,
 * and a wrong guard also stops the command.
 */
#include "SimQUVT2.h"

#include "SimCurve.h"
#include "comm/ucQuvConstants.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace quvsim {

namespace {

// Service sub 0 compares bytes 3-4 with this value to enter factory mode; 0 there leaves the mode
// again.
constexpr std::uint16_t kFactoryAccessCode = 51672;

// Section of a configuration write: 0 configuration time, 1 task rates and options with the
// record configuration, 2 task and logger names, 3 limits, 4 base level, 5 calibration,
// 6 display level, 7 record mode and times. -1: takes effect at once.
int t2SectionOf(int code, int sub)
{
    // Sub 16, the clock, is absent on purpose of the mapping: it falls to -1 and writeConfig sets
    // rtcNow directly.
    if (code == 4) {
        switch (sub) {
        case 1: return 0;
        case 12: case 13: return 2;
        case 24: return 3;
        case 2: case 17: case 18: return 7;
        default: return -1;
        }
    }
    if (code == 6)
        return (sub == 16 || sub == 17) ? 2 : 1;
    if (code == 8) {
        if (sub >= 2 && sub <= 7) return 4;
        if (sub >= 8 && sub <= 13) return 6;
        if (sub >= 20 && sub <= 22) return 3;
        if (sub >= 32 && sub <= 36) return 5;
        if (sub == 48 || sub == 49) return 1;
    }
    return -1;
}

// Frame bytes count from 1, so byte 3 is index 2. Nothing is checked here: the caller must leave
// room for n bytes, as four from byte 3 do in a six-byte answer.
void putBytes(Bytes& d, int frameByte, const std::uint8_t* src, int n)
{
    std::copy_n(src, n, d.begin() + (frameByte - 1));
}

// Characters beyond the end of the array are dropped. With N = 24 and at = 22, a four-character
// write stores two and ignores the rest.
template <std::size_t N>
void takeChars(std::array<std::uint8_t, N>& dst, int at, const Request& r, int frameByte, int n)
{
    for (int i = 0; i < n && at + i < static_cast<int>(N); ++i)
        dst[static_cast<std::size_t>(at + i)] = r.b(frameByte + i);
}

// Gain and offset of the level a channel shows (display when enabled, else base), as the program
// scales the channel's raw values with them; 1 and 0 where the pattern is no usable number.
struct Scale {
    double gain = 1.0, ofs = 0.0;
};

Scale shownScale(const T2Channel& c)
{
    // Level 0 is the one service subs 32-37 write, 1 is the base level and 2 the display level.
    const T2Level& l = c.level[2].enabled ? c.level[2] : c.level[1];
    const float gain = std::bit_cast<float>(l.gain), ofs = std::bit_cast<float>(l.ofs);
    Scale s;
    // Zero is refused along with NaN and infinity because sampleAt divides by the gain.
    if (std::isfinite(gain) && gain != 0.0f)
        s.gain = gain;
    if (std::isfinite(ofs))
        s.ofs = ofs;
    return s;
}

} // namespace

SimQUVT2::SimQUVT2(SimLogger& logger) : logger_(logger)
{
    store.cfgName.fill(0xFF);
    store.quvName.fill(0xFF);
    intInfo.fill(0xFF);
    // Erased from the start: made inside a request, the memory could take longer than the
    // program waits for the answer (a sanitized build on a loaded machine).
    pages.assign(kPages, std::vector<std::uint8_t>(kPageSize, 0xFF));
    // The copy has to follow the fills above, so that committed_ starts out equal to what is in
    // effect.
    committed_ = store;
    install();
    // The line may outlive this logger, or go first (a test plugs a new one in): the hook asks
    // whether the family is still there and never touches the line on the way out.
    logger_.setBeforeRequest([self = self_] {
        if (SimQUVT2* family = self->load())
            family->catchUp();
    });
}

SimQUVT2::~SimQUVT2()
{
    // The hook holds its own share of self_, so it finds null here and does nothing if the logger
    // outlives this object.
    self_->store(nullptr);
}

// The clock must not be null, as it is read at once. Taking its present reading as the last one
// seen keeps the gap between the old and new clocks' origins out of the device time.
void SimQUVT2::setClock(std::shared_ptr<const SimClock> clock)
{
    std::lock_guard lock(logger_.mutex());
    clock_ = std::move(clock);
    clockSeenMs_ = clock_->nowMs();
}

void SimQUVT2::catchUp()
{
    std::lock_guard lock(logger_.mutex());
    const std::int64_t now = clock_->nowMs();
    // A difference means rtcNow was written since the last run, so the device time restarts at
    // that full second. Writing the second it already shows goes unnoticed and keeps the running
    // milliseconds.
    if (rtcNow != rtcSeen_)
        deviceMs_ = std::int64_t{rtcNow} * 1000; // set by a request or a test since
    // Milliseconds are carried on so that short gaps add up: from 10,400 ms, a request 700 ms
    // later gives 11,100 ms, and rtcNow shows 11 with 100 ms kept.
    deviceMs_ += now - clockSeenMs_;
    clockSeenMs_ = now;
    rtcNow = static_cast<std::uint32_t>(deviceMs_ / 1000);
    rtcSeen_ = rtcNow;
    // The recorder comes after the clock update because it advances to the new device time.
    recorder_.advanceTo(nowTicks());
    if (curve)
        followCurve();
}

std::int64_t SimQUVT2::nowTicks() const
{
    // Multiplying before dividing keeps the part below a second: at 100 ticks per second, 1,234 ms
    // gives 123 ticks.
    return deviceMs_ * ticksPerSecond() / 1000;
}

// Gives the raw count a recording holds for a channel at a tick, from the curve if one is set,
// else by working back from the live value. Without a curve, ch must be a valid index, since it is
// not checked.
MemSample SimQUVT2::sampleAt(int ch, std::int64_t ticks) const
{
    MemSample s;
    s.channel = ch;
    s.timeNs = memTicksToNs(ticks);
    if (curve) {
        // Curve counts are raw already, so no scale is applied; followCurve scales the same counts
        // for the live value.
        s.raw = curveCounts(ch, static_cast<double>(ticks) / ticksPerSecond());
        return s;
    }
    // The raw value that scales to the channel's constant live value.
    const T2Channel& c = store.channels[static_cast<std::size_t>(ch)];
    const Scale k = shownScale(c);
    const double v = std::bit_cast<float>(c.measValue);
    // Inverts value = gain * raw + offset: a live value of 25 with gain 0.5 and offset 10 gives
    // 30. A value that is NaN or infinite gives 0.
    const double raw = std::isfinite(v) ? std::round((v - k.ofs) / k.gain) : 0.0;
    // The clamp must precede the cast, as a double outside the 16-bit range cannot be converted to
    // it.
    s.raw = static_cast<std::int16_t>(std::clamp(raw, -32768.0, 32767.0));
    return s;
}

// Overwrites the live value of the channels with the scaled curve, so a value set by hand does not
// last while a curve is set. Time is taken from ticks, as in sampleAt, so live and recorded values
// at one tick come from the same point of the curve.
void SimQUVT2::followCurve()
{
    const double seconds = static_cast<double>(nowTicks()) / ticksPerSecond();
    for (std::size_t ch = 0; ch < store.channels.size(); ++ch) {
        T2Channel& c = store.channels[ch];
        const Scale k = shownScale(c);
        c.measValue = floatBits(static_cast<float>(k.gain * curveCounts(static_cast<int>(ch), seconds) + k.ofs));
    }
}

void SimQUVT2::startRecording()
{
    recorder_.start(nowTicks());
}

// Handlers ask through this virtual function rather than t2SectionOf, so a derived family can
// number its sections differently.
int SimQUVT2::sectionOf(int code, int sub) const
{
    return t2SectionOf(code, sub);
}

// Checks a channel number from a request. On a bad one it leaves a note and returns null, and the
// callers then send their plain answer without touching a channel.
T2Channel* SimQUVT2::channel(T2Store& s, int ch)
{
    if (ch < 0 || ch >= static_cast<int>(s.channels.size())) {
        logger_.noteCurrent("no such channel");
        return nullptr;
    }
    return &s.channels[static_cast<std::size_t>(ch)];
}

T2Task* SimQUVT2::task(T2Store& s, int t)
{
    if (t < 0 || t >= static_cast<int>(s.tasks.size())) {
        logger_.noteCurrent("no such task");
        return nullptr;
    }
    return &s.tasks[static_cast<std::size_t>(t)];
}

// Chooses where a write lands. What counts is whether some section is open, not whether this one
// is: a write to a closed section is noted but still goes to staged_ while another is open, and to
// store when none is.
T2Store& SimQUVT2::staged(int section)
{
    if (section >= 0 && !open_.count(section))
        logger_.noteCurrent("write outside section " + std::to_string(section));
    return open_.empty() ? store : staged_;
}

void SimQUVT2::install()
{
    // One function serves both read codes and tells them apart with r.code().
    for (int code : {1, 3})
        logger_.setHandler(static_cast<std::uint8_t>(code), SimLogger::kAnySub, [this](const Request& r) { return readCommand(r); });
    // The class query stays with the common table.
    logger_.setHandler(2, SimLogger::kAnySub, [this](const Request& r) { return control(r); });
    logger_.setHandler(4, SimLogger::kAnySub, [this](const Request& r) { return writeConfig(r); });
    logger_.setHandler(5, SimLogger::kAnySub, [this](const Request& r) { return readTask(r); });
    logger_.setHandler(6, SimLogger::kAnySub, [this](const Request& r) { return writeTask(r); });
    logger_.setHandler(7, SimLogger::kAnySub, [this](const Request& r) { return readChannel(r); });
    logger_.setHandler(8, SimLogger::kAnySub, [this](const Request& r) { return writeChannel(r); });
    logger_.setHandler(10, SimLogger::kAnySub, [this](const Request& r) { return memoryControl(r); });
    logger_.setHandler(11, SimLogger::kAnySub, [this](const Request& r) { return readPage(r); });
    logger_.setHandler(15, SimLogger::kAnySub, [this](const Request& r) { return service(r); });
}

Answer SimQUVT2::readCommand(const Request& r)
{
    Bytes d = data6();
    const int sub = r.sub();
    if (r.code() == 1) {
        switch (sub) {
        case 4:
            // Byte 2 picks the answer: 2 asks for accu, other values for the three configuration
            // words.
            if (r.b(2) == 2) {
                setLe16(d, 1, accu);
            } else {
                setLe16(d, 1, intCfg);
                setLe16(d, 3, intCfg1);
                setLe16(d, 5, intCfg2);
            }
            return d;
        // The state word goes out high byte first, unlike the other 16-bit values of these
        // answers.
        case 16: setLe16(d, 1, error); set(d, 3, recError); setBe16(d, 5, state); return d;
        case 20: set(d, 1, sdCard); set(d, 2, sdCtrl); setLe16(d, 3, sdClass); setLe16(d, 5, sdInfo); return d;
        case 21: setLe32(d, 1, sdLoggerSn); setLe16(d, 5, sdLoggerClass); return d;
        case 32: set(d, 1, recCtrl); set(d, 2, recCap); setLe16(d, 3, recPage); setLe16(d, 5, recPos); return d;
        case 33: setLe16(d, 1, startPage); setLe16(d, 3, stopPage); return d;
        case 48:
            // The channel number is in byte 3 here, whereas the channel commands carry it in byte
            // 2.
            if (auto* c = channel(store, r.b(3))) {
                set(d, 1, c->measStat);
                setLe32(d, 3, c->measValue);
            }
            return d;
        case 64:
            // Reads a window of six bytes starting at the offset in byte 2. Places past the end
            // read 0xFF: offset 60 gives bytes 60-63 and two fillers.
            for (int i = 0; i < 6; ++i)
                set(d, 1 + i, r.b(2) + i < 64 ? intInfo[static_cast<std::size_t>(r.b(2) + i)] : 0xFF);
            return d;
        default:
            logger_.noteCurrent("unknown request");
            return d;
        }
    }
    // What remains is code 3, the configuration reads. They look at store, so staged or activated
    // changes stay invisible until the reset.
    switch (sub) {
    case 1: setLe32(d, 3, store.cfgTime); return d;
    case 2: set(d, 2, store.startMode); set(d, 3, store.stopMode); setLe16(d, 5, store.recordOptions); return d;
    case 12:
    case 13: {
        const auto& names = sub == 12 ? store.cfgName : store.quvName;
        // A read returns six characters while a write takes four, so 24 characters need four reads
        // or six writes.
        for (int i = 0; i < 6; ++i)
            set(d, 1 + i, r.b(2) + i < 24 ? names[static_cast<std::size_t>(r.b(2) + i)] : 0xFF);
        return d;
    }
    case 16: setLe32(d, 3, rtcNow); return d;
    case 17: setLe32(d, 3, store.rtcStart); return d;
    case 18: setLe32(d, 3, store.rtcStop); return d;
    case 24: setLe16(d, 3, store.limitCfg); return d;
    default: logger_.noteCurrent("unknown request"); return d;
    }
}

Answer SimQUVT2::control(const Request& r)
{
    Bytes d = data6();
    switch (r.sub()) {
    case 0: set(d, 1, missionRes); return d;
    case 6: tasksMask = r.le16At(3); return d;
    // A startRes other than 0 makes the simulated logger report that result and start nothing.
    case 8:
        set(d, 2, startRes);
        if (startRes == 0)
            startRecording();
        return d;
    case 9:
        recorder_.stop();
        // Clears the two lowest bits and leaves the others, so 0x83 becomes 0x80.
        recCtrl &= static_cast<std::uint8_t>(~3);
        return d;
    // Activates a section. A section that was not cleared first is noted, yet the commit goes
    // ahead.
    case 16: {
        const int s = r.b(2);
        if (!open_.count(s))
            logger_.noteCurrent("activate without clear");
        // The whole staged store is copied, so writes made so far to other open sections go along
        // with this one.
        committed_ = staged_;
        commitSettings(s);
        // From here until the reset, a new clear builds on committed_ instead of store, which
        // keeps this section's changes.
        pendingCommit_ = true;
        open_.erase(s);
        activated.push_back(s);
        return d;
    }
    case 17:
        // Just the first clear makes a fresh copy. Copying again while a section is open would
        // throw away the writes already staged in it.
        if (open_.empty()) {
            // With no commit waiting, committed_ may be older than store, because writes with no
            // section open go straight there; it is brought level before staging.
            if (!pendingCommit_)
                committed_ = store;
            staged_ = committed_;
            stageSettings();
        }
        open_.insert(r.b(2));
        // A clear erases what its section holds: the name store reads as blanks until written,
        // so a shorter name leaves no tail of the one before.
        if (r.b(2) == sectionOf(4, 13))
            staged_.quvName.fill(' ');
        return d;
    case 20:
        if (r.b(2) != 1)
            logger_.noteCurrent("refresh without flag");
        // The refresh puts activated limits, with the limit configuration word, in effect
        // without a reset.
        store.limitCfg = committed_.limitCfg;
        // Four limit fields per channel are taken over, up to the shorter of the two lists. Other
        // activated changes still wait for the reset, so pendingCommit_ is left alone.
        for (std::size_t i = 0; i < store.channels.size() && i < committed_.channels.size(); ++i) {
            T2Channel& c = store.channels[i];
            const T2Channel& from = committed_.channels[i];
            c.limitCtrl = from.limitCtrl;
            c.limitCtrl2 = from.limitCtrl2;
            c.limitL1 = from.limitL1;
            c.limitL2 = from.limitL2;
        }
        return d;
    case 32:
        return std::nullopt; // the common table has switched the rate already
    case 128:
        // A wrong guard returns no data and changes nothing: the pending commit stays pending and
        // the reset is not counted.
        if (r.le16At(3) != quv::firmware::kResetGuard) {
            logger_.noteCurrent("wrong reset guard");
            return std::nullopt;
        }
        // The commit replaces the whole store, not merely the activated sections. applySettings
        // follows it so that a derived family can bring its own settings into effect at the same
        // moment.
        if (pendingCommit_) {
            store = committed_;
            applySettings();
        }
        pendingCommit_ = false;
        ++resets;
        return std::nullopt;
    default: logger_.noteCurrent("unknown request"); return d;
    }
}

Answer SimQUVT2::writeConfig(const Request& r)
{
    Bytes d = data6();
    // The section decides the target before the command is looked at, so a write outside its
    // section is noted for the cases below without their own checks.
    T2Store& s = staged(sectionOf(4, r.sub()));
    switch (r.sub()) {
    case 1: s.cfgTime = r.le32At(3); break;
    case 2:
        s.startMode = r.b(2);
        s.stopMode = r.b(3);
        s.recordOptions = r.le16At(5);
        set(d, 1, recordModeRes);
        // The result is reported in byte 1, but the modes and options are stored whatever it says.
        break;
    case 12: takeChars(s.cfgName, r.b(2), r, 3, 4); break;
    case 13: takeChars(s.quvName, r.b(2), r, 3, 4); break;
    // The clock is not staged. The next catchUp sees that rtcNow differs from the value it left
    // and moves the device time there.
    case 16: rtcNow = r.le32At(3); break;
    case 17: s.rtcStart = r.le32At(3); break;
    case 18: s.rtcStop = r.le32At(3); break;
    case 24: s.limitCfg = r.le16At(3); break;
    default: logger_.noteCurrent("unknown request"); break;
    }
    return d;
}

Answer SimQUVT2::readTask(const Request& r)
{
    Bytes d = data6();
    // The count needs no task number, so it is answered before byte 2 is checked.
    if (r.sub() == 0) {
        set(d, 1, static_cast<std::uint8_t>(store.tasks.size()));
        return d;
    }
    const T2Task* t = task(store, r.b(2));
    if (!t)
        return d;
    switch (r.sub()) {
    case 1: setLe16(d, 1, t->id); setLe16(d, 3, t->cfg); set(d, 5, t->channelBase); set(d, 6, t->channelCount); break;
    case 2: setLe16(d, 1, t->config); setLe32(d, 3, t->rate); break;
    case 3: setLe32(d, 3, t->rateMin); break;
    case 4: setLe32(d, 3, t->pretime); break;
    case 5: setLe32(d, 3, t->options); break;
    // Names travel in two halves of four characters, in bytes 3-6 of subs 16 and 17, for reading
    // and writing alike.
    case 16: putBytes(d, 3, t->name.data(), 4); break;
    case 17: putBytes(d, 3, t->name.data() + 4, 4); break;
    default: logger_.noteCurrent("unknown request"); break;
    }
    return d;
}

Answer SimQUVT2::writeTask(const Request& r)
{
    // The same task lookup serves the staged store or the one in effect, so the range check is
    // that of the store actually written.
    T2Task* t = task(staged(sectionOf(6, r.sub())), r.b(2));
    if (!t)
        return data6();
    switch (r.sub()) {
    case 2: t->rate = r.le32At(3); break;
    case 4: t->pretime = r.le32At(3); break;
    case 5: t->options = r.le32At(3); break;
    case 16: takeChars(t->name, 0, r, 3, 4); break;
    case 17: takeChars(t->name, 4, r, 3, 4); break;
    default: logger_.noteCurrent("unknown request"); break;
    }
    return data6();
}

Answer SimQUVT2::readChannel(const Request& r)
{
    Bytes d = data6();
    if (r.sub() == 0) {
        set(d, 1, static_cast<std::uint8_t>(store.channels.size()));
        return d;
    }
    const T2Channel* c = channel(store, r.b(2));
    if (!c)
        return d;
    const int sub = r.sub();
    // Subs 2-5 describe the channel as shown: the display level when enabled, else the base level.
    const T2Level& shown = c->level[2].enabled ? c->level[2] : c->level[1];
    // Subs 2-17 form groups of four: name, unit, gain and offset. 2-5 are the shown level, 6-9
    // level 0, 10-13 level 1 and 14-17 level 2. Sub 11 gives level (11 - 6) / 4 = 1 and item (11 -
    // 2) % 4 = 1, the base level's unit.
    if (sub >= 2 && sub <= 17) {
        const T2Level& l = sub <= 5 ? shown : c->level[static_cast<std::size_t>((sub - 6) / 4)];
        switch ((sub - 2) % 4) {
        case 0: putBytes(d, 1, l.name.data(), 6); return d;
        case 1: putBytes(d, 1, l.unit.data(), 6); return d;
        // Bytes 1-2 hold the level's id, except for sub 4, where the channel's control word takes
        // its place.
        case 2:
            setLe16(d, 1, sub == 4 ? c->ctrlWord : l.id);
            setLe32(d, 3, l.gain);
            return d;
        // For the base and display levels (subs 13 and 17) bit 7 of the format byte is set when
        // the level is disabled; subs 5 and 9 return the bare format.
        default:
            set(d, 1, sub == 13 || sub == 17 ? static_cast<std::uint8_t>(l.format | (l.enabled ? 0 : 0x80)) : l.format);
            set(d, 2, l.cfg);
            setLe32(d, 3, l.ofs);
            return d;
        }
    }
    // Reads and writes are not numbered alike here: reading 21 returns the limit control bytes
    // with the first limit, while writing needs 20 for the bytes and 21 for the limit.
    switch (sub) {
    case 21: set(d, 1, c->limitCtrl); set(d, 2, c->limitCtrl2); setLe32(d, 3, c->limitL1); break;
    case 22: setLe32(d, 3, c->limitL2); break;
    case 32: set(d, 1, c->calFlag); setLe32(d, 3, c->calP1S); break;
    case 33: setLe32(d, 3, c->calP1I); break;
    case 34: setLe32(d, 3, c->calP2S); break;
    case 35: setLe32(d, 3, c->calP2I); break;
    case 48: set(d, 1, c->recCfg); set(d, 2, c->recMask); setLe16(d, 3, c->rateL); setLe16(d, 5, c->rateH); break;
    default: logger_.noteCurrent("unknown request"); break;
    }
    return d;
}

Answer SimQUVT2::writeChannel(const Request& r)
{
    const int sub = r.sub();
    T2Channel* c = channel(staged(sectionOf(8, sub)), r.b(2));
    if (!c)
        return data6();
    // Writes run in groups of six because text arrives three characters at a time: 2-7 for the
    // base level, 8-13 for the display level. Sub 12 gives (12 - 2) % 6 = 4, the display level's
    // gain. Level 0 cannot be reached from here, only through service.
    if (sub >= 2 && sub <= 13) {
        T2Level& l = c->level[sub <= 7 ? 1 : 2];
        switch ((sub - 2) % 6) {
        // Bit 7 set disables the level and the low seven bits are its format, so 0x82 stores
        // format 2, disabled. This mirrors what readChannel returns in subs 13 and 17.
        case 0: l.format = r.b(3) & 0x7F; l.enabled = !(r.b(3) & 0x80); takeChars(l.name, 0, r, 4, 3); break;
        case 1: l.cfg = r.b(3); takeChars(l.name, 3, r, 4, 3); break;
        case 2: takeChars(l.unit, 0, r, 4, 3); break;
        case 3: takeChars(l.unit, 3, r, 4, 3); break;
        case 4: l.gain = r.le32At(3); break;
        default: l.ofs = r.le32At(3); break;
        }
        return data6();
    }
    switch (sub) {
    case 20: c->limitCtrl = r.b(3); c->limitCtrl2 = r.b(4); break;
    case 21: c->limitL1 = r.le32At(3); break;
    case 22: c->limitL2 = r.le32At(3); break;
    case 32: c->calP1S = r.le32At(3); break;
    case 33: c->calP1I = r.le32At(3); break;
    case 34: c->calP2S = r.le32At(3); break;
    // Subs 35 and 36 store the same calibration value and differ in the flag they leave, 0x80 or
    // 1, which reading sub 32 returns.
    case 35: c->calP2I = r.le32At(3); c->calFlag = 0x80; break;
    case 36: c->calP2I = r.le32At(3); c->calFlag = 1; break;
    case 48: c->recCfg = r.b(3); c->recMask = r.b(4); break;
    case 49: c->rateL = r.le16At(3); c->rateH = r.le16At(5); break;
    default: logger_.noteCurrent("unknown request"); break;
    }
    return data6();
}

Answer SimQUVT2::memoryControl(const Request& r)
{
    Bytes d = data6();
    switch (r.sub()) {
    case 1: awake_ = true; return d;
    case 2: awake_ = false; return d;
    // Each poll reports the state first and then counts down. With busyPolls at 2, two polls after
    // an erase answer 0x00 and the third 0x80.
    case 3:
        set(d, 1, busyLeft_ > 0 ? 0x00 : 0x80);
        busyLeft_ = std::max(0, busyLeft_ - 1);
        return d;
    case 5: set(d, 1, formatType); return d;
    case 6: {
        // Without the guard nothing is erased and the memory does not turn busy.
        if (r.le16At(5) != quv::firmware::kEraseGuard) {
            logger_.noteCurrent("wrong erase guard");
            return d;
        }
        // An erase while asleep is noted but still carried out.
        if (!awake_)
            logger_.noteCurrent("erase while asleep");
        if (pages.empty())
            pages.assign(kPages, std::vector<std::uint8_t>(kPageSize, 0xFF));
        // Byte 2 sets the extent: 0 a block, 1 a group of 256 pages, other values the whole
        // memory.
        int first = 0, count = kPages;
        if (r.b(2) == 0) {
            // Block size follows the format type: block 5 is pages 10-11 with type 1 and pages
            // 40-47 otherwise.
            const int perBlock = formatType == 1 ? 2 : 8;
            first = r.le16At(3) * perBlock;
            count = perBlock;
        } else if (r.b(2) == 1) {
            first = r.le16At(3) * 256;
            count = 256;
        }
        // The upper bound cuts an erase that runs past the memory, and one that starts beyond it
        // touches no page.
        for (int p = first; p < std::min(kPages, first + count); ++p)
            std::fill(pages[static_cast<std::size_t>(p)].begin(), pages[static_cast<std::size_t>(p)].end(), 0xFF);
        busyLeft_ = busyPolls;
        return d;
    }
    default: logger_.noteCurrent("unknown request"); return d;
    }
}

Answer SimQUVT2::readPage(const Request& r)
{
    return pageAnswer(r, r.b(2) == 1);
}

// n bytes (LH16 b5-6) of the page in b3-4, or of the RAM page.
Bytes SimQUVT2::pageAnswer(const Request& r, bool ram)
{
    // The answer is as long as the request asks, not six bytes. Starting from 0xFF makes whatever
    // the page does not cover, or a page out of range, read as erased.
    const int n = r.le16At(5);
    Bytes out(static_cast<std::size_t>(n), 0xFF);
    if (ram) {
        std::copy_n(ramPage.begin(), std::min<std::size_t>(ramPage.size(), out.size()), out.begin());
        return out;
    }
    const int page = r.le16At(3);
    if (page >= kPages) {
        logger_.noteCurrent("no such page");
        return out;
    }
    // An empty page store also reads as erased, and memoryControl rebuilds it on the next erase.
    if (!pages.empty())
        std::copy_n(pages[static_cast<std::size_t>(page)].begin(), std::min<int>(n, kPageSize), out.begin());
    return out;
}

Answer SimQUVT2::service(const Request& r)
{
    Bytes d = data6();
    const int sub = r.sub();
    // Handled before the mode check below, since this is the command that opens factory mode. A
    // wrong code is noted and leaves the mode as it was.
    if (sub == 0) {
        const auto code = r.le16At(3);
        if (code == kFactoryAccessCode)
            factoryMode_ = true;
        else if (code == 0)
            factoryMode_ = false;
        else
            logger_.noteCurrent("wrong access code");
        return d;
    }
    if (!factoryMode_) {
        logger_.noteCurrent("not in factory mode");
        return d;
    }
    // These three subs need the service guard as well as factory mode; past both checks they are
    // accepted without changing anything.
    const bool guarded = sub == 6 || sub == 7 || sub == 10;
    if (guarded && r.le16At(3) != quv::firmware::kServiceGuard) {
        logger_.noteCurrent("wrong service guard");
        return d;
    }
    // This is a copy, so a change takes effect only when it is handed back with setPersona.
    Persona p = logger_.persona();
    switch (sub) {
    case 5: p.serial = r.le32At(3); logger_.setPersona(p); return d;
    case 6: case 7: case 10: return d;
    case 8: setLe16(d, 3, moduleCfg); return d;
    case 9: moduleCfg = r.le16At(3); return d;
    case 11: p.appId = r.le16At(3); logger_.setPersona(p); return d;
    case 12:
        // Writes four bytes from the offset in byte 2 and stops at the end of the 64: offset 62
        // stores two.
        for (int i = 0; i < 4 && r.b(2) + i < 64; ++i)
            intInfo[static_cast<std::size_t>(r.b(2) + i)] = r.b(3 + i);
        return d;
    case 16:
    case 17: {
        // Byte 2 is split for subs 16 and 17: the low half is the task, the high half the part.
        // 0x31 means task 1, part 3, the first half of its factory name. Service writes go
        // straight to store, with no section or reset.
        T2Task* t = task(store, r.b(2) & 0x0F);
        if (!t)
            return d;
        const int part = r.b(2) >> 4;
        if (sub == 16) {
            switch (part) {
            case 0: set(d, 3, t->allTaskNo); set(d, 4, t->slotMask); setLe16(d, 5, t->config1); break;
            case 1: setLe16(d, 3, t->config2); setLe16(d, 5, t->pinEIF); break;
            case 2: setLe16(d, 3, t->pinADC); setLe16(d, 5, t->pinSD); break;
            case 3: putBytes(d, 3, t->factoryName.data(), 4); break;
            case 4: putBytes(d, 3, t->factoryName.data() + 4, 4); break;
            default: logger_.noteCurrent("unknown part"); break;
            }
            return d;
        }
        switch (part) {
        case 0: t->allTaskNo = r.b(3); t->slotMask = r.b(4); t->config1 = r.le16At(5); break;
        case 1: t->config2 = r.le16At(3); t->pinEIF = r.le16At(5); break;
        case 2: t->pinADC = r.le16At(3); t->pinSD = r.le16At(5); break;
        case 3: takeChars(t->factoryName, 0, r, 3, 4); break;
        case 4: takeChars(t->factoryName, 4, r, 3, 4); break;
        default: logger_.noteCurrent("unknown part"); break;
        }
        return d;
    }
    case 18:
        // Here byte 2 is the plain task number again, without a part in its high half.
        if (const T2Task* t = task(store, r.b(2)))
            set(d, 3, t->disabledAllTaskNo);
        return d;
    case 19:
        if (T2Task* t = task(store, r.b(2)))
            t->disabledAllTaskNo = r.b(3);
        return d;
    case 20: set(d, 1, allTasks); set(d, 2, registeredTasks); set(d, 3, registeredTasksMax); set(d, 4, disabledTasksMax); return d;
    case 21:
        if (const T2Task* t = task(store, r.b(2))) {
            setLe16(d, 1, t->id); setLe16(d, 3, t->cfg); set(d, 5, t->channelBase); set(d, 6, t->channelCount);
        }
        return d;
    default:
        break;
    }
    if (sub >= 32 && sub <= 37) {
        T2Channel* c = channel(store, r.b(2));
        if (!c)
            return d;
        // Writes level 0 in the six steps writeChannel uses for the other levels, but the format
        // keeps three bits and the enabled flag is not touched.
        T2Level& l = c->level[0];
        switch (sub) {
        case 32: l.format = r.b(3) & 0x07; takeChars(l.name, 0, r, 4, 3); break;
        case 33: l.cfg = r.b(3); takeChars(l.name, 3, r, 4, 3); break;
        case 34: takeChars(l.unit, 0, r, 4, 3); break;
        case 35: takeChars(l.unit, 3, r, 4, 3); break;
        case 36: l.gain = r.le32At(3); break;
        default: l.ofs = r.le32At(3); break;
        }
        return d;
    }
    logger_.noteCurrent("unknown request");
    return d;
}

} // namespace quvsim
