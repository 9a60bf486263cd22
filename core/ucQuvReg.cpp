/*
 * Loads and saves settings through QSettings and decides whether a start is a first run, a new
 * installation or an ordinary one. TQUVRegistry works on one open key at a time: values are read
 * or written relative to it, and writes are dropped unless OpenKeyWrite succeeded.
 * ReadRegistryConfig fills the globals RegistryConfig and CsvFormatConfig, and WriteRegistryConfig
 * stores a part of them. CheckInstallState leaves its findings in installState, so it must run
 * before InstallIniLanguage and WriteInstallState.
 */
#include "core/ucQuvReg.h"

#include "core/ucFiles.h"
#include "core/ucWinTools.h"
#include "core/ucIniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace quv {

TRegistryConfig RegistryConfig;

namespace {

const QString kCsvSubKey = QStringLiteral("\\quv2csv");

// What the last CheckInstallState found: the version and installation number that
// WriteInstallState stores, and the install INI's language.
struct InstallState {
    QString version;
    std::int32_t installation = 0;
    std::int32_t iniLanguage = -1;
};
// Holds an empty version until CheckInstallState has run; storing that would make the next start
// count as a first run.
InstallState installState;

// Converts a registry-style path to a QSettings group: "\quv2csv" gives "quv2csv" and "\a\b\"
// gives "a/b". An empty result means the root, for which no group is opened.
QString groupOf(const QString& subKey)
{
    QString group = subKey;
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (group.startsWith(QLatin1Char('/')))
        group.remove(0, 1);
    while (group.endsWith(QLatin1Char('/')))
        group.chop(1);
    return group;
}

// Each field is its own fallback, so a missing or unreadable value keeps what c held. The names
// must match those in writeCsvConfig.
void readCsvConfig(TQUVRegistry& reg, TCsvFormatConfig& c)
{
    c.iListSeparator = reg.ReadI(QStringLiteral("iListSeparator"), c.iListSeparator);
    c.iDecimalSeparator = reg.ReadI(QStringLiteral("iDecimalSeparator"), c.iDecimalSeparator);
    c.iNumberFormat = reg.ReadI(QStringLiteral("iNumberFormat"), c.iNumberFormat);
    c.iNanFormat = reg.ReadI(QStringLiteral("iNanFormat"), c.iNanFormat);
    c.iTimeColumn = reg.ReadI(QStringLiteral("iTimeColumn"), c.iTimeColumn);
    c.iDateFormat = reg.ReadI(QStringLiteral("iDateFormat"), c.iDateFormat);
    c.sDateFormat = reg.ReadS(QStringLiteral("sDateFormat"), c.sDateFormat);
    c.iTimeFormat = reg.ReadI(QStringLiteral("iTimeFormat"), c.iTimeFormat);
    c.sTimeFormat = reg.ReadS(QStringLiteral("sTimeFormat"), c.sTimeFormat);
    c.iFileExt = reg.ReadI(QStringLiteral("iFileExt"), c.iFileExt);
    c.sFileExt = reg.ReadS(QStringLiteral("sFileExt"), c.sFileExt);
}

void writeCsvConfig(TQUVRegistry& reg, const TCsvFormatConfig& c)
{
    reg.WriteI(QStringLiteral("iListSeparator"), c.iListSeparator);
    reg.WriteI(QStringLiteral("iDecimalSeparator"), c.iDecimalSeparator);
    reg.WriteI(QStringLiteral("iNumberFormat"), c.iNumberFormat);
    reg.WriteI(QStringLiteral("iNanFormat"), c.iNanFormat);
    reg.WriteI(QStringLiteral("iTimeColumn"), c.iTimeColumn);
    reg.WriteI(QStringLiteral("iDateFormat"), c.iDateFormat);
    reg.WriteS(QStringLiteral("sDateFormat"), c.sDateFormat);
    reg.WriteI(QStringLiteral("iTimeFormat"), c.iTimeFormat);
    reg.WriteS(QStringLiteral("sTimeFormat"), c.sTimeFormat);
    reg.WriteI(QStringLiteral("iFileExt"), c.iFileExt);
    reg.WriteS(QStringLiteral("sFileExt"), c.sFileExt);
}

// Stores only the values listed here; others that ReadRegistryConfig reads, such as "intern" or
// "CloudHost", stay as they are in the store. It opens its own keys, so the caller may pass a reg
// with another key open.
void writeRegistryConfig(TQUVRegistry& reg)
{
    if (reg.OpenKeyWrite(QString())) {
        const TRegistryConfig& c = RegistryConfig;
        reg.WriteS(QStringLiteral("FileDir"), c.sRegFileDir);
        reg.WriteI(QStringLiteral("Language"), c.iRegLanguage);
        reg.WriteI(QStringLiteral("LocDate"), c.iRegLocDate);
        reg.WriteI(QStringLiteral("LocDecimalSeparator"), c.iRegLocDecimalSeparator);
    }
    if (reg.OpenKeyWrite(kCsvSubKey))
        writeCsvConfig(reg, CsvFormatConfig);
    reg.CloseKey();
}

} // namespace

// ---- TQUVRegistry ----

TQUVRegistry::TQUVRegistry()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            QStringLiteral("Quvanta"), QStringLiteral("Quvora")))
{
}

TQUVRegistry::~TQUVRegistry()
{
    Flush();
}

// Returns true even for a key that does not exist; the reads then give their fallbacks.
bool TQUVRegistry::OpenKeyRead(const QString& subKey)
{
    CloseKey();
    const QString group = groupOf(subKey);
    if (!group.isEmpty())
        settings_->beginGroup(group);
    writable_ = false;
    return true;
}

bool TQUVRegistry::OpenKeyWrite(const QString& subKey)
{
    CloseKey();
    const QString group = groupOf(subKey);
    if (!group.isEmpty())
        settings_->beginGroup(group);
    // Must follow CloseKey, which clears the flag. When this is false the group is still open, so
    // reads work while the Write methods do nothing.
    writable_ = settings_->isWritable();
    return writable_;
}

void TQUVRegistry::CloseKey()
{
    // endGroup undoes one beginGroup, so this repeats until the root is reached; otherwise the
    // next key would open below the old one.
    while (!settings_->group().isEmpty())
        settings_->endGroup();
    writable_ = false;
}

std::int32_t TQUVRegistry::ReadI(const QString& name, std::int32_t fallback) const
{
    const QVariant v = settings_->value(name);
    if (!v.isValid())
        return fallback;
    bool ok = false;
    // Text that holds a number is accepted: "12" gives 12, "abc" the fallback.
    const int n = v.toInt(&ok);
    return ok ? n : fallback;
}

QString TQUVRegistry::ReadS(const QString& name, const QString& fallback) const
{
    const QVariant v = settings_->value(name);
    if (!v.isValid() || !v.canConvert<QString>())
        return fallback;
    return v.toString();
}

bool TQUVRegistry::ReadB(const QString& name, bool fallback) const
{
    const QVariant v = settings_->value(name);
    if (!v.isValid())
        return fallback;
    // Comparing as text lets words and numbers both work: "TRUE" and "-3" give true, "0" gives
    // false, and "yes" or empty text gives the fallback.
    const QString text = v.toString().trimmed().toLower();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok ? n != 0 : fallback;
}

void TQUVRegistry::WriteI(const QString& name, std::int32_t value)
{
    if (writable_)
        settings_->setValue(name, value);
}

void TQUVRegistry::WriteS(const QString& name, const QString& value)
{
    if (writable_)
        settings_->setValue(name, value);
}

void TQUVRegistry::WriteB(const QString& name, bool value)
{
    if (writable_)
        settings_->setValue(name, value);
}

void TQUVRegistry::GetKeyNames(QStringList& list) const
{
    list = settings_->childGroups();
}

void TQUVRegistry::GetValueNames(QStringList& list) const
{
    list = settings_->childKeys();
}

// Searches relative to the open key. For "a\b" it lists the groups below "a" and looks for "b"
// without regard to case. An empty subKey asks instead whether the open key holds any value at any
// depth.
bool TQUVRegistry::KeyExists(const QString& subKey) const
{
    const QString group = groupOf(subKey);
    if (group.isEmpty())
        return !settings_->allKeys().isEmpty();
    const qsizetype slash = group.lastIndexOf(QLatin1Char('/'));
    const QString parent = slash < 0 ? QString() : group.left(slash);
    const QString leaf = slash < 0 ? group : group.mid(slash + 1);
    const QString current = settings_->group();
    // A second QSettings does the walking, so the group open on this object does not change.
    QSettings probe(settings_->format(), settings_->scope(), settings_->organizationName(),
                    settings_->applicationName());
    if (!current.isEmpty())
        probe.beginGroup(current);
    if (!parent.isEmpty())
        probe.beginGroup(parent);
    return probe.childGroups().contains(leaf, Qt::CaseInsensitive);
}

void TQUVRegistry::Flush()
{
    settings_->sync();
}

// ---- module operations ----

void ResetRegistryConfig()
{
    RegistryConfig = TRegistryConfig{};
    // Carried across the reset because readCsvConfig does not read this field, so
    // ReadRegistryConfig could not bring it back.
    const std::int32_t csvFormat = CsvFormatConfig.iRegCsvFormat;
    CsvFormatConfig = TCsvFormatConfig{};
    CsvFormatConfig.iRegCsvFormat = csvFormat;
}

void ReadRegistryConfig()
{
    // Makes the defaults the fallbacks of the reads below; otherwise a value removed from the
    // store would keep its result from an earlier read.
    ResetRegistryConfig();
    {
        TQUVRegistry reg;
        reg.OpenKeyRead(QString());
        TRegistryConfig& c = RegistryConfig;
        c.sRegFileDir = reg.ReadS(QStringLiteral("FileDir"), c.sRegFileDir);
        c.iRegLanguage = reg.ReadI(QStringLiteral("Language"), c.iRegLanguage);
        c.iRegIntern = reg.ReadI(QStringLiteral("intern"), c.iRegIntern);
        c.iRegLocDate = reg.ReadI(QStringLiteral("LocDate"), c.iRegLocDate);
        c.iRegLocDecimalSeparator = reg.ReadI(QStringLiteral("LocDecimalSeparator"), c.iRegLocDecimalSeparator);
        const std::int32_t accessCode = reg.ReadI(QStringLiteral("FactoryAccessCode"), c.iRegFactoryAccessCode);
        // A stored number outside 0 to 65535, such as -1 or 65536, is ignored and the default
        // stays.
        if (accessCode >= 0 && accessCode <= 0xFFFF)
            c.iRegFactoryAccessCode = accessCode;
        c.sRegBLEDefaultPassword = reg.ReadS(QStringLiteral("BLEDefaultPassword"), c.sRegBLEDefaultPassword);
        c.sRegWebServiceAddress = reg.ReadS(QStringLiteral("WebServiceAddress"), c.sRegWebServiceAddress);
        c.sRegCloudHost = reg.ReadS(QStringLiteral("CloudHost"), c.sRegCloudHost);
        reg.OpenKeyRead(kCsvSubKey);
        readCsvConfig(reg, CsvFormatConfig);
    }
    // Replaces a folder that no longer exists, in memory only; the store keeps the old path until
    // the next write.
    RegistryConfig.sRegFileDir = ValidDataFolder(RegistryConfig.sRegFileDir);
}

std::int32_t ReadRegistryLanguage(std::int32_t fallback)
{
    TQUVRegistry reg;
    reg.OpenKeyRead(QString());
    const std::int32_t language = reg.ReadI(QStringLiteral("Language"), fallback);
    // A stored 5 gives the fallback, which is itself returned without a range check.
    return language >= 0 && language <= 2 ? language : fallback;
}

void WriteRegistryConfig()
{
    TQUVRegistry reg;
    writeRegistryConfig(reg);
}

void InitDefaultRegistryConfig()
{
    ResetRegistryConfig();
    RegistryConfig.sRegFileDir = ValidDataFolder(QString());
}

QString ValidDataFolder(const QString& folder)
{
    // The empty test is needed because QDir takes an empty path as the working directory, which
    // would pass as an existing folder.
    if (!folder.isEmpty() && QDir(folder).exists())
        return folder;
    return DefaultDataFolder();
}

QString InstallIniPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("quvora_install.ini"));
}

int CheckInstallState()
{
    return CheckInstallState(InstallIniPath(), GetFileVersionText(QCoreApplication::applicationFilePath()));
}

// Stores nothing in the registry, so a new installation is reported again at the next start unless
// WriteInstallState saves the findings. The version is compared before the number: with 1.2 both
// stored and running and number 3 stored, an INI number of 4 means a new installation and 3 an
// ordinary start.
int CheckInstallState(const QString& installIniPath, const QString& runningVersion)
{
    QString storedVersion;
    std::int32_t storedInstallation = 0;
    {
        TQUVRegistry reg;
        reg.OpenKeyRead(QString());
        storedVersion = reg.ReadS(QStringLiteral("Version"), QString());
        storedInstallation = reg.ReadI(QStringLiteral("Installation"), 0);
    }

    IniFile ini;
    ini.load(installIniPath);
    const std::int32_t iniInstallation = ini.readInteger(QStringLiteral("Settings"), QStringLiteral("Installation"), 0);
    installState.iniLanguage = ini.readInteger(QStringLiteral("Settings"), QStringLiteral("Language"), -1);
    installState.version = runningVersion;
    installState.installation = iniInstallation;

    if (storedVersion.isEmpty())
        return isFirstRun;
    if (storedVersion != runningVersion)
        return isNewInstallation;
    // Without a positive number in the INI the version alone decides, so a missing entry does not
    // look like a new installation.
    if (iniInstallation < 1)
        return isOrdinaryStart;
    return iniInstallation != storedInstallation ? isNewInstallation : isOrdinaryStart;
}

std::int32_t InstallIniLanguage()
{
    return installState.iniLanguage;
}

void WriteInstallState(bool writeInstall, bool writeConfig)
{
    // One store for both parts: the file is written once, when it closes.
    TQUVRegistry reg;
    if (writeInstall && reg.OpenKeyWrite(QString())) {
        reg.WriteS(QStringLiteral("Version"), installState.version);
        reg.WriteI(QStringLiteral("Installation"), installState.installation);
    }
    // Runs even if the install part could not be opened for writing; the two parts do not depend
    // on each other.
    if (writeConfig)
        writeRegistryConfig(reg);
}

} // namespace quv
