/*
 * Answers the requests of one logger family on top of the SimQUVT2 base: identity, control,
 * configuration, channel and page reads. The constructor puts one handler per command code into
 * the logger's table; each handler switches on the sub-command, fills six data bytes and leaves
 * the sub-commands it doesn't know to the base class. Configuration exists three times, as live,
 * staged and committed settings. A write inside an open bracket changes the staged copy,
 * committing moves it to the committed copy and applying makes that live, while reads show the
 * live values. Handlers run with the simulator's lock held, so they take none themselves.
 */
#include "SimQUVN4.h"

#include "SimCurve.h"
#include "t2_brackets.h"

#include <algorithm>

namespace quvsim {

namespace {

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
std::int64_t daysFromCivil(int y, int m, int d)
{
    // The year is counted from March, so the leap day falls at its end and month lengths follow
    // one formula. For 2000-01-01, y becomes 1999, era 4, yoe 399, doy 306 and doe 146037, which
    // gives 4 * 146097 + 146037 - 719468 = 10957.
    y -= m <= 2;
    // Division in C++ truncates toward zero; the shift by 399 makes it round down for negative
    // years, which keeps yoe within 0 to 399.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}

// Undoes daysFromCivil through the same March-based year. For 10957, z becomes 730425, era 4, doe
// 146037, yoe 399, doy 306 and mp 10, which comes out as 1 January 2000.
void civilFromDays(std::int64_t z, int& y, int& m, int& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = static_cast<int>(z - era * 146097);
    // Takes out the leap days before dividing by 365; without these corrections the last days of
    // some years would land in the next one.
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    // January and February belong to the previous March-based year, so they get one year added
    // back.
    y = static_cast<int>(yoe + era * 400) + (m <= 2);
}

// The logger's clock counts seconds from the start of 2000; this offset of 10957 days links it to
// the 1970-based day numbers above.
const std::int64_t kDays2000 = daysFromCivil(2000, 1, 1);

} // namespace

// The persona is replaced only while it still has the default class 0x6601, so one chosen by a
// test with another class survives. The handlers capture this object, which must therefore be
// alive whenever the logger answers a request. They are registered for any sub-command, and a
// handler set for an exact (code, sub) pair still wins over them.
SimQUVN4::SimQUVN4(SimLogger& logger) : SimQUVT2(logger)
{
    Persona p = logger.persona();
    if (p.classId == 0x6601) {
        p.classId = 0x6617;
        p.version = 0x0218;
        p.versionPc = 0x021A;
        logger.setPersona(p);
    }
    // All three copies start out equal, so a commit or apply before any write changes nothing.
    n4Staged_ = n4Committed_ = n4;
    logger_.setHandler(1, SimLogger::kAnySub, [this](const Request& r) { return identity(r); });
    logger_.setHandler(2, SimLogger::kAnySub, [this](const Request& r) { return controlN4(r); });
    logger_.setHandler(3, SimLogger::kAnySub, [this](const Request& r) { return readConfigN4(r); });
    logger_.setHandler(4, SimLogger::kAnySub, [this](const Request& r) { return writeConfigN4(r); });
    logger_.setHandler(7, SimLogger::kAnySub, [this](const Request& r) { return readChannelN4(r); });
    logger_.setHandler(11, SimLogger::kAnySub, [this](const Request& r) { return readPageN4(r); });
}

// Control sub-command 48 lends the logger a pointer to wlanModule; it is taken back here, before
// the module goes away with this object.
SimQUVN4::~SimQUVN4()
{
    logger_.enterTransparent(nullptr);
}

// The value itself, of which a page keeps the upper three bytes.
MemSample SimQUVN4::sampleAt(int ch, std::int64_t ticks) const
{
    MemSample s;
    s.channel = ch;
    s.timeNs = memTicksToNsN4(ticks);
    // With a curve, the value is computed from the tick alone and the stored channels aren't
    // touched. Without one, ch indexes store.channels unchecked, so it has to be an existing
    // channel.
    const std::uint32_t bits = curve ? floatBits(curveValue(ch, static_cast<double>(ticks) / ticksPerSecond()))
                                     : store.channels[static_cast<std::size_t>(ch)].measValue;
    // Drops the lowest byte as a page does: 0x41A3D70A becomes 0x41A3D700. A live value from
    // followCurve keeps all 32 bits, so the two can differ in that byte for the same moment.
    s.bits = bits & 0xFFFFFF00u;
    return s;
}

// Overwrites measValue of every channel with the curve at the current tick, so a value a test has
// set by hand lasts only until the next call.
void SimQUVN4::followCurve()
{
    const double seconds = static_cast<double>(nowTicks()) / ticksPerSecond();
    for (std::size_t ch = 0; ch < store.channels.size(); ++ch)
        store.channels[ch].measValue = floatBits(curveValue(static_cast<int>(ch), seconds));
}

int SimQUVN4::sectionOf(int code, int sub) const
{
    return n4SectionOfWrite(code, sub);
}

void SimQUVN4::stageSettings()
{
    // While a commit is waiting to be applied, n4Committed_ holds settings that aren't live yet.
    // Refreshing it from n4 then would lose them, so a new bracket builds on the waiting values
    // instead.
    if (!pendingCommit_)
        n4Committed_ = n4;
    n4Staged_ = n4Committed_;
}

// The radio module settings take effect when their section is activated, without a reset.
void SimQUVN4::commitSettings(int section)
{
    // The whole staged copy is committed, whatever the section; it becomes live only in
    // applySettings.
    n4Committed_ = n4Staged_;
    if (section != 7)
        return;
    // Copies the radio fields one by one, because assigning the whole struct would also make other
    // staged sections live too early. A new radio setting has to be added to this list to take
    // effect on activation.
    const N4Settings& s = n4Staged_;
    n4.bleCfg = s.bleCfg;
    n4.bleWeekdays = s.bleWeekdays;
    n4.bleFrom = s.bleFrom;
    n4.bleTo = s.bleTo;
    n4.blePassword = s.blePassword;
    n4.wlanCfg = s.wlanCfg;
    n4.wlanWeekdays = s.wlanWeekdays;
    n4.wlanFrom = s.wlanFrom;
    n4.wlanTo = s.wlanTo;
    n4.wlanFrom2 = s.wlanFrom2;
    n4.wlanTo2 = s.wlanTo2;
}
void SimQUVN4::applySettings() { n4 = n4Committed_; }

// Gives the settings a write should change. With no bracket open these are the live ones, so the
// write takes effect at once; otherwise the staged ones, even when the open bracket belongs to
// another section, in which case only a note is made.
N4Settings& SimQUVN4::stagedSettings(int section)
{
    staged(section); // notes a write outside its bracket
    return open_.empty() ? n4 : n4Staged_;
}

// --- clock forms ------------------------------------------------------------------------------

// Calendar fields b1 s, b2 min, b3 h, b4 day-1, b5 month-1, b6 year-2000 for older firmware;
// device seconds in b3..b6 otherwise.
Bytes SimQUVN4::timeAnswer(std::uint32_t seconds) const
{
    Bytes d = data6();
    // 0xFFFFFFFF goes out unchanged in either clock form; as a calendar date it would turn into an
    // ordinary day in 2136.
    if (utcClock || seconds == 0xFFFFFFFF) {
        setLe32(d, 3, seconds);
        return d;
    }
    // Day and month are sent zero-based. For 2682061 seconds, 31 days and 3661 seconds after the
    // start of 2000, b1 to b6 are 1, 1, 1, 0, 1, 0: 1 February 2000, 01:01:01.
    int y = 0, m = 0, day = 0;
    civilFromDays(kDays2000 + seconds / 86400, y, m, day);
    const std::uint32_t inDay = seconds % 86400;
    set(d, 1, static_cast<std::uint8_t>(inDay % 60));
    set(d, 2, static_cast<std::uint8_t>(inDay / 60 % 60));
    set(d, 3, static_cast<std::uint8_t>(inDay / 3600));
    set(d, 4, static_cast<std::uint8_t>(day - 1));
    set(d, 5, static_cast<std::uint8_t>(m - 1));
    set(d, 6, static_cast<std::uint8_t>(y - 2000));
    return d;
}

// Packed: b2 min, b3 hour | sec bits 0-2 << 5, b4 day-1 | sec bits 3-5 << 5, b5 month-1, b6 year-2000.
std::uint32_t SimQUVN4::timeFromRequest(const Request& r, bool withSeconds) const
{
    // Device seconds need no unpacking, and withSeconds has no effect on them.
    if (utcClock)
        return r.le32At(3);
    // The six bits of the seconds are split over the spare top bits of hour and day. For 13:00:45
    // on the first of a month, b3 is 0xAD and b4 is 0xA0; both give 5 when shifted, and 5 | 5 << 3
    // is 45.
    const int sec = withSeconds ? ((r.b(3) >> 5) | ((r.b(4) >> 5) << 3)) : 0;
    // The masks with 0x1F remove the seconds bits even when the seconds aren't wanted. days is 64
    // bits wide, so the product in the next statement can't overflow an int for dates after 2068.
    const std::int64_t days = daysFromCivil(2000 + r.b(6), r.b(5) + 1, (r.b(4) & 0x1F) + 1) - kDays2000;
    return static_cast<std::uint32_t>(days * 86400 + (r.b(3) & 0x1F) * 3600 + r.b(2) * 60 + sec);
}

// --- code 1 -----------------------------------------------------------------------------------

Answer SimQUVN4::identity(const Request& r)
{
    Bytes d = data6();
    switch (r.sub()) {
    case 4: setLe16(d, 1, modulCfg); setLe16(d, 3, accuCapacity); return d;
    // The state word is big-endian, unlike the other words of this command.
    case 16: set(d, 3, recError); set(d, 4, taError); setBe16(d, 5, state); return d;
    case 48:
        if (r.b(2) == 1) {
            for (int i = 0; i < 3; ++i) {
                // b3 to b5 each name a channel, answered in the same order as words at b1, b3 and
                // b5. A channel beyond the raw values reads 0: with two raw values, a request for
                // 0, 1, 9 returns raw[0], raw[1], 0.
                const int ch = r.b(3 + i);
                setLe16(d, 1 + 2 * i, static_cast<std::uint16_t>(ch < static_cast<int>(raw.size()) ? raw[static_cast<std::size_t>(ch)] : 0));
            }
            return d;
        }
        // An unknown channel isn't an error; its value stays zero in the answer.
        if (auto* c = channel(store, r.b(3)))
            setLe32(d, 3, c->measValue);
        return d;
    default:
        return readCommand(r); // record state, internal info
    }
}

// --- code 2 -----------------------------------------------------------------------------------

Answer SimQUVN4::controlN4(const Request& r)
{
    Bytes d = data6();
    switch (r.sub()) {
    case 8:
        if (r.b(2) & 0x80) {
            // The local start byte: bit 6 summer time, bits 0-5 the signed offset in half hours.
            const int six = r.b(2) & 0x3F;
            // Sign-extends six bits: 2 stays +2 half hours, 62 becomes -2. A start byte of 0xC4
            // thus means summer time and +2 hours.
            startHalfHours = six >= 32 ? six - 64 : six;
            startDst = (r.b(2) & 0x40) != 0;
        }
        {
            // A zero b2 means start now, by the logger's own clock; any other value takes the time
            // from the request.
            const std::uint32_t at = r.b(2) ? r.le32At(3) : rtcNow;
            // A start by time keeps its configured time; any other start reads back as begun.
            if (store.startMode != 2)
                store.rtcStart = at;
            set(d, 1, startRes);
            // Any other result is reported to the program and no recording begins, though the
            // start time above may already have changed.
            if (startRes == 0)
                startRecording();
        }
        return d;
    case 40:
        lastModuleCmd = r.b(2);
        // Key type 2 is answered as WLAN, everything else as Bluetooth. The command is carried out
        // before the answer is filled, so the answer already shows the new state.
        if (keType == 2) {
            if (r.b(2) == 1) wlanModuleState = 1;
            if (r.b(2) == 2) wlanModuleState = 0;
            // Joining is simulated only when a test has listed access points; with an empty list,
            // wlanState and wlanModuleError keep what the test put there.
            if (!accessPoints.empty() && r.b(2) == 1) joinAccessPoint();
            if (!accessPoints.empty() && r.b(2) == 2) {
                wlanState = 0;
                wlanModuleError = 0;
            }
            setLe16(d, 1, wlanState);
            set(d, 3, wlanModuleState);
            set(d, 4, wlanModuleError);
            set(d, 5, static_cast<std::uint8_t>(wlanRssi));
            set(d, 6, wlanError);
        } else {
            if (r.b(2) == 1) bleModuleState = 1;
            if (r.b(2) == 2) bleModuleState = 0;
            // Start sets the state to 2 and stop to 1, but only if the test asked for it; other
            // commands just read the state.
            if (bleAdvertisesOnStart && (r.b(2) == 1 || r.b(2) == 2)) bleState = r.b(2) == 1 ? 2 : 1;
            set(d, 1, bleState);
            set(d, 2, bleState2);
            setLe16(d, 3, bleModuleState);
        }
        return d;
    case 48:
        // Counts every request, including those that don't open the line. None gets an answer, and
        // after a successful one the line belongs to the WLAN module until it gives it back.
        ++transparentRequests;
        if (r.b(2) == 1 && keType == 2)
            logger_.enterTransparent(&wlanModule);
        return std::nullopt;
    default:
        return control(r);
    }
}

// Compares the name and key held by the WLAN module with the test's access points and sets the
// three status values the next answer reports. The first entry with a matching name decides.
void SimQUVN4::joinAccessPoint()
{
    // The module keeps its texts with their terminator.
    const auto text = [](const Bytes& raw) {
        std::string t(raw.begin(), raw.end());
        // Cuts at the first zero byte; without one, find returns npos and the whole text is kept.
        return t.substr(0, t.find('\0'));
    };
    const auto report = [this](std::uint8_t moduleState, std::uint16_t state, std::uint8_t result) {
        wlanModuleState = moduleState;
        wlanState = state;
        wlanModuleError = result;
    };
    const auto ap = std::find_if(accessPoints.begin(), accessPoints.end(),
                                 [&](const AccessPoint& a) { return a.ssid == text(wlanModule.ssid); });
    if (ap == accessPoints.end()) {
        report(3, 0x0000, 25); // retrying: no such network
        return;
    }
    // Set before the key is checked, so a refused key still reports the signal strength. An
    // unknown network leaves the previous value.
    wlanRssi = ap->rssi;
    if (text(wlanModule.key) != ap->key)
        report(3, 0x0020, 26); // retrying: joined, key refused
    else
        report(2, 0x0060, 7); // joined and connected
}

// --- code 3 -----------------------------------------------------------------------------------

Answer SimQUVN4::readConfigN4(const Request& r)
{
    // Reads show the live settings and store, so a staged write can't be read back until it has
    // been applied.
    Bytes d = data6();
    switch (r.sub()) {
    case 1: setLe32(d, 3, r.b(2) == 1 ? n4.varCfgTime : store.cfgTime); return d;
    case 2:
        set(d, 2, store.startMode);
        set(d, 3, store.stopMode);
        set(d, 4, n4.recOptions);
        set(d, 5, n4.recConfig);
        return d;
    case 16:
        // Selector 1 reads the zone settings instead of the clock. b4 holds the local-time flag in
        // bit 7 and the rule in the low four bits: rule 3 with the flag set is 0x83.
        if (r.b(2) == 1) {
            set(d, 3, static_cast<std::uint8_t>(n4.utcQuarterHours));
            set(d, 4, static_cast<std::uint8_t>((n4.syncLocalTime ? 0x80 : 0) | (n4.rtcRule & 0x0F)));
            return d;
        }
        return timeAnswer(rtcNow);
    case 17: return timeAnswer(store.rtcStart);
    case 18: return timeAnswer(store.rtcStop);
    case 32: case 33: case 36: case 37: return readDisplay(r);
    case 48: case 49: case 50: case 64: case 65: case 66: case 70: case 72: return readOptions(r);
    case 79: case 80: return readRadio(r);
    default: return readCommand(r); // names, limit configuration
    }
}

Answer SimQUVN4::readDisplay(const Request& r)
{
    Bytes d = data6();
    // b2 carries the screen in its upper half and the line or item in its lower: 0x12 is screen 1,
    // index 2.
    const int screen = r.b(2) >> 4, idx = r.b(2) & 0x0F;
    // Every screen above 0 shares the second graphics entry, which also keeps the index in range.
    const auto& g = n4.graphics[static_cast<std::size_t>(std::min(screen, 1))];
    switch (r.sub()) {
    case 32: set(d, 3, n4.viewTimeOff); set(d, 4, n4.viewTimeLogo); setLe16(d, 5, n4.viewCfg); break;
    case 33:
        if (screen == 0 && idx < 2)
            for (int i = 0; i < 4; ++i)
                set(d, 3 + i, n4.tableChannels[static_cast<std::size_t>(idx * 4 + i)]);
        else
            logger_.noteCurrent("no such table line");
        break;
    case 36:
        // Index 1 is ymin; every higher index reads ystep.
        if (idx == 0) { set(d, 3, g.yfmt); set(d, 4, g.penwidth); }
        else setLe32(d, 3, idx == 1 ? g.ymin : g.ystep);
        break;
    default:
        // Index 0 gives channel and colour of curves 0 and 1, index 1 those of 2 and 3; a higher
        // index leaves the answer zero.
        for (int i = 0; i < 2 && idx < 2; ++i) {
            set(d, 3 + 2 * i, g.channel[static_cast<std::size_t>(idx * 2 + i)]);
            set(d, 4 + 2 * i, g.color[static_cast<std::size_t>(idx * 2 + i)]);
        }
        break;
    }
    return d;
}

Answer SimQUVN4::readOptions(const Request& r)
{
    Bytes d = data6();
    const std::size_t sel = r.b(2);
    switch (r.sub()) {
    case 48:
        // Copied from frame byte 1 onwards, so a mapping row may hold at most the six data bytes.
        if (sel < n4.channelMapping.size())
            std::copy(n4.channelMapping[sel].begin(), n4.channelMapping[sel].end(), d.begin());
        break;
    case 49:
        if (sel == 0) { set(d, 3, n4.extSensorCtrl); set(d, 4, n4.extSensorMask); }
        else for (int i = 0; i < 4; ++i) set(d, 3 + i, n4.extSensorAddr[(sel == 1 ? 0 : 4) + static_cast<std::size_t>(i)]);
        break;
    case 50: set(d, 3, n4.lcdBias1); set(d, 4, n4.lcdBias2); setLe16(d, 5, n4.lcdBacklight); break;
    case 64: set(d, 1, events); break;
    case 65: case 66:
        // Each event is read in two halves: 65 gives the channel with the first limit, 66 the mode
        // with the second.
        if (sel < n4.events.size()) {
            const auto& e = n4.events[sel];
            set(d, 2, r.sub() == 65 ? e.channel : e.mode);
            setLe32(d, 3, r.sub() == 65 ? e.limit1 : e.limit2);
        }
        break;
    case 70:
        if (sel < n4.math.size()) { set(d, 3, n4.math[sel].mode); set(d, 4, n4.math[sel].ch1); set(d, 5, n4.math[sel].ch2); }
        break;
    default: // 72
        if (sel == 0) { setLe16(d, 3, n4.sub72Id); setLe16(d, 5, n4.sub72Ctrl); }
        else if (sel == 1) { setLe16(d, 3, n4.sub72On); setLe16(d, 5, n4.sub72Off); }
        else if ((sel - 2) / 2 < n4.delays.size()) {
            const std::size_t el = (sel - 2) / 2;
            if (sel % 2 == 0) setLe16(d, 3, n4.delays[el]);
            else { setLe16(d, 3, n4.angles[el][0]); setLe16(d, 5, n4.angles[el][1]); }
        }
        break;
    }
    return d;
}

Answer SimQUVN4::readRadio(const Request& r)
{
    Bytes d = data6();
    if (r.sub() == 79) {
        setLe16(d, 1, keType);
        return d;
    }
    // Cases 0, 10 and 11 describe the modules themselves and have no counterpart in writeRadio;
    // the others are settings.
    switch (r.b(2)) {
    case 0: setLe16(d, 1, bleQuv); setLe16(d, 3, bleModule); setLe16(d, 5, bleInterface); break;
    case 1: setLe16(d, 3, n4.bleCfg); setLe16(d, 5, n4.bleWeekdays); break;
    case 2: setLe16(d, 3, n4.bleFrom); setLe16(d, 5, n4.bleTo); break;
    case 3: setLe32(d, 3, n4.blePassword); break;
    case 10: setLe16(d, 1, wlanClass); setLe16(d, 3, wlanVersion); break;
    case 11: setLe16(d, 1, wlanPlatform); setLe16(d, 3, wlanPrint); break;
    case 12: setLe16(d, 3, n4.wlanCfg); setLe16(d, 5, n4.wlanWeekdays); break;
    case 13: setLe16(d, 3, n4.wlanFrom); setLe16(d, 5, n4.wlanTo); break;
    case 14: setLe16(d, 3, n4.wlanFrom2); setLe16(d, 5, n4.wlanTo2); break;
    default: logger_.noteCurrent("unknown request"); break;
    }
    return d;
}

// --- code 4 -----------------------------------------------------------------------------------

Answer SimQUVN4::writeConfigN4(const Request& r)
{
    Bytes d = data6();
    const int sub = r.sub();
    // The section ties a write to its bracket; staged and stagedSettings use it to note writes
    // made outside.
    const int section = sectionOf(4, sub);
    switch (sub) {
    case 2: {
        // The modes live in the base store and the options in the N4 settings, so one request has
        // to go through both staging calls.
        T2Store& s = staged(section);
        s.startMode = r.b(2);
        s.stopMode = r.b(3);
        stagedSettings(section).recOptions = r.b(4);
        set(d, 1, recordModeRes);
        return d;
    }
    case 16:
        // Zone settings exist only with the UTC clock. Otherwise a request with b2 = 1 falls
        // through and sets the clock.
        if (r.b(2) == 1 && utcClock) {
            auto& s = stagedSettings(section);
            s.utcQuarterHours = static_cast<std::int8_t>(r.b(3));
            s.syncLocalTime = (r.b(4) & 0x80) != 0;
            s.rtcRule = r.b(4) & 0x0F;
            return d;
        }
        // Called only for its bracket check; the clock itself is never staged and changes at once.
        staged(section);
        rtcNow = timeFromRequest(r, true);
        return d;
    // Start and stop times have minute resolution in the calendar form, so any seconds bits are
    // ignored.
    case 17: staged(section).rtcStart = timeFromRequest(r, false); return d;
    case 18: staged(section).rtcStop = timeFromRequest(r, false); return d;
    case 32: case 33: case 36: case 37: return writeDisplay(stagedSettings(section), r);
    // Options are written to the live settings, not to a staged copy, so the next read shows them.
    case 48: case 49: case 50: case 64: case 65: case 66: case 70: case 72: return writeOptions(n4, r);
    case 80: return writeRadio(stagedSettings(section), r);
    // Kept in order of arrival, as pairs of sub-command and b2, without further effect here.
    case 100: case 101: segments.emplace_back(sub, r.b(2)); return d;
    default: return writeConfig(r); // configuration time, names, limit configuration
    }
}

Answer SimQUVN4::writeDisplay(N4Settings& s, const Request& r)
{
    // Same split of b2 as in readDisplay, so a value is written and read under the same selector.
    const int screen = r.b(2) >> 4, idx = r.b(2) & 0x0F;
    auto& g = s.graphics[static_cast<std::size_t>(std::min(screen, 1))];
    switch (r.sub()) {
    case 32: s.viewTimeOff = r.b(3); s.viewTimeLogo = r.b(4); s.viewCfg = r.le16At(5); break;
    case 33:
        if (screen == 0 && idx < 2)
            for (int i = 0; i < 4; ++i)
                s.tableChannels[static_cast<std::size_t>(idx * 4 + i)] = r.b(3 + i);
        else if (screen == 0)
            logger_.noteCurrent("no such table line");
        break;
    case 36:
        if (idx == 0) { g.yfmt = r.b(3); g.penwidth = r.b(4); }
        else (idx == 1 ? g.ymin : g.ystep) = r.le32At(3);
        break;
    default:
        for (int i = 0; i < 2 && idx < 2; ++i) {
            g.channel[static_cast<std::size_t>(idx * 2 + i)] = r.b(3 + 2 * i);
            g.color[static_cast<std::size_t>(idx * 2 + i)] = r.b(4 + 2 * i);
        }
        break;
    }
    return data6();
}

Answer SimQUVN4::writeOptions(N4Settings& s, const Request& r)
{
    const std::size_t sel = r.b(2);
    switch (r.sub()) {
    case 48:
        if (sel < s.channelMapping.size())
            s.channelMapping[sel][0] = r.b(3);
        break;
    case 49:
        if (sel == 0) { s.extSensorCtrl = r.b(3); s.extSensorMask = r.b(4); }
        else for (int i = 0; i < 4; ++i) s.extSensorAddr[(sel == 1 ? 0 : 4) + static_cast<std::size_t>(i)] = r.b(3 + i);
        break;
    case 50: s.lcdBias1 = r.b(3); s.lcdBias2 = r.b(4); s.lcdBacklight = r.le16At(5); break;
    case 64:
        // Channel and mode are written together here, but read back separately through 65 and 66.
        if (sel < s.events.size()) { s.events[sel].channel = r.b(3); s.events[sel].mode = r.b(4); }
        break;
    case 65: case 66:
        if (sel < s.events.size())
            (r.sub() == 65 ? s.events[sel].limit1 : s.events[sel].limit2) = r.le32At(3);
        break;
    case 70:
        if (sel < s.math.size()) s.math[sel] = {r.b(3), r.b(4), r.b(5)};
        break;
    default: // 72
        // The layout differs from the read: sub72Ctrl is written from b3 but read at b5, where a
        // write carries sub72Wait.
        if (sel == 0) { s.sub72Ctrl = r.le16At(3); s.sub72Wait = r.le16At(5); }
        else if (sel == 1) { s.sub72On = r.le16At(3); s.sub72Off = r.le16At(5); }
        else if ((sel - 2) / 2 < s.delays.size()) {
            const std::size_t el = (sel - 2) / 2;
            if (sel % 2 == 0) s.delays[el] = r.le16At(3);
            else s.angles[el] = {r.le16At(3), r.le16At(5)};
        }
        break;
    }
    return data6();
}

Answer SimQUVN4::writeRadio(N4Settings& s, const Request& r)
{
    switch (r.b(2)) {
    case 1: s.bleCfg = r.le16At(3); s.bleWeekdays = r.le16At(5); break;
    case 2: s.bleFrom = r.le16At(3); s.bleTo = r.le16At(5); break;
    case 3:
        s.blePassword = r.le32At(3);
        // Blanks the password bytes in the log entry, so it doesn't show up in test output; the
        // setting has already been taken from the request.
        logger_.maskCurrent(3, 6);
        break;
    case 12: s.wlanCfg = r.le16At(3); s.wlanWeekdays = r.le16At(5); break;
    case 13: s.wlanFrom = r.le16At(3); s.wlanTo = r.le16At(5); break;
    case 14: s.wlanFrom2 = r.le16At(3); s.wlanTo2 = r.le16At(5); break;
    default: logger_.noteCurrent("unknown request"); break;
    }
    return data6();
}

// --- code 7 -----------------------------------------------------------------------------------

Answer SimQUVN4::readChannelN4(const Request& r)
{
    Bytes d = data6();
    switch (r.sub()) {
    case 50: {
        const std::size_t ch = r.b(2);
        // A channel without an entry answers serial number 0.
        setLe32(d, 1, ch < flexSerials.size() ? flexSerials[ch] : 0);
        return d;
    }
    case 90: set(d, 1, flexEeRes); return d;
    case 91: set(d, 1, flexConfigChanged ? 1 : 0); return d;
    default: return readChannel(r);
    }
}

// --- code 11: this family selects the RAM page with b1 --------------------------------------

Answer SimQUVN4::readPageN4(const Request& r)
{
    // A non-zero b2 is only noted for the tests; the page is served all the same.
    if (r.b(2) != 0)
        logger_.noteCurrent("first-family page request");
    // Only b1 = 1 selects the RAM page; any other value reads the ordinary memory.
    return pageAnswer(r, r.b(1) == 1);
}

} // namespace quvsim
