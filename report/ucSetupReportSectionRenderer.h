#pragma once
// Draws the sections of a report document: section title bars, block titles, notes, placeholder
// notes, table headers and rows, with page breaks that repeat the section title, the block title
// and the table header. Five bands are made once per report and prepared again before every
// show.

#include "report/ucSetupReportRenderBase.h"

#include <array>
#include <vector>

namespace quv {

class TSetupReportSectionRenderer : public TSetupReportBandRendererBase {
public:
    static constexpr int kMaxColumns = 10;

    using TSetupReportBandRendererBase::TSetupReportBandRendererBase;

    void CreateBands(TReportPage& APage);
    void RenderSection(const TSetupReportSection& ASection) { RenderSectionContent(ASection, true, true); }
    void RenderSectionBodyOnCurrentPage(const TSetupReportSection& ASection)
    {
        RenderSectionContent(ASection, false, false);
    }
    void ResetBands();

    // --- the steps, open for tests ---
    std::vector<int> ColumnWidths(const TSetupReportTableBlock& ATable) const;
    void RenderTableHeader(const TSetupReportTableBlock& ATable, const std::vector<int>& AWidths);
    void RenderTableRow(const TSetupReportTableBlock& ATable, const TSetupReportTableRow& ARow,
                        const std::vector<int>& AWidths, int ARowIndex);
    const TReportBand* RowBand() const { return FTableRowBand; }
    const TReportBand* HeaderBand() const { return FTableHeaderBand; }
    const TReportMemo* RowMemo(int i) const { return FRowMemos[static_cast<std::size_t>(i)]; }
    const TReportMemo* HeaderMemo(int i) const { return FTableHeaderMemos[static_cast<std::size_t>(i)]; }

private:
    struct Cells {
        QStringList values;
        std::vector<TSetupReportTextAlign> alignments;
        std::vector<TSetupReportCellKind> kinds;
        std::vector<QColor> swatches;
    };

    void RenderSectionContent(const TSetupReportSection& ASection, bool ANewPage, bool AWithTitle);
    void RenderTable(const TSetupReportSection& ASection, const TSetupReportTableBlock& ATable, int AGap);
    void ContinueOnNewPage(const TSetupReportSection& ASection, const QString& ABlockTitle,
                           const TSetupReportTableBlock* ATable, const std::vector<int>& AWidths, bool AWithHeader);
    void ShowSectionTitle(const QString& ATitle, TSetupReportSectionLayout ALayout, bool AAfterBreak);
    void PrepareSectionTitle(const QString& ATitle, TSetupReportSectionLayout ALayout);
    void PrepareBlockTitle(const QString& ATitle);
    void PrepareNote(const QString& AText);
    void PreparePlaceholderNote(const QString& AText);
    int BlockLeadHeight(const TSetupReportBlock& ABlock);
    static bool HeaderWanted(const TSetupReportTableBlock& ATable);
    void LayoutRowMemos(TReportBand& ABand, const std::array<TReportMemo*, kMaxColumns>& AMemos, const Cells& ACells,
                        const std::vector<int>& AWidths, bool AHeader, TSetupReportTableStyle AStyle, int ARowIndex);
    static void StyleCell(TReportMemo& AMemo, TSetupReportCellKind AKind, bool AHeader, TSetupReportTableStyle AStyle,
                          int ARowIndex, const QColor& ASwatch);
    // A caption breaks between its words only: its font shrinks until its longest word fits.
    void FitCaptionWords(TReportMemo& AMemo, const QString& ACaption, int AWidth) const;
    void moveDown(double n) const;

    TReportBand* FSectionBand = nullptr;
    TReportMemo* FSectionMemo = nullptr;
    TReportBand* FBlockTitleBand = nullptr;
    TReportMemo* FBlockTitleMemo = nullptr;
    TReportBand* FNoteBand = nullptr;
    TReportMemo* FNoteMemo = nullptr;
    TReportBand* FTableHeaderBand = nullptr;
    std::array<TReportMemo*, kMaxColumns> FTableHeaderMemos{};
    TReportMemo* FTableHeaderRuleMemo = nullptr;
    TReportBand* FTableRowBand = nullptr;
    std::array<TReportMemo*, kMaxColumns> FRowMemos{};
};

} // namespace quv
