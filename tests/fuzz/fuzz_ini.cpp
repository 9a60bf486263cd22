// Settings and configuration texts in INI form: parsing, reading every kind of value, and
// writing back what was read.
#include "FuzzInput.h"
#include "core/ucIniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quvfuzz::FuzzInput in(data, size);
    quv::IniFile ini;
    ini.setText(in.restUtf8());
    const QString sections[] = {QStringLiteral("General options"), QStringLiteral("a"), QString()};
    const QString keys[] = {QStringLiteral("Top"), QStringLiteral("x"), QString()};
    for (const QString& section : sections) {
        for (const QString& key : keys) {
            ini.readString(section, key, QString());
            ini.readInteger(section, key, -1);
            ini.readBool(section, key, false);
            ini.readFloat(section, key, 0.0);
            ini.writeString(section, key, ini.readString(section, key, QStringLiteral("v")));
        }
    }
    return 0;
}
