#pragma once
// The cover page of an exported report: the hero picture at the top left, the title a third of
// the way down the free space, an accent line under it, then the serial-number line and the
// device's display name.

#include "report/ucSetupReportRenderBase.h"

namespace quv {

class TSetupReportCoverRenderer : public TSetupReportBandRendererBase {
public:
    using TSetupReportBandRendererBase::TSetupReportBandRendererBase;

    void CreateBands(TReportPage& APage);
    void RenderCoverPage(const QString& ATitle, const QString& ASubtitle, const QString& AMetaText,
                         const QString& AHeroSvgResourceName);
    void ResetBands();

    // The layout alone (for tests): positions the memos and the band.
    void LayoutCover(const QString& ATitle, const QString& ASubtitle, const QString& AMetaText);
    const TReportBand* IntroBand() const { return FIntroBand; }
    const TReportPicture* HeroPicture() const { return FHeroPicture; }

    // The program resource of a picture name (case ignored), empty when there is none.
    static QString HeroResourcePath(const QString& AName);

private:
    void LoadHeroPicture();

    TReportBand* FIntroBand = nullptr;
    TReportMemo* FCoverAccentMemo = nullptr;
    TReportMemo* FIntroTitleMemo = nullptr;
    TReportMemo* FIntroSubtitleMemo = nullptr;
    TReportMemo* FIntroMetaMemo = nullptr;
    TReportPicture* FHeroPicture = nullptr;
    QString FHeroSvgResourceName;
};

} // namespace quv
