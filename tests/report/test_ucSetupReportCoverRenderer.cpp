// ctest-label: report
// The cover layout with fixed text metrics, and the measuring rules of the band renderer base.

#include "ReportTestSupport.h"

#include "report/ucSetupReportCoverRenderer.h"

#include <gtest/gtest.h>

using namespace quv;

namespace {

// Members are built in declaration order, so measure and page exist before the cover is
// constructed and attached. The margin is set ahead of Attach and CreateBands, and nullptr stands
// for the engine, so a test reads the laid-out bands directly without printing a page.
struct CoverRig {
    quvtest::FixedMeasure measure;
    TReportPage page;
    TSetupReportCoverRenderer cover{measure};

    CoverRig()
    {
        page.BottomMm = 10;
        cover.Attach(&page, nullptr);
        cover.CreateBands(page);
    }
    const TReportObject& object(const char* name) const { return *cover.IntroBand()->find(name); }
};

TEST(CoverRenderer, LayoutOnA4)
{
    CoverRig rig;
    ASSERT_EQ(rig.cover.ContentWidth(), 663);
    ASSERT_EQ(rig.cover.PageHeight(), 1040);
    rig.cover.RenderCoverPage("Data Logger Configuration", "QUVT", "Serial number 12345", "rSVGSetupReportCoverHero");
    const TReportPicture* hero = rig.cover.HeroPicture();
    EXPECT_EQ(hero->Bounds, QRectF(20, 36, 330, 139));
    EXPECT_TRUE(hero->Visible);
    EXPECT_FALSE(hero->Svg.isEmpty()) << "the resource is found whatever the case of its name";
    // Title 2 lines of 12 (150 chars on 663 px would be more; this one fits one line).
    const QRectF title = rig.object("IntroTitleMemo").Bounds;
    const QRectF meta = rig.object("IntroMetaMemo").Bounds;
    const QRectF sub = rig.object("IntroSubtitleMemo").Bounds;
    EXPECT_LT(title.top(), meta.top());
    EXPECT_LT(meta.top(), sub.top());
    EXPECT_GE(title.top(), 139 + 72);
    EXPECT_EQ(rig.object("CoverAccentMemo").Bounds, QRectF(20, title.top() + title.height() + 10, 663, 3));

    // Rendering again on the same rig shows that nothing of the first cover sticks: the subtitle
    // and hero that were visible above must now be hidden. The unbroken title needs 12000 px at 6
    // px a glyph, about 19 lines, and has to be held within 1040 - 28 = 1012 px.
    rig.cover.RenderCoverPage(QString(2000, 'W'), QString(), QString(), QString());
    EXPECT_FALSE(rig.object("IntroSubtitleMemo").Visible);
    EXPECT_FALSE(rig.cover.HeroPicture()->Visible);
    EXPECT_EQ(rig.cover.HeroPicture()->Bounds, QRectF(20, 36, 330, 139)) << "the box stays in the layout";
    EXPECT_LE(rig.cover.IntroBand()->Height, 1040 - 28);
    EXPECT_GE(rig.object("IntroTitleMemo").Bounds.top(), 139 + 72);
}

TEST(CoverRenderer, MeasuringRules)
{
    CoverRig rig;
    const TReportFont font; // 9 pt: 12 px
    // An empty text still takes 14 px, even at a width of 5 that no glyph would fit.
    EXPECT_EQ(rig.cover.MeasureTextHeight(QString(), 5, font), 14);
    EXPECT_EQ(rig.cover.MeasureTextHeight("a\nb", 400, font), 24);
    // 30 glyphs of 6 px are 180 px, which fill exactly three lines of 60 px: 3 * 12 = 36.
    EXPECT_EQ(rig.cover.MeasureTextHeight(QString(30, '7'), 60, font), 36);
    EXPECT_TRUE(TSetupReportCoverRenderer::HeroResourcePath("no such picture").isEmpty());
}

} // namespace
