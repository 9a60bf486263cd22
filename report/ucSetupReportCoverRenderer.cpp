/*
 * Lays out the report cover as a single band whose objects belong to the page passed to
 * CreateBands; the renderer holds only plain pointers to them. CreateBands has to come first,
 * since RenderCoverPage and LayoutCover return at once without a band. RenderCoverPage stores the
 * picture name, lets LayoutCover measure the texts and place everything relative to the title,
 * then shows the band. The bounds and band height given at creation are placeholders that a layout
 * overwrites.
 */
#include "report/ucSetupReportCoverRenderer.h"

#include "report/ucSetupReportTheme.h"

#include <QDirIterator>
#include <QFile>
#include <cmath>

namespace quv {

namespace {

constexpr int kIntroBandTop = 62;

void setBounds(TReportObject& o, double left, double top, double width, double height)
{
    o.Bounds = QRectF(left, top, width, height);
}

TReportMemo& coverMemo(TReportBand& band, const QString& name, double size, bool bold, const QColor& color)
{
    // LayoutCover leaves the gaps set here alone. At zero the text area is as wide as the memo, so
    // the title wraps at the same width W at which it is measured.
    TReportMemo& memo = TSetupReportBandRendererBase::CreateMemo(band, name);
    memo.Font.size = size;
    memo.Font.bold = bold;
    memo.Font.color = color;
    memo.GapX = 0;
    memo.GapY = 0;
    return memo;
}

} // namespace

void TSetupReportCoverRenderer::CreateBands(TReportPage& APage)
{
    ResetBands();
    FIntroBand = &APage.addBand(QStringLiteral("IntroBand"), 238);
    FCoverAccentMemo = &CreateMemo(*FIntroBand, QStringLiteral("CoverAccentMemo"));
    setBounds(*FCoverAccentMemo, 20, 70, 76, 4);
    FHeroPicture = &FIntroBand->addPicture(QStringLiteral("IntroHeroPicture"));
    setBounds(*FHeroPicture, 292, 152, 366, 92);
    FIntroTitleMemo = &coverMemo(*FIntroBand, QStringLiteral("IntroTitleMemo"), 24, true, theme::navy);
    setBounds(*FIntroTitleMemo, 20, 84, 430, 40);
    FIntroSubtitleMemo = &coverMemo(*FIntroBand, QStringLiteral("IntroSubtitleMemo"), 12, true, theme::accentBlue);
    setBounds(*FIntroSubtitleMemo, 20, 122, 430, 18);
    FIntroMetaMemo = &coverMemo(*FIntroBand, QStringLiteral("IntroMetaMemo"), 9, false, theme::muted);
    setBounds(*FIntroMetaMemo, 474, 14, 184, 76);
}

// The page owns the band and its objects, so nothing is deleted here. Call this before the page is
// destroyed, or the pointers dangle.
void TSetupReportCoverRenderer::ResetBands()
{
    FIntroBand = nullptr;
    FCoverAccentMemo = FIntroTitleMemo = FIntroSubtitleMemo = FIntroMetaMemo = nullptr;
    FHeroPicture = nullptr;
}

void TSetupReportCoverRenderer::RenderCoverPage(const QString& ATitle, const QString& ASubtitle,
                                                const QString& AMetaText, const QString& AHeroSvgResourceName)
{
    if (!FIntroBand)
        return;
    // Has to precede the layout, which takes the picture's visibility and resource from this
    // field. LayoutCover called alone uses the name stored last.
    FHeroSvgResourceName = AHeroSvgResourceName;
    LayoutCover(ATitle, ASubtitle, AMetaText);
    ShowBand(*FIntroBand);
}

void TSetupReportCoverRenderer::LayoutCover(const QString& ATitle, const QString& ASubtitle, const QString& AMetaText)
{
    if (!FIntroBand)
        return;
    const int W = ContentWidth();
    SetMemoText(FIntroTitleMemo, ATitle);
    SetMemoText(FIntroSubtitleMemo, ASubtitle);
    SetMemoText(FIntroMetaMemo, AMetaText);
    const int titleH = MeasureTextHeight(ATitle, W, arial(24, true, theme::navy));
    const int heroW = std::min(W / 2, 330);
    const int heroH = std::min(static_cast<int>(std::nearbyint(heroW * 0.42)), 140);
    const int metaH = std::max(MeasureTextHeight(AMetaText, 240, arial(12, true, theme::accentBlue)), 18);
    const int subH = ASubtitle.isEmpty() ? 0 : 18;
    const int avail = std::max(PageHeight() - kIntroBandTop - 26, heroH + 72);
    // Puts a third of the spare height above the title, but keeps the title at heroH + 72 or
    // lower. With W 660, page height 1032, title 40, meta 18 and subtitle 18, heroH is 139 and
    // avail 944, so the title starts at 175 + 670 / 3 = 398 (integer division).
    const int titleTop = std::max(heroH + 36 + (avail - heroH - 59 - titleH - metaH - subH) / 3, heroH + 72);

    FCoverAccentMemo->Visible = true;
    FCoverAccentMemo->Fill = theme::accentBlue;
    FCoverAccentMemo->Frame = TFrameSides::None;
    setBounds(*FCoverAccentMemo, 20, titleTop + titleH + 10, W, 3);

    FIntroMetaMemo->Visible = true;
    FIntroMetaMemo->Font = arial(12, true, theme::accentBlue);
    FIntroMetaMemo->Fill = Qt::white;
    FIntroMetaMemo->Frame = TFrameSides::None;
    FIntroMetaMemo->WordWrap = false;
    ApplyAlignment(*FIntroMetaMemo, srtaLeft);
    setBounds(*FIntroMetaMemo, 20, titleTop + titleH + 20, std::min(W, 260), metaH);

    FIntroTitleMemo->Visible = true;
    FIntroTitleMemo->Font = arial(24, true, theme::navy);
    setBounds(*FIntroTitleMemo, 20, titleTop, W, titleH);

    FIntroSubtitleMemo->Visible = !ASubtitle.isEmpty();
    FIntroSubtitleMemo->Font = arial(12, true, theme::accentBlue);
    FIntroSubtitleMemo->WordWrap = false;
    setBounds(*FIntroSubtitleMemo, 20, titleTop + titleH + 20 + metaH, 180, subH > 0 ? subH : 1);

    FHeroPicture->Visible = !FHeroSvgResourceName.isEmpty();
    setBounds(*FHeroPicture, 20, 36, heroW, heroH);
    LoadHeroPicture();

    // In the same example the texts end at 398 + 40 + 20 + 18 + 18 = 494, so the band is 522 high;
    // the limit keeps it shorter than the page.
    FIntroBand->Height = std::min(PageHeight() - 28, std::max(titleTop + titleH + 20 + metaH + subH, heroH + 36) + 28);
}

QString TSetupReportCoverRenderer::HeroResourcePath(const QString& AName)
{
    if (AName.isEmpty())
        return {};
    QDirIterator it(QStringLiteral(":/report"));
    while (it.hasNext()) {
        const QString path = it.next();
        // The first match wins. The name is compared up to its last dot, so "Cover.svg" is found
        // as "cover".
        if (it.fileInfo().completeBaseName().compare(AName, Qt::CaseInsensitive) == 0)
            return path;
    }
    return {};
}

void TSetupReportCoverRenderer::LoadHeroPicture()
{
    // Cleared first so that a hidden or unreadable picture does not keep the SVG of an earlier
    // render. An unknown name yields an empty path, which fails to open and hides the picture.
    FHeroPicture->Svg.clear();
    if (!FHeroPicture->Visible)
        return;
    QFile file(HeroResourcePath(FHeroSvgResourceName));
    if (!file.open(QIODevice::ReadOnly)) {
        FHeroPicture->Visible = false;
        return;
    }
    FHeroPicture->Svg = file.readAll();
}

} // namespace quv
