// ctest-label: control config-files sim
// Configuration files of a first-family logger end to end: the store order reads every section
// from the simulated logger and writes the file (read back by Python: base64, zlib.crc32,
// configparser, json), the load order takes a file into another logger's model and the apply
// order writes it to that logger. Damaged files and a logger pulled during a store change
// nothing.
#include "ConfigFileTestSupport.h"
#include "T2LoggerRig.h"
#include "core/ucConf2Ini.h"
#include "core/uLangText.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quv;
using quvtest::Message;
using quvtest::T2Rig;

namespace {

// The caller gives the length that counts, so padding behind the name is left out; n must not
// exceed the 24 bytes of the field.
std::string text(const std::array<std::uint8_t, 24>& bytes, std::size_t n)
{
    return std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
}

// The flag to set is passed as a pointer to member, so one helper prepares a store, a load or a
// write.
void setAll(T2Rig& rig, bool TSection::*flag)
{
    for (const TOrder o : {orderReadCfgDevice, orderReadCfgRecord, orderReadCfgCalibration})
        rig.section(o).*flag = true;
}

// Reads every section and stores them into the file the save dialog answers with.
void storeAll(T2Rig& rig, const QString& file)
{
    // The order matters: the initial information and the sections are read first, then the flags
    // and the dialog's answer are set, and the store order comes last because it uses them all.
    rig.expectSuccess(orderReadInitialInfo);
    rig.expectSuccess(orderReadAllSections);
    setAll(rig, &TSection::enqSave);
    rig.hooks.chosenFile = file;
    rig.expectSuccess(orderStoreConfig);
}

// A file that cannot be opened gives an empty array, so a comparison with known content also fails
// when the file is gone.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs that. A failed assertion leaves just this helper, not the
// test that called it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A second logger, set up differently from the first.
void otherSetup(quvsim::SimQUVT2& t2)
{
    // Each value set here differs from what the tests expect after a load, so none of those checks
    // can pass on the logger's old content.
    t2.store.quvName = quvtest::padded<24>("Attic south");
    for (auto& c : t2.store.channels) {
        for (auto& level : c.level)
            level.name = quvtest::padded<6>("Other");
        c.limitCtrl = 0;
        // The logger keeps the limit as the bit pattern of a float, which is why it is set and
        // compared through floatBits.
        c.limitL1 = quvtest::floatBits(0.0f);
    }
    t2.store.tasks[0].name = quvtest::padded<8>("Spare");
}

} // namespace

// Takes a file written with German section names through an English session and into a second
// logger, and checks that the store leaves neighbouring files alone.
TEST(ConfigFileT2, StoredUnderGermanLoadsUnderEnglishIntoAnotherLogger)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cellar.quvcfgt2"));
    // Files of the user beside the chosen name stay as they are.
    writeFile(dir.filePath(QStringLiteral("cellar.ini")), "mine");
    writeFile(dir.filePath(QStringLiteral("cellar.tmpini")), "mine too");
    const int language = CurrentLanguage();

    // Set before the rig is created, so that its sections get their German names.
    SetLanguage(langGerman);
    {
        T2Rig rig;
        storeAll(rig, file);
    }
    SetLanguage(langEnglish);

    const quvtest::PyConfig py = quvtest::readConfigWithPython(file);
    ASSERT_TRUE(py.crcOk());
    EXPECT_EQ(py.mode(), QStringLiteral("0o600"));
    // The interface is English by now; the names in the file are still those of the time it was
    // stored.
    EXPECT_EQ(py.sections(), (QStringList{"Version", "Info", "General", "Gerätekonfiguration", "Configuration sections",
                                           "Aufzeichnungskonfiguration", "Justierungskonfiguration"}));
    EXPECT_EQ(py.value("Info", "SN"), QString::number(quvtest::kSerial));
    EXPECT_EQ(py.value("Info", "Name"), QStringLiteral("Cellar north"));
    // 4097 is 0x1001, so exactly two bits are set.
    EXPECT_EQ(py.value("General", "INT_CFG"), QStringLiteral("4097")); // battery and SD card bits
    const QJsonArray channels = py.list("General", "channel_list");
    ASSERT_EQ(channels.size(), 2);
    EXPECT_EQ(channels[1].toObject().value("Info").toObject().value("sName").toString().trimmed(), "Hum");
    const QJsonArray limits = py.list("Aufzeichnungskonfiguration", "task_list");
    ASSERT_EQ(limits.size(), 2);
    EXPECT_EQ(limits[0].toObject().value("limit_L1").toDouble(), 5.5);
    EXPECT_EQ(limits[0].toObject().value("rec_condition").toInt(), 2);
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("cellar.ini"))), "mine");
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("cellar.tmpini"))), "mine too");
    // The two files of the user and the stored one. A temporary file left behind would make it
    // four.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);

    {
        T2Rig rig;
        rig.withLogger(otherSetup);
        rig.expectSuccess(orderReadInitialInfo);
        rig.expectSuccess(orderReadAllSections);
        setAll(rig, &TSection::enqLoad);
        rig.controller->setSettingsFile(file);
        rig.expectSuccess(orderLoadConfig);
        // The load has used up each request and marked the sections as changed.
        for (const TOrder o : {orderReadCfgDevice, orderReadCfgRecord, orderReadCfgCalibration}) {
            EXPECT_FALSE(rig.section(o).enqLoad);
            EXPECT_TRUE(rig.section(o).isChanged);
        }
        EXPECT_EQ(rig.stored().QUVNAME, QStringLiteral("Cellar north"));
        EXPECT_EQ(rig.stored().Tasks()[0].Name, QStringLiteral("Climate"));
        EXPECT_EQ(rig.stored().Limits()[0].limit_L1, 5.5);

        setAll(rig, &TSection::enqWrite);
        rig.expectSuccess(orderApplyConfig);
        rig.withLogger([](quvsim::SimQUVT2& t2) {
            EXPECT_EQ(text(t2.store.quvName, 12), "Cellar north");
            // The field has eight bytes and "Climate" seven letters, so a blank fills the last
            // place.
            EXPECT_EQ(std::string(t2.store.tasks[0].name.begin(), t2.store.tasks[0].name.end()), "Climate ");
            // The lower three bits hold the condition. otherSetup had cleared them, and the file
            // brings back the 2 seen in the limit list above.
            EXPECT_EQ(t2.store.channels[0].limitCtrl & 0x07, 2);
            EXPECT_EQ(t2.store.channels[0].limitL1, quvtest::floatBits(5.5f));
        });
    }
    SetLanguage(language);
}

// Tries four unusable files one after another on the same rig. Each load has to end as failed,
// with the model and the section flags as they were.
TEST(ConfigFileT2, DamagedOrForeignFilesLoadNothing)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.quvcfgt2"));
    T2Rig rig;
    storeAll(rig, good);

    QByteArray iniBytes;
    ASSERT_TRUE(DecodeConfigFile(good, iniBytes));
    const QString badCrc = dir.filePath(QStringLiteral("bad.quvcfgt2"));
    // The last argument asks for a wrong checksum, so the INI text inside is intact and the
    // checksum alone is at fault.
    quvtest::makeConfigWithPython(badCrc, iniBytes, true);
    const QString truncated = dir.filePath(QStringLiteral("cut.quvcfgt2"));
    writeFile(truncated, readFile(good).left(100));
    const QString otherFamily = dir.filePath(QStringLiteral("other.quvcfgn4"));
    // The bytes are those of the good file; just the extension belongs to the other family.
    writeFile(otherFamily, readFile(good));

    const struct {
        const char* name;
        QString file;
    } cases[] = {
        {"wrong checksum", badCrc},
        {"cut short", truncated},
        {"a file of the other family", otherFamily},
        {"missing", dir.filePath(QStringLiteral("none.quvcfgt2"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, and joined from the stored channels and the live name, so a
        // change in either model copy would show.
        const QString before = rig.stored().Channels().SerializeList() + rig.live().QUVNAME;
        setAll(rig, &TSection::enqLoad);
        rig.controller->setSettingsFile(c.file);
        const Message done = rig.run(orderLoadConfig);
        EXPECT_EQ(done.kind, kOrderFailed);
        EXPECT_EQ(rig.stored().Channels().SerializeList() + rig.live().QUVNAME, before);
        // The request survives a failed load, so the user can pick another file without choosing
        // the sections again.
        EXPECT_TRUE(rig.section(orderReadCfgDevice).enqLoad);
        EXPECT_FALSE(rig.section(orderReadCfgDevice).isChanged);
    }
    // Nothing was unpacked beside the files.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.ini")}, QDir::Files).size(), 0);
}

// Lets a store fail in two ways, through a lost connection and through a cancelled dialog. An
// existing file under the chosen name must survive both.
TEST(ConfigFileT2, FailedStoreKeepsTheEarlierFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("keep.quvcfgt2"));
    writeFile(file, "earlier");
    T2Rig rig;
    rig.expectSuccess(orderReadInitialInfo);
    rig.expectSuccess(orderReadAllSections);
    setAll(rig, &TSection::enqSave);
    rig.hooks.chosenFile = file;
    // Injected after all sections were read, so the store order begins with a complete model and
    // meets the lost connection itself.
    rig.sim->injectFault(quvsim::Fault::Disconnect, 1); // the logger is pulled as the store begins
    const Message done = rig.run(orderStoreConfig);
    EXPECT_EQ(done.kind, kOrderFailed);
    EXPECT_EQ(readFile(file), "earlier");
    // The earlier file is also the only one in the folder, so the failed attempt left no partial
    // file beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.quvcfgt2")});

    // A cancelled save dialog stores nothing.
    rig.plugIn();
    // The logger is connected again at this point, so it is the empty file name and not the lost
    // connection that makes the order fail.
    rig.hooks.chosenFile.clear();
    EXPECT_EQ(rig.run(orderStoreConfig).kind, kOrderFailed);
    EXPECT_EQ(readFile(file), "earlier");
}

namespace {

struct ToolRun {
    // Stays negative until a program has ended with a code of its own.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the tool and converts its output from the local 8-bit encoding. A negative exit code is
// reported here as the tool not having ended by itself, so callers can go straight to the code
// they expect.
ToolRun quvconfig(const QStringList& args)
{
    const QString program = qEnvironmentVariable("QUV_TEST_BINARY_DIR") + QStringLiteral("/tests/quvconfig");
    const quvtest::ProgramRun tool = quvtest::runProgram(program, args, 90000);
    EXPECT_GE(tool.exitCode, 0) << "quvconfig ended by itself";
    return {tool.exitCode, QString::fromLocal8Bit(tool.out), QString::fromLocal8Bit(tool.err)};
}

QString portOf(T2Rig& rig)
{
    return QString::fromStdString(rig.sim->slavePath());
}

} // namespace

// Uses the tool's three commands in turn: store reads a logger into a file, dump prints that file
// as INI text, and load brings it to a second logger.
TEST(ConfigFileTool, StoresDumpsAndLoadsIntoAnotherLogger)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tool.quvcfgt2"));
    {
        T2Rig rig;
        const ToolRun stored = quvconfig({QStringLiteral("store"), portOf(rig), file});
        ASSERT_EQ(stored.exitCode, 0) << stored.err.toStdString();
        // On success the tool prints the path of the file, with the separators of the platform.
        EXPECT_EQ(stored.out.trimmed(), QDir::toNativeSeparators(file));
    }
    const quvtest::PyConfig py = quvtest::readConfigWithPython(file);
    ASSERT_TRUE(py.crcOk());
    EXPECT_EQ(py.keys("Configuration sections"),
              (QStringList{"Device configuration", "Recording configuration", "Calibration configuration"}));

    const ToolRun dumped = quvconfig({QStringLiteral("dump"), file});
    ASSERT_EQ(dumped.exitCode, 0) << dumped.err.toStdString();
    EXPECT_TRUE(dumped.out.startsWith(QStringLiteral("[Version]")));
    EXPECT_TRUE(dumped.out.contains(QStringLiteral("quv_name=Cellar north")));

    T2Rig other;
    other.withLogger(otherSetup);
    const ToolRun loaded = quvconfig({QStringLiteral("load"), portOf(other), file});
    ASSERT_EQ(loaded.exitCode, 0) << loaded.err.toStdString();
    // Three lines of output, as many as the file has configuration sections.
    EXPECT_EQ(loaded.out.split('\n', Qt::SkipEmptyParts).size(), 3);
    other.withLogger([](quvsim::SimQUVT2& t2) {
        EXPECT_EQ(text(t2.store.quvName, 12), "Cellar north");
        EXPECT_EQ(t2.store.channels[0].limitL1, quvtest::floatBits(5.5f));
    });
}

// Bad input has to give a nonzero exit code and a message on the error stream, and must leave the
// logger untouched.
TEST(ConfigFileTool, BadFilesFailWithTheirErrorAndWriteNothing)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.quvcfgt2"));
    T2Rig rig;
    storeAll(rig, good);
    QByteArray ini;
    ASSERT_TRUE(DecodeConfigFile(good, ini));
    const QString bad = dir.filePath(QStringLiteral("bad.quvcfgt2"));
    quvtest::makeConfigWithPython(bad, ini, true);
    const QString foreign = dir.filePath(QStringLiteral("foreign.quvcfgn4"));
    writeFile(foreign, readFile(good));

    const ToolRun dumped = quvconfig({QStringLiteral("dump"), bad});
    EXPECT_NE(dumped.exitCode, 0);
    EXPECT_TRUE(dumped.err.contains(QStringLiteral("Cannot open file"))) << dumped.err.toStdString();
    // Nothing on standard output, so a caller that redirects the dump does not take part of a
    // damaged file for a result.
    EXPECT_TRUE(dumped.out.isEmpty());

    const struct {
        const char* name;
        QString file;
        // The two cases fail at different stages: the wrong checksum stops the file from being
        // opened, whereas the other family's file is rejected for its missing sections.
        const char* error;
    } cases[] = {
        {"wrong checksum", bad, "Cannot open file"},
        {"the other family's file", foreign, "holds no configuration section"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied before each run, so the count of requests below belongs to this run and not to
        // the store that made the good file.
        rig.sim->clearLog();
        const ToolRun loaded = quvconfig({QStringLiteral("load"), portOf(rig), c.file});
        EXPECT_NE(loaded.exitCode, 0);
        EXPECT_TRUE(loaded.err.contains(QString::fromUtf8(c.error))) << loaded.err.toStdString();
        EXPECT_EQ(rig.requests(2, 17), 0); // no section of the logger was cleared for writing
    }
    // The port path points into the temporary folder, where nothing of that name exists, so the
    // tool has to fail before it can talk to a logger.
    const ToolRun noPort = quvconfig({QStringLiteral("store"), dir.filePath(QStringLiteral("no-port")), good});
    EXPECT_NE(noPort.exitCode, 0);
    EXPECT_FALSE(noPort.err.isEmpty());
}
