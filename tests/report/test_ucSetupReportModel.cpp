// ctest-label: report
// The report document, the theme functions and the builder base's helpers and texts.

#include "ReportTestSupport.h"

#include "core/uLangText.h"
#include "report/ucSetupReportBuilderBase.h"
#include "report/ucSetupReportError.h"
#include "report/ucSetupReportTheme.h"

#include <gtest/gtest.h>
#include <limits>

using namespace quv;
using B = TSetupReportBuilderBase;

namespace {

TEST(SetupReportModel, RowAnswersOutOfRangeWithDefaultsAndIgnoresWrites)
{
    TSetupReportTableRow row({"a", "b", "c"});
    EXPECT_EQ(row.ColumnCount(), 3);
    EXPECT_EQ(row.ValueAt(3), QString());
    EXPECT_EQ(row.ValueAt(-1), QString());
    EXPECT_EQ(row.KindAt(5), srckText);
    EXPECT_FALSE(row.SwatchColorAt(5).isValid());
    // Writes past the last column must neither grow the row nor throw, which is why the values are
    // compared afterwards with the original three.
    row.SetValueAt(3, "x");
    row.SetCellPresentation(3, srckMetric, Qt::red);
    EXPECT_EQ(row.Values(), QStringList({"a", "b", "c"}));
    row.SetCellPresentation(1, srckColorSwatch, Qt::red);
    EXPECT_EQ(row.KindAt(1), srckColorSwatch);
}

TEST(SetupReportModel, TablesSectionsAndDocument)
{
    TSetupReportDocument doc;
    TSetupReportSection& s = doc.AddSection("S");
    EXPECT_TRUE(s.IsVisible(srrtPreview) && s.IsVisible(srrtExport));
    TSetupReportTableBlock& none = s.AddTable("t", srtsGrid, {});
    // ShowHeader follows from the header list: an empty list switches it off, and the three
    // captions further down switch it on.
    EXPECT_FALSE(none.ShowHeader);
    EXPECT_EQ(none.ColumnCount(), 0);
    TSetupReportTableBlock& three = s.AddTable("t", srtsGrid, {"a", "b", "c"});
    EXPECT_TRUE(three.ShowHeader);
    // Two weights for three columns: the missing third one becomes 0 instead of failing or keeping
    // a stale value.
    three.SetColumnWeights({36, 64});
    EXPECT_EQ(three.Columns()[2]->Weight, 0);
    EXPECT_EQ(three.Columns()[1]->Weight, 64);
    // Text first, title second.
    const TSetupReportNoteBlock& note = s.AddNote("text", "title");
    EXPECT_EQ(note.Text, "text");
    EXPECT_EQ(note.Title, "title");

    // Turning a section into a placeholder drops the blocks added above. With false as the second
    // argument it stays visible in the preview but disappears from the export.
    s.MarkAsPlaceholder("not loaded", false);
    EXPECT_TRUE(s.Blocks().empty());
    EXPECT_EQ(s.State, srssPlaceholder);
    EXPECT_TRUE(s.IsVisible(srrtPreview));
    EXPECT_FALSE(s.IsVisible(srrtExport));

    doc.ReportTitle = doc.FooterText = "x";
    // Clear empties the texts as well as the sections. The reference s came from those sections,
    // so it is not used past this point.
    doc.Clear();
    EXPECT_TRUE(doc.Sections().empty());
    EXPECT_TRUE(doc.ReportTitle.isEmpty() && doc.FooterText.isEmpty());
    doc.AddSection("again");
    EXPECT_EQ(doc.Sections().size(), 1u);
}

TEST(SetupReportTheme, SpacingAndSwatchText)
{
    EXPECT_EQ(BlockSpacing(srslReportInfo), 18);
    EXPECT_EQ(BlockSpacing(srslDisplay), 10);
    EXPECT_EQ(BlockSpacing(srslDevice), 16);
    struct Case {
        QColor in;
        QColor out;
    };
    // The two greys pin the switch between 149 (white text) and 150 (navy text). Orange and sky
    // blue both average (255 + 150 + 0) / 3 = 135 yet expect different text colours, so the
    // channels have to be weighted; a plain mean would fail one of them.
    const Case cases[] = {{Qt::white, theme::navy},          {QColor(0, 0, 255), Qt::white},
                          {QColor(150, 150, 150), theme::navy}, {QColor(149, 149, 149), Qt::white},
                          {QColor(255, 150, 0), theme::navy},   {QColor(0, 150, 255), Qt::white}};
    for (const Case& k : cases)
        EXPECT_EQ(SwatchTextColor(k.in), k.out) << k.in.name().toStdString();
}

TEST(SetupReportBuilderBase, TextsOfTimeDifferencesStatesAndNumbers)
{
    SetLanguage(langEnglish);
    struct Diff {
        bool valid;
        std::int32_t s;
        const char* text;
    };
    // Up to 99 seconds either way the text stays in seconds, from 100 on it is a clock (100 = 1
    // min 40 s), and from 86400 on whole hours: -90000 / 3600 = -25. The smallest 32-bit value has
    // no positive counterpart in 32 bits, so its sign must be removed in a wider type; 2147483648
    // / 3600 gives 596523 whole hours.
    const Diff diffs[] = {{false, 5, "?"},         {true, 99, "99s"},        {true, -99, "-99s"},
                          {true, 0, "0s"},         {true, 100, "00:01:40"},  {true, -3600, "-01:00:00"},
                          {true, 86399, "23:59:59"}, {true, 86400, ">24h"},  {true, -86400, ">-24h"},
                          {true, -90000, ">-25h"},
                          {true, std::numeric_limits<std::int32_t>::min(), ">-596523h"}};
    for (const Diff& d : diffs)
        EXPECT_EQ(B::FormatTimeDifference(d.valid, d.s), QString(d.text)) << d.s;

    // The blank at the end of "Inactive " and "Armed " belongs to the expected text. With the flag
    // false, the pair 0, 1 gives "Armed ", while 1, 2 and 0, 0 both give "Inactive ".
    EXPECT_EQ(B::RecordStateText(false, 1, 2), "Inactive ");
    EXPECT_EQ(B::RecordStateText(true, 1, 2), "Recording");
    EXPECT_EQ(B::RecordStateText(false, 0, 1), "Armed ");
    EXPECT_EQ(B::RecordStateText(false, 0, 0), "Inactive ");

    struct Num {
        double v;
        const char* number;
    };
    // Numbers carry up to 15 significant digits. The float 0.1 widened to double is
    // 0.10000000149011612, hence the long first text. 123456789012345 has exactly 15 digits and
    // stays plain, while 1e15 would need 16 and switches to an exponent; on the small side 0.00005
    // is still plain and 0.000001 is not.
    const Num numbers[] = {{0.1f, "0.100000001490116"}, {0, "0"},           {1.5, "1.5"},
                           {-2, "-2"},                   {0.00005, "0.00005"}, {0.000001, "1E-6"},
                           {1e15, "1E15"},               {123456789012345.0, "123456789012345"},
                           {std::numeric_limits<double>::quiet_NaN(), "NAN"}};
    for (const Num& n : numbers)
        EXPECT_EQ(B::NumberText(n.v), QString(n.number)) << n.number;
    EXPECT_EQ(B::ReadingText(20.5), "20.50");
    // The value is first cut to six significant digits (12345.7) and then shown with two decimals,
    // so the result is 12345.70 and not 12345.68.
    EXPECT_EQ(B::ReadingText(12345.678), "12345.70");
    // A value that rounds to zero loses its minus sign.
    EXPECT_EQ(B::ReadingText(-0.001), "0.00");
}

TEST(SetupReportBuilderBase, TableAndCellHelpers)
{
    TSetupReportSection s("S");
    TSetupReportTableBlock& kv = B::AddKeyValueTable(s, "kv");
    EXPECT_FALSE(kv.ShowHeader);
    ASSERT_EQ(kv.ColumnCount(), 2);
    EXPECT_EQ(kv.Columns()[0]->Weight, 36);
    EXPECT_EQ(kv.Columns()[1]->Weight, 64);
    // The tick is stored twice, as the ballot box character in the value and as the cell kind; the
    // label cell in column 0 stays plain text.
    const TSetupReportTableRow& box = B::AddCheckboxRow(kv, "opt", true);
    EXPECT_EQ(box.ValueAt(1), QString(QChar(0x2611)));
    EXPECT_EQ(box.KindAt(1), srckCheckboxChecked);
    EXPECT_EQ(box.KindAt(0), srckText);
    TSetupReportTableRow& row = kv.AddRow({"12.5 °C", "", "  "});
    // Cells that are empty or hold blanks alone keep their text kind, so that a tile without a
    // reading is not drawn as one. A null row is accepted and ignored.
    B::MarkFilledCellsMetric(&row);
    B::MarkFilledCellsMetric(nullptr);
    EXPECT_EQ(row.KindAt(0), srckMetric);
    EXPECT_EQ(row.KindAt(1), srckText);
    EXPECT_EQ(row.KindAt(2), srckText);
}

// A builder that records what it saw and may fail.
class ProbeBuilder : public TSetupReportBuilderBase {
public:
    bool fail = false;
    bool loadedSeen = false;
    bool caseVariantSeen = false;
    bool IsLoaded(const QString& name) const { return IsSectionLoaded(name); }
    bool holdsController() const { return FController != nullptr; }

protected:
    void BuildDocument(const TBaseQUV&, TSetupReportDocument&) override
    {
        // Asked from inside the build, where the base holds the controller. The upper-case query
        // shows that section names are compared without regard to case.
        loadedSeen = IsSectionLoaded(LoadLangText(ltDeviceConfiguration_668));
        caseVariantSeen = IsSectionLoaded(LoadLangText(ltDeviceConfiguration_668).toUpper());
        if (fail)
            throw std::runtime_error("boom");
    }
    QString TemplateFileName() const override { return "probe"; }
};

TEST(SetupReportBuilderBase, BuildChecksItsArgumentsAndReleasesTheController)
{
    quvtest::ReportController c;
    TSetupReportDocument doc;
    ProbeBuilder b;
    // Gives the text of the ESetupReport that Build throws, or an empty string if it returns
    // normally. An exception of another type passes through and fails the test.
    const auto message = [&](TController* ctl, const TBaseQUV* quv, TSetupReportDocument* d) {
        try {
            b.Build(ctl, quv, d);
        } catch (const ESetupReport& e) {
            return e.message();
        }
        return QString();
    };
    // With all three arguments null the controller is the one reported, which fixes the order of
    // the checks; the next two calls supply one more argument each.
    EXPECT_EQ(message(nullptr, nullptr, nullptr), "Setup report export requires a controller.");
    EXPECT_EQ(message(c.get(), nullptr, &doc), "Setup report export requires an QUV snapshot.");
    EXPECT_EQ(message(c.get(), (*c).QUV(), nullptr), "Setup report export requires a report document.");
    EXPECT_FALSE(b.holdsController());

    b.Build(c.get(), (*c).QUV(), &doc);
    EXPECT_TRUE(b.loadedSeen);
    EXPECT_TRUE(b.caseVariantSeen);
    // The query needs the controller, which Build has let go of by now, so the same name that was
    // found during the build is not found here.
    EXPECT_FALSE(b.IsLoaded(LoadLangText(ltDeviceConfiguration_668))) << "outside a build";
    b.fail = true;
    // The exception leaves BuildDocument midway, so the controller has to be released on the way
    // out through the throw too; a plain reset after the call would be skipped.
    EXPECT_THROW(b.Build(c.get(), (*c).QUV(), &doc), std::runtime_error);
    EXPECT_FALSE(b.holdsController());
}

} // namespace
