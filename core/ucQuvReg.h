#pragma once
// The program's small per-user configuration (data folder, language, date and decimal formats,
// the export's remembered choices) and the install state: whether this run is the first, one
// after a new installation, or an ordinary start.
//
// The configuration lives in QSettings' native store under "Quvanta"/"Quvora" (the registry key
// HKCU\Software\Quvanta\Quvora on Windows); the export's choices in its group "quv2csv". The
// installer's "quvora_install.ini" beside the executable is only read.

#include "core/utCsvFormatConfig.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class QSettings;

namespace quv {

struct TRegistryConfig {
    QString sRegFileDir;                 // data folder, readout target
    std::int32_t iRegLanguage = -1;      // 0 English, 1 German, 2 Development, -1 unset
    std::int32_t iRegIntern = 0;         // read, never written back
    std::int32_t iRegLocDate = 0;        // date format choice 0..5
    std::int32_t iRegLocDecimalSeparator = 0; // 1 = comma
    // Values the loggers expect, kept out of the code so that a service can change them; read,
    // never written back.
    std::int32_t iRegFactoryAccessCode = 51672; // opens the first family's factory mode
    QString sRegBLEDefaultPassword = QStringLiteral("9517"); // the second family's BLE password as delivered
    // The maker's web service (messages and the latest version), an https address; empty: no
    // service, so no web request. Read, never written back.
    QString sRegWebServiceAddress;
    // The maker's cloud service a WLAN module can send its data to, offered first as the
    // module's destination host. Read, never written back.
    QString sRegCloudHost = QStringLiteral("cloud.quvanta.example");
};

// The one global record (GUI thread; workers only read it after start-up).
extern TRegistryConfig RegistryConfig;

// Access to the configuration store; every path is below the program's key. Nothing raises:
// reads give their defaults, failed writes are ignored.
class TQUVRegistry {
public:
    TQUVRegistry();
    ~TQUVRegistry();
    TQUVRegistry(const TQUVRegistry&) = delete;
    TQUVRegistry& operator=(const TQUVRegistry&) = delete;

    // An empty subkey (or "\") opens the program's key itself; "\quv2csv" its group.
    bool OpenKeyRead(const QString& subKey);
    bool OpenKeyWrite(const QString& subKey);
    void CloseKey();

    std::int32_t ReadI(const QString& name, std::int32_t fallback) const;
    QString ReadS(const QString& name, const QString& fallback) const;
    bool ReadB(const QString& name, bool fallback) const;

    void WriteI(const QString& name, std::int32_t value);
    void WriteS(const QString& name, const QString& value);
    void WriteB(const QString& name, bool value);

    void GetKeyNames(QStringList& list) const;
    void GetValueNames(QStringList& list) const;
    bool KeyExists(const QString& subKey) const;

    // Writes what is pending to the store.
    void Flush();

private:
    std::unique_ptr<QSettings> settings_;
    bool writable_ = false;
};

void ResetRegistryConfig();
void ReadRegistryConfig();
// The stored "Language" when it lies in 0..2, else the fallback.
std::int32_t ReadRegistryLanguage(std::int32_t fallback);
void WriteRegistryConfig();
void InitDefaultRegistryConfig();
// The folder unchanged when it exists; else the default data folder, or empty when that
// cannot be created.
QString ValidDataFolder(const QString& folder);

// What the start-up does: 0 ordinary start, 1 new or updated installation, 2 first run.
enum TInstallState : int { isOrdinaryStart = 0, isNewInstallation = 1, isFirstRun = 2 };

// Compares the stored version and installation number with the running executable and the
// install INI beside it.
int CheckInstallState();
// The same with the install INI's path and the running version given (tests).
int CheckInstallState(const QString& installIniPath, const QString& runningVersion);
// The install INI's "Language" seen by the last CheckInstallState, -1 when absent.
std::int32_t InstallIniLanguage();
void WriteInstallState(bool writeInstall, bool writeConfig);

// "quvora_install.ini" in the executable's folder.
QString InstallIniPath();

} // namespace quv
