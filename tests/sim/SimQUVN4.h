#pragma once
// The second family's command table on a simulated logger. Tasks, channel levels, limits,
// calibration, memory control and service answer as the first family's table does (the layouts
// are the same); this table adds what sets the family apart: the module configuration and state
// words, the clock in device seconds with its UTC offset and summer-time rule (or, for older
// firmware, in calendar fields), the record control bytes, the two configuration times, the
// display and its views, the radio module settings and commands, the sensor options, plug-in
// sensors, three-channel live values and the RAM page selected by b1. Sections are numbered as
// this family numbers them (0 configuration time, 1 device group, 3 calibration, 4 display
// level, 5 display views, 6 base level, 7 radio module, 9 limits); the radio module settings
// take effect when section 7 is activated, the others after the reset.
//
// The BLE password travels in clear on the wire; the request log keeps it masked.

#include "SimQUVT2.h"
#include "SimWlanModule.h"

#include <array>
#include <optional>
#include <string>
#include <cstdint>

namespace quvsim {

// What only a second-family logger keeps, staged and committed with the sections as the store.
struct N4Settings {
    std::uint32_t varCfgTime = 0xFFFFFFFF;
    std::int8_t utcQuarterHours = 4; // UTC+1
    std::uint8_t rtcRule = 1;
    bool syncLocalTime = false;
    std::uint8_t recOptions = 0, recConfig = 0;
    // display
    std::uint8_t viewTimeOff = 30, viewTimeLogo = 3;
    std::uint16_t viewCfg = 0;
    std::array<std::uint8_t, 8> tableChannels{};
    struct Graphic {
        std::uint8_t yfmt = 0, penwidth = 1;
        std::uint32_t ymin = 0, ystep = 0x3F800000; // raw float patterns
        std::array<std::uint8_t, 4> channel{}, color{};
    };
    std::array<Graphic, 2> graphics{};
    std::array<std::uint8_t, 6> legacyDisplay{}; // (ch, mask) x 3 of the older layout
    // radio module settings
    std::uint16_t bleCfg = 0, bleWeekdays = 0x7F, bleFrom = 0, bleTo = 0;
    std::uint32_t blePassword = 0x37313539; // "9517"
    std::uint16_t wlanCfg = 0, wlanWeekdays = 0x7F, wlanFrom = 0, wlanTo = 0, wlanFrom2 = 0, wlanTo2 = 0;
    // sensor options
    std::array<std::array<std::uint8_t, 6>, 4> channelMapping{};
    std::uint8_t extSensorCtrl = 0, extSensorMask = 0;
    std::array<std::uint8_t, 8> extSensorAddr{};
    std::uint8_t lcdBias1 = 0, lcdBias2 = 0;
    std::uint16_t lcdBacklight = 0;
    struct Event {
        std::uint8_t channel = 0, mode = 0;
        std::uint32_t limit1 = 0xFFFFFFFF, limit2 = 0xFFFFFFFF;
    };
    std::array<Event, 4> events{};
    struct MathChannel {
        std::uint8_t mode = 0, ch1 = 0, ch2 = 0;
    };
    std::array<MathChannel, 8> math{};
    std::uint16_t sub72Id = 0x0401, sub72Ctrl = 0, sub72Wait = 0, sub72On = 0, sub72Off = 0;
    std::array<std::uint16_t, 8> delays{};
    std::array<std::array<std::uint16_t, 2>, 8> angles{}; // raw tenths
};

class SimQUVN4 : public SimQUVT2 {
public:
    explicit SimQUVN4(SimLogger& logger);
    // Takes the module off the line first: the logger's thread must not reach it afterwards.
    ~SimQUVN4() override;

    bool secondFamily() const override { return true; }
    MemSample sampleAt(int ch, std::int64_t ticks) const override;
    // This family has no ring memory switch: a recording goes round the ring.
    bool ringMemory() const override { return true; }

    N4Settings n4; // in effect
    std::uint16_t modulCfg = 0x0024, accuCapacity = 2600;
    std::uint8_t taError = 9;
    bool utcClock = true; // false: an older firmware with calendar-field clock forms
    std::uint16_t keType = 2; // 1 BLE, 2 WLAN
    std::uint16_t bleQuv = 0x0102, bleModule = 0x0203, bleInterface = 15;
    std::uint16_t wlanClass = 0x0B01, wlanVersion = 0x0207, wlanPlatform = 3, wlanPrint = 4;
    // module state as 2/40 answers it
    std::uint16_t wlanState = 0x0080;
    std::uint8_t wlanModuleState = 2, wlanModuleError = 0, wlanError = 0;
    std::int8_t wlanRssi = -60;
    std::uint8_t bleState = 1, bleState2 = 0;
    std::uint16_t bleModuleState = 0;
    std::uint8_t lastModuleCmd = 0;
    // The networks in reach of a WLAN module switched on; without any a start only reports
    // "scanning". A module whose network name (as last written to it) is one of them and whose
    // key matches that network's is connected, result 7; a wrong key leaves it retrying with
    // result 26, a name none of them has with result 25. A stop makes it inactive.
    struct AccessPoint {
        std::string ssid, key;
        std::int8_t rssi = -55;
    };
    std::vector<AccessPoint> accessPoints;
    // A BLE module that advertises (state 2) once switched on and is inactive (1) when stopped.
    bool bleAdvertisesOnStart = false;
    std::uint8_t events = 2;
    std::uint8_t flexEeRes = 0;
    bool flexConfigChanged = false;
    std::vector<std::uint32_t> flexSerials;       // per channel
    std::vector<std::int16_t> raw;               // per channel: the raw live value of 1/48/1
    // What the last local start byte said: offset in half hours, summer time.
    int startHalfHours = 0;
    bool startDst = false;
    int transparentRequests = 0;
    // The WLAN module behind transparent mode (2/48 mode 1 on a logger with a WLAN module).
    SimWlanModule wlanModule;
    std::vector<std::pair<int, int>> segments; // (4/100 or 4/101, selector)

protected:
    void followCurve() override;
    int sectionOf(int code, int sub) const override;
    void stageSettings() override;
    void commitSettings(int section) override;
    void applySettings() override;

private:
    Answer identity(const Request& r);
    Answer controlN4(const Request& r);
    void joinAccessPoint();
    Answer readConfigN4(const Request& r);
    Answer writeConfigN4(const Request& r);
    Answer readChannelN4(const Request& r);
    Answer readPageN4(const Request& r);
    Answer readDisplay(const Request& r);
    Answer writeDisplay(N4Settings& s, const Request& r);
    Answer readOptions(const Request& r);
    Answer writeOptions(N4Settings& s, const Request& r);
    Answer readRadio(const Request& r);
    Answer writeRadio(N4Settings& s, const Request& r);
    // Device seconds or calendar fields, as the firmware generation keeps its clock.
    Bytes timeAnswer(std::uint32_t seconds) const;
    std::uint32_t timeFromRequest(const Request& r, bool withSeconds) const;
    N4Settings& stagedSettings(int section);

    N4Settings n4Staged_, n4Committed_;
};

} // namespace quvsim
