// The per-user configuration store as another version or a hand edit may leave it, and the
// installer's INI beside it: the store's file is the input up to its first NUL byte, the INI
// the rest. What the program reads must store again and read back unchanged, and the read
// values stay within what the program takes.
#include "FuzzApp.h"
#include "core/ucQuvReg.h"
#include "support/HermeticHome.h"

#include <QSettings>
#include <cstdlib>

namespace {

struct Snapshot {
    quv::TRegistryConfig reg;
    quv::TCsvFormatConfig csv;
};

bool sameStored(const Snapshot& a, const Snapshot& b)
{
    const auto& x = a.csv;
    const auto& y = b.csv;
    return a.reg.sRegFileDir == b.reg.sRegFileDir && a.reg.iRegLanguage == b.reg.iRegLanguage
        && a.reg.iRegLocDate == b.reg.iRegLocDate && a.reg.iRegLocDecimalSeparator == b.reg.iRegLocDecimalSeparator
        && x.iListSeparator == y.iListSeparator && x.iDecimalSeparator == y.iDecimalSeparator
        && x.iNumberFormat == y.iNumberFormat && x.iNanFormat == y.iNanFormat && x.iTimeColumn == y.iTimeColumn
        && x.iDateFormat == y.iDateFormat && x.sDateFormat == y.sDateFormat && x.iTimeFormat == y.iTimeFormat
        && x.sTimeFormat == y.sTimeFormat && x.iFileExt == y.iFileExt && x.sFileExt == y.sFileExt;
}

Snapshot readStore()
{
    quv::ReadRegistryConfig();
    return {quv::RegistryConfig, quv::CsvFormatConfig};
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool hermetic = quvtest::kHermetic;
    quvfuzz::fuzzApp("fuzz_configstore");
    static const QString folder = quvtest::hermeticHome().filePath(QStringLiteral("store"));
    static const bool pathSet = [] {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
        return QDir().mkpath(folder + QStringLiteral("/Quvanta"));
    }();
    (void)hermetic;
    (void)pathSet;
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype cut = input.indexOf('\0');
    const QString store = folder + QStringLiteral("/Quvanta/Quvora.conf");
    const QString installIni = folder + QStringLiteral("/quvora_install.ini");
    writeFile(store, cut < 0 ? input : input.left(cut));
    writeFile(installIni, cut < 0 ? QByteArray() : input.mid(cut + 1));

    const int state = quv::CheckInstallState(installIni, QStringLiteral("1.2.3"));
    if (state != quv::isFirstRun && state != quv::isNewInstallation && state != quv::isOrdinaryStart)
        std::abort();
    const std::int32_t language = quv::ReadRegistryLanguage(-1);
    if (language < -1 || language > 2)
        std::abort();
    const Snapshot first = readStore();
    if (first.reg.iRegFactoryAccessCode < 0 || first.reg.iRegFactoryAccessCode > 0xFFFF)
        std::abort();
    if (!QDir(first.reg.sRegFileDir).exists())
        std::abort();
    quv::WriteInstallState(true, true);
    if (!sameStored(first, readStore()))
        std::abort();
    return 0;
}
