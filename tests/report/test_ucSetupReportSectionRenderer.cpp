// ctest-label: report
// The section renderer's layout with fixed text metrics (every glyph 6 px wide, lines 12 px), so
// widths, heights and page breaks are exact whatever fonts are installed; and, where bold and
// regular type differ, with the engine's own measuring of the installed fonts.

#include "ReportTestSupport.h"

#include "report/ucSetupReportBuilderBase.h"
#include "report/ucSetupReportSectionRenderer.h"
#include "report/ucSetupReportTheme.h"

#include <QFontMetricsF>
#include <QImage>
#include <gtest/gtest.h>

using namespace quv;

namespace {

// The renderer is built from measure, so measure is declared ahead of it. Attach gets no engine: a
// test can then render a single row or header and read the memos and bands it filled. Tests that
// need pages create an engine from page and pass it to setEngine before RenderSection.
struct Rig {
    quvtest::FixedMeasure measure;
    TReportPage page;
    TSetupReportSectionRenderer renderer{measure};

    explicit Rig(double paperWidthMm = 210)
    {
        page.PaperWidthMm = paperWidthMm;
        page.BottomMm = 10;
        renderer.Attach(&page, nullptr);
        renderer.CreateBands(page);
    }
};

// The lines a text breaks into at a width, word by word, from the font's advances on a 96-dpi
// image: a count of our own beside the engine's layout.
int wordWrappedLines(const QString& text, double width, const TReportFont& font)
{
    QImage device(16, 16, QImage::Format_ARGB32_Premultiplied);
    // 3780 dots per metre is 96 dpi (96 / 0.0254 = 3779.5), the resolution at which one pixel is
    // one report pixel.
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    const QFontMetricsF metrics(font.toQFont(), &device);
    int lines = 1;
    QString line;
    // Skipping empty parts drops the blank that the tested labels end with, so it cannot add a
    // line.
    for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + ' ' + word;
        // A line is closed only if it holds something, so a single word wider than the width gets
        // one line of its own and is not broken. The count is thus a lower bound for a layout that
        // does break words.
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
            ++lines;
            line = word;
        } else {
            line = longer;
        }
    }
    return lines;
}

TEST(SectionRenderer, ColumnWidths)
{
    struct Case {
        const char* name;
        double paperMm;  // content width 663, 100 or 101
        TSetupReportTableStyle style;
        std::vector<int> weights;
        std::vector<int> widths;
    };
    // Each width is a rounded share, and the last column takes what is left. With weights of 0 a
    // key/value table falls back to 36 : 64, so 663 * 0.36 = 238.68 gives 239 and 424 remain. Of
    // 101 px, half is 50.5, rounded to the even 50, leaving 51. Twelve columns are cut to ten that
    // share the width: 66.3 gives 66.
    const Case cases[] = {
        {"key/value default", 210, srtsKeyValue, {0, 0}, {239, 424}},
        {"three equal", 61.04, srtsGrid, {0, 0, 0}, {33, 33, 34}},
        {"halves to even", 61.3, srtsGrid, {1, 1}, {50, 51}},
        {"twelve columns draw ten", 210, srtsGrid, std::vector<int>(12, 0), std::vector<int>(9, 66)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Rig rig(k.paperMm);
        TSetupReportSection s("S");
        TSetupReportTableBlock& t = s.AddTable("t", k.style, QStringList(static_cast<int>(k.weights.size()), "h"));
        t.SetColumnWeights(k.weights);
        std::vector<int> widths = rig.renderer.ColumnWidths(t);
        // The tenth width is checked apart, 663 - 594 = 69, and taken off, so that the nine equal
        // ones are left for the common comparison.
        if (k.weights.size() == 12) {
            ASSERT_EQ(widths.size(), 10u);
            EXPECT_EQ(widths.back(), 663 - 9 * 66);
            widths.pop_back();
        }
        EXPECT_EQ(widths, k.widths);
    }
}

TEST(SectionRenderer, RowsFillTheWidthAndNeverReadPastTheColumns)
{
    Rig rig;
    TSetupReportSection s("S");
    TSetupReportTableBlock& t = s.AddTable("t", srtsGrid, {"a", "b", "c"});
    const auto widths = rig.renderer.ColumnWidths(t);
    // Two values in three columns: the second cell reaches the right edge.
    rig.renderer.RenderTableRow(t, t.AddRow({"1", "2"}), widths, 0);
    EXPECT_TRUE(rig.renderer.RowMemo(1)->Visible);
    // The memos are reused from row to row, so those a row does not need must be hidden or they
    // would show an earlier row's text.
    EXPECT_FALSE(rig.renderer.RowMemo(2)->Visible);
    EXPECT_EQ(rig.renderer.RowMemo(1)->Bounds.right(), 20 + 663);
    // More values than columns (a table made without headers): only the columns there are.
    TSetupReportTableBlock& bare = s.AddTable("t", srtsGrid, {});
    // The column is added after the table was made, so four values meet one column; reading a
    // width for the second value would run past the end of the vector.
    bare.AddColumn("only", 0, srtaLeft);
    rig.renderer.RenderTableRow(bare, bare.AddRow({"1", "2", "3", "4"}), rig.renderer.ColumnWidths(bare), 0);
    EXPECT_TRUE(rig.renderer.RowMemo(0)->Visible);
    EXPECT_FALSE(rig.renderer.RowMemo(1)->Visible);
    TSetupReportTableBlock& none = s.AddTable("t", srtsGrid, {});
    rig.renderer.RenderTableRow(none, none.AddRow({"1", "2"}), rig.renderer.ColumnWidths(none), 0);
    EXPECT_FALSE(rig.renderer.RowMemo(0)->Visible);
    // With no cell to measure, the row band still has its least height of 22.
    EXPECT_EQ(rig.renderer.RowBand()->Height, 22);
}

TEST(SectionRenderer, CellStyles)
{
    Rig rig;
    TSetupReportSection s("S");
    TSetupReportTableBlock& grid = s.AddTable("t", srtsGrid, {"a"});
    const auto widths = rig.renderer.ColumnWidths(grid);
    // The last argument is the row's index in its table: odd rows get the zebra fill, even rows
    // stay white.
    for (int i = 0; i < 3; ++i) {
        rig.renderer.RenderTableRow(grid, grid.AddRow({"x"}), widths, i);
        EXPECT_EQ(rig.renderer.RowMemo(0)->Fill, i == 1 ? theme::zebra : QColor(Qt::white)) << i;
    }
    TSetupReportTableBlock& tiles = s.AddTable("t", srtsCompactGrid, {"", "", "", "", ""});
    // The carriage return and line feed together count as one line break. The four empty cells
    // keep the text kind, so they are drawn white and without a frame beside the filled tile.
    TSetupReportTableRow& row = tiles.AddRow({"Temp\r\n20.50 C", "", "", "", ""});
    TSetupReportBuilderBase::MarkFilledCellsMetric(&row);
    rig.renderer.RenderTableRow(tiles, row, rig.renderer.ColumnWidths(tiles), 0);
    EXPECT_EQ(rig.renderer.RowMemo(0)->Fill, theme::paleBlue);
    EXPECT_EQ(rig.renderer.RowMemo(0)->Frame, TFrameSides::All);
    EXPECT_EQ(rig.renderer.RowMemo(1)->Fill, QColor(Qt::white));
    EXPECT_EQ(rig.renderer.RowMemo(1)->Frame, TFrameSides::None);
    // Two lines of 12 px, tile gaps 8 on both sides, 4 for the extra line.
    EXPECT_EQ(rig.renderer.RowBand()->Height, 24 + 16 + 4);
    // A caption longer than its column wraps instead of being cut off.
    TSetupReportTableBlock& status = s.AddTable("t", srtsGrid, {"Bereich", "Datum/Uhrzeit der Konfiguration", "x"});
    // 25 % of 663 px is 166 px, and the 31 glyphs of the German caption need 186 px, so it takes
    // two lines and the header band grows to 36.
    status.SetColumnWeights({25, 25, 50});
    rig.renderer.RenderTableHeader(status, rig.renderer.ColumnWidths(status));
    EXPECT_EQ(rig.renderer.HeaderBand()->Height, 2 * 12 + 2 * 6);
}

TEST(SectionRenderer, ACaptionWordTooWideForItsColumnShrinksItsFontInsteadOfBreaking)
{
    Rig rig;
    TSetupReportSection s("S");
    // Every glyph is 6 px: "Format" needs 36 px, a column of 5 % leaves less.
    TSetupReportTableBlock& grid = s.AddTable("t", srtsGrid, {"Format", "Name of the channel", "x"});
    // 5 % of 663 px is 33 px before any padding, too narrow for the 36 px of "Format", while the
    // other two columns have room to spare.
    grid.SetColumnWeights({5, 45, 50});
    rig.renderer.RenderTableHeader(grid, rig.renderer.ColumnWidths(grid));
    EXPECT_LT(rig.renderer.HeaderMemo(0)->Font.size, 8);
    EXPECT_EQ(rig.renderer.HeaderMemo(1)->Font.size, 8) << "words that fit keep the caption font";
    // The same header memo is used again with a wide column; the font size has to be set anew for
    // each header, or the shrunken one would stay.
    rig.renderer.RenderTableHeader(grid, {400, 200, 100});
    EXPECT_EQ(rig.renderer.HeaderMemo(0)->Font.size, 8) << "a wide column takes the caption font again";
}

TEST(SectionRenderer, PageBreaksRepeatTitleBlockTitleAndHeader)
{
    Rig rig;
    TSetupReportSection s("Device configuration");
    s.LayoutKind = srslDevice;
    TSetupReportTableBlock& t = s.AddTable("Channels", srtsGrid, {"ID", "Name"});
    // Even at 22 px a row, 80 rows need 1760 px, more than the height of an A4 page, so at least
    // one break falls inside the table.
    for (int i = 0; i < 80; ++i)
        t.AddRow({QString::number(i + 1), "x"});
    TReportEngine engine(rig.page);
    rig.renderer.setEngine(&engine);
    rig.renderer.RenderSection(s);
    ASSERT_GE(engine.PageCount(), 3); // the empty first page, then the section's pages
    const auto textsOf = [&](int page) {
        // Collects the memo texts in the order they were put on the page; objects of other kinds
        // are skipped by the cast.
        QStringList texts;
        for (const auto& o : engine.PageObjects(page))
            if (auto* m = dynamic_cast<TReportMemo*>(o.get()))
                texts << m->Text;
        return texts;
    };
    const QStringList second = textsOf(2);
    ASSERT_GE(second.size(), 5);
    // Page 2 is the first continuation page. The four texts must come in this order ahead of the
    // next data row, which makes the fifth text that the assertion above asks for.
    EXPECT_EQ(second.mid(0, 4), QStringList({"Device configuration", "Channels", "ID", "Name"}));
    // The repeated title sits 2 px lower than the first one.
    const double firstTop = engine.PageObjects(1).front()->Bounds.top();
    const double againTop = engine.PageObjects(2).front()->Bounds.top();
    EXPECT_EQ(againTop - firstTop, 2);
    for (int p = 1; p < engine.PageCount(); ++p)
        for (const auto& o : engine.PageObjects(p))
            EXPECT_LE(o->Bounds.bottom(), engine.PageHeight() - 0) << p;
}

TEST(SectionRenderer, PlaceholderNoteSitsAThirdDown)
{
    Rig rig;
    TSetupReportSection s("Recording");
    s.MarkAsPlaceholder("This data has not been loaded yet.", false);
    TReportEngine engine(rig.page);
    rig.renderer.setEngine(&engine);
    rig.renderer.RenderSection(s);
    // As in the table test, page 0 stays empty because the section begins on a new page; the title
    // and the note are the two objects on page 1.
    ASSERT_EQ(engine.PageCount(), 2);
    const auto& objects = engine.PageObjects(1);
    ASSERT_EQ(objects.size(), 2u);
    // 312 is 0.3 of the 1040 px page height, measured from the top of the page and not from the
    // title.
    EXPECT_GE(objects[1]->Bounds.top(), 312);
    EXPECT_EQ(objects[1]->Bounds.left(), 72);
}

TEST(SectionRenderer, ShownBandsKeepWhatWasPreparedThen)
{
    Rig rig;
    TSetupReportSection s("S");
    // Without the new page the rows land on page 0, where the loop below looks for them.
    s.StartsOnNewPage = false;
    TSetupReportTableBlock& t = s.AddTable("", srtsGrid, {"a"});
    t.AddRow({"first"});
    t.AddRow({"second [x]"});
    TReportEngine engine(rig.page);
    rig.renderer.setEngine(&engine);
    rig.renderer.RenderSection(s);
    QStringList cells;
    // Both rows were rendered through the same first row memo. The page must therefore hold copies
    // made when the band was shown; a page that kept the memo itself would give "second [x]"
    // twice. The bracketed text also has to come out literally.
    for (const auto& o : engine.PageObjects(0))
        if (o->Name == QLatin1String("RowMemo1"))
            cells << static_cast<TReportMemo*>(o.get())->shownText({});
    EXPECT_EQ(cells, QStringList({"first", "second [x]"}));
}

TEST(SectionRendererInstalledFonts, KeyCellsAreMeasuredInTheBoldTheyAreDrawnIn)
{
    TQtTextMeasure measure;
    TReportPage page;
    page.PaperWidthMm = 210;
    TSetupReportSectionRenderer renderer{measure};
    renderer.Attach(&page, nullptr);
    renderer.CreateBands(page);
    TSetupReportSection s("S");
    TSetupReportTableBlock& options = s.AddTable("Aufzeichnungsoptionen", srtsKeyValue, {"", ""});
    const auto widths = renderer.ColumnWidths(options);
    // The key column is 239 px wide and loses 8 px of padding on each side, which leaves 223 px
    // for the text.
    const int textWidth = widths[0] - 16;
    for (const QString label : {QStringLiteral("Blaue LED blinkt während der Aufzeichnung "),
                                QStringLiteral("Alte Daten überschreiben, wenn der Speicher voll ist "),
                                QStringLiteral("Blue LED flashes during recording ")}) {
        SCOPED_TRACE(label.toStdString());
        renderer.RenderTableRow(options, options.AddRow({label, QString(QChar(0x2611))}), widths, 0);
        const TReportMemo& key = *renderer.RowMemo(0);
        // Checked before counting, because the expected lines are worked out from this very font.
        ASSERT_TRUE(key.Font.bold);
        const int lines = wordWrappedLines(label, textWidth, key.Font);
        const int lineH = renderer.MeasureLineHeight(key.Font);
        // A lower bound and not an exact height, as the row may be taller; it needs room for its
        // lines plus 6 px above and below.
        EXPECT_GE(renderer.RowBand()->Height, lines * lineH + 2 * 6);
    }
    // The German label is one where bold breaks into more lines than regular type would.
    TReportFont regular = renderer.RowMemo(0)->Font;
    regular.bold = false;
    TReportFont bold = regular;
    bold.bold = true;
    const QString german = QStringLiteral("Blaue LED blinkt während der Aufzeichnung ");
    // Shows that this label can tell the two apart with the installed fonts. If bold and regular
    // gave the same number of lines, a row measured in regular type would pass the height check as
    // well.
    EXPECT_GT(wordWrappedLines(german, textWidth, bold), wordWrappedLines(german, textWidth, regular));
}

} // namespace
