// ctest-label: report
// What the second family's builder puts in the document, checked at document level against
// fixture models with a WLAN and with a BLE module, and once through the export service as PDF
// text read back by pdftotext, in both languages.

#include "ReportTestSupport.h"

#include "core/uLangText.h"
#include "core/ucQuvDateTime.h"
#include "report/ucSetupReportBuilderQUVN4.h"
#include "report/ucSetupReportExportService.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quv;

namespace {

using B = TSetupReportBuilderQUVN4;

// Titles are compared exactly, trailing spaces included. nth counts from zero, and because it
// stands last in the condition it drops only on a table that already matches: with two
// "Thresholds" tables and nth = 1, the first match compares 1 and leaves 0, the second returns.
// The pointer refers to a block the section owns, so the document must outlive it.
const TSetupReportTableBlock* findTable(const TSetupReportSection& s, const QString& title, int nth = 0)
{
    for (const auto& b : s.Blocks())
        if (b->Title == title && b->Kind() == srbkTable && nth-- == 0)
            return static_cast<const TSetupReportTableBlock*>(b.get());
    return nullptr;
}

// Throws instead of returning null, so a caller can bind a reference and chain calls, and a
// missing table fails the test with its title in the message. Where absence is the expected
// result, findTable is used instead.
const TSetupReportTableBlock& tableTitled(const TSetupReportSection& s, const QString& title, int nth = 0)
{
    if (const auto* t = findTable(s, title, nth))
        return *t;
    throw std::runtime_error("no table " + title.toStdString());
}

// The rows of a key/value table as "label=value".
QStringList pairs(const TSetupReportTableBlock& t)
{
    // Only the first two cells of a row are read and their kinds are lost, so the tests check
    // KindAt separately where the kind matters.
    QStringList out;
    for (const auto& r : t.Rows())
        out << r->ValueAt(0) + "=" + r->ValueAt(1);
    return out;
}

// The values index Sections() directly, so their order must follow the order in which the builder
// adds sections. Titles could not serve as the key, since Device and Display carry the same one.
enum Section { Info, Device, Display, Record, Calibration };

// Each test gets a fresh WLAN controller, edits its model and then calls build(). A document is a
// snapshot: after a further change to the model, the test has to build again to see the effect.
class BuilderN4 : public ::testing::Test {
protected:
    // The language is process-wide state that other tests switch to German, so it is set before
    // each test that compares English captions.
    void SetUp() override { SetLanguage(langEnglish); }
    std::unique_ptr<TSetupReportDocument> build() { return BuildSetupReportDocument(c.get()); }
    TQUVN4& model() { return c.model(); }
    // Returns a reference into the document without a bounds check; keep the document in a local
    // variable for as long as the section is used.
    const TSetupReportSection& section(const TSetupReportDocument& d, Section s) { return *d.Sections()[s]; }

    quvtest::ReportControllerN4 c{true};
};

TEST(BuilderN4Texts, TimeOfDayAndDays)
{
    SetLanguage(langEnglish);
    struct TimeCase {
        std::uint16_t word;
        const char* text;
    };
    // The high byte is the hour and the low byte the minute: 0x111E is 17 and 30. A minute above
    // 59 becomes 59 without carrying into the hour, so 0x0A3C gives 10:59. An hour above 23 gives
    // 23:59 whatever the minute, which is why 0x1800 does not read 23:00.
    for (const TimeCase k : {TimeCase{0x0800, "8:00"}, TimeCase{0x111E, "17:30"}, TimeCase{0x0000, "0:00"},
                             TimeCase{0x1705, "23:05"}, TimeCase{0x194B, "23:59"}, TimeCase{0x1800, "23:59"},
                             TimeCase{0x1E3C, "23:59"}, TimeCase{0x173B, "23:59"}, TimeCase{0x1760, "23:59"},
                             TimeCase{0x0A3C, "10:59"}, TimeCase{0xFFFF, "23:59"}})
        EXPECT_EQ(B::TimeOfDayText(k.word), k.text) << std::hex << k.word;
    // Bit 0 is Sunday and bit 6 Saturday, so 0x41 names these two. Bit 7 stands for no day: alone
    // it gives the same dashes as an empty mask, and in 0xFF it adds no name, leaving seven days
    // and six separators.
    EXPECT_EQ(B::DaysText(0x41), "Sunday, Saturday");
    EXPECT_EQ(B::DaysText(0x80), "---");
    EXPECT_EQ(B::DaysText(0), "---");
    EXPECT_EQ(B::DaysText(0xFF).count(", "), 6);
    SetLanguage(langGerman);
    EXPECT_EQ(B::DaysText(0x41), "Sonntag, Samstag");
    SetLanguage(langEnglish);
}

TEST(BuilderN4Texts, AxisValuesAndColours)
{
    SetLanguage(langEnglish);
    struct AxisCase {
        int format;
        float value;
        const char* text;
    };
    // Formats 0 to 2 give that many decimals, while 4 and 7 both give four. 2.5 and ±0.125 are
    // exact in binary, so they are true ties and pin rounding away from zero, where printf would
    // usually round to even. A negative value that rounds to zero loses its sign: -0.01 becomes
    // "0.0".
    for (const AxisCase k : {AxisCase{1, -10, "-10.0"}, AxisCase{1, 20, "20.0"}, AxisCase{4, 5, "5.0000"},
                             AxisCase{0, 2.5f, "3"}, AxisCase{2, 0.125f, "0.13"}, AxisCase{2, -0.125f, "-0.13"},
                             AxisCase{7, 0.1f, "0.1000"}, AxisCase{0, 999.5f, "1000"}, AxisCase{1, -0.01f, "0.0"},
                             AxisCase{2, 0, "0.00"}, AxisCase{4, 1e-7f, "0.0000"}})
        EXPECT_EQ(B::FormatAxisValue(k.format, k.value), k.text) << k.format << " " << k.value;
    EXPECT_EQ(B::DisplayColorName(0), "Black");
    // Indexes beyond the last named colour, 15, fall back to the name of index 0 instead of
    // failing.
    EXPECT_EQ(B::DisplayColorName(16), "Black");
    EXPECT_EQ(B::DisplayColorName(255), "Black");
    EXPECT_EQ(B::DisplayColorName(1), "White");
    EXPECT_EQ(B::DisplayColorName(6), "Dark blue");
    EXPECT_EQ(B::DisplayColorName(15), "Dark red");
}

TEST_F(BuilderN4, NeverReadLoggerHasInformationAndFourPlaceholders)
{
    // The third argument leaves the logger unread. This controller replaces the fixture's own,
    // which has its sections read.
    quvtest::ReportControllerN4 unread(false, 3, false);
    const auto doc = BuildSetupReportDocument(unread.get());
    ASSERT_EQ(doc->Sections().size(), 5u);
    EXPECT_EQ(doc->TemplateName, "setup-report-quvn4.fr3");
    EXPECT_EQ(doc->Sections()[Info]->State, srssNormal);
    for (int i = Device; i <= Calibration; ++i) {
        EXPECT_EQ(doc->Sections()[i]->State, srssPlaceholder) << i;
        EXPECT_TRUE(doc->Sections()[i]->Blocks().empty());
    }
    // Both sections have the same title, so the layout kind is what tells the display part apart.
    EXPECT_EQ(doc->Sections()[Device]->Title, "Device configuration");
    EXPECT_EQ(doc->Sections()[Display]->Title, "Device configuration");
    EXPECT_EQ(doc->Sections()[Display]->LayoutKind, srslDisplay);
    // The logger type is known even before any section has been read.
    EXPECT_EQ(tableTitled(section(*doc, Info), "Device information").Rows()[0]->ValueAt(1), "QUVN4B");
}

// Free memory is the complement of the fill level, so 30 gives "70%" and 0 gives "100%". A
// configuration time of zero means there is none and prints as dashes, not as a date.
TEST_F(BuilderN4, FreeMemoryAndConfigurationTimeAreWhatTheLoggerReports)
{
    struct Case {
        const char* name;
        TDateTime cfgTime;
        std::uint8_t fill;
        QString when;
        QString free;
    };
    const Case cases[] = {
        {"configured, a third full", 46327.6875, 30, FormatDateTimeByIndex(0, 46327.6875), "70%"},
        {"never configured, empty", 0, 0, "---", "100%"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The values go into both model() and the object QUV() returns, so the result does not
        // depend on which of them the builder reads for these rows.
        for (TQUVN4* m : {&model(), c.controller->QUV()}) {
            m->CFG_TIME = k.cfgTime;
            m->REC_CAP = k.fill;
        }
        const auto doc = build();
        const QStringList info = pairs(tableTitled(section(*doc, Info), "Device information"));
        EXPECT_TRUE(info.contains("Free memory=" + k.free)) << info.join("|").toStdString();
        // The trailing space belongs to the title, and to the "Recording " label below; without it
        // the exact comparison finds nothing.
        const auto& status = tableTitled(section(*doc, Info), "Configuration section status ");
        ASSERT_EQ(status.Rows().size(), 3u);
        EXPECT_EQ(status.Rows()[1]->ValueAt(0), "Recording ");
        EXPECT_EQ(status.Rows()[1]->ValueAt(1), k.when);
    }
}

TEST_F(BuilderN4, CurrentReadingsFollowTheHiddenChannelsAbility)
{
    auto& m = model();
    m.Channels().getItem(1)->Enabled = false;
    // The cast to a reference throws std::bad_cast if the fixture's channel has another type, so
    // the test stops here instead of editing the wrong object.
    auto& flex = dynamic_cast<TChannelQUVN4&>(*m.Channels().getItem(2));
    flex.FlexChannelType = 2;
    flex.MTaskNo = 7;
    const auto doc = build();
    const auto& readings = tableTitled(section(*doc, Info), "Current readings");
    ASSERT_EQ(readings.Rows().size(), 1u);
    // The disabled channel N1 leaves no gap: N2 and N3 move up, and the rest of the row is padded
    // with empty cells. Padding has the plain text kind, real readings the metric kind, hence the
    // two checks below.
    EXPECT_EQ(readings.Rows()[0]->Values().mid(0, 4),
              QStringList({"N0\r\n40.25 %rH", "N2 (Task: ---)\r\n42.25 %rH", "N3\r\n43.25 %rH", ""}));
    EXPECT_EQ(readings.Rows()[0]->KindAt(2), srckMetric);
    EXPECT_EQ(readings.Rows()[0]->KindAt(3), srckText);
    m.ID.VER_PC = 0x0110;  // firmware that hides no channel: every channel, flex ones by getName
    const auto old = build();
    // Channel 1 is still disabled, yet it is back in its own cell, because hiding depends on the
    // firmware version. The flex channel now shows its getName() text in place of the task label.
    const auto& all = tableTitled(section(*old, Info), "Current readings");
    EXPECT_EQ(all.Rows()[0]->ValueAt(1), "N1\r\n41.25 %rH");
    EXPECT_EQ(all.Rows()[0]->ValueAt(2).section("\r\n", 0, 0), flex.getName());
}

// Covers a clock rule outside the named ones, which prints "Err", and the Wi-Fi table, which
// exists for a WLAN logger only. Flex type 1 drops a channel from the effective settings, leaving
// three of four.
TEST_F(BuilderN4, DeviceSectionWithAndWithoutWifi)
{
    model().RTC_RULE = 3;
    auto& flex1 = *model().Channels().getItem(3);
    flex1.FlexChannelType = 1;
    const auto doc = build();
    const TSetupReportSection& device = section(*doc, Device);
    EXPECT_EQ(tableTitled(device, "Basic settings").Rows()[1]->ValueAt(1), "Err");
    const auto& effective = tableTitled(device, "Measurement channels: Effective quantity settings");
    EXPECT_EQ(effective.Rows().size(), 3u) << "flex type 1 is left out";
    EXPECT_EQ(effective.Columns()[3]->Weight, 18);
    const auto& wifi = tableTitled(device, "Wi-Fi settings");
    EXPECT_EQ(pairs(wifi), QStringList({"Network (SSID)=FarmNet", "Server name / IP=collect.example.org",
                                         "Wi-Fi version=W-1.07", "MAC=00:1A:2B:3C:4D:5E"}));
    EXPECT_EQ(wifi.Rows()[3]->KindAt(1), srckMetric);
    // The fixture is a WLAN logger, so the BLE case needs a controller of its own.
    quvtest::ReportControllerN4 ble(false);
    const auto bleDoc = BuildSetupReportDocument(ble.get());
    EXPECT_EQ(findTable(section(*bleDoc, Device), "Wi-Fi settings"), nullptr);
    EXPECT_EQ(section(*bleDoc, Calibration).Blocks().size(), 1u);
}

TEST_F(BuilderN4, DisplaySection)
{
    // Both 255 and an index just past the end count as no channel. The table row stays, with
    // dashes, so the numbering of the startup screen does not shift.
    model().ViewTableList().getItem(1)->channel = 255;
    model().ViewTableList().getItem(2)->channel = 4;  // one past the last channel
    auto& g2 = model().ViewGraphicList2();
    // The maximum is not stored but derived as ymin plus six steps: 0 + 6 × 0.125 = 0.75 here, and
    // -10 + 6 × 5 = 20 for graph 1. yfmt sets the decimals of minimum and maximum; the step is
    // shown with four regardless.
    g2.ymin = 0;
    g2.ystep = 0.125f;
    g2.yfmt = 2;
    g2.getItem(0)->channel = 255;
    auto extra = std::make_unique<TQuvViewGraphic>();
    extra->channel = 1;
    // Colour 16 lies outside the palette and must come out as "Black" in the second curve row.
    extra->color = 16;
    // The list takes ownership, so extra is null afterwards and must not be used again.
    g2.add(std::move(extra));
    const auto doc = build();
    const TSetupReportSection& display = section(*doc, Display);
    EXPECT_EQ(pairs(tableTitled(display, "Display basic settings: timeout")),
              QStringList({"Display off (s)=30", "Restart with logo (s)=5"}));
    const auto& startup = tableTitled(display, "Display settings: startup screen");
    ASSERT_EQ(startup.Rows().size(), 4u);
    EXPECT_EQ(startup.Rows()[0]->Values(), QStringList({"1", "N0"}));
    EXPECT_EQ(startup.Rows()[0]->KindAt(1), srckText);
    for (int r : {1, 2}) {
        EXPECT_EQ(startup.Rows()[r]->ValueAt(1), "---");
        // In the startup table a missing channel gets the empty kind; in the curve table further
        // down the same dashes keep the text kind.
        EXPECT_EQ(startup.Rows()[r]->KindAt(1), srckEmpty);
    }
    EXPECT_EQ(pairs(tableTitled(display, "Display settings: Graph 1 Miscellaneous")),
              QStringList({"Line width=2", "Y-axis minimum=-10.0", "Y-axis maximum=20.0", "Y-axis step size=5.0000",
                           "Y-axis Number format=0.0"}));
    EXPECT_EQ(tableTitled(display, "Display settings: Graph 1 Curve").Rows()[0]->Values(),
              QStringList({"1", "N0", "Dark blue"}));
    EXPECT_EQ(pairs(tableTitled(display, "Display settings: Graph 2 Miscellaneous")).mid(1, 3),
              QStringList({"Y-axis minimum=0.00", "Y-axis maximum=0.75", "Y-axis step size=0.1250"}));
    const auto& curves2 = tableTitled(display, "Display settings: Graph 2 Curve");
    // A curve without a channel loses its colour name too, whatever colour the item holds.
    EXPECT_EQ(curves2.Rows()[0]->Values(), QStringList({"1", "---", "---"}));
    EXPECT_EQ(curves2.Rows()[0]->KindAt(1), srckText);
    EXPECT_EQ(curves2.Rows()[1]->Values(), QStringList({"2", "N1", "Black"}));
}

TEST_F(BuilderN4, RecordingControlTasksAndThresholds)
{
    auto& m = model();
    // Task ID 29 is an internal task. It must be absent from the measurement parameters, and
    // channels assigned to it must have no threshold row.
    auto hidden = std::make_unique<TMTaskQUVN4>();
    hidden->ID = 29;
    hidden->Name = "Internal";
    m.Tasks().add(std::move(hidden));
    // MTaskNo is a position in the task list, not a task ID: 1 points at the task just added
    // behind the fixture's first one.
    m.Channels().getItem(1)->MTaskNo = 1;   // task 29: no threshold row
    m.Channels().getItem(2)->FlexChannelType = 2;  // flex: no threshold row
    m.Channels().getItem(3)->MTaskNo = 9;   // no such task: shown
    const auto doc = build();
    const TSetupReportSection& rec = section(*doc, Record);
    const auto& control = tableTitled(rec, "Recording control");
    ASSERT_EQ(control.Rows().size(), 3u);
    // The space before the date is part of the cell text.
    EXPECT_EQ(control.Rows()[1]->Values(), QStringList({"Start at", " 2026-11-02 07:30"}));
    EXPECT_EQ(control.Rows()[2]->Values(), QStringList({"Stop at", " 2026-11-09 18:00"}));
    EXPECT_EQ(pairs(tableTitled(rec, "Measurement parameters to be recorded")), QStringList({"Humidity=1min"}));
    EXPECT_EQ(findTable(rec, "Alarm output"), nullptr) << "no control input on this logger";
    const auto& grid = tableTitled(rec, "Thresholds");
    EXPECT_EQ(grid.ColumnCount(), 8) << "a WLAN logger has no BLE condition";
    ASSERT_EQ(grid.Rows().size(), 2u);
    // The first cell is the channel's position plus one, not a running row number. Channels 1 and
    // 2 are left out, so the two rows read "1" and "4".
    EXPECT_EQ(grid.Rows()[0]->ValueAt(0), "1");
    EXPECT_EQ(grid.Rows()[1]->ValueAt(0), "4");
    // The second table with this title holds the overall on/off state, so it is fetched with nth =
    // 1.
    EXPECT_EQ(pairs(tableTitled(rec, "Thresholds", 1)), QStringList({"Thresholds=On"}));

    // The alarm output table needs both this module setting and recent enough firmware: with
    // version 0x0214 it is still absent, with 0x0232 it appears.
    m.MODUL_CFG = 0x0020;
    m.ID.VER = 0x0214;  // 2.20, before limits: neither thresholds nor alarm output
    const auto old = build();
    EXPECT_EQ(findTable(section(*old, Record), "Thresholds"), nullptr);
    EXPECT_EQ(findTable(section(*old, Record), "Alarm output"), nullptr);
    // The high byte is the major version and the low byte the minor one as a plain number, so 0x32
    // makes this 2.50.
    m.ID.VER = 0x0232;
    const auto withAlarm = build();
    EXPECT_EQ(pairs(tableTitled(section(*withAlarm, Record), "Alarm output")), QStringList({"on alarm=closed (0 V)"}));
}

// Bit 0 selects the memory-full mode, bit 2 the schedule and bit 1 the hourly connection; with
// none of them the mode is "Off". Bits 0 and 2 may be set together, as in 0x0015: the mode text
// then follows bit 0 while the schedule rows still appear.
TEST_F(BuilderN4, WifiTransferSchedule)
{
    struct Case {
        std::uint16_t cfg;
        std::uint16_t from2;
        QStringList rows;
    };
    const QString mode = "Automatic Wi-Fi connection =";
    // A second window starting at 0x0C00, 12:00, just when the first one ends, gets no row; one
    // starting at 0x0D00, 13:00, does. The characters 0x2611 and 0x2610 are the ticked and the
    // empty box.
    const Case cases[] = {
        {0x0015, 0x0D00,
         {mode + "When a memory page is full ", "Days=Sunday, Saturday", "Time window 1=from: 8:00 to: 12:00",
          "Time window 2=from: 13:00 to: 17:30", QString("Power-saving mode=") + QChar(0x2611),
          QString("Automatically switch on Wi-Fi after a power-on reset=") + QChar(0x2610)}},
        {0x0014, 0x0C00,
         {mode + "According to the schedule on the right ", "Days=Sunday, Saturday",
          "Time window 1=from: 8:00 to: 12:00", QString("Power-saving mode=") + QChar(0x2611),
          QString("Automatically switch on Wi-Fi after a power-on reset=") + QChar(0x2610)}},
        {0x0012, 0x0D00, {mode + "Every full hour for up to 5 min "}},
        {0x0030, 0x0D00, {mode + "Off"}},
    };
    for (const Case& k : cases) {
        model().WLAN_CFG = k.cfg;
        model().WLAN_TIME_FROM2 = k.from2;
        const auto doc = build();
        const auto& t = tableTitled(section(*doc, Record), "Wi-Fi data transfer");
        EXPECT_EQ(pairs(t), k.rows) << std::hex << k.cfg;
        // The status kind follows the same precedence as the mode text: bit 0 first, then either
        // of bits 1 and 2, otherwise inactive. For 0x0015 this gives positive although the
        // schedule bit is set as well.
        EXPECT_EQ(t.Rows()[0]->KindAt(1), k.cfg & 1 ? srckStatusPositive : k.cfg & 6 ? srckStatusNeutral
                                                                                     : srckStatusInactive);
        EXPECT_EQ(findTable(section(*doc, Record), "BLE info"), nullptr);
    }
    model().WLAN_CFG = 0x0004;
    // The minor byte 0x2A is 42. The schedule bit stays set, so the other schedule rows remain
    // possible and only the power-on row is tested for absence.
    model().ID.VER = 0x022A;  // 2.42: no power-on row yet
    const auto doc = build();
    EXPECT_FALSE(pairs(tableTitled(section(*doc, Record), "Wi-Fi data transfer")).join("|").contains("power-on"));
}

TEST_F(BuilderN4, BleConnectionCasesAndBaseStation)
{
    quvtest::ReportControllerN4 ble(false);
    TQUVN4& m = ble.model();
    struct Case {
        std::uint16_t cfg, time;
        QStringList rows;
    };
    // With BLE_CFG at 4 the time word decides: 0x003E has bits 1 to 5 set, Monday to Friday, and
    // gives a time frame. Adding bit 7 makes it 0x00BE, which means hourly whatever the day bits
    // say. A zero time word counts as off, although BLE_CFG is not zero.
    const Case cases[] = {
        {0x0000, 0x00BE, {"Automatic connect=off"}},
        {0x0004, 0x00BE, {"Automatic connect=Once every full hour for 5 min"}},
        {0x0004, 0x003E,
         {"Automatic connect=Time frame", "Days=Monday, Tuesday, Wednesday, Thursday, Friday",
          "Time frame=from 7:00 to 19:00"}},
        {0x0004, 0x0000, {"Automatic connect=off"}},
    };
    for (const Case& k : cases) {
        m.BLE_CFG = k.cfg;
        m.BLE_TIME_CFG = k.time;
        const auto doc = BuildSetupReportDocument(ble.get());
        const TSetupReportSection& rec = section(*doc, Record);
        EXPECT_EQ(pairs(tableTitled(rec, "BLE connection info")), k.rows) << k.cfg << " " << k.time;
        EXPECT_EQ(findTable(rec, "Wi-Fi data transfer"), nullptr);
    }
    // With 0x0011 the first two base station options are ticked and the third is not. BLE_TIME_CFG
    // keeps the zero of the last case.
    m.BLE_CFG = 0x0011;
    const auto doc = BuildSetupReportDocument(ble.get());
    const TSetupReportSection& rec = section(*doc, Record);
    EXPECT_EQ(pairs(tableTitled(rec, "BLE info")), QStringList({"BLE version=1.05"}));
    const auto& base = tableTitled(rec, "Data transfer to the QUV base station");
    ASSERT_EQ(base.Rows().size(), 4u);
    EXPECT_EQ(base.Rows()[0]->KindAt(1), srckCheckboxChecked);
    EXPECT_EQ(base.Rows()[1]->KindAt(1), srckCheckboxChecked);
    EXPECT_EQ(base.Rows()[2]->ValueAt(0), "Automatically send online values when a connection exists**");
    EXPECT_EQ(base.Rows()[2]->KindAt(1), srckCheckboxUnchecked);
    const auto& grid = tableTitled(rec, "Thresholds");
    // A BLE logger has one column more than a WLAN logger. The assertion stops the test before
    // column 8 is indexed.
    ASSERT_EQ(grid.ColumnCount(), 9);
    EXPECT_EQ(grid.Columns()[8]->Caption, "BLE condition");
    EXPECT_EQ(grid.Rows()[0]->KindAt(8), srckStatusNeutral);
    EXPECT_FALSE(grid.Rows()[0]->ValueAt(8).isEmpty());
}

TEST_F(BuilderN4, ModelOfTheOtherFamilyRaisesBeforeAnythingIsAdded)
{
    // The using-declaration makes BuildDocument public here, so the test can pass it a model of
    // the wrong family directly.
    class Probe : public TSetupReportBuilderQUVN4 {
    public:
        using TSetupReportBuilderQUVN4::BuildDocument;
    };
    TQUVT2 other;
    TSetupReportDocument doc;
    Probe probe;
    // The model has to be cast before the first section is added, so that a failed build leaves
    // the caller's document empty, not half filled.
    EXPECT_THROW(probe.BuildDocument(other, doc), std::bad_cast);
    EXPECT_TRUE(doc.Sections().empty());
}

// The PDF of both variants in both languages, read back by pdftotext: the sections, the
// schedule times, and never a secret.
TEST(BuilderN4Pdf, BothVariantsInBothLanguagesWithoutSecrets)
{
    // The directory and the PDFs in it are removed when this object goes out of scope.
    QTemporaryDir dir;
    struct Lang {
        TLanguage lang;
        const char* display;
        const char* recording;
        const char* days;
        const char* window;
        const char* bleWindow;
        const char* wifi;
    };
    const Lang langs[] = {
        {langEnglish, "Display settings: Graph 1", "Recording", "Sunday, Saturday", "from: 8:00 to: 12:00",
         "from 7:00 to 19:00", "Wi-Fi data transfer"},
        {langGerman, "Displayeinstellungen: Grafik 1", "Aufzeichnung", "Sonntag, Samstag", "von: 8:00 bis: 12:00",
         "von 7:00 bis 19:00", "WLAN-Datenübertragung"},
    };
    // Each pass builds a new controller and writes a file named after language and variant, so no
    // pass can read text left by another.
    for (const Lang& l : langs) {
        SetLanguage(l.lang);
        for (const bool wlan : {true, false}) {
            SCOPED_TRACE(std::string(l.days) + (wlan ? " wlan" : " ble"));
            quvtest::ReportControllerN4 c(wlan, 6);
            const QString out = dir.filePath(QStringLiteral("n4-%1-%2.pdf").arg(int(l.lang)).arg(wlan));
            ExportSetupReportToPdf(c.get(), out, sromExport);
            const QString text = quvtest::pdfText(out);
            // Stops here on empty text, because the checks for absent keys below would otherwise
            // pass without proving anything.
            ASSERT_FALSE(text.isEmpty());
            EXPECT_TRUE(text.contains(QString::fromUtf8(l.recording)));
            EXPECT_TRUE(text.contains(QString::fromUtf8(l.display))) << text.toStdString();
            EXPECT_TRUE(text.contains("Greenhouse 3"));
            // These are the axis minimum, maximum and step of graph 1, with the same formatting as
            // at document level.
            EXPECT_TRUE(text.contains("-10.0"));
            EXPECT_TRUE(text.contains("20.0"));
            EXPECT_TRUE(text.contains("5.0000"));
            // Comparing with wlan checks both directions at once: the text must be there for one
            // variant and missing for the other.
            EXPECT_EQ(text.contains(QString::fromUtf8(l.wifi)), wlan);
            EXPECT_EQ(text.contains(QString::fromUtf8(l.window)), wlan);
            // 17:30 is the end of the second Wi-Fi window, so it must not turn up for a BLE
            // logger.
            EXPECT_EQ(text.contains("17:30"), wlan);
            EXPECT_EQ(text.contains(QString::fromUtf8(l.bleWindow)), !wlan);
            // One direction only: the day list is required for WLAN, and for BLE the check passes
            // either way.
            EXPECT_TRUE(text.contains(QString::fromUtf8(l.days)) || !wlan);
            EXPECT_EQ(text.contains("collect.example.org"), wlan);
            EXPECT_FALSE(text.contains(quvtest::kWlanKey));
            EXPECT_FALSE(text.contains(quvtest::kBlePassword));
        }
    }
    SetLanguage(langEnglish);
}

// Only the device configuration read: the preview document keeps placeholders for recording and
// calibration, and the PDF leaves them out.
TEST(BuilderN4Pdf, HalfReadLoggerLeavesUnreadSectionsOutOfThePdf)
{
    SetLanguage(langEnglish);
    quvtest::ReportControllerN4 c(true, 3);
    TSectionsList& sections = c.get()->Sections();
    // Starts at 1 so that the first section stays read. That one section feeds both Device and
    // Display, which is why Display is still normal below.
    for (int i = 1; i < sections.Count(); ++i)
        sections.getItem(i)->isRead = false;
    const auto doc = BuildSetupReportDocument(c.get());
    EXPECT_EQ(doc->Sections()[Display]->State, srssNormal);
    for (int s : {Record, Calibration}) {
        EXPECT_EQ(doc->Sections()[s]->State, srssPlaceholder);
        // A placeholder is shown in the preview but not in an export, so the same document serves
        // both.
        EXPECT_TRUE(doc->Sections()[s]->IsVisible(srrtPreview));
        EXPECT_FALSE(doc->Sections()[s]->IsVisible(srrtExport));
    }
    QTemporaryDir dir;
    const QString out = dir.filePath("half.pdf");
    ExportSetupReportToPdf(c.get(), out, sromExport);
    const QString text = quvtest::pdfText(out);
    // Shows that the PDF has content from a section that was read, which gives the three absence
    // checks below their meaning.
    EXPECT_TRUE(text.contains("Display settings: Graph 2 Curve"));
    EXPECT_FALSE(text.contains("This data has not been loaded yet."));
    EXPECT_FALSE(text.contains("Recording control"));
    EXPECT_FALSE(text.contains("P1 setpoint"));
}

} // namespace
