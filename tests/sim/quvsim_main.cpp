// quvsim: a simulated logger on a pseudo-terminal. Prints the slave path, then answers until
// interrupted.
//   quvsim [--class 0x6601] [--version 0x0600] [--version-pc 0x0105] [--sn 4711] [--max-baud 4]
//          [--memory IMAGE --last-page N [--recording 0|1] [--channels N]]
//          [--flat] [--speed F] [--ap NAME:KEY]... [--ble]
// Class 0x6617 makes it a second-family logger with that family's whole command table. With
// --memory the logger (first family, or second for class 0x6617) has the image (8192 pages of
// 1056 bytes) as its ring memory, so that any recording can be replayed; without it the logger
// has three named channels of one task and an empty memory.
// The logger's clock runs with real time (F times as fast with --speed), starting at the PC's
// time; its channels follow their slow curves (constant with --flat), and a recording started
// from the program records them. A second-family logger has a WLAN module that reaches the
// networks given with --ap (and starts with the first one's name and key), or with --ble a BLE
// module instead.

#include "SimLogger.h"
#include "SimQUVN4.h"
#include "SimQUVT2.h"
#include "memory_scenarios.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

bool parseArgs(int argc, char** argv, quvsim::Persona& p)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const auto value = std::strtoul(argv[i + 1], nullptr, 0);
        if (key == "--class")
            p.classId = static_cast<std::uint16_t>(value);
        else if (key == "--version")
            p.version = static_cast<std::uint16_t>(value);
        else if (key == "--version-pc")
            p.versionPc = static_cast<std::uint16_t>(value);
        else if (key == "--sn")
            p.serial = static_cast<std::uint32_t>(value);
        else if (key == "--max-baud")
            p.maxBaudIndex = static_cast<std::uint8_t>(value);
        else
            return false;
    }
    return argc % 2 == 1;
}

// --- memory image replay ---------------------------------------------------------------------
struct MemoryOptions {
    std::string image;
    long lastPage = -1;
    bool recording = false;
    int channels = 0;
};

// Takes the memory options out of argv; false on a bad value.
bool takeMemoryOptions(int& argc, char** argv, MemoryOptions& m)
{
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string key = argv[i];
        const bool ours = key == "--memory" || key == "--last-page" || key == "--recording" || key == "--channels";
        if (!ours || i + 1 >= argc) {
            argv[out++] = argv[i];
            continue;
        }
        const char* value = argv[++i];
        if (key == "--memory")
            m.image = value;
        else if (key == "--last-page")
            m.lastPage = std::strtol(value, nullptr, 0);
        else if (key == "--recording")
            m.recording = std::strtol(value, nullptr, 0) != 0;
        else
            m.channels = static_cast<int>(std::strtol(value, nullptr, 0));
    }
    argc = out;
    const bool pageOk = m.lastPage >= 0 && m.lastPage < quvsim::kMemPages;
    return m.image.empty() ? m.lastPage < 0 : pageOk && m.channels >= 0 && m.channels <= 32;
}

// --- what a live logger does -------------------------------------------------------------------
struct LiveOptions {
    bool flat = false;
    double speed = 1.0;
    bool ble = false;
    std::vector<quvsim::SimQUVN4::AccessPoint> accessPoints;
};

// Takes the live options out of argv; false on a bad value.
bool takeLiveOptions(int& argc, char** argv, LiveOptions& o)
{
    int out = 1;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const std::string key = argv[i];
        if (key == "--flat") {
            o.flat = true;
        } else if (key == "--ble") {
            o.ble = true;
        } else if (key == "--speed" && i + 1 < argc) {
            o.speed = std::strtod(argv[++i], nullptr);
            ok = ok && o.speed > 0;
        } else if (key == "--ap" && i + 1 < argc) {
            const std::string value = argv[++i];
            const auto colon = value.find(':');
            ok = ok && colon != std::string::npos && colon > 0;
            if (colon != std::string::npos)
                o.accessPoints.push_back({value.substr(0, colon), value.substr(colon + 1)});
        } else {
            argv[out++] = argv[i];
        }
    }
    argc = out;
    return ok;
}

constexpr std::uint16_t kSecondFamilyClass = 0x6617;

struct MemoryLogger {
    std::unique_ptr<quvsim::SimQUVT2> t2; // a SimQUVN4 for the second family
    std::unique_ptr<quvsim::MemoryPageServer> pages;
};

void installFamily(quvsim::SimLogger& logger, MemoryLogger& out)
{
    if (logger.persona().classId == kSecondFamilyClass)
        out.t2 = std::make_unique<quvsim::SimQUVN4>(logger);
    else
        out.t2 = std::make_unique<quvsim::SimQUVT2>(logger);
}

bool installMemoryImage(quvsim::SimLogger& logger, const MemoryOptions& m, MemoryLogger& out)
{
    std::vector<quvsim::MemPage> image;
    std::string error;
    if (!quvsim::loadMemoryImage(m.image, image, error)) {
        std::fprintf(stderr, "quvsim: %s\n", error.c_str());
        return false;
    }
    installFamily(logger, out);
    quvsim::describeReplayLogger(*out.t2, m.channels, logger.persona().serial);
    quvsim::installMemory(*out.t2, std::move(image), static_cast<std::uint16_t>(m.lastPage), m.recording);
    out.pages = std::make_unique<quvsim::MemoryPageServer>(logger, *out.t2);
    return true;
}

// Device seconds (since 2000) of the PC's time.
std::uint32_t pcSeconds()
{
    const auto since1970 = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    return static_cast<std::uint32_t>(since1970 - 946684800);
}

template <std::size_t N>
void putText(std::array<std::uint8_t, N>& field, const std::string& text)
{
    std::fill(field.begin(), field.end(), ' ');
    std::copy_n(text.begin(), std::min(text.size(), N), field.begin());
}

// Three channels of one task measuring every second, all recorded: the first family's scaled
// from counts to temperature, humidity and pressure, the second family's three temperatures.
void describeLiveLogger(quvsim::SimQUVT2& sim, std::uint32_t serial)
{
    struct Kind {
        const char* name;
        const char* unit;
        float ofs;
    };
    static const Kind kT2[] = {{"Temp", "\xB0" "C", 0.0f}, {"Hum", "%rH", 50.0f}, {"Press", "hPa", 1000.0f}};
    static const Kind kN4[] = {{"Temp 1", "\xB0" "C", 0.0f}, {"Temp 2", "\xB0" "C", 0.0f}, {"Temp 3", "\xB0" "C", 0.0f}};
    const Kind* kinds = sim.secondFamily() ? kN4 : kT2;
    sim.store.channels.assign(3, {});
    for (int ch = 0; ch < 3; ++ch) {
        quvsim::T2Channel& c = sim.store.channels[static_cast<std::size_t>(ch)];
        for (auto& level : c.level) {
            putText(level.name, kinds[ch].name);
            putText(level.unit, kinds[ch].unit);
            level.gain = quvsim::floatBits(sim.secondFamily() ? 1.0f : 0.01f);
            level.ofs = quvsim::floatBits(kinds[ch].ofs);
        }
        c.recMask = 1;
    }
    quvsim::T2Task task;
    task.id = 1;
    task.channelCount = 3;
    task.rate = static_cast<std::uint32_t>(sim.ticksPerSecond());
    putText(task.name, "Climate");
    sim.store.tasks = {task};
    putText(sim.store.quvName, "Simulated " + std::to_string(serial));
}

void makeLive(quvsim::SimQUVT2& sim, const LiveOptions& o)
{
    sim.setClock(std::make_shared<quvsim::SimClock>(quvsim::SimClock::running(o.speed)));
    sim.rtcNow = pcSeconds();
    sim.curve = !o.flat;
    auto* n4 = dynamic_cast<quvsim::SimQUVN4*>(&sim);
    if (!n4)
        return;
    n4->keType = o.ble ? 1 : 2;
    n4->bleAdvertisesOnStart = o.ble;
    n4->accessPoints = o.accessPoints;
    if (!o.accessPoints.empty()) {
        const auto& first = o.accessPoints.front();
        n4->wlanModule.ssid = quvsim::Bytes(first.ssid.begin(), first.ssid.end());
        n4->wlanModule.ssid.push_back(0);
        n4->wlanModule.key = quvsim::Bytes(first.key.begin(), first.key.end());
        n4->wlanModule.key.push_back(0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    quvsim::Persona persona;
    MemoryOptions memory;
    LiveOptions live;
    if (!takeMemoryOptions(argc, argv, memory) || !takeLiveOptions(argc, argv, live)
        || !parseArgs(argc, argv, persona)) {
        std::fprintf(stderr, "usage: quvsim [--class N] [--version N] [--version-pc N] [--sn N] [--max-baud N]\n"
                             "              [--memory IMAGE --last-page N [--recording 0|1] [--channels N]]\n"
                             "              [--flat] [--speed F] [--ap NAME:KEY]... [--ble]\n");
        return 2;
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    quvsim::SimLogger logger(persona);
    logger.addCommonCommands();
    MemoryLogger memoryLogger;
    if (!memory.image.empty()) {
        if (!installMemoryImage(logger, memory, memoryLogger))
            return 1;
    } else {
        installFamily(logger, memoryLogger);
        describeLiveLogger(*memoryLogger.t2, persona.serial);
    }
    makeLive(*memoryLogger.t2, live);
    if (!logger.start()) {
        std::perror("quvsim: openpty");
        return 1;
    }
    std::printf("%s\n", logger.slavePath().c_str());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&signals, &sig);
    return 0;
}
