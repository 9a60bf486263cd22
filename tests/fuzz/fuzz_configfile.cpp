// Logger configuration files: the container (Base64 and CRC-32), the INI text in either
// encoding, and the load of every section into a model of either family, whose lists, numbers
// and task numbers come from the file. A file that does not fit ends in EQuv or loads nothing.
// The first byte chooses the family (bit 1) and whether the rest is a container (bit 0).
#include "ConfigFileFuzz.h"
#include "FuzzApp.h"
#include "FuzzInput.h"
#include "core/ucConf2Ini.h"


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The store names the program file, which the application object knows.
    quvfuzz::fuzzApp("fuzz_configfile");
    quvfuzz::FuzzInput in(data, size);
    const std::uint8_t mode = in.byte();
    const QByteArray bytes = in.restBytes();
    quv::TQUVIniFile ini;
    if (mode & 1) {
        const std::optional<QByteArray> decoded = quv::DecodeConfigBytes(bytes);
        if (!decoded)
            return 0;
        ini.setBytes(*decoded);
    } else {
        ini.setBytes(bytes);
    }
    quvfuzz::ConfigTarget target((mode & 2) != 0);
    try {
        quv::ApplyConfigurationIni(ini, *target.model, target.sections, *target.family);
        // What was loaded must store again.
        quv::BuildConfigurationIni(*target.model, target.sections, 1, *target.family);
    } catch (const quv::EQuv&) {
    }
    return 0;
}
