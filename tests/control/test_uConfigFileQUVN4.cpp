// ctest-label: control config-files sim
// Configuration files of a second-family logger end to end: the store order writes what the
// simulated logger holds (read back by Python: base64, zlib.crc32, configparser, json), the load
// order takes the file into another logger's model and the apply order writes it to that logger;
// quvconfig takes the same road from the command line.
#include "ConfigFileTestSupport.h"
#include "N4LoggerRig.h"
#include "core/ucConf2Ini.h"
#include "support/ScopedTimeZone.h"
#include "control/uQUVN4.h"
#include "sim/SimQUVN4.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quv;
using quvtest::N4Rig;

namespace {

// Takes a pointer to member, so the same loop serves enqSave, enqLoad and enqWrite. It only sets
// flags; clearing them is left to the orders.
void setAll(N4Rig& rig, bool TSection::*flag)
{
    for (const TOrder o : {orderReadCfgDevice, orderReadCfgRecord, orderReadCfgCalibration})
        rig.section(o).*flag = true;
}

// Cuts to 11 characters, the length of "Boiler room", which drops the padding of the fixed-size
// field. Comparing with a name of another length needs another cut.
std::string nameOf(const quvsim::SimQUVN4& n4)
{
    return std::string(n4.store.quvName.begin(), n4.store.quvName.begin() + 11);
}

} // namespace

// Carries the settings of one simulated logger to another through a file, in the order the program
// needs: read, store, load into the model, apply to the logger. Each stage is checked before the
// next begins.
TEST(ConfigFileN4, StoredFromOneLoggerLoadsIntoAnother)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("boiler.quvcfgn4"));
    // Declared outside the block because it has to outlive the first rig; the key and the file are
    // all that passes from one logger to the other.
    quvsim::Bytes key;
    {
        N4Rig rig;
        rig.readAll();
        key = rig.withLogger([](quvsim::SimQUVN4& n4) { return n4.wlanModule.key; });
        setAll(rig, &TSection::enqSave);
        // Stands in for the user's answer to the save dialog, so it has to be set before the store
        // order runs.
        rig.hooks.chosenFile = file;
        rig.expectSuccess(orderStoreConfig);
    }
    const quvtest::PyConfig py = quvtest::readConfigWithPython(file);
    ASSERT_TRUE(py.crcOk());
    EXPECT_EQ(py.mode(), QStringLiteral("0o600"));
    EXPECT_EQ(py.sections(), (QStringList{"Version", "Info", "General", "Device configuration", "Configuration sections",
                                           "Recording configuration", "Calibration configuration"}));
    EXPECT_EQ(py.value("Info", "SN"), QString::number(quvtest::kSerialN4));
    EXPECT_EQ(py.value("Info", "Name"), QStringLiteral("Boiler room"));
    EXPECT_EQ(py.value("General", "has_wlan"), QStringLiteral("1"));
    EXPECT_TRUE(py.keys("Device configuration").contains("WLAN_CFG_SSID"));
    // The WLAN settings are split: the network name is in the device section, the WLAN switch in
    // the recording section.
    EXPECT_EQ(py.value("Recording configuration", "WLAN_CFG"), QStringLiteral("3"));
    const QJsonArray channels = py.list("General", "channel_list");
    ASSERT_EQ(channels.size(), 2);
    EXPECT_EQ(channels[1].toObject().value("FlexChannelType").toInt(), 1);
    EXPECT_EQ(py.list("Device configuration", "ViewTableList").size(), 8);

    N4Rig other;
    // Changed before the first read, so the model starts with "Attic" and WLAN_CFG 0. The values
    // expected later can then have come from the file alone.
    other.withLogger([](quvsim::SimQUVN4& n4) {
        n4.store.quvName = quvtest::padded<24>("Attic");
        n4.n4.wlanCfg = 0;
        n4.wlanModule.ssid = {'A', 't', 't', 'i', 'c', 0};
        n4.wlanModule.key = {'o', 't', 'h', 'e', 'r', 0};
    });
    other.readAll();
    // The load order changes the model only. Writing to the logger needs enqWrite and the apply
    // order further down.
    setAll(other, &TSection::enqLoad);
    other.controller->setSettingsFile(file);
    other.expectSuccess(orderLoadConfig);
    EXPECT_EQ(other.stored().QUVNAME, QStringLiteral("Boiler room"));
    EXPECT_EQ(other.stored().WLAN_CFG, 3);
    setAll(other, &TSection::enqWrite);
    other.expectSuccess(orderApplyConfig);
    // Looks into the simulated logger and not into the model, so it proves that the values were
    // really transmitted.
    other.withLogger([&key](quvsim::SimQUVN4& n4) {
        EXPECT_EQ(nameOf(n4), "Boiler room");
        EXPECT_EQ(n4.n4.wlanCfg, 3);
        EXPECT_EQ(n4.wlanModule.key, key) << "the loaded key reaches the module with the network name";
    });
}

// The file holds the start as local time without saying which pass of a repeated hour is meant.
// The test fixes the rule for that case: a loaded start means the earlier pass.
TEST(ConfigFileN4, ALoadedStartInTheRepeatedHourMeansItsFirstPass)
{
    const quvtest::ScopedTimeZone berlin("Europe/Berlin");
    // 02:30 on 2027-10-31 comes twice: 00:30 UTC, then 01:30 UTC.
    const std::uint32_t first = quvtest::secondsSince2000(QDateTime(QDate(2027, 10, 31), QTime(0, 30), Qt::UTC));
    // Both moments read 02:30 in Berlin, first in summer time and an hour later in winter time, so
    // they differ by 3600 seconds.
    const std::uint32_t second = first + 3600;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("start.quvcfgn4"));
    {
        N4Rig rig;
        rig.withLogger([&](quvsim::SimQUVN4& n4) {
            n4.store.startMode = 2;
            n4.store.rtcStart = second;
        });
        rig.readAll();
        setAll(rig, &TSection::enqSave);
        rig.hooks.chosenFile = file;
        rig.expectSuccess(orderStoreConfig);
    }
    N4Rig other;
    // The target starts on the second pass too. Otherwise lpFirst after the load could simply be
    // what the model had before.
    other.withLogger([&](quvsim::SimQUVN4& n4) {
        n4.store.startMode = 2;
        n4.store.rtcStart = second;
    });
    other.readAll();
    EXPECT_EQ(other.stored().REC_STARTPASS, TLocalPass::lpSecond);
    setAll(other, &TSection::enqLoad);
    other.controller->setSettingsFile(file);
    other.expectSuccess(orderLoadConfig);
    EXPECT_EQ(other.stored().REC_STARTPASS, TLocalPass::lpFirst) << "the file holds the local time alone";
    setAll(other, &TSection::enqWrite);
    other.expectSuccess(orderApplyConfig);
    // The logger held the second pass, so applying the file moves its start one hour earlier.
    other.withLogger([&](quvsim::SimQUVN4& n4) { EXPECT_EQ(n4.store.rtcStart, first); });
}

// Runs the command-line program as a separate process against the simulated loggers, which it
// reaches through their port paths.
TEST(ConfigFileN4, ToolStoresAndLoadsTheSecondFamily)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tool.quvcfgn4"));
    // The variable has to be set by whoever starts the test; without it the path would begin at
    // the root folder.
    const QString tool = qEnvironmentVariable("QUV_TEST_BINARY_DIR") + QStringLiteral("/tests/quvconfig");
    {
        N4Rig rig;
        const QStringList args{QStringLiteral("store"), QString::fromStdString(rig.sim->slavePath()), file};
        const quvtest::ProgramRun store = quvtest::runProgram(tool, args, 90000);
        ASSERT_EQ(store.exitCode, 0) << store.err.toStdString();
    }
    EXPECT_TRUE(quvtest::readConfigWithPython(file).crcOk());

    N4Rig other;
    other.withLogger([](quvsim::SimQUVN4& n4) { n4.store.quvName = quvtest::padded<24>("Attic"); });
    const QStringList args{QStringLiteral("load"), QString::fromStdString(other.sim->slavePath()), file};
    const quvtest::ProgramRun load = quvtest::runProgram(tool, args, 90000);
    ASSERT_EQ(load.exitCode, 0) << load.err.toStdString();
    // A single load command covers reading the file and writing to the logger; no separate apply
    // call is made here.
    other.withLogger([](quvsim::SimQUVN4& n4) { EXPECT_EQ(nameOf(n4), "Boiler room"); });
}
