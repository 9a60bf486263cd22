#pragma once
// The base of the band renderers: the page, document and engine they draw on, and the helpers
// to make memos, set literal texts, align, measure text and show bands. Positions are report
// pixels (96 per inch); every band lays its content from x = 20 to x = 20 + ContentWidth.

#include "report/ucSetupReportEngine.h"
#include "report/ucSetupReportModel.h"

namespace quv {

class TSetupReportBandRendererBase {
public:
    explicit TSetupReportBandRendererBase(const TTextMeasure& AMeasure) : FMeasure(AMeasure) {}
    virtual ~TSetupReportBandRendererBase() = default;

    void Attach(TReportPage* APage, const TSetupReportDocument* ADocument);
    // The engine of the build under way; null outside a build.
    void setEngine(TReportEngine* AEngine) { FEngine = AEngine; }

    static TReportMemo& CreateMemo(TReportBand& ABand, const QString& AName);
    // The text is taken literally: a memo set here never fills in anything.
    static void SetMemoText(TReportMemo* AMemo, const QString& AText);
    static void ApplyAlignment(TReportMemo& AMemo, TSetupReportTextAlign AAlign) { AMemo.HAlign = AAlign; }
    void ShowBand(const TReportBand& ABand) const;

    static int FontPixelHeight(double APoints);
    int PageHeight() const;
    int PageWidth() const;
    int ContentWidth() const { return PageWidth() - 40; }

    int MeasureTextHeight(const QString& AText, int AWidth, const TReportFont& AFont) const;
    int MeasureLineHeight(const TReportFont& AFont) const;
    int MeasurePaddedTextHeight(const QString& AText, int AWidth, const TReportFont& AFont, int APadding) const;

protected:
    static TReportFont arial(double size, bool bold, const QColor& color);

    const TTextMeasure& FMeasure;
    TReportPage* FPage = nullptr;
    const TSetupReportDocument* FDocument = nullptr;
    TReportEngine* FEngine = nullptr;
};

} // namespace quv
