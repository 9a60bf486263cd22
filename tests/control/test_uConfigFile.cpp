// ctest-label: control config-files
// Configuration files at model level, both families: the INI text of a store as Python reads it
// (section order, keys, JSON lists), store -> load round trips, matching of channels and tasks,
// loading under another interface language, and files that lie (hostile lists, numbers and task
// numbers) leaving the model as it was.
#include "ConfigFileTestSupport.h"
#include "control/uConfigFile.h"
#include "control/uConfigFileQUVN4.h"
#include "control/uConfigFileQUVT2.h"
#include "control/uQUVN4.h"
#include "control/uQUVT2.h"
#include "core/uLangText.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quv;
using quvtest::PyConfig;

namespace {

// store() passes this number to BuildConfigurationIni; the first test expects it under Info as the
// text "31337", so both places must change together.
constexpr std::uint32_t kSerial = 31337;

// The three sections as a controller of either family has them, named in the current language.
struct Sections {
    // Entries are looked up by their order value and not by name, so the accessors below work
    // under either interface language.
    TSectionsList list;

    // The names are taken from LoadLangText at construction and stay fixed afterwards. A test that
    // switches the language must therefore do so before it creates a Sections object.
    Sections()
    {
        list.addNewSection(LoadLangText(ltDeviceConfiguration_668), {}, orderReadCfgDevice, {}, {});
        list.addNewSection(LoadLangText(ltRecordingConfiguration), {}, orderReadCfgRecord, {}, {});
        list.addNewSection(LoadLangText(ltCalibrationConfiguration), {}, orderReadCfgCalibration, {}, {});
    }
    // The pointer is dereferenced unchecked; that holds because the constructor adds a section for
    // each of the three orders asked for here.
    TSection& device() { return *list.getSectionByOrder(orderReadCfgDevice); }
    TSection& record() { return *list.getSectionByOrder(orderReadCfgRecord); }
    TSection& calibration() { return *list.getSectionByOrder(orderReadCfgCalibration); }
    // Sets all three flags on each call, so a new choice replaces the former one completely and
    // nothing remains from an earlier store.
    void save(bool d, bool r, bool c)
    {
        device().enqSave = d;
        record().enqSave = r;
        calibration().enqSave = c;
    }
    // A successful load clears enqLoad of the sections it took, so a test that loads again with
    // the same object has to call this again first.
    void load(bool d, bool r, bool c)
    {
        device().enqLoad = d;
        record().enqLoad = r;
        calibration().enqLoad = c;
    }
};

// Restores the interface language when the test ends.
struct LanguageScope {
    // A default member initializer runs before the constructor body, so this catches the language
    // in force before SetLanguage changes it.
    int saved = CurrentLanguage();
    explicit LanguageScope(int language) { SetLanguage(language); }
    ~LanguageScope() { SetLanguage(saved); }
};

// Fits the channel type of either family. Most values depend on the index, so a channel that lands
// in the wrong place shows: channel 2 gets RecRateL 12, RecRateH 22, Cfg 5 and chID 102.
template <class Channel>
void fillChannel(Channel& c, int i)
{
    c.Enabled = true;
    c.Math = i % 2 == 1;
    // Alternates between 0 and 1, which suits the two tasks of makeN4. A model from makeT2 has
    // task 0 alone, so a test that loads such channels has to set the number back to 0.
    c.MTaskNo = i % 2;
    c.bCalAllowed = true;
    // Channel 1 is the inactive one, so both states of the flag occur in a model of three
    // channels.
    c.RecActive = i != 1;
    c.RecMask = TChannelQUV::ByteToMask(static_cast<std::uint8_t>(1 + i));
    c.RecRateL = static_cast<std::uint16_t>(10 + i);
    c.RecRateH = static_cast<std::uint16_t>(20 + i);
    c.Cfg = static_cast<std::uint8_t>(3 + i);
    // The degree sign is outside ASCII, so a slip in the text encoding anywhere between model,
    // JSON and INI changes the name.
    c.Info.sName = QStringLiteral("Kanal %1 °C").arg(i);
    c.Info.sUnit = QStringLiteral("°C");
    c.Info.dGain = 1.5f + static_cast<float>(i);
    c.Info.dOfs = -0.25f;
    c.Info.chID = static_cast<std::uint16_t>(100 + i);
    // Info has to be complete before it is copied. The copy then gets a name of its own, so that
    // Info and BaseInfo cannot be swapped unnoticed.
    c.BaseInfo = c.Info;
    c.BaseInfo.sName = QStringLiteral("base %1").arg(i);
    c.DispInfo = c.Info;
    c.DeviceInfo = c.Info;
    // The fields are filled by position, so a change in the order of the calibration struct's
    // members changes what these numbers mean.
    c.Cal = {true, 1.0f + static_cast<float>(i), 1.1f, 50.0f, 50.5f};
}

// Builds a logger with two tasks and bare channels. It serves as the target of a load and, through
// storedN4, as the base of the source, so both sides have the same number of tasks and channels.
std::unique_ptr<TQUVN4> makeN4(std::uint16_t keType, int channels = 3)
{
    auto m = std::make_unique<TQUVN4>();
    // The first two numbers come back in decimal in the Info section: 0x6617 is 26135 and 0x0218
    // is 536.
    m->ID = TQuvID{0x6617, 0x0218, 0x0105};
    // The tests use 2 for a logger with WLAN and 1 for one with BLE. The value decides which group
    // of network settings takes part in a store and a load.
    m->KE_TYPE = keType;
    for (int t = 0; t < 2; ++t) {
        auto* task = m->Tasks().addNew<TMTaskQUVN4>();
        task->ID = static_cast<std::uint16_t>(7 + t);
        task->Name = QStringLiteral("Task %1").arg(t);
    }
    for (int i = 0; i < channels; ++i)
        m->Channels().addNew<TChannelQUVN4>();
    return m;
}

// Gives the bare model from makeN4 a distinct value in each setting that the tests compare later.
// WLAN and BLE settings are both filled whatever keType says, so a test can see that the group
// without a module is left out.
std::unique_ptr<TQUVN4> storedN4(std::uint16_t keType)
{
    auto m = makeN4(keType);
    m->QUVNAME = QStringLiteral("Kühlraum 3");
    // A negative offset shows that the sign survives the way through text.
    m->RTC_OFFSET = -90;
    m->RTC_RULE = 2;
    m->ViewTimeOff = 30;
    m->ViewTimeLogo = 5;
    // The two bytes differ, so a value cut to one byte or with its bytes swapped would not compare
    // equal.
    m->ViewCfg = 0x0102;
    for (int i = 0; i < m->Channels().Count(); ++i) {
        auto& c = dynamic_cast<TChannelQUVN4&>(m->Channels()[i]);
        fillChannel(c, i);
        // Channel 2 is the one flex channel. Its serial number, 880123, is above 65535 and so
        // would not survive a 16-bit field.
        c.FlexChannelType = i == 2 ? 1 : 0;
        c.FlexChannelSN = i == 2 ? 880123 : 0;
    }
    for (int t = 0; t < 2; ++t) {
        auto& task = dynamic_cast<TMTaskQUVN4&>(m->Tasks()[t]);
        // Task 0 gets 1024 and task 1 gets 2048; the round trip checks the second, which tells the
        // tasks apart.
        task.MeasRate = 1024u * static_cast<std::uint32_t>(t + 1);
        task.Options = 1;
    }
    for (int i = 0; i < 3; ++i) {
        auto* limit = m->Limits().addNew();
        limit->rec_condition = static_cast<std::uint8_t>(i);
        // Gives 12.5, 13.5 and 14.5. Halves are exact in binary, so the tests may compare them
        // with plain equality.
        limit->limit_L1 = 12.5 + i;
    }
    for (int i = 0; i < 4; ++i)
        m->ViewTableList().addNew()->channel = static_cast<std::uint8_t>(i);
    for (int i = 0; i < 2; ++i) {
        auto* g = m->ViewGraphicList1().addNew();
        g->channel = static_cast<std::uint8_t>(i);
        g->color = static_cast<std::uint8_t>(5 + i);
    }
    // Exact in binary as well, which lets the store test expect the plain text "-20.5".
    m->ViewGraphicList1().ymin = -20.5f;
    m->ViewGraphicList1().ystep = 2.5f;
    m->ViewGraphicList1().yfmt = 1;
    m->ViewGraphicList1().penwidth = 3;
    // Differs from the first list's minimum, so a mix-up of the keys of the two graphic lists
    // would show.
    m->ViewGraphicList2().ymin = 0.125f;
    m->REC_CTRL = 0;
    m->REC_STARTMODE = 2;
    // On this night clocks in Central Europe jump from 02:00 to 03:00, so 02:30 does not exist
    // there. The round trip wants the same number back; a detour through zoned time could move it
    // by an hour.
    m->REC_STARTTIME = EncodeDateTime(2026, 3, 29, 2, 30, 0);
    m->REC_OPT = 4;
    m->LIMIT_CFG0 = 0x0F0F;
    m->WLAN_CFG = 3;
    m->WLAN_TIME_FROM = 8;
    m->WLAN_TIME_TO2 = 20;
    // Blanks at both ends and a colon are what INI readers tend to trim or split at. The name has
    // to come back with all of them.
    m->WLAN_CFG_SSID = QStringLiteral(" Lab net: 5G ");
    // An equals sign and quotes inside the value: the key must be split off at the first equals
    // sign, and the quotes belong to the text.
    m->WLAN_CFG_PWD = QStringLiteral("s3cr=t \"x\"");
    m->WLAN_CFG_HOST = QStringLiteral("192.168.10.7");
    m->BLE_CFG = 1;
    m->BLE_TIME_TO = 17;
    m->BLE_PWD = QStringLiteral("4711");
    return m;
}

// Builds a first-family logger with a single task, so 0 is the one task number that is valid in
// it. Each channel is put on that task and gets a limit entry of its own.
std::unique_ptr<TQUVT2> makeT2(int channels)
{
    auto m = std::make_unique<TQUVT2>();
    m->ID = TQuvID{0x6601, 0x0600, 0x0105};
    auto* task = m->Tasks().addNew<TMTaskQUVT2>();
    task->ID = 1;
    for (int i = 0; i < channels; ++i) {
        auto* c = m->Channels().addNew<TChannelQUVT2>();
        c->MTaskNo = 0;
        m->Limits().addNew();
    }
    return m;
}

// The section names in the result are those the Sections object was created with, and which
// sections are written follows its enqSave flags.
QByteArray store(const TQUV& model, Sections& s, const TConfigFileFamily& family)
{
    return BuildConfigurationIni(model, s.list, kSerial, family).bytes();
}

// Hands the text straight to the INI class without packing, checksum or file, so the tests that
// use it exercise the model side of a load alone.
TQUVIniFile iniOf(const QByteArray& bytes)
{
    TQUVIniFile ini;
    ini.setBytes(bytes);
    return ini;
}

// Packs the INI text as the program does and lets Python unpack it, so the format is checked by a
// second reader. The file name is fixed, so a second call with the same folder replaces the first
// file.
PyConfig python(const QByteArray& ini, QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("m.quvcfgn4"));
    // EXPECT and not ASSERT, because an ASSERT macro returns without a value and this function has
    // to return one.
    EXPECT_TRUE(WriteOwnerOnlyFile(path, EncodeConfigBytes(ini)));
    return quvtest::readConfigWithPython(path);
}

// What a load may change, as text.
QString snapshot(const TQUVN4& m)
{
    // The tests compare this text before and after a refused load. Seventeen significant digits
    // tell any two doubles apart, so even the smallest shift of the start time shows. A setting
    // that is not joined in here is not watched.
    return m.Channels().SerializeList() + m.Tasks().SerializeList() + m.Limits().SerializeList()
           + m.ViewTableList().SerializeList() + m.QUVNAME + QString::number(m.RTC_RULE)
           + QString::number(m.REC_STARTTIME, 'g', 17) + QString::number(m.LIMIT_CFG0) + m.WLAN_CFG_SSID;
}

} // namespace

// Stores a filled WLAN logger with all three sections chosen and looks at the outcome through
// Python alone, so a fault shared by the program's own writer and reader cannot hide.
TEST(ConfigFileModel, SecondFamilyStoreAsPythonReadsIt)
{
    Sections s;
    s.save(true, true, true);
    const auto m = storedN4(2);
    QTemporaryDir dir;
    const PyConfig py = python(store(*m, s, ConfigFileQUVN4()), dir);
    ASSERT_TRUE(py.crcOk());
    EXPECT_EQ(py.mode(), QStringLiteral("0o600"));
    // The order is part of the expectation. The index named "Configuration sections" stands right
    // behind the first stored section, as its first entry is made once that section exists.
    EXPECT_EQ(py.sections(), (QStringList{"Version", "Info", "General", "Device configuration", "Configuration sections",
                                           "Recording configuration", "Calibration configuration"}));
    EXPECT_EQ(py.keys("Info"), (QStringList{"Class", "Version", "Version PC", "SN", "Name"}));
    EXPECT_EQ(py.value("Info", "Class"), QStringLiteral("26135"));
    EXPECT_EQ(py.value("Info", "Version"), QStringLiteral("536"));
    EXPECT_EQ(py.value("Info", "SN"), QStringLiteral("31337"));
    EXPECT_EQ(py.value("Info", "Name"), QStringLiteral("Kühlraum 3"));
    EXPECT_EQ(py.value("Version", "major"), QStringLiteral("1"));
    // The order of these first seven keys is fixed here; later ones, such as has_wlan, are tested
    // for presence, since they depend on the module.
    EXPECT_EQ(py.keys("General").mid(0, 7), (QStringList{"file_date_time", "file_creator", "quv_class", "quv_version",
                                                         "quv_version_pc", "quv_sn", "quv_name"}));
    EXPECT_TRUE(py.keys("General").contains("has_wlan"));
    EXPECT_FALSE(py.keys("General").contains("has_ble"));
    EXPECT_EQ(py.keys("Configuration sections"),
              (QStringList{"Device configuration", "Recording configuration", "Calibration configuration"}));
    // The section holds its marker and nothing more, because the calibration values travel inside
    // the channel list of the General section.
    EXPECT_EQ(py.keys("Calibration configuration"), QStringList{"section_stored"});
    const QStringList device = py.keys("Device configuration");
    // The marker comes after the values of its section.
    EXPECT_EQ(device.last(), QStringLiteral("section_stored"));
    EXPECT_TRUE(device.contains("ViewGraphicList2_penwidth"));
    EXPECT_EQ(py.value("Device configuration", "ViewGraphicList1_y_min"), QStringLiteral("-20.5"));
    EXPECT_EQ(py.value("Device configuration", "WLAN_CFG_HOST"), QStringLiteral("192.168.10.7"));
    // The record section's task list holds the limits.
    const QJsonArray limits = py.list("Recording configuration", "task_list");
    ASSERT_EQ(limits.size(), 3);
    // Entry 1 of storedN4: 12.5 + 1.
    EXPECT_EQ(limits[1].toObject().value("limit_L1").toDouble(), 13.5);
    EXPECT_FALSE(py.keys("Recording configuration").contains("BLE_PWD")); // a WLAN logger has no BLE
    const QJsonArray channels = py.list("General", "channel_list");
    ASSERT_EQ(channels.size(), 3);
    EXPECT_EQ(channels[2].toObject().value("FlexChannelSN").toInt(), 880123);
    EXPECT_EQ(channels[0].toObject().value("Info").toObject().value("sName").toString(), QStringLiteral("Kanal 0 °C"));
    EXPECT_EQ(py.list("General", "task_list").size(), 2);
    EXPECT_EQ(py.list("Device configuration", "ViewTableList").size(), 4);
}

// Stores a filled model and loads the file into a bare one of the same type, once with WLAN and
// once with BLE, then compares field by field. Both models have the same channel and task counts,
// so each entry has its counterpart.
TEST(ConfigFileModel, SecondFamilyRoundTrips)
{
    for (const std::uint16_t keType : {std::uint16_t{2}, std::uint16_t{1}}) {
        SCOPED_TRACE(keType == 2 ? "WLAN" : "BLE");
        Sections s;
        s.save(true, true, true);
        const auto source = storedN4(keType);
        const QByteArray bytes = store(*source, s, ConfigFileQUVN4());

        auto m = makeN4(keType);
        s.load(true, true, true);
        ASSERT_TRUE(ApplyConfigurationIni(iniOf(bytes), *m, s.list, ConfigFileQUVN4()));
        // A section that was loaded loses its request, counts as read and as changed, and carries
        // the time of the change.
        for (TSection* section : {&s.device(), &s.record(), &s.calibration()}) {
            EXPECT_FALSE(section->enqLoad);
            EXPECT_TRUE(section->isRead);
            EXPECT_TRUE(section->isChanged);
            EXPECT_GT(section->ChangedTime, 0);
        }
        EXPECT_EQ(m->Channels().SerializeList(), source->Channels().SerializeList());
        // Task 1 was stored with 1024 * (1 + 1).
        EXPECT_EQ(dynamic_cast<TMTaskQUVN4&>(m->Tasks()[1]).MeasRate, 2048u);
        EXPECT_EQ(m->Tasks()[1].Name, QStringLiteral("Task 1")); // names travel with the first family only
        EXPECT_EQ(m->Limits().SerializeList(), source->Limits().SerializeList());
        EXPECT_EQ(m->ViewTableList().SerializeList(), source->ViewTableList().SerializeList());
        EXPECT_EQ(m->ViewGraphicList1().SerializeList(), source->ViewGraphicList1().SerializeList());
        EXPECT_EQ(m->ViewGraphicList1().ymin, -20.5f);
        EXPECT_EQ(m->ViewGraphicList1().penwidth, 3);
        EXPECT_EQ(m->ViewGraphicList2().ymin, 0.125f);
        EXPECT_EQ(m->QUVNAME, source->QUVNAME);
        EXPECT_EQ(m->RTC_OFFSET, -90);
        EXPECT_EQ(m->ViewCfg, 0x0102);
        EXPECT_EQ(m->REC_STARTTIME, source->REC_STARTTIME);
        EXPECT_EQ(m->LIMIT_CFG0, 0x0F0F);
        // The source had both groups filled, so the empty password or network name below proves
        // that settings of the module the logger lacks were left out.
        if (keType == 2) {
            EXPECT_EQ(m->WLAN_CFG_SSID, source->WLAN_CFG_SSID);
            EXPECT_EQ(m->WLAN_CFG_PWD, source->WLAN_CFG_PWD);
            EXPECT_EQ(m->WLAN_TIME_TO2, 20);
            EXPECT_EQ(m->BLE_PWD, QString());
        } else {
            EXPECT_EQ(m->BLE_PWD, QStringLiteral("4711"));
            EXPECT_EQ(m->BLE_TIME_TO, 17);
            EXPECT_EQ(m->WLAN_CFG_SSID, QString());
        }
    }
}

// Here the file does hold the WLAN keys, as it comes from a WLAN logger. The target has KE_TYPE 1,
// so it is the load that has to pass them over.
TEST(ConfigFileModel, WlanKeysStayUnreadWithoutAModule)
{
    Sections s;
    s.save(true, true, false);
    const QByteArray bytes = store(*storedN4(2), s, ConfigFileQUVN4());
    auto m = makeN4(1);
    // A value of its own tells "left alone" from "emptied", which an empty string could not.
    m->WLAN_CFG_SSID = QStringLiteral("kept");
    s.load(true, true, false);
    ASSERT_TRUE(ApplyConfigurationIni(iniOf(bytes), *m, s.list, ConfigFileQUVN4()));
    EXPECT_EQ(m->WLAN_CFG_SSID, QStringLiteral("kept"));
    EXPECT_EQ(m->WLAN_CFG_PWD, QString());
    // The file says 3; the field keeps its initial 0.
    EXPECT_EQ(m->WLAN_CFG, 0);
    // Skipping the WLAN keys must not stop the rest of the same section from loading.
    EXPECT_EQ(m->QUVNAME, QStringLiteral("Kühlraum 3"));
}

// Stores the calibration alone and then asks for more than the file holds, to show that a load
// takes the overlap of what is requested and what is stored.
TEST(ConfigFileModel, OnlyTheChosenSectionsAreStoredAndLoaded)
{
    Sections s;
    s.save(false, false, true);
    const auto source = storedN4(1);
    QTemporaryDir dir;
    const QByteArray bytes = store(*source, s, ConfigFileQUVN4());
    const PyConfig py = python(bytes, dir);
    EXPECT_EQ(py.sections(),
              (QStringList{"Version", "Info", "General", "Calibration configuration", "Configuration sections"}));
    EXPECT_EQ(py.keys("Configuration sections"), QStringList{"Calibration configuration"});
    EXPECT_EQ(py.value("Configuration sections", "Calibration configuration"), QStringLiteral("1"));

    // Only the calibration of each channel loads; a section the file lacks stays as it was.
    auto m = makeN4(1);
    s.load(true, false, true);
    ASSERT_TRUE(ApplyConfigurationIni(iniOf(bytes), *m, s.list, ConfigFileQUVN4()));
    // The device section was requested but is not in the file, so its request stays open and it
    // does not count as read.
    EXPECT_TRUE(s.device().enqLoad);
    EXPECT_FALSE(s.device().isRead);
    // The channel list is read here for the calibration part alone: Cal arrives, while the name
    // "Kanal 1 °C" of the source does not.
    EXPECT_EQ(m->Channels()[1].Cal, source->Channels()[1].Cal);
    EXPECT_EQ(m->Channels()[1].Info.sName, QString());
    EXPECT_EQ(m->QUVNAME, QString());

    // A file without any chosen section loads nothing.
    s.load(true, true, false);
    const QString before = snapshot(*m);
    // False means that none of the requested sections was found. It is a quiet result, unlike the
    // exception for lists the model cannot take, and the requests stay set.
    EXPECT_FALSE(ApplyConfigurationIni(iniOf(bytes), *m, s.list, ConfigFileQUVN4()));
    EXPECT_EQ(snapshot(*m), before);
    EXPECT_TRUE(s.device().enqLoad);
    EXPECT_TRUE(s.record().enqLoad);
}

// Follows four logger channels through the matching. ID 6 finds file channel 1, ID 5 finds file
// channel 0, ID 0 falls back to its position 1, and ID 9 falls back to position 3, which the file
// does not have.
TEST(ConfigFileModel, ChannelsMatchByIdElseByPosition)
{
    // The file's channels: IDs 5, 6, 0 in that order.
    auto file = makeT2(3);
    const std::uint16_t fileIds[] = {5, 6, 0};
    for (int i = 0; i < 3; ++i) {
        auto& c = dynamic_cast<TChannelQUVT2&>(file->Channels()[i]);
        c.Info.chID = fileIds[i];
        c.Info.sName = QStringLiteral("file %1").arg(i);
        // The rate tells the file's channels apart in the record section too: file channel 0 has
        // 1, so logger channel 2 with ID 5 has to end with 1.
        c.RecRateL = static_cast<std::uint16_t>(i + 1);
    }
    file->Tasks()[0].Name = QStringLiteral("Climate");
    Sections s;
    s.save(true, true, false);
    const QByteArray bytes = store(*file, s, ConfigFileQUVT2());

    // The logger's channels: IDs 6, 0, 5, 9 (none in the file: by position, and past its end).
    auto m = makeT2(4);
    const std::uint16_t ids[] = {6, 0, 5, 9};
    for (int i = 0; i < 4; ++i)
        m->Channels()[i].Info.chID = ids[i];
    s.load(true, true, false);
    ASSERT_TRUE(ApplyConfigurationIni(iniOf(bytes), *m, s.list, ConfigFileQUVT2()));
    EXPECT_EQ(m->Channels()[0].Info.sName, QStringLiteral("file 1"));
    // File channel 1 is used twice, for ID 6 and for this position; a match does not use a file
    // channel up.
    EXPECT_EQ(m->Channels()[1].Info.sName, QStringLiteral("file 1")); // ID 0: by position
    EXPECT_EQ(m->Channels()[2].Info.sName, QStringLiteral("file 0"));
    EXPECT_EQ(m->Channels()[3].Info.sName, QString());               // no file channel 3
    EXPECT_EQ(dynamic_cast<TChannelQUVT2&>(m->Channels()[2]).RecRateL, 1);
    EXPECT_EQ(m->Tasks()[0].Name, QStringLiteral("Climate"));
}

// Covers a channel list far longer than usual, which has to pass the INI text as a single value
// without being cut.
TEST(ConfigFileModel, FortyChannelsOfManyCharactersRoundTrip)
{
    auto source = makeT2(40);
    for (int i = 0; i < 40; ++i)
        fillChannel(dynamic_cast<TChannelQUVT2&>(source->Channels()[i]), i);
    // fillChannel gave every second channel task 1, which this model does not have. The load would
    // ignore that number and the two lists would differ.
    for (int i = 0; i < 40; ++i)
        source->Channels()[i].MTaskNo = 0;
    Sections s;
    s.save(true, true, true);
    const QByteArray bytes = store(*source, s, ConfigFileQUVT2());
    const TQUVIniFile ini = iniOf(bytes);
    // Guards the purpose of the test: if the serialized list ever became short, the round trip
    // below would pass without testing a long value.
    ASSERT_GT(ini.ReadString("General", "channel_list", {}).size(), 10000);

    auto m = makeT2(40);
    s.load(true, true, true);
    ASSERT_TRUE(ApplyConfigurationIni(ini, *m, s.list, ConfigFileQUVT2()));
    EXPECT_EQ(m->Channels().SerializeList(), source->Channels().SerializeList());
}

TEST(ConfigFileModel, WhatAFileUnfoldsToIsBoundBeforeItIsRead)
{
    // Packed by Python: forty channels of many characters read; two million empty lines (under
    // 3 MB on disk, hundreds of MB as lines) and a 12 MB value are refused with the open error.
    auto forty = makeT2(40);
    // The task numbers may stay mixed here, since the text is only read back and not loaded into a
    // model.
    for (int i = 0; i < 40; ++i)
        fillChannel(dynamic_cast<TChannelQUVT2&>(forty->Channels()[i]), i);
    Sections s;
    s.save(true, true, true);
    const struct {
        const char* name;
        QByteArray ini;
        // True where the text has to come back byte for byte, false where the reader has to throw.
        bool reads;
    } cases[] = {
        {"forty channels", store(*forty, s, ConfigFileQUVT2()), true},
        {"empty lines", QByteArray("[General]\r\n") + QByteArray(2'000'000, '\n'), false},
        {"a long value", QByteArray("[General]\r\nchannel_list=") + QByteArray(12'000'000, 'x'), false},
    };
    QTemporaryDir dir;
    const QString ext = QStringLiteral(".quvcfgt2");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QStringLiteral("file") + ext);
        // Python does the packing, so the oversized cases do not depend on whether the program's
        // own writer would accept them. Each round overwrites the same file.
        quvtest::makeConfigWithPython(file, c.ini);
        if (c.reads) {
            EXPECT_EQ(ReadConfigurationFile(file, ext).text().toUtf8(), c.ini);
            continue;
        }
        // Written out in place of EXPECT_THROW because the message is checked as well; the line
        // after the call is reached only if nothing was thrown.
        try {
            ReadConfigurationFile(file, ext);
            ADD_FAILURE() << "read whole";
        } catch (const EQuv& e) {
            // The message is the translated text with its placeholder replaced by the full path of
            // the file.
            EXPECT_EQ(e.message(), LoadLangText(ltCannotOpenFile).replace(QStringLiteral("%s"), file));
        }
    }
}

// Stores under one language and loads under the other, in both directions. The section names in
// the file then differ from those of the loading Sections object.
TEST(ConfigFileModel, StoredInOneLanguageLoadsInTheOther)
{
    const struct {
        const char* name;
        int storeIn;
        int loadIn;
        const char* deviceSection;
    } cases[] = {
        {"German to English", langGerman, langEnglish, "Gerätekonfiguration"},
        {"English to German", langEnglish, langGerman, "Device configuration"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes;
        {
            // Has to come before the Sections object, whose names depend on it. The inner block
            // ends the first language before the second begins.
            const LanguageScope language(c.storeIn);
            Sections s;
            s.save(true, true, false);
            bytes = store(*storedN4(1), s, ConfigFileQUVN4());
        }
        // Makes sure the file really carries the name of the storing language; otherwise the load
        // below would prove nothing.
        EXPECT_EQ(iniOf(bytes).readInteger(QString::fromUtf8(c.deviceSection), "section_stored", 0), 1);
        const LanguageScope language(c.loadIn);
        Sections s;
        s.load(true, true, false);
        auto m = makeN4(1);
        ASSERT_TRUE(ApplyConfigurationIni(iniOf(bytes), *m, s.list, ConfigFileQUVN4()));
        EXPECT_TRUE(s.device().isRead);
        EXPECT_TRUE(s.record().isRead);
        EXPECT_EQ(m->RTC_RULE, 2);
        EXPECT_EQ(m->BLE_PWD, QStringLiteral("4711"));
    }
}

// Changes one value at a time in an otherwise good file. Lists of the wrong size or shape must
// stop the whole load, while a single unusable value is passed over and the remaining settings
// still arrive.
TEST(ConfigFileModel, LyingFilesLeaveTheModelAsItWas)
{
    Sections s;
    s.save(true, true, true);
    const QByteArray good = store(*storedN4(2), s, ConfigFileQUVN4());
    // Starts from the good file on each call, so the cases do not build on one another.
    const auto withValue = [&](const char* section, const char* key, const QString& value) {
        TQUVIniFile ini = iniOf(good);
        ini.writeString(QString::fromUtf8(section), QString::fromUtf8(key), value);
        return ini;
    };
    // List items are themselves JSON texts inside strings, so each entry is a quoted empty object.
    // The entries are well formed, which leaves their number as the reason for the refusal.
    QStringList many;
    for (int i = 0; i < 300; ++i)
        many << QStringLiteral("\"{}\"");
    const QString tooMany = QLatin1Char('[') + many.join(QLatin1Char(',')) + QLatin1Char(']');

    // Lists the model cannot take: the load fails and nothing changes.
    const struct {
        const char* name;
        const char* section;
        const char* key;
        // In the last case the escapes resolve to a list with one string, {"MTaskNo":"x"}: valid
        // JSON on both levels, but with a text where a number belongs.
        QString value;
    } refused[] = {
        {"300 channels", "General", "channel_list", tooMany},
        {"300 limits", "Recording configuration", "task_list", tooMany},
        {"300 display lines", "Device configuration", "ViewTableList", tooMany},
        {"an object for a list", "General", "channel_list", QStringLiteral("{\"Enabled\":true}")},
        {"numbers for item texts", "General", "task_list", QStringLiteral("[1,2]")},
        {"an item of the wrong shape", "General", "channel_list", QStringLiteral("[\"{\\\"MTaskNo\\\":\\\"x\\\"}\"]")},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        // A fresh model for each case, so a trace left by one refused load cannot affect the next.
        auto m = makeN4(2);
        const QString before = snapshot(*m);
        s.load(true, true, true);
        EXPECT_THROW(ApplyConfigurationIni(withValue(c.section, c.key, c.value), *m, s.list, ConfigFileQUVN4()), EQuv);
        // This also holds when the bad list belongs to the recording section. Settings of other
        // sections must not be taken over before all lists have passed.
        EXPECT_EQ(snapshot(*m), before);
        // After a refusal the request is still open, so the same sections can be loaded from
        // another file without being chosen again.
        EXPECT_TRUE(s.device().enqLoad);
        EXPECT_FALSE(s.device().isRead);
    }

    // Values that do not fit keep the model's value; the rest of the file loads.
    const struct {
        const char* name;
        const char* section;
        const char* key;
        // "nan" and "1e300" can both be parsed as floating-point numbers, so a range check is
        // needed besides the parsing. Text that is no JSON at all keeps the old list, whereas
        // valid JSON of the wrong shape is refused above.
        QString value;
    } kept[] = {
        {"a clock rule past its byte", "Device configuration", "RTC_RULE", QStringLiteral("300")},
        {"a negative word", "Recording configuration", "LIMIT_CFG0", QStringLiteral("-1")},
        {"text for a number", "Recording configuration", "LIMIT_CFG0", QStringLiteral("many")},
        {"no date-time", "Recording configuration", "REC_STARTTIME", QStringLiteral("nan")},
        {"a date-time past 9999", "Recording configuration", "REC_STARTTIME", QStringLiteral("1e300")},
        {"a list that is no JSON", "General", "channel_list", QStringLiteral("[{broken")},
    };
    for (const auto& c : kept) {
        SCOPED_TRACE(c.name);
        auto m = makeN4(2);
        // These three values differ from those in the file (2, 0x0F0F and the 2026 date), so each
        // field shows afterwards whether it was kept or loaded.
        m->RTC_RULE = 7;
        m->LIMIT_CFG0 = 0x1234;
        m->REC_STARTTIME = 1000.5;
        s.load(true, true, true);
        ASSERT_TRUE(ApplyConfigurationIni(withValue(c.section, c.key, c.value), *m, s.list, ConfigFileQUVN4()));
        const QString key = QString::fromUtf8(c.key);
        // Only the field named by the case keeps its preset. With RTC_RULE set to 300 the rule
        // stays 7, while LIMIT_CFG0 becomes 0x0F0F; with the broken channel list all three come
        // from the file.
        EXPECT_EQ(m->RTC_RULE, key == "RTC_RULE" ? 7 : 2);
        EXPECT_EQ(m->LIMIT_CFG0, key == "LIMIT_CFG0" ? 0x1234 : 0x0F0F);
        EXPECT_EQ(m->REC_STARTTIME, key == "REC_STARTTIME" ? 1000.5 : EncodeDateTime(2026, 3, 29, 2, 30, 0));
        EXPECT_EQ(m->WLAN_CFG_SSID, QStringLiteral(" Lab net: 5G "));
    }
}

// The model has one task, so of the four numbers in the file just 0 can be used; the others are
// too large or negative.
TEST(ConfigFileModel, TaskNumbersOutsideTheModelAreIgnored)
{
    auto source = makeT2(4);
    const std::int32_t numbers[] = {0, 99, -5, 1 << 20};
    for (int i = 0; i < 4; ++i)
        source->Channels()[i].MTaskNo = numbers[i];
    Sections s;
    s.save(true, false, false);
    const QByteArray bytes = store(*source, s, ConfigFileQUVT2());
    auto m = makeT2(4);
    // makeT2 puts the channels on task 0, which could not be told from a loaded 0. With -1 it is
    // visible that channel 0 was set and the others were left alone.
    for (int i = 0; i < 4; ++i)
        m->Channels()[i].MTaskNo = -1;
    s.load(true, false, false);
    ASSERT_TRUE(ApplyConfigurationIni(iniOf(bytes), *m, s.list, ConfigFileQUVT2()));
    EXPECT_EQ(m->Channels()[0].MTaskNo, 0);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(m->Channels()[i].MTaskNo, -1) << i;
}
