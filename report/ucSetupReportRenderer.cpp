/*
 * Runs the whole way from document to PDF: ExportToPdf calls BuildPages, which loads the template
 * page, sets its header and footer, lets the cover and section renderers add their bands to it,
 * and then drives an engine over the sections. FPage owns the header and footer memos while the
 * renderer keeps bare pointers to them, so each load has to look them up again. A memo the
 * template lacks is null, and the code skips it.
 */
#include "report/ucSetupReportRenderer.h"

#include "core/uLangText.h"
#include "core/ucFiles.h"
#include "report/ucSetupReportError.h"
#include "report/ucSetupReportTemplate.h"
#include "report/ucSetupReportTheme.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <cmath>

namespace quv {

namespace {

const QString kTemplateT2 = QStringLiteral("setup-report-quvt2.fr3");
const QString kTemplateN4 = QStringLiteral("setup-report-quvn4.fr3");

// A header or footer memo of that name; another kind of object under the name was refused when
// the template was read.
TReportMemo* memoOf(const TReportPage& page, const char* name)
{
    // The cast gives null for a missing object too, and the helpers below accept null.
    return dynamic_cast<TReportMemo*>(page.findObject(QLatin1String(name)));
}

void setPlace(TReportMemo* memo, double left, double top, double width, double height)
{
    if (memo)
        memo->Bounds = QRectF(left, top, width, height);
}

void greyFont(TReportMemo* memo, bool bold)
{
    if (!memo)
        return;
    memo->Font.families = {QStringLiteral("Arial")};
    memo->Font.size = 9;
    memo->Font.bold = bold;
    memo->Font.color = theme::grey;
}

void greyRule(TReportMemo* memo)
{
    if (!memo)
        return;
    memo->Fill = theme::grey;
    memo->Frame = TFrameSides::None;
}

} // namespace

// Initialisation follows declaration order: FOwnMeasure must exist before FMeasure is bound to it,
// and FMeasure before the two renderers that receive it. A measurer passed in is not owned and
// must outlive this object.
TSetupReportRenderer::TSetupReportRenderer(const TTextMeasure* AMeasure)
    : FOwnMeasure(AMeasure ? nullptr : std::make_unique<TQtTextMeasure>()),
      FMeasure(AMeasure ? *AMeasure : *FOwnMeasure),
      FCoverRenderer(FMeasure),
      FSectionRenderer(FMeasure)
{
}

TSetupReportRenderer::~TSetupReportRenderer() = default;

QString TSetupReportRenderer::ResolveTemplateName(const QString& AName)
{
    if (AName.compare(kTemplateT2, Qt::CaseInsensitive) == 0 || AName.compare(kTemplateN4, Qt::CaseInsensitive) == 0)
        return AName;
    // Other names are sorted by their content: "My-T2.fr3" gives the first template, and an empty
    // name gives the second.
    return AName.toLower().contains(QLatin1String("t2")) ? kTemplateT2 : kTemplateN4;
}

QString TSetupReportRenderer::TemplatePath(const QString& ATemplateName)
{
    const QString folder = GetAppDataFolder();
    return folder.isEmpty() ? QString() : folder + ResolveTemplateName(ATemplateName);
}

void TSetupReportRenderer::LoadTemplate(const QString& ATemplateName)
{
    // Pointers into the old page are cleared before FPage is replaced, since assigning it destroys
    // that page together with its memos.
    FCoverRenderer.ResetBands();
    FSectionRenderer.ResetBands();
    FHeaderTitleMemo = FHeaderMetaMemo = FHeaderRuleMemo = nullptr;
    FFooterStateMemo = FFooterRuleMemo = FFooterPageMemo = nullptr;
    const QString path = TemplatePath(ATemplateName);
    if (path.isEmpty()) {
        // Without an application-data folder nothing is written anywhere: the defaults serve.
        FPage = ParseTemplate(QJsonDocument(DefaultTemplateJson()).toJson(), ResolveTemplateName(ATemplateName));
    } else {
        // An existing file is used as it is; the default is written only where none is found.
        if (!QFileInfo::exists(path))
            WriteDefaultTemplate(path);
        FPage = LoadTemplateFile(path);
    }
    FHeaderTitleMemo = memoOf(*FPage, "HeaderTitleMemo");
    FHeaderMetaMemo = memoOf(*FPage, "HeaderMetaMemo");
    FHeaderRuleMemo = memoOf(*FPage, "HeaderRuleMemo");
    FFooterStateMemo = memoOf(*FPage, "FooterStateMemo");
    FFooterRuleMemo = memoOf(*FPage, "FooterRuleMemo");
    FFooterPageMemo = memoOf(*FPage, "FooterPageMemo");
    for (TReportMemo* memo : {FFooterStateMemo, FFooterRuleMemo, FHeaderRuleMemo, FHeaderTitleMemo, FHeaderMetaMemo})
        if (memo)
            memo->Expressions = false;
    // Of these six memos the page memo alone evaluates expressions, which lets it show a page
    // number. Text that comes from the document must stay literal.
    if (FFooterPageMemo)
        FFooterPageMemo->Expressions = true;
}

QString TSetupReportRenderer::CoverMetaText(const TSetupReportDocument& ADocument)
{
    if (ADocument.SerialNumber.isEmpty())
        return {};
    return LoadLangText(ltSerialNumber_685) + QLatin1Char(' ') + ADocument.SerialNumber;
}

// Geometry, fonts and colours set here override what the template says for these memos. The cover
// renderer must already be attached to FPage, because the content width is taken from the page.
void TSetupReportRenderer::ApplyPageChrome(const TSetupReportDocument& ADocument, TSetupReportOutputMode AOutputMode)
{
    TSetupReportBandRendererBase::SetMemoText(FHeaderTitleMemo, ADocument.ReportTitle);
    TSetupReportBandRendererBase::SetMemoText(FHeaderMetaMemo, CoverMetaText(ADocument));
    if (FHeaderMetaMemo)
        FHeaderMetaMemo->Visible = !ADocument.SerialNumber.isEmpty();
    TSetupReportBandRendererBase::SetMemoText(FFooterStateMemo, ADocument.FooterText);
    greyFont(FFooterStateMemo, false);
    if (FPage->Header) {
        FPage->Header->Height = 36;
        // In an export the first page is the cover, which goes without a header. The preview has
        // no cover, so its first page shows one.
        FPage->Header->PrintOnFirstPage = AOutputMode == sromPreview;
    }
    if (FPage->Footer) {
        FPage->Footer->Height = 26;
        FPage->Footer->PrintOnFirstPage = true;
    }
    FPage->TopMm = 12;
    FPage->BottomMm = 10;

    const int W = FCoverRenderer.ContentWidth();
    if (auto* bg = memoOf(*FPage, "HeaderBgMemo")) {
        bg->Fill = Qt::white;
        bg->Frame = TFrameSides::None;
        setPlace(bg, 0, 0, W + 40, 36);
    }
    // For a content width of 680 the title gets 444 and ends at 464; the serial number runs from
    // 480 to 700, the right edge of the content.
    const int titleW = std::max(W - 236, 220);
    greyFont(FHeaderTitleMemo, true);
    setPlace(FHeaderTitleMemo, 20, 7, titleW, 16);
    greyFont(FHeaderMetaMemo, false);
    setPlace(FHeaderMetaMemo, titleW + 36, 7, 220, 16);
    if (FHeaderMetaMemo)
        FHeaderMetaMemo->HAlign = srtaRight;
    greyRule(FHeaderRuleMemo);
    setPlace(FHeaderRuleMemo, 20, 30, W, 1);
    greyRule(FFooterRuleMemo);
    setPlace(FFooterRuleMemo, 20, 0, W, 1);
    // The footer texts take their position from the rule when there is one. With left 20 and width
    // 680, the state text ends at 568 and the page number fills 580 to 700.
    const int left = FFooterRuleMemo ? static_cast<int>(std::lround(FFooterRuleMemo->Bounds.left())) : 20;
    const int width = FFooterRuleMemo ? static_cast<int>(std::lround(FFooterRuleMemo->Bounds.width())) : W;
    setPlace(FFooterStateMemo, left, 5, std::max(width - 132, 220), 16);
    greyFont(FFooterPageMemo, false);
    setPlace(FFooterPageMemo, left + width - 120, 5, 120, 16);
    if (FFooterPageMemo) {
        FFooterPageMemo->GapX = 0;
        FFooterPageMemo->HAlign = srtaRight;
        FFooterPageMemo->WordWrap = false;
    }
}

// Draws the first visible report-information section ahead of the others, wherever it stands in
// the document. A second one is drawn in its normal place by the last loop.
void TSetupReportRenderer::ReportManualBuild(const TSetupReportDocument& ADocument, TSetupReportOutputMode AOutputMode,
                                             TReportEngine& AEngine)
{
    const TSetupReportRenderTarget target = AOutputMode == sromPreview ? srrtPreview : srrtExport;
    const TSetupReportSection* info = nullptr;
    for (const auto& section : ADocument.Sections())
        if (section->IsVisible(target) && section->LayoutKind == srslReportInfo) {
            info = section.get();
            break;
        }
    FCoverRenderer.setEngine(&AEngine);
    FSectionRenderer.setEngine(&AEngine);
    if (AOutputMode == sromExport) {
        FCoverRenderer.RenderCoverPage(ADocument.ReportTitle, ADocument.DeviceDisplayName, CoverMetaText(ADocument),
                                       ADocument.CoverHeroSvgResourceName);
        // The information body goes on the current page, so after a cover it needs a fresh one.
        if (info)
            AEngine.NewPage();
    }
    if (info)
        FSectionRenderer.RenderSectionBodyOnCurrentPage(*info);
    for (const auto& section : ADocument.Sections())
        if (section.get() != info && section->IsVisible(target))
            FSectionRenderer.RenderSection(*section);
    FCoverRenderer.setEngine(nullptr);
    FSectionRenderer.setEngine(nullptr);
}

std::unique_ptr<TReportEngine> TSetupReportRenderer::BuildPages(const TSetupReportDocument& ADocument,
                                                                TSetupReportOutputMode AOutputMode)
{
    // The order matters: loading replaces FPage, attaching hands the new page to both renderers,
    // the header and footer layout reads its width, and the bands must be on the page before they
    // are shown.
    LoadTemplate(ADocument.TemplateName);
    FCoverRenderer.Attach(FPage.get(), &ADocument);
    FSectionRenderer.Attach(FPage.get(), &ADocument);
    ApplyPageChrome(ADocument, AOutputMode);
    FCoverRenderer.CreateBands(*FPage);
    FSectionRenderer.CreateBands(*FPage);
    auto engine = std::make_unique<TReportEngine>(*FPage);
    ReportManualBuild(ADocument, AOutputMode, *engine);
    return engine;
}

void TSetupReportRenderer::ExportToPdf(const TSetupReportDocument* ADocument, const QString& AFileName,
                                       TSetupReportOutputMode AOutputMode)
{
    if (!ADocument)
        return;
    const std::unique_ptr<TReportEngine> engine = BuildPages(*ADocument, AOutputMode);
    QSaveFile file(AFileName);
    const QString creator = QStringLiteral("Quvora " QUVORA_VERSION);
    // The conditions run left to right, so commit is reached only after the pages were written.
    // QSaveFile replaces the target at commit and drops its temporary data without one.
    if (!file.open(QIODevice::WriteOnly) || !engine->WritePdf(file, ADocument->ReportTitle, creator) || !file.commit()) {
        const QString reason = file.errorString().isEmpty() ? QStringLiteral("the pages could not be drawn")
                                                            : file.errorString();
        throw ESetupReport(QStringLiteral("The PDF file \"%1\" cannot be written: %2.").arg(AFileName, reason));
    }
}

} // namespace quv
