// ctest-label: shell
#include "support/HermeticHome.h"
#include "core/ucIniFile.h"
#include "core/ucQuvReg.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quv;
using quvtest::hermeticHome;
using quvtest::kHermetic;

namespace {


// Checks how settings and the install state are read from and written to the per-user QSettings
// store. A test seeds the store through a short-lived QSettings, calls the function under test,
// then looks at the globals RegistryConfig and CsvFormatConfig or has Python parse the store's
// file, so that the check does not rest on Qt reading back its own output. Store and globals
// outlive a single test, so the fixture resets both beforehand. CheckInstallState has to run
// before InstallIniLanguage and WriteInstallState, which take no path and work from what it found.
QSettings store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Quvanta", "Quvora");
}

void clearStore()
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Quvanta", "Quvora");
    s.clear();
    s.sync();
}

QString writeInstallIni(const QTemporaryDir& dir, const QString& text)
{
    const QString path = dir.filePath("quvora_install.ini");
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text.toUtf8());
    // Leaving the function destroys f, which flushes and closes it, so the text is on disk before
    // the caller uses the path. The file lives no longer than dir.
    return path;
}

// The store's file read by Python, section -> key -> value.
QJsonObject storeAsSeenByPython()
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Quvanta", "Quvora");
    // Python is another process and sees the file alone, so pending changes must be written out
    // before it starts.
    s.sync();
    QProcess py;
    // Interpolation is off so that a % in a value stays literal, and optionxform=str keeps the
    // case of keys, which configparser would otherwise lower, so that a lookup of "LocDate" works.
    py.start("/usr/bin/python3",
             {"-c",
              "import configparser,json,sys\n"
              "c=configparser.ConfigParser(interpolation=None)\nc.optionxform=str\n"
              "c.read(sys.argv[1])\n"
              "print(json.dumps({s:dict(c[s]) for s in c.sections()}))",
              s.fileName()});
    py.waitForFinished(20000);
    // configparser yields strings, hence comparisons with "3" and not 3. If Python fails, the
    // output does not parse and the object is empty, so a lookup gives an empty string and the
    // caller's check fails.
    return QJsonDocument::fromJson(py.readAllStandardOutput()).object();
}

class RegistryConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here leaves SetUp before clearStore and makes gtest skip the test body,
        // so a store outside the test home is not wiped.
        ASSERT_TRUE(kHermetic);
        clearStore();
        ResetRegistryConfig();
    }
    QTemporaryDir dir;
};

} // namespace

// The cases fix the order of the decision: no stored version means first run, a differing version
// means new installation even with equal numbers (4 and 4), and only with equal versions do the
// installation numbers count. Then 3 against 2 is a new installation, while a missing or
// unreadable INI number leaves an ordinary start.
TEST_F(RegistryConfigTest, InstallStateTable)
{
    struct Case {
        const char* name;
        const char* storedVersion; // nullptr: no value stored at all
        // Ignored when storedVersion is nullptr, because the loop then stores neither value.
        int storedInstallation;
        const char* installIni;    // nullptr: no install INI
        const char* running;
        int expected;
    };
    const Case cases[] = {
        {"no key at all: first run", nullptr, 0, "[Settings]\nInstallation=4\nLanguage=1\n", "1.02.03", isFirstRun},
        {"other version: new installation", "1.02.02", 4, "[Settings]\nInstallation=4\n", "1.02.03", isNewInstallation},
        {"version compared as text", "1.2.3", 4, "[Settings]\nInstallation=4\n", "1.02.03", isNewInstallation},
        {"same version, INI without number", "1.02.03", 7, "[Settings]\nLanguage=0\n", "1.02.03", isOrdinaryStart},
        {"same version, no install INI", "1.02.03", 7, nullptr, "1.02.03", isOrdinaryStart},
        {"same version, INI 3 vs registry 2", "1.02.03", 2, "[Settings]\nInstallation=3\n", "1.02.03", isNewInstallation},
        {"same version, equal numbers", "1.02.03", 3, "[Settings]\nInstallation=3\n", "1.02.03", isOrdinaryStart},
        {"same version, INI number not a number", "1.02.03", 3, "[Settings]\nInstallation=x\n", "1.02.03", isOrdinaryStart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearStore();
        if (c.storedVersion) {
            auto s = store();
            s.setValue("Version", c.storedVersion);
            s.setValue("Installation", c.storedInstallation);
            s.sync();
        }
        // A fresh folder per case, so that no INI from the case before can be found under this
        // one.
        QTemporaryDir iniDir;
        const QString ini = c.installIni ? writeInstallIni(iniDir, c.installIni) : iniDir.filePath("missing.ini");
        EXPECT_EQ(CheckInstallState(ini, c.running), c.expected);
    }
}

// Follows one update through: the INI says 3 and the store 2, so the first check reports a new
// installation. WriteInstallState then stores the 3, and the same check finds equal numbers.
TEST_F(RegistryConfigTest, WritingTheInstallStateSettlesTheNextStart)
{
    {
        auto s = store();
        s.setValue("Version", "1.02.03");
        s.setValue("Installation", 2);
    }
    // Windows line endings: the carriage return must not end up in the numbers, or 3 and 1 would
    // not be recognised.
    const QString ini = writeInstallIni(dir, "[Settings]\r\nInstallation=3\r\nLanguage=1\r\n");
    ASSERT_EQ(CheckInstallState(ini, "1.02.03"), isNewInstallation);
    EXPECT_EQ(InstallIniLanguage(), 1);
    WriteInstallState(true, false);
    EXPECT_EQ(CheckInstallState(ini, "1.02.03"), isOrdinaryStart);

    const QJsonObject seen = storeAsSeenByPython();
    EXPECT_EQ(seen["General"].toObject()["Installation"].toString(), "3");
    EXPECT_EQ(seen["General"].toObject()["Version"].toString(), "1.02.03");

    // With the configuration the one store holds both parts.
    RegistryConfig.iRegLanguage = 1;
    // The second argument of WriteInstallState decides whether these globals are written too; the
    // install values must survive next to them.
    RegistryConfig.iRegLocDate = 2;
    WriteInstallState(true, true);
    const QJsonObject both = storeAsSeenByPython();
    EXPECT_EQ(both["General"].toObject()["Installation"].toString(), "3");
    EXPECT_EQ(both["General"].toObject()["Language"].toString(), "1");
    EXPECT_EQ(both["General"].toObject()["LocDate"].toString(), "2");
    EXPECT_TRUE(both.contains("quv2csv"));
}

TEST_F(RegistryConfigTest, MissingInstallIniGivesNoLanguage)
{
    // The language is remembered from the latest check, so a check without an INI has to replace a
    // value that an earlier one left, here by -1.
    CheckInstallState(dir.filePath("none.ini"), "1.00.00");
    EXPECT_EQ(InstallIniLanguage(), -1);
}

TEST_F(RegistryConfigTest, DataFolderKeptVerbatimOrReplacedByDefault)
{
    // A stored folder that exists is taken as it stands, so no separator may be appended, although
    // the default folder ends with one.
    const QString existing = dir.path(); // no trailing separator
    {
        auto s = store();
        s.setValue("FileDir", existing);
    }
    ReadRegistryConfig();
    EXPECT_EQ(RegistryConfig.sRegFileDir, existing);

    {
        auto s = store();
        // This folder is not created, so the read falls back to the default below the test home
        // and must leave that folder existing.
        s.setValue("FileDir", dir.filePath("gone/away"));
    }
    ReadRegistryConfig();
    EXPECT_TRUE(RegistryConfig.sRegFileDir.endsWith("/Quvora/data/")) << RegistryConfig.sRegFileDir.toStdString();
    EXPECT_TRUE(RegistryConfig.sRegFileDir.startsWith(hermeticHome().path()));
    EXPECT_TRUE(QDir(RegistryConfig.sRegFileDir).exists());
}

TEST_F(RegistryConfigTest, ConfigRoundTripKeepsInternAndTheExportChoices)
{
    {
        auto s = store();
        s.setValue("intern", 42);
        s.setValue("Language", 1);
        s.setValue("LocDate", 3);
        // Text that does not convert reads as 0 and must not disturb the values beside it.
        s.setValue("LocDecimalSeparator", "not a number");
    }
    ReadRegistryConfig();
    EXPECT_EQ(RegistryConfig.iRegIntern, 42);
    EXPECT_EQ(RegistryConfig.iRegLanguage, 1);
    EXPECT_EQ(RegistryConfig.iRegLocDate, 3);
    EXPECT_EQ(RegistryConfig.iRegLocDecimalSeparator, 0);

    RegistryConfig.iRegIntern = 7; // never written back
    RegistryConfig.iRegLanguage = 0;
    // The numbers follow the position of the field, 1 to 10 with the texts at 7, 9 and 11, so that
    // two swapped keys would show up as a wrong value. The eleven fields are the eleven keys
    // counted below.
    CsvFormatConfig.iListSeparator = 1;
    CsvFormatConfig.iDecimalSeparator = 2;
    CsvFormatConfig.iNumberFormat = 3;
    CsvFormatConfig.iNanFormat = 4;
    CsvFormatConfig.iTimeColumn = 5;
    CsvFormatConfig.iDateFormat = 6;
    CsvFormatConfig.sDateFormat = "dd.mm.yyyy";
    CsvFormatConfig.iTimeFormat = 8;
    CsvFormatConfig.sTimeFormat = "hh:nn:ss";
    CsvFormatConfig.iFileExt = 10;
    CsvFormatConfig.sFileExt = ".csv";
    WriteRegistryConfig();

    const QJsonObject seen = storeAsSeenByPython();
    const QJsonObject main = seen["General"].toObject();
    EXPECT_EQ(main["intern"].toString(), "42");
    EXPECT_EQ(main["Language"].toString(), "0");
    EXPECT_EQ(main["LocDate"].toString(), "3");
    const QJsonObject csv = seen["quv2csv"].toObject();
    EXPECT_EQ(csv.size(), 11);
    EXPECT_EQ(csv["iTimeColumn"].toString(), "5");
    EXPECT_EQ(csv["sFileExt"].toString(), ".csv");

    // Without this reset the globals would still hold the values just written, and the second read
    // would prove nothing.
    ResetRegistryConfig();
    EXPECT_EQ(CsvFormatConfig.iFileExt, 0);
    ReadRegistryConfig();
    EXPECT_EQ(RegistryConfig.iRegIntern, 42);
    EXPECT_EQ(CsvFormatConfig.iListSeparator, 1);
    EXPECT_EQ(CsvFormatConfig.sDateFormat, "dd.mm.yyyy");
    EXPECT_EQ(CsvFormatConfig.sTimeFormat, "hh:nn:ss");
    EXPECT_EQ(CsvFormatConfig.iFileExt, 10);
}

TEST_F(RegistryConfigTest, LoggerKeysAreSettingsWithTheirDefaults)
{
    ReadRegistryConfig();
    EXPECT_EQ(RegistryConfig.iRegFactoryAccessCode, 51672);
    EXPECT_EQ(RegistryConfig.sRegBLEDefaultPassword, "9517");
    EXPECT_EQ(RegistryConfig.sRegCloudHost, "cloud.quvanta.example") << "a placeholder, no real host";
    {
        auto s = store();
        s.setValue("FactoryAccessCode", 1234);
        s.setValue("BLEDefaultPassword", "2468");
        s.setValue("CloudHost", "data.cloud.example:8443");
    }
    ReadRegistryConfig();
    EXPECT_EQ(RegistryConfig.iRegFactoryAccessCode, 1234);
    EXPECT_EQ(RegistryConfig.sRegBLEDefaultPassword, "2468");
    EXPECT_EQ(RegistryConfig.sRegCloudHost, "data.cloud.example:8443");
    {
        auto s = store();
        s.setValue("FactoryAccessCode", 70000); // no 16-bit code: the default stays
    }
    // The previous read left 1234 in the global. Getting 51672 shows that a rejected value, here
    // above 65535, brings back the default and not the last good value.
    ReadRegistryConfig();
    EXPECT_EQ(RegistryConfig.iRegFactoryAccessCode, 51672);

    RegistryConfig.iRegFactoryAccessCode = 999;
    WriteRegistryConfig();
    EXPECT_EQ(storeAsSeenByPython()["General"].toObject()["FactoryAccessCode"].toString(), "70000")
        << "read, never written back";
    ResetRegistryConfig();
}

TEST_F(RegistryConfigTest, RegistryLanguageOnlyInRange)
{
    // Accepted are 0 to 2; 3 and -1 give the fallback. "de" is paired with fallback 1 because a
    // failed conversion yields 0, which would pass as a valid language. An invalid QVariant stores
    // nothing.
    const struct { QVariant stored; int fallback; int expected; } cases[] = {
        {QVariant(), 1, 1}, {0, 1, 0}, {2, 1, 2}, {3, 1, 1}, {-1, 0, 0}, {"de", 1, 1},
    };
    for (const auto& c : cases) {
        clearStore();
        if (c.stored.isValid()) {
            auto s = store();
            s.setValue("Language", c.stored);
        }
        EXPECT_EQ(ReadRegistryLanguage(c.fallback), c.expected) << c.stored.toString().toStdString();
    }
}

TEST_F(RegistryConfigTest, DefaultConfigHasTheDefaultDataFolder)
{
    // A value other than the default, so that the 0 below shows the field was really reset. The
    // language becomes -1, outside the valid range of 0 to 2.
    RegistryConfig.iRegLocDate = 4;
    InitDefaultRegistryConfig();
    EXPECT_EQ(RegistryConfig.iRegLocDate, 0);
    EXPECT_EQ(RegistryConfig.iRegLanguage, -1);
    EXPECT_TRUE(RegistryConfig.sRegFileDir.endsWith("/Quvora/data/"));
}
