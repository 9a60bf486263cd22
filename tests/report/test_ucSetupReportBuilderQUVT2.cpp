// ctest-label: report
// What the first family's builder puts in the document, checked at document level against a
// fixture model: sections, rows, texts and cell kinds.

#include "ReportTestSupport.h"

#include "core/uLangText.h"
#include "report/ucSetupReportExportService.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

using namespace quv;

namespace {

// nth is lowered only on a table whose title matches, so nth = 1 returns the second table of that
// title. A missing table throws, which fails the test with the title in the message.
const TSetupReportTableBlock& tableTitled(const TSetupReportSection& s, const QString& title, int nth = 0)
{
    for (const auto& b : s.Blocks())
        if (b->Title == title && b->Kind() == srbkTable && nth-- == 0)
            return static_cast<const TSetupReportTableBlock&>(*b);
    throw std::runtime_error("no table " + title.toStdString());
}

// Each test gets its own controller with seven channels, changes the stored model and then builds.
// Documents do not follow later changes, so tests that alter the model again also build again.
class BuilderT2 : public ::testing::Test {
protected:
    void SetUp() override { SetLanguage(langEnglish); }
    std::unique_ptr<TSetupReportDocument> build() { return BuildSetupReportDocument(c.get()); }
    TQUVT2& model() { return *(*c).QUVStored(); }

    quvtest::ReportController c{7};
};

TEST_F(BuilderT2, NeverReadLoggerHasFullInformationAndThreePlaceholders)
{
    quvtest::ReportController unread(3, false);
    const auto doc = BuildSetupReportDocument(unread.get());
    ASSERT_EQ(doc->Sections().size(), 4u);
    EXPECT_EQ(doc->Sections()[0]->LayoutKind, srslReportInfo);
    // Placeholders are kept in the document but marked as not visible in an export.
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(doc->Sections()[i]->State, srssPlaceholder) << i;
        EXPECT_FALSE(doc->Sections()[i]->ExportVisible);
    }
    const auto& status = tableTitled(*doc->Sections()[0], "Configuration section status ");
    ASSERT_EQ(status.Rows().size(), 3u);
    EXPECT_EQ(status.Rows()[0]->ValueAt(1), "Not available in this version");
    // The trailing space is part of the expected text.
    EXPECT_EQ(status.Rows()[0]->ValueAt(2), "Not yet read out (not included in this document) ");
    EXPECT_EQ(status.Rows()[0]->KindAt(0), srckAccentText);
    EXPECT_EQ(doc->TemplateName, "setup-report-quvt2.fr3");
    EXPECT_EQ(doc->SerialNumber, "12345");
}

TEST_F(BuilderT2, CurrentReadingsFillRowsOfFive)
{
    const auto doc = build();
    const auto& readings = tableTitled(*doc->Sections()[0], "Current readings");
    EXPECT_FALSE(readings.ShowHeader);
    // Seven channels fill one row of five and leave two for the second. Names count from zero, so
    // that row starts with Ch5, its cell 1 holds the last reading, and the cells from 2 on are
    // empty padding of the text kind.
    ASSERT_EQ(readings.Rows().size(), 2u);
    const TSetupReportTableRow& second = *readings.Rows()[1];
    EXPECT_EQ(second.ValueAt(0), "Ch5\r\n25.50 °C");
    EXPECT_EQ(second.KindAt(1), srckMetric);
    EXPECT_EQ(second.ValueAt(2), QString());
    EXPECT_EQ(second.KindAt(2), srckText);
}

TEST_F(BuilderT2, DeviceSectionRowsAndKinds)
{
    model().RTC_RULE = 5;
    auto& ch0 = dynamic_cast<TChannelQUVT2&>(*model().Channels().getItem(0));
    // This option makes the channel not editable, which must show both here and in the calibration
    // table. The two display formats differ on purpose: "0.00" can come only from Info's 2, while
    // the name "Out" comes from DispInfo.
    ch0.DeviceInfo.nOption = 1;
    ch0.DispInfo.bEnabled = true;
    ch0.DispInfo.sName = "Out";
    ch0.DispInfo.nDispFmt = 4;
    ch0.Info.nDispFmt = 2;
    const auto doc = build();
    const TSetupReportSection& device = *doc->Sections()[1];
    EXPECT_EQ(tableTitled(device, "Basic settings").Rows()[1]->ValueAt(1), "Err");
    const auto& effective = tableTitled(device, "Measurement channels: Effective quantity settings");
    EXPECT_EQ(effective.Rows()[0]->ValueAt(1), "Out");
    EXPECT_EQ(effective.Rows()[0]->ValueAt(3), "0.00") << "the output level shows the readout's format";
    EXPECT_EQ(effective.Rows()[0]->ValueAt(4), "not editable");
    EXPECT_EQ(effective.Rows()[0]->KindAt(4), srckStatusWarning);
    EXPECT_EQ(effective.Rows()[1]->KindAt(4), srckStatusPositive);
    const auto& calibration = static_cast<const TSetupReportTableBlock&>(*doc->Sections()[3]->Blocks()[0]);
    EXPECT_EQ(calibration.Rows()[0]->Values().mid(3), QStringList({"not editable", "---", "---", "---", "---"}));
    // The gain is a float printed with 15 significant digits, so the nearest float to 0.1 shows
    // its rounding error.
    EXPECT_EQ(calibration.Rows()[1]->ValueAt(4), "0.100000001490116");
}

TEST_F(BuilderT2, RecordingControlOptionsAndThresholds)
{
    struct Case {
        int start, stop;
        int rows;
    };
    // Start mode 2 adds a row for the start time and stop mode 2 one for the stop time. Start mode
    // 1 gives the single row "Immediate start", even when the stop mode is 2.
    for (const Case k : {Case{2, 2, 3}, Case{1, 2, 1}, Case{2, 1, 2}}) {
        model().REC_STARTMODE = static_cast<std::uint8_t>(k.start);
        model().REC_STOPMODE = static_cast<std::uint8_t>(k.stop);
        const auto doc = build();
        const auto& control = tableTitled(*doc->Sections()[2], "Recording control");
        ASSERT_EQ(control.Rows().size(), static_cast<std::size_t>(k.rows)) << k.start << k.stop;
        if (k.rows > 1)
            EXPECT_TRUE(control.Rows()[1]->ValueAt(1).startsWith(' '));
        else
            EXPECT_EQ(control.Rows()[0]->ValueAt(1), "Immediate start");
    }
    // Only six limits for seven channels; a hidden task's channel is left out.
    model().Limits().clear();
    // The fixture's own limits are cleared first, so exactly six remain and the seventh channel
    // has none to show.
    for (int i = 0; i < 6; ++i)
        model().Limits().add(std::make_unique<TQuvChannelLimit>());
    const auto doc = build();
    const TSetupReportSection& rec = *doc->Sections()[2];
    EXPECT_EQ(tableTitled(rec, "Thresholds").Rows().size(), 6u);
    const auto& options = tableTitled(rec, "Recording options ");
    EXPECT_EQ(options.Rows().size(), 3u) << "no marker row without a task 36";
    EXPECT_EQ(options.Rows()[0]->KindAt(1), srckCheckboxChecked);
    EXPECT_EQ(tableTitled(rec, "Thresholds", 1).Rows()[0]->ValueAt(1), "On");
    // Setting this flag hides the task. The parameter and threshold tables stay in the document
    // with no rows, while the current readings still list all seven channels, since hiding applies
    // to the recording tables.
    dynamic_cast<TMTaskQUVT2&>(*model().Tasks().getItem(0)).task_config = 1;
    const auto hidden = build();
    EXPECT_TRUE(tableTitled(*hidden->Sections()[2], "Thresholds").Rows().empty());
    EXPECT_TRUE(tableTitled(*hidden->Sections()[2], "Measurement parameters to be recorded").Rows().empty());
    EXPECT_EQ(tableTitled(*hidden->Sections()[0], "Current readings").Rows().size(), 2u);
}

TEST_F(BuilderT2, BadModelValuesStillGiveACompleteReport)
{
    auto& ch = dynamic_cast<TChannelQUVT2&>(*model().Channels().getItem(0));
    // NaN must be printed as "NAN", not stop the build. The cleared name leaves an empty first
    // line in the cell, so the expected text starts with the line break.
    ch.fValue = std::numeric_limits<float>::quiet_NaN();
    ch.Info.sName.clear();
    // No task has this index, so the lookup must cope with a miss.
    ch.MTaskNo = 99;
    ch.BaseInfo.dGain = std::numeric_limits<float>::infinity();
    model().QUVNAME = QString(500, 'W');
    const auto doc = build();
    EXPECT_EQ(doc->Sections().size(), 4u);
    const auto& readings = tableTitled(*doc->Sections()[0], "Current readings");
    EXPECT_EQ(readings.Rows()[0]->ValueAt(0), "\r\nNAN °C");
    QTemporaryDir dir;
    // The export uses the same damaged model, so layout has to cope with the 500-character name as
    // well. The page count is checked only as a lower bound.
    ExportSetupReportToPdf(c.get(), dir.filePath("bad.pdf"), sromExport);
    EXPECT_GE(quvtest::pdfPages(dir.filePath("bad.pdf")), 5);
}

} // namespace
