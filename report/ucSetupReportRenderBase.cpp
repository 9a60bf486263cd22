/*
 * Holds what drawing a band needs, and estimates in pixels how much height a text takes. Attach
 * supplies the page and document, setEngine the engine; without a page the size getters return
 * fixed numbers, and without an engine ShowBand does nothing. MeasureTextHeight does the
 * estimating, and the line and padded variants build on it.
 */
#include "report/ucSetupReportRenderBase.h"

#include <cmath>

namespace quv {

void TSetupReportBandRendererBase::Attach(TReportPage* APage, const TSetupReportDocument* ADocument)
{
    FPage = APage;
    FDocument = ADocument;
}

TReportMemo& TSetupReportBandRendererBase::CreateMemo(TReportBand& ABand, const QString& AName)
{
    TReportMemo& memo = ABand.addMemo(AName);
    memo.Expressions = false;
    memo.WordWrap = true;
    return memo;
}

void TSetupReportBandRendererBase::SetMemoText(TReportMemo* AMemo, const QString& AText)
{
    if (!AMemo)
        return;
    AMemo->Expressions = false;
    AMemo->Text = AText;
}

void TSetupReportBandRendererBase::ShowBand(const TReportBand& ABand) const
{
    if (FEngine)
        FEngine->ShowBand(ABand);
}

int TSetupReportBandRendererBase::FontPixelHeight(double APoints)
{
    // Points become pixels at 96 per inch: 9 points give 12, and 8 give 10.67, rounded to 11. A
    // negative size counts as its magnitude.
    return static_cast<int>(std::lround(std::fabs(APoints * 96 / 72)));
}

int TSetupReportBandRendererBase::PageHeight() const
{
    return FPage ? FPage->heightPx() : 1040;
}

int TSetupReportBandRendererBase::PageWidth() const
{
    return FPage ? FPage->widthPx() : 720;
}

int TSetupReportBandRendererBase::MeasureTextHeight(const QString& AText, int AWidth, const TReportFont& AFont) const
{
    const int fph = FontPixelHeight(AFont.size);
    // Empty text still takes one line, so an empty cell does not collapse: 13 pixels at 8 points.
    if (AText.isEmpty())
        return fph + 2;
    const int width = std::max(AWidth, 16);
    const int h = FMeasure.wrappedHeight(AText, width, AFont);
    // A height clearly above one line shows that the measurer did wrap, and a text no wider than
    // AWidth needs no wrapping; both results stand.
    if (h > fph + 4 || FMeasure.textWidth(AText, AFont) <= AWidth)
        return h;
    // Text without break opportunities: count the lines a character walk would give.
    const int lineH = std::max(FMeasure.lineHeight(AFont), 1);
    int lines = 1;
    double current = 0;
    for (const QChar c : AText) {
        if (c == QLatin1Char('\r'))
            continue;
        if (c == QLatin1Char('\n')) {
            ++lines;
            current = 0;
            continue;
        }
        const double w = FMeasure.textWidth(QString(c), AFont);
        // Testing current > 0 keeps a character wider than the line from adding an empty line
        // before it. Five characters of 10 pixels in a width of 25 fall into lines of two, two and
        // one.
        if (current > 0 && current + w > AWidth) {
            ++lines;
            current = 0;
        }
        current += w;
    }
    return std::max(h, lines * lineH);
}

int TSetupReportBandRendererBase::MeasureLineHeight(const TReportFont& AFont) const
{
    return MeasureTextHeight(QStringLiteral("Hg"), 400, AFont);
}

int TSetupReportBandRendererBase::MeasurePaddedTextHeight(const QString& AText, int AWidth, const TReportFont& AFont,
                                                          int APadding) const
{
    return MeasureTextHeight(AText, AWidth, AFont) + 2 * APadding;
}

TReportFont TSetupReportBandRendererBase::arial(double size, bool bold, const QColor& color)
{
    TReportFont font;
    font.size = size;
    font.bold = bold;
    font.color = color;
    return font;
}

} // namespace quv
