// ctest-label: core config-files
// The configuration-file container and its INI class. The container is checked by Python's
// base64 and zlib (tests/tools/configfile_check.py), and containers made by Python are read back.
#include "core/ucConf2Ini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quv;

namespace {

// An unset variable gives an empty string, so the path would start at /tests and the Python run
// would fail with a nonzero exit code.
QString checker()
{
    return qEnvironmentVariable("QUV_TEST_SOURCE_DIR") + QStringLiteral("/tests/tools/configfile_check.py");
}

// Failures are recorded with EXPECT because ASSERT needs a function that returns void. The test
// therefore goes on with whatever output there was.
QByteArray python(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{checker()} + args);
    EXPECT_TRUE(p.waitForFinished(60000));
    // The text after << is evaluated only when the comparison fails, so standard error is read
    // just for the failure message.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// Output that is not a JSON object gives an empty one, whose keys read as false, 0 or empty text,
// so the caller's checks fail instead of crashing.
QJsonObject pyDump(const QString& file)
{
    return QJsonDocument::fromJson(python({QStringLiteral("dump"), file})).object();
}

// A failed ASSERT leaves only this helper, and the calling test carries on. The bytes are flushed
// when the QFile goes out of scope, before the caller opens the path again.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, so a comparison tells the two apart only when the
// expected content is not empty.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An INI text of exactly n bytes.
QByteArray iniOfSize(int n)
{
    QByteArray ini = "[General]\r\nquv_name=";
    // The prefix takes 20 bytes and the line end 2, so n must be at least 22. For n = 100 the
    // filling stops at 98 and the line end makes it 100.
    while (ini.size() < n - 2)
        ini += 'x';
    ini += "\r\n";
    return ini;
}

} // namespace

TEST(ConfigContainer, Crc32CheckValueAndFileCrc)
{
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(Crc32(QByteArray()), 0u);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.bin"));
    // Larger than one read block, so the blocks are chained.
    QByteArray big(200000, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    writeFile(path, big);
    EXPECT_EQ(FileCrc32(path), Crc32(big));
    // A missing file gives 0, the same as empty data, so the value alone does not tell a caller
    // that reading failed.
    EXPECT_EQ(FileCrc32(dir.filePath(QStringLiteral("missing"))), 0u);
}

TEST(ConfigContainer, HundredBytesGiveTwoLinesAndTheChecksum)
{
    const QByteArray ini = iniOfSize(100);
    ASSERT_EQ(ini.size(), 100);
    const QByteArray container = EncodeConfigBytes(ini);
    // 100 bytes make 34 groups of three, the last one padded, and so 136 Base64 characters. One
    // line break after character 76 adds 2 bytes, the remaining 60 characters end without a break,
    // and the checksum adds 4: 142 in all.
    ASSERT_EQ(container.size(), 136 + 2 + 4);
    EXPECT_EQ(container.indexOf("\r\n"), 76);
    EXPECT_EQ(container.count("\r\n"), 1);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.quvcfgt2"));
    writeFile(path, container);
    const QJsonObject report = pyDump(path);
    EXPECT_TRUE(report.value("crc_ok").toBool());
    EXPECT_TRUE(report.value("lines_ok").toBool());
    EXPECT_EQ(report.value("ini_size").toInt(), 100);
    // A refused container would turn into "?", which differs from the text, so the failure shows
    // as a plain mismatch.
    EXPECT_EQ(DecodeConfigBytes(container).value_or("?"), ini);
}

TEST(ConfigContainer, PythonMadeContainersDecode)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("in.ini"));
    const QByteArray text = "[Version]\r\nmajor=1\r\n[Info]\r\nName=K\xC3\xBChlhaus\r\n" + QByteArray(500, 'y');
    writeFile(ini, text);
    const QString good = dir.filePath(QStringLiteral("good.quvcfgn4"));
    const QString bad = dir.filePath(QStringLiteral("bad.quvcfgn4"));
    python({QStringLiteral("make"), good, ini});
    python({QStringLiteral("make-bad"), bad, ini});

    // The marker shows both rules for the output argument: success replaces it, and a refused
    // container leaves it as it was.
    QByteArray decoded = "unchanged";
    ASSERT_TRUE(DecodeConfigFile(good, decoded));
    EXPECT_EQ(decoded, text);
    decoded = "unchanged";
    QString error;
    EXPECT_FALSE(DecodeConfigFile(bad, decoded, &error));
    EXPECT_EQ(decoded, "unchanged");
    EXPECT_FALSE(error.isEmpty());
    // The error argument may be left out, and a missing file is reported by the return value just
    // like a damaged one.
    EXPECT_FALSE(DecodeConfigFile(dir.filePath(QStringLiteral("missing.quvcfgn4")), decoded));
    // Nothing is unpacked beside the files.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("good.ini"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("bad.ini"))));
}

TEST(ConfigContainer, DamagedContainersAreRefused)
{
    const QByteArray ini = iniOfSize(300);
    const QByteArray good = EncodeConfigBytes(ini);
    struct Case {
        const char* name;
        QByteArray container;
    };
    QByteArray changed = good;
    // Choosing between two letters makes sure the character really changes. Index 40 lies inside
    // the first 76-character line, so the result is still valid Base64 and only the checksum can
    // reveal the damage.
    changed[40] = changed[40] == 'A' ? 'B' : 'A'; // an interior character, not the padding
    QByteArray foreign = "PK\x03\x04 this is some other file";
    // The 300-byte text gives 400 Base64 characters. Dropping one byte at the end shifts the last
    // four, so a body character is taken as part of the checksum; dropping ten at the front leaves
    // 390, which is no multiple of four.
    const Case cases[] = {
        {"one Base64 character changed", changed},
        {"checksum cut short", good.left(good.size() - 1)},
        {"body cut short", good.mid(10)},
        {"shorter than a checksum", QByteArray("ab")},
        {"no container at all", foreign},
        {"not Base64", QByteArray("%%%%\x01\x02\x03\x04")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(DecodeConfigBytes(c.container).has_value());
    }
    // An empty text: the checksum of nothing is 0.
    EXPECT_EQ(DecodeConfigBytes(QByteArray(4, '\0')).value_or("?"), QByteArray());
}

TEST(ConfigContainer, EncodeFileRefusesItsOwnNameAndIsOwnerOnly)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("settings.ini"));
    writeFile(ini, "[Version]\nmajor=1\n");
    // With the suffix .ini the target would be the source itself, so the call must refuse before
    // it writes anything; the next line checks that the source kept its content.
    EXPECT_FALSE(EncodeConfigFile(ini, QStringLiteral(".ini")));
    EXPECT_EQ(readFile(ini), "[Version]\nmajor=1\n");
    // A source that does not exist must not leave an empty target behind.
    EXPECT_FALSE(EncodeConfigFile(dir.filePath(QStringLiteral("none.ini")), QStringLiteral(".quvcfgt2")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("none.quvcfgt2"))));

    ASSERT_TRUE(EncodeConfigFile(ini, QStringLiteral(".quvcfgt2")));
    const QString packed = dir.filePath(QStringLiteral("settings.quvcfgt2"));
    const QJsonObject report = pyDump(packed);
    EXPECT_TRUE(report.value("crc_ok").toBool());
    EXPECT_EQ(report.value("mode").toString(), QStringLiteral("0o600"));
}

TEST(ConfigContainer, FailedWriteKeepsTheEarlierFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.quvcfgt2"));
    writeFile(path, "earlier");
    QString error;
    EXPECT_FALSE(WriteOwnerOnlyFile(dir.filePath(QStringLiteral("no/such/folder/x.quvcfgt2")), "new", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(path), "earlier");
    ASSERT_TRUE(WriteOwnerOnlyFile(path, "new"));
    // The new content is shorter than the old, so a write that did not replace the whole file
    // would leave the tail of "earlier" visible.
    EXPECT_EQ(readFile(path), "new");
    // The file was first created with the process's default permissions, so the later write has to
    // narrow them and not just keep what it finds.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_FALSE(QFileInfo(path).permissions() & others);
}

TEST(ConfigIniFile, EncodingsAndWholeValues)
{
    TQUVIniFile utf8;
    // The literal is split before the C because a hex escape takes every hex digit that follows
    // it, and C is one.
    utf8.setBytes("[Info]\nName=K\xC3\xBChlhaus \xC2\xB0" "C\n");
    // Section and key are asked for in lower case, so this also checks that lookup ignores case.
    EXPECT_EQ(utf8.ReadString("info", "name", {}), QStringLiteral("Kühlhaus °C"));

    TQUVIniFile windows;
    // A lone FC byte is not valid UTF-8, so the text has to be read as Windows-1252. There 80 is
    // the euro sign, while in Latin-1 it would be a control character.
    windows.setBytes("[Info]\nName=K\xFChlhaus \xB0" "C \x80\n");
    EXPECT_EQ(windows.ReadString("Info", "Name", {}), QStringLiteral("Kühlhaus °C €"));

    TQUVIniFile ini;
    const QString longValue(25000, QLatin1Char('j'));
    ini.WriteString("General", "channel_list", longValue);
    // The spaces at both ends and the quotes in the next value belong to the data. A reader that
    // trims values or strips quotes would hand back a different network name or password.
    ini.WriteString("Device configuration", "WLAN_CFG_SSID", QStringLiteral("  my net "));
    ini.WriteString("Device configuration", "WLAN_CFG_PWD", QStringLiteral("\"quoted\""));
    // The literal has more digits than a double can hold. The text read back below keeps 16
    // significant digits, 5 before the point and 11 after it.
    ini.WriteFloat("General", "CFG_TIME", 45291.123456789012345);
    TQUVIniFile back;
    // Passing the bytes to a second object sends each value through both the writer and the
    // parser, not just through the first object's memory.
    back.setBytes(ini.bytes());
    EXPECT_EQ(back.ReadString("General", "channel_list", {}), longValue);
    EXPECT_EQ(back.ReadString("Device configuration", "WLAN_CFG_SSID", {}), QStringLiteral("  my net "));
    EXPECT_EQ(back.ReadString("Device configuration", "WLAN_CFG_PWD", {}), QStringLiteral("\"quoted\""));
    EXPECT_EQ(back.ReadString("General", "CFG_TIME", {}), QStringLiteral("45291.12345678901"));
    EXPECT_EQ(back.ReadString("General", "missing", QStringLiteral("fb")), QStringLiteral("fb"));
}
