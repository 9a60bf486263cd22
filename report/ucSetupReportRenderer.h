#pragma once
// Turns one report document into a PDF file: loads the family's template (writing the default
// first when the file is missing), fills the page header and footer, lays out the cover (export
// only), the report-information body and every visible section, and writes the pages. The
// preview and the "Print to PDF" command differ only in the output mode.

#include "report/ucSetupReportCoverRenderer.h"
#include "report/ucSetupReportSectionRenderer.h"

#include <memory>

namespace quv {

class TSetupReportRenderer {
public:
    // Measures with the given measurer (tests), or with the engine's own.
    explicit TSetupReportRenderer(const TTextMeasure* AMeasure = nullptr);
    ~TSetupReportRenderer();

    // Nothing without a document. Writes the file whole or not at all (an older file stays);
    // raises ESetupReport when the template or the file fails.
    void ExportToPdf(const TSetupReportDocument* ADocument, const QString& AFileName, TSetupReportOutputMode AOutputMode);
    // The layout pass alone: the laid-out pages (valid while the renderer lives).
    std::unique_ptr<TReportEngine> BuildPages(const TSetupReportDocument& ADocument, TSetupReportOutputMode AOutputMode);

    // A known name (case ignored) unchanged; else the first family's when the name holds "t2".
    static QString ResolveTemplateName(const QString& AName);
    // The template's path in the application-data folder; empty when there is no such folder.
    static QString TemplatePath(const QString& ATemplateName);

private:
    void LoadTemplate(const QString& ATemplateName);
    void ApplyPageChrome(const TSetupReportDocument& ADocument, TSetupReportOutputMode AOutputMode);
    void ReportManualBuild(const TSetupReportDocument& ADocument, TSetupReportOutputMode AOutputMode,
                           TReportEngine& AEngine);
    static QString CoverMetaText(const TSetupReportDocument& ADocument);

    std::unique_ptr<TTextMeasure> FOwnMeasure;
    const TTextMeasure& FMeasure;
    std::unique_ptr<TReportPage> FPage;
    TSetupReportCoverRenderer FCoverRenderer;
    TSetupReportSectionRenderer FSectionRenderer;
    TReportMemo* FHeaderTitleMemo = nullptr;
    TReportMemo* FHeaderMetaMemo = nullptr;
    TReportMemo* FHeaderRuleMemo = nullptr;
    TReportMemo* FFooterStateMemo = nullptr;
    TReportMemo* FFooterRuleMemo = nullptr;
    TReportMemo* FFooterPageMemo = nullptr;
};

} // namespace quv
