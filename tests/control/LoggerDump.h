/*
 * Turns a simulator's stored settings into a sorted map of text and compares two such maps. The
 * dumpLogger overloads hand a Writer down through the store; it builds each key from its prefix
 * and the field name, while text() makes the value. The second-family dump starts from the
 * first-family one and adds its own keys under "n4.". A test dumps, runs an order, dumps again and
 * passes both maps to changedFields. Nothing here takes a lock, so while the simulator's thread
 * runs, the caller holds its mutex, as the rigs' withLogger does.
 */
#pragma once
// What a simulated logger keeps, flattened to named fields ("channels[1].level[2].unit"), so
// that a test compares a logger before and after a road field by field, on the simulator's
// memory rather than on the program's own model.

#include "sim/SimQUVN4.h"
#include "sim/SimQUVT2.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace quvtest {

using LoggerDump = std::map<std::string, std::string>;

namespace dumpdetail {

// The type picks the form at compile time: integers and bools become decimal, so a byte of 65
// gives "65" and not "A"; strings stay as they are; anything else must be a range of bytes and
// becomes hex, so {0x0a, 0xff} gives "0aff".
template <class T>
std::string text(const T& value)
{
    if constexpr (std::is_integral_v<T>)
        return std::to_string(static_cast<long long>(value));
    else if constexpr (std::is_same_v<T, std::string>)
        return value;
    else {
        std::string hex;
        for (const auto byte : value) {
            char two[4];
            std::snprintf(two, sizeof two, "%02x", static_cast<unsigned>(byte));
            hex += two;
        }
        return hex;
    }
}

// Holds the map by reference, so the copies made by at() fill the same dump, which must outlive
// them. Writing a name twice under one prefix keeps only the last value.
struct Writer {
    LoggerDump& dump;
    std::string prefix;
    template <class T>
    void operator()(const std::string& name, const T& value) const
    {
        dump[prefix + name] = text(value);
    }
    Writer at(const std::string& name, std::size_t index) const
    {
        // The closing dot lets calls chain: at("channels", 1).at("level", 2) has the prefix
        // "channels[1].level[2].".
        return {dump, prefix + name + "[" + std::to_string(index) + "]."};
    }
};

inline void putStore(const Writer& w, const quvsim::T2Store& s)
{
    w("startMode", s.startMode);
    w("stopMode", s.stopMode);
    w("rtcStart", s.rtcStart);
    w("rtcStop", s.rtcStop);
    w("recordOptions", s.recordOptions);
    w("limitCfg", s.limitCfg);
    w("cfgName", s.cfgName);
    w("quvName", s.quvName);
    // Tasks are keyed by position, not by id, so the same tasks in another order count as changed.
    for (std::size_t t = 0; t < s.tasks.size(); ++t) {
        const quvsim::T2Task& task = s.tasks[t];
        const Writer tw = w.at("tasks", t);
        tw("id", task.id);
        // Base and count share one field: base 0 with two channels gives "0+2".
        tw("channels", std::to_string(task.channelBase) + "+" + std::to_string(task.channelCount));
        tw("rate", task.rate);
        tw("rateMin", task.rateMin);
        tw("pretime", task.pretime);
        tw("options", task.options);
        tw("name", task.name);
    }
    for (std::size_t ch = 0; ch < s.channels.size(); ++ch) {
        const quvsim::T2Channel& c = s.channels[ch];
        const Writer cw = w.at("channels", ch);
        for (std::size_t l = 0; l < c.level.size(); ++l) {
            const quvsim::T2Level& level = c.level[l];
            const Writer lw = cw.at("level", l);
            lw("name", level.name);
            lw("unit", level.unit);
            lw("id", level.id);
            lw("gain", level.gain);
            lw("format", level.format);
            lw("cfg", level.cfg);
            lw("ofs", level.ofs);
            lw("enabled", level.enabled);
        }
        cw("ctrlWord", c.ctrlWord);
        cw("limitCtrl", c.limitCtrl);
        cw("limitCtrl2", c.limitCtrl2);
        cw("limitL1", c.limitL1);
        cw("limitL2", c.limitL2);
        cw("calFlag", c.calFlag);
        cw("calP1S", c.calP1S);
        cw("calP1I", c.calP1I);
        cw("calP2S", c.calP2S);
        cw("calP2I", c.calP2I);
        cw("recCfg", c.recCfg);
        cw("recMask", c.recMask);
        cw("rate", std::to_string(c.rateL) + "/" + std::to_string(c.rateH));
    }
}

} // namespace dumpdetail

// The configuration in effect. What every write sets from the computer's clock (configuration
// time, the clock and its UTC offset) is left out.
inline LoggerDump dumpLogger(const quvsim::SimQUVT2& t2)
{
    LoggerDump dump;
    dumpdetail::putStore({dump, ""}, t2.store);
    return dump;
}

inline LoggerDump dumpLogger(const quvsim::SimQUVN4& n4)
{
    // The cast picks the first-family overload; without it this function would call itself without
    // end.
    LoggerDump dump = dumpLogger(static_cast<const quvsim::SimQUVT2&>(n4));
    const dumpdetail::Writer w{dump, "n4."};
    const quvsim::N4Settings& s = n4.n4;
    w("rtcRule", s.rtcRule);
    w("recOptions", s.recOptions);
    w("recConfig", s.recConfig);
    w("viewTimeOff", s.viewTimeOff);
    w("viewTimeLogo", s.viewTimeLogo);
    w("viewCfg", s.viewCfg);
    w("tableChannels", s.tableChannels);
    for (std::size_t g = 0; g < s.graphics.size(); ++g) {
        const dumpdetail::Writer gw = w.at("graphics", g);
        gw("yfmt", s.graphics[g].yfmt);
        gw("penwidth", s.graphics[g].penwidth);
        gw("ymin", s.graphics[g].ymin);
        gw("ystep", s.graphics[g].ystep);
        gw("channel", s.graphics[g].channel);
        gw("color", s.graphics[g].color);
    }
    // Joined settings change as one: a new start time alone reports the whole "n4.ble".
    w("ble", std::to_string(s.bleCfg) + " " + std::to_string(s.bleWeekdays) + " " + std::to_string(s.bleFrom) + "-"
                 + std::to_string(s.bleTo));
    w("blePassword", s.blePassword);
    w("wlan", std::to_string(s.wlanCfg) + " " + std::to_string(s.wlanWeekdays) + " " + std::to_string(s.wlanFrom)
                  + "-" + std::to_string(s.wlanTo) + " " + std::to_string(s.wlanFrom2) + "-"
                  + std::to_string(s.wlanTo2));
    w("module.ssid", n4.wlanModule.ssid);
    w("module.key", n4.wlanModule.key);
    w("module.host", n4.wlanModule.host);
    return dump;
}

// The names of the fields whose values differ (or that only one dump has).
inline std::set<std::string> changedFields(const LoggerDump& before, const LoggerDump& after)
{
    // The first pass finds changed and vanished fields, the second those only in after. If a
    // second task is dropped, all its "tasks[1]." fields are reported.
    std::set<std::string> changed;
    for (const auto& [name, value] : before) {
        const auto it = after.find(name);
        if (it == after.end() || it->second != value)
            changed.insert(name);
    }
    for (const auto& [name, value] : after)
        if (!before.contains(name))
            changed.insert(name);
    return changed;
}

} // namespace quvtest
