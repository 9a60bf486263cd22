// Frames of the WLAN module behind the logger's transparent mode: the banner and the answers to
// parameter reads and writes, as a faulty or hostile module may send them.
#include "ModuleLine.h"

#include "core/ubExceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quvfuzz::FuzzInput in(data, size);
    const std::uint8_t mode = in.byte();
    quvfuzz::ModuleLine line(in);
    QString por, mac, ssid, pwd, host;
    try {
        if (mode & 1)
            line.writeCfg(por, QStringLiteral("net"), QStringLiteral("key"), QStringLiteral("host.example.invalid"), true);
        else
            line.readCfg(por, mac, ssid, pwd, host);
    } catch (const quv::EQuv&) {
    }
    return 0;
}
