// quvsim: a simulated logger on a pseudo-terminal. Prints the slave path, then answers until
// interrupted.
//   quvsim [--class 0x6601] [--version 0x0600] [--version-pc 0x0105] [--sn 4711] [--max-baud 4]
//          [--memory IMAGE --last-page N [--recording 0|1] [--channels N]]
// Class 0x6617 makes it a second-family logger with that family's whole command table. With
// --memory the logger (first family, or second for class 0x6617) has the image (8192 pages of
// 1056 bytes) as its ring memory, so that any recording can be replayed.

#include "SimLogger.h"
#include "SimQUVN4.h"
#include "SimQUVT2.h"
#include "memory_scenarios.h"

#include <algorithm>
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

} // namespace

int main(int argc, char** argv)
{
    quvsim::Persona persona;
    MemoryOptions memory;
    if (!takeMemoryOptions(argc, argv, memory) || !parseArgs(argc, argv, persona)) {
        std::fprintf(stderr, "usage: quvsim [--class N] [--version N] [--version-pc N] [--sn N] [--max-baud N]\n"
                             "              [--memory IMAGE --last-page N [--recording 0|1] [--channels N]]\n");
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
    if (!memory.image.empty() && !installMemoryImage(logger, memory, memoryLogger))
        return 1;
    if (memory.image.empty() && persona.classId == kSecondFamilyClass)
        installFamily(logger, memoryLogger);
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
