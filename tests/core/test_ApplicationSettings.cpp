// ctest-label: shell
#include "support/HermeticHome.h"
#include "core/uApplicationSettings.h"
#include "core/uLangText.h"
#include "core/ucIniFile.h"
#include "core/ucQuvReg.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quv;
using quvtest::hermeticHome;
using quvtest::kHermetic;

namespace {


// Checks that application settings survive the trip through an INI file. Most tests build a
// TApplicationSettings on a file in a fresh temporary directory, change values, let the object die
// at the end of an inner block, and then examine the file as raw bytes, through Python or with a
// second settings object. The host callbacks stand in for the desktop: the monitor signature names
// the section that holds the window placement, and the current placement is what gets stored
// there. Language and RegistryConfig are process-wide, so tests set them before creating settings.
// The last two tests cover the signature format and the INI text editing without touching the
// disk.
const QString kOneMonitor = "0=96DPI(True,0,0,1920,1080)";
// The second monitor begins at x=1920, where the first one ends, so the Left of 2000 used further
// down lies on it.
const QString kTwoMonitors = "0=96DPI(True,0,0,1920,1080):1=144DPI(False,1920,0,2560,1440)";

// Both callbacks capture by copy, so the host stays valid after the arguments are gone. With no
// placement given, currentPlacement returns nullopt and the run has no window position to offer.
TSettingsHost hostFor(const QString& signature, std::optional<TWindowPlacement> placement = std::nullopt)
{
    TSettingsHost host;
    host.monitorSignature = [signature] { return signature; };
    host.currentPlacement = [placement] { return placement; };
    return host;
}

// Takes a position and a size but fills in edges: placement(100, 50, 1280, 800) gives right 1380
// and bottom 850. The file holds Width and Height again, so the tests also cover the conversion
// back.
TWindowPlacement placement(int left, int top, int width, int height, int showCmd)
{
    TWindowPlacement p;
    p.normalLeft = left;
    p.normalTop = top;
    p.normalRight = left + width;
    p.normalBottom = top + height;
    p.showCmd = showCmd;
    return p;
}

// The file as Python's configparser reads it: {section: {key: value}}; strict, so duplicate
// sections or keys fail the read.
QJsonObject readWithPython(const QString& path)
{
    QProcess py;
    // Setting optionxform to str keeps the case of the keys, which configparser would otherwise
    // lower, and interpolation=None leaves percent signs alone. The path travels as sys.argv[1],
    // so it needs no quoting inside the script.
    py.start("/usr/bin/python3",
             {"-c",
              "import configparser,json,sys\n"
              "c=configparser.ConfigParser(interpolation=None,strict=True)\nc.optionxform=str\n"
              "c.read(sys.argv[1],encoding='utf-8')\n"
              "print(json.dumps({s:dict(c[s]) for s in c.sections()}))",
              path});
    py.waitForFinished(20000);
    const QByteArray err = py.readAllStandardError();
    // A parse error such as a duplicate key ends the script with a traceback on stderr, so a
    // malformed file shows up here; the returned object is then empty.
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    return QJsonDocument::fromJson(py.readAllStandardOutput()).object();
}

// Returns void because ASSERT_TRUE needs that. A failed assertion leaves only this helper, not the
// calling test. Without the Text flag the bytes, CRLF included, reach the disk unchanged.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Opened without the Text flag, so CRLF pairs come back as they are and byte comparisons hold.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// GoogleTest builds a new fixture object for each test, so no test sees the INI file of another
// one.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no settings object is
        // created unless kHermetic holds.
        ASSERT_TRUE(kHermetic);
        // Must be set before a settings object is created: the first-run test expects this folder
        // back from UserDataFolder() although no file exists yet.
        RegistryConfig.sRegFileDir = "/data/folder/";
        // Only the path is formed here; the file does not exist until a test or a settings object
        // writes it.
        ini = dir.filePath("quvora-settings.ini");
    }
    QTemporaryDir dir;
    QString ini;
};

} // namespace

TEST_F(SettingsFileTest, FirstRunWritesPlacementAndAllKeysInThreeGroups)
{
    {
        auto s = TBaseApplicationSettings::create<TApplicationSettings>(
            ini, hostFor(kOneMonitor, placement(100, 50, 1280, 800, SW_SHOWMAXIMIZED)));
        // The host does offer a placement, but that one is for storing. Window() reflects what was
        // loaded, and there is no file yet.
        EXPECT_TRUE(s->Window().isUnset());
        EXPECT_EQ(s->UserDataFolder(), "/data/folder/");
        s->setShowConnectionLog(true);
    }
    const QJsonObject file = readWithPython(ini);
    // One section for the monitor layout plus the three option groups.
    ASSERT_EQ(file.size(), 4) << QJsonDocument(file).toJson().toStdString();
    const QJsonObject window = file[kOneMonitor].toObject();
    EXPECT_EQ(window["Top"].toString(), "50");
    EXPECT_EQ(window["Left"].toString(), "100");
    EXPECT_EQ(window["Height"].toString(), "800");
    EXPECT_EQ(window["Width"].toString(), "1280");
    // SW_SHOWMAXIMIZED has the value 3 and is stored as a plain number.
    EXPECT_EQ(window["WindowState"].toString(), "3");

    const QJsonObject general = file["General options"].toObject();
    const QJsonObject viewer = file["Viewer options"].toObject();
    const QJsonObject files = file["Data files view options"].toObject();
    // Only one setting was changed, yet all 23 keys are present: values still at their default are
    // written too.
    EXPECT_EQ(general.size() + viewer.size() + files.size(), 23);
    EXPECT_EQ(general["use_internet"].toString(), "1");
    EXPECT_EQ(general["supress_imp_msg"].toString(), "0");
    EXPECT_EQ(general["show_con_log"].toString(), "1");
    EXPECT_EQ(general["latest_imp_msg_sig"].toString(), "");
    EXPECT_EQ(viewer["show_range_finder"].toString(), "5000000");
    EXPECT_EQ(viewer["legend_width"].toString(), "550");
    EXPECT_EQ(files["record_group_index"].toString(), "2");
    EXPECT_EQ(files["user_data_folder"].toString(), "/data/folder/");
}

TEST_F(SettingsFileTest, ReadsItsOwnSectionsAndLeavesForeignOnesVerbatim)
{
    // Each part probes one rule: a group under its German name, a known key in other case, an
    // unknown key, text where a number belongs, a negative number, and a foreign section with
    // separators in its name and value.
    const QByteArray before =
        "; written by hand\r\n"
        "[Allgemeine Optionen]\r\n"
        "use_internet=0\r\n"
        "Show_Con_Log = 1 \r\n"
        "\r\n"
        "[General options]\r\n"
        "USE_INTERNET=0\r\n"
        "unknown_key=keep me\r\n"
        "[Viewer options]\r\n"
        "show_range_finder=abc\r\n"
        "legend_width=-20\r\n"
        "[Foreign (x=y)]\r\n"
        "odd = a;b=c\r\n";
    writeFile(ini, before);
    {
        auto s = TBaseApplicationSettings::create<TApplicationSettings>(ini, hostFor(kOneMonitor));
        EXPECT_FALSE(s->useInternet()) << "keys are found without regard to case";
        EXPECT_FALSE(s->showConnectionLog()) << "the German section is not this run's";
        EXPECT_EQ(s->ShowDataFileRangeSelectionForCount(), 5000000) << "no valid integer reads as the default";
        EXPECT_EQ(s->ChartLegendWidth(), -20);
        s->setUseInternet(true);
    }
    const QByteArray after = readFile(ini);
    EXPECT_TRUE(after.startsWith("; written by hand\r\n[Allgemeine Optionen]\r\nuse_internet=0\r\nShow_Con_Log = 1 \r\n"))
        << after.toStdString();
    EXPECT_TRUE(after.contains("[Foreign (x=y)]\r\nodd = a;b=c\r\n"));

    const QJsonObject file = readWithPython(ini);
    EXPECT_EQ(file["Allgemeine Optionen"].toObject().size(), 2);
    // The new value has to land on the existing line with its spelling kept. Had a second key
    // use_internet been added, this one would still read 0.
    EXPECT_EQ(file["General options"].toObject()["USE_INTERNET"].toString(), "1");
    EXPECT_EQ(file["General options"].toObject()["unknown_key"].toString(), "keep me");
    // The setter was never called for this key; the default that replaced "abc" on reading is
    // written back.
    EXPECT_EQ(file["Viewer options"].toObject()["show_range_finder"].toString(), "5000000");
    EXPECT_EQ(file["Foreign (x=y)"].toObject()["odd"].toString(), "a;b=c");
}

TEST_F(SettingsFileTest, PlacementIsKeptPerMonitorLayout)
{
    {
        // No setting is changed in this run, so the placement alone has to reach the file when the
        // object ends.
        auto s = TBaseApplicationSettings::create<TApplicationSettings>(
            ini, hostFor(kOneMonitor, placement(10, 20, 800, 600, SW_SHOWNORMAL)));
    }
    {
        auto s = TBaseApplicationSettings::create<TApplicationSettings>(
            ini, hostFor(kTwoMonitors, placement(2000, 30, 1000, 700, SW_SHOWMAXIMIZED)));
        EXPECT_TRUE(s->Window().isUnset()) << "a new monitor layout has no placement yet";
    }
    // This host offers no placement, so the values checked below can only come from the first run,
    // untouched by the run with two monitors.
    auto s = TBaseApplicationSettings::create<TApplicationSettings>(ini, hostFor(kOneMonitor));
    const TWindowPlacement& p = s->Window();
    EXPECT_EQ(p.length, kWindowPlacementLength);
    EXPECT_EQ(p.normalLeft, 10);
    EXPECT_EQ(p.normalTop, 20);
    EXPECT_EQ(p.width(), 800);
    EXPECT_EQ(p.height(), 600);
    EXPECT_EQ(p.showCmd, SW_SHOWNORMAL);

    const QJsonObject file = readWithPython(ini);
    EXPECT_EQ(file[kTwoMonitors].toObject()["Left"].toString(), "2000");
}

TEST_F(SettingsFileTest, ImpossiblePlacementIsTreatedAsAbsent)
{
    struct Case {
        const char* name;
        const char* top;
        const char* height;
        const char* left;
        const char* width;
    };
    // Top plus height and left plus width must fit an int: 2147483000 + 1000 = 2147484000 exceeds
    // 2147483647, and -2147483000 - 1000 falls below -2147483648. A size of zero or less is
    // refused as well.
    const Case cases[] = {
        {"bottom past int", "2147483000", "1000", "10", "800"},
        {"right past int", "10", "600", "2147483000", "1000"},
        {"below int", "-2147483000", "-1000", "10", "800"},
        {"no height", "10", "0", "10", "800"},
        {"negative width", "10", "600", "10", "-5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Puts a complete, valid section back before each case, so only the values replaced
            // below can make the placement unusable.
            auto s = TBaseApplicationSettings::create<TApplicationSettings>(
                ini, hostFor(kOneMonitor, placement(10, 20, 800, 600, SW_SHOWNORMAL)));
        }
        QString text = QString::fromUtf8(readFile(ini));
        // Edits text in place, so the four calls add up. With (?m) the anchors match at each line,
        // and ^ keeps a key from matching at the end of a longer one.
        const auto set = [&text](const char* key, const char* value) {
            text.replace(QRegularExpression(QStringLiteral("(?m)^%1=.*$").arg(QLatin1String(key))),
                         QStringLiteral("%1=%2").arg(QLatin1String(key), QLatin1String(value)));
        };
        set("Top", c.top);
        set("Height", c.height);
        set("Left", c.left);
        set("Width", c.width);
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
        // f is still in scope when the settings are created, so the text must be flushed to disk
        // here.
        f.close();
        auto s = TBaseApplicationSettings::create<TApplicationSettings>(ini, hostFor(kOneMonitor));
        EXPECT_TRUE(s->Window().isUnset());
    }
}

TEST_F(SettingsFileTest, TypedTextKeepsThePreviousValueWhenItDoesNotConvert)
{
    auto s = TBaseApplicationSettings::create<TApplicationSettings>(ini, hostFor(kOneMonitor));
    TApplicationSetting* range = s->find("show_range_finder");
    ASSERT_NE(range, nullptr);
    // The cases run in order on one setting, so the value carries over: once " 1234 " is accepted,
    // the empty text and 99999999999, too large for an int, both leave 1234 in place.
    const struct { const char* typed; bool accepted; int value; } cases[] = {
        {"abc", false, 5000000}, {" 1234 ", true, 1234}, {"", false, 1234}, {"99999999999", false, 1234}, {"-5", true, -5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(range->setFromText(c.typed), c.accepted) << c.typed;
        EXPECT_EQ(s->ShowDataFileRangeSelectionForCount(), c.value) << c.typed;
        // Accepted text has to be stored as a converted int, not as the string that was typed.
        EXPECT_EQ(range->Value().typeId(), QMetaType::Int);
    }
    TApplicationSetting* folder = s->find("user_data_folder");
    EXPECT_TRUE(folder->setFromText("/any text"));
    EXPECT_EQ(s->UserDataFolder(), "/any text");
}

// The parent folders do not exist and are not created, so writing must fail. Creating the object
// still works, and the failure appears as the return value of shutdown().
TEST_F(SettingsFileTest, UnwritableFileIsReportedNotRaised)
{
    const QString blocked = dir.filePath("no/such/folder/quvora-settings.ini");
    auto s = TBaseApplicationSettings::create<TApplicationSettings>(blocked, hostFor(kOneMonitor));
    EXPECT_FALSE(s->shutdown());
    EXPECT_FALSE(QFile::exists(blocked));
    s.reset(); // the destructor does not try again, and does not raise
}

TEST_F(SettingsFileTest, GermanRunLeavesTheEnglishSectionsAlone)
{
    {
        auto s = TBaseApplicationSettings::create<TApplicationSettings>(ini, hostFor(kOneMonitor));
        s->setUseInternet(false);
        s->setChartLegendWidth(321);
    }
    const QByteArray english = readFile(ini);
    // The group names depend on the current language, so it has to change before the next settings
    // object is created.
    SetLanguage(langGerman);
    // If the German name equalled the English one, both runs would share a section and the test
    // would prove nothing.
    ASSERT_NE(LoadLangText(ltGeneralOptions), "General options") << "the German table must be filled";
    {
        auto s = TBaseApplicationSettings::create<TApplicationSettings>(ini, hostFor(kOneMonitor));
        EXPECT_TRUE(s->useInternet()) << "the German run starts from the defaults";
        EXPECT_EQ(s->ChartLegendWidth(), 550);
        s->setChartLegendWidth(999);
    }
    // The language is process-wide; it is put back for whatever runs next.
    SetLanguage(langEnglish);
    const QJsonObject file = readWithPython(ini);
    // Three groups under English names and three under German ones leave room for exactly one
    // further section.
    EXPECT_EQ(file.size(), 7) << QJsonDocument(file).toJson().toStdString();
    EXPECT_EQ(file["General options"].toObject()["use_internet"].toString(), "0");
    EXPECT_EQ(file["Viewer options"].toObject()["legend_width"].toString(), "321");
    EXPECT_EQ(file["Allgemeine Optionen"].toObject()["use_internet"].toString(), "1");
    EXPECT_EQ(file["Viewer-Optionen"].toObject()["legend_width"].toString(), "999");
    EXPECT_TRUE(file.contains(QString::fromUtf8("Optionen für die Datendateien-Ansicht")));
    EXPECT_TRUE(readFile(ini).startsWith(english.left(english.indexOf("[Viewer options]"))));
}

TEST(MonitorSignature, FormatsEveryMonitorInOrder)
{
    // The rectangle is printed as left, top, width, height: 1080 is the height, while
    // QRect::bottom() would give 1079. Entries are numbered from 0 and joined by colons, and
    // coordinates may be negative.
    EXPECT_EQ(MonitorSignature({{96, true, QRect(0, 0, 1920, 1080)}}), "0=96DPI(True,0,0,1920,1080)");
    EXPECT_EQ(MonitorSignature({{96, true, QRect(0, 0, 1920, 1080)}, {144, false, QRect(-2560, -200, 2560, 1440)}}),
              "0=96DPI(True,0,0,1920,1080):1=144DPI(False,-2560,-200,2560,1440)");
}

TEST(IniFileText, KeepsLayoutAndAppendsInsideTheSection)
{
    IniFile ini;
    ini.setText("[a]\nx=1\n\n[b]\ny=2\n");
    ini.writeString("a", "z", "3");
    // The new key goes after the last key of [a] and before the blank line, so the gap between the
    // sections stays.
    ini.writeString("A", "X", "10");
    // Section and key match without regard to case, so x is overwritten in place and keeps its
    // lower-case spelling.
    ini.writeString("c", "w", "line\nbreak");
    // The missing section [c] is appended at the end. The line break in its value became a blank,
    // since it would otherwise start a new line in the file.
    EXPECT_EQ(ini.text(), "[a]\nx=10\nz=3\n\n[b]\ny=2\n[c]\nw=line break\n");
    EXPECT_EQ(ini.readInteger("b", "y", 0), 2);
    EXPECT_EQ(ini.readInteger("b", "missing", 9), 9);
    // x now holds 10, so a number other than 1 also reads as true.
    EXPECT_TRUE(ini.readBool("a", "x", false));
}
