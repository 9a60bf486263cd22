// quvsim: a simulated logger on a pseudo-terminal. Prints the slave path, then answers until
// interrupted.
//   quvsim [--class 0x6601] [--version 0x0600] [--version-pc 0x0105] [--sn 4711] [--max-baud 4]

#include "SimLogger.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

} // namespace

int main(int argc, char** argv)
{
    quvsim::Persona persona;
    if (!parseArgs(argc, argv, persona)) {
        std::fprintf(stderr, "usage: quvsim [--class N] [--version N] [--version-pc N] [--sn N] [--max-baud N]\n");
        return 2;
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    quvsim::SimLogger logger(persona);
    logger.addCommonCommands();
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
